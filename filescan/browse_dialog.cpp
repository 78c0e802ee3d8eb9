// FFDLGPROC: dialog 102, "Browse Disk for Files". Its state is the call's, found by the
// dialog's parent window.
#include "filescan/accept.h"
#include "filescan/browse_list.h"
#include "filescan/boxes.h"
#include "filescan/filescan.h"
#include "filescan/path_rules.h"
#include "filescan/resources.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/user/dialogs/dialogs.h"

#include <algorithm>

namespace filescan {

namespace {

// The edit's limit in characters, applied with EM_LIMITTEXT in onInitDialog.
constexpr int kNameLimit = 104;
// The list scrolls sideways once its entries are wider than this many pixels.
constexpr int kListExtentPixels = 480;
// The list's one tab stop, in dialog units, where the second column of each entry starts.
constexpr int kTabStopDialogUnits = 56;

// Over the parent's window rectangle, kept on the screen.
void centreOverParent(HWND dialog) {
  RECT parent{};
  const HWND owner = GetParent(dialog);
  if (owner) {
    GetWindowRect(owner, &parent);
  } else {
    parent = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  RECT own{};
  GetWindowRect(dialog, &own);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  int x = parent.left + (parent.right - parent.left - width) / 2;
  int y = parent.top + (parent.bottom - parent.top - height) / 2;
  x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - width));
  y = std::max(0, std::min(y, GetSystemMetrics(SM_CYSCREEN) - height));
  SetWindowPos(dialog, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// The directory of the caller's module file.
std::string callerDirectory(const BrowseState& state) {
  char file[260] = {};
  // GetModuleFileName gives the full path of the caller's module. Its directory is the fallback
  // that onInitDialog lists.
  GetModuleFileName(state.hInstCaller, file, sizeof file);
  return splitPath(file).directory;
}

// The list's extent, place (corrected for the frame), font and tab stop.
void prepareFileList(HWND dialog, const BrowseState& state) {
  const HWND list = GetDlgItem(dialog, IDC_FILES);
  SendMessage(list, LB_SETHORIZONTALEXTENT, kListExtentPixels, 0);
  RECT own{};
  RECT frame{};
  GetWindowRect(list, &own);
  GetWindowRect(dialog, &frame);
  // The screen rectangle is turned into a position relative to the dialog's window rectangle. The
  // fixed offsets are the frame correction, and the list is made 1 narrower and 1 taller.
  MoveWindow(list, own.left - frame.left - 4, own.top - frame.top - 25, own.right - own.left - 1,
             own.bottom - own.top + 1, TRUE);
  // The caller's font is applied only when one was given. Otherwise the list keeps the dialog's
  // font.
  if (state.hFont) SendMessage(list, WM_SETFONT, static_cast<WPARAM>(state.hFont), FALSE);
  int tabStop = kTabStopDialogUnits;
  SendMessage(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tabStop));
}

// The first list is shown in the last sort order chosen (names ascending at first), with
// that key's and direction's buttons checked.
void sortFirstList(HWND dialog, BrowseState& state) {
  // With fewer than two entries there is nothing to order, and the sort buttons stay unchecked.
  if (state.entries.count() < 2) return;
  // The stored key and direction are used directly as button ids. onSortButton stores the checked
  // ids the same way, so the enum values must equal the ids.
  CheckRadioButton(dialog, IDC_BY_NAME, IDC_BY_DATE, static_cast<int>(library().sortKey));
  CheckRadioButton(dialog, IDC_ASCENDING, IDC_DESCENDING, static_cast<int>(library().sortDirection));
  resort(dialog, state);
}

BOOL onInitDialog(HWND dialog) {
  centreOverParent(dialog);
  BrowseState* state = stateOfDialog(dialog);
  // Without state the dialog ends at once with 0, the same result as Cancel.
  if (!state) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  showCount(dialog, 0);
  std::string directory;
  std::string name = "*.*";
  // There are three cases. If the whole spec names a directory or drive, it is listed and the edit
  // shows "*.*". If only its directory part names one, that part is listed and the edit shows the
  // name. Otherwise the spec stays in the edit as given and the directory stays empty.
  if (namesDirectoryOrDrive(state->spec)) {
    directory = state->spec;
    SetDlgItemText(dialog, IDC_NAME, name.c_str());
  } else {
    const SplitPath split = splitPath(state->spec);
    name = split.name;
    if (!split.directory.empty() && namesDirectoryOrDrive(split.directory)) {
      directory = split.directory;
      SetDlgItemText(dialog, IDC_NAME, name.c_str());
    } else {
      SetDlgItemText(dialog, IDC_NAME, state->spec.c_str());
    }
  }
  // If the chosen directory cannot be listed, the directory of the caller's module is listed
  // instead.
  if (!listDirectories(dialog, directory)) listDirectories(dialog, callerDirectory(*state));
  state->pattern = patternForName(name);
  // If refresh fails, the sort, the edit limit and the list setup below are all skipped.
  if (!refresh(dialog, *state)) return TRUE;
  sortFirstList(dialog, *state);
  SendDlgItemMessage(dialog, IDC_NAME, EM_LIMITTEXT, kNameLimit, 0);
  prepareFileList(dialog, *state);
  // OK starts disabled. EN_CHANGE enables it once the edit holds text.
  EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
  return TRUE;
}

// The first checked button of a range, or `fallback` checked when none is.
WORD checkedOf(HWND dialog, int first, int last, int fallback) {
  // The ids from first to last must be consecutive for this loop to cover the group.
  for (int id = first; id <= last; ++id)
    if (IsDlgButtonChecked(dialog, id)) return static_cast<WORD>(id);
  CheckDlgButton(dialog, fallback, 1);
  return static_cast<WORD>(fallback);
}

void onSortButton(HWND dialog, BrowseState& state) {
  library().sortKey = static_cast<SortKey>(checkedOf(dialog, IDC_BY_NAME, IDC_BY_DATE, IDC_BY_NAME));
  library().sortDirection = static_cast<SortDirection>(checkedOf(dialog, IDC_ASCENDING, IDC_DESCENDING, IDC_ASCENDING));
  resort(dialog, state);
}

void onFileList(HWND dialog, BrowseState& state, WORD code) {
  if (code == LBN_SELCHANGE) {
    // accept treats typed text equal to the trimmed chosen path as taken from the list, so it
    // looks for that path without adding an extension.
    state.chosen = selectedPath(dialog, state);
    SetDlgItemText(dialog, IDC_NAME, state.chosen.c_str());
    showDetails(dialog, state);
  } else if (code == LBN_DBLCLK) {
    // Posting OK, instead of calling accept here, runs it through onCommand's IDOK case after this
    // notification returns.
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  } else if (code == LBN_ERRSPACE) {
    // When the list runs out of space, the entries already listed stay. OK is enabled so one of
    // them can be chosen, and filling is cleared.
    errorBox(dialog, state, IDS_LIST_FULL);
    EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
    state.filling = false;
  }
}

BOOL onCommand(HWND dialog, WORD id, WORD code) {
  BrowseState* state = stateOfDialog(dialog);
  if (!state) return FALSE;
  switch (id) {
    case IDC_NAME:
      // OK is enabled exactly while the edit holds text.
      if (code == EN_CHANGE)
        EnableWindow(GetDlgItem(dialog, IDOK), GetWindowTextLength(GetDlgItem(dialog, IDC_NAME)) > 0);
      return TRUE;
    case IDC_FILES:
      onFileList(dialog, *state, code);
      return TRUE;
    case IDC_DIRECTORIES:
      if (code == LBN_SELCHANGE) directorySelected(dialog, *state);
      if (code == LBN_DBLCLK) directoryOpened(dialog, *state);
      return TRUE;
    case IDC_BY_NAME:
    case IDC_BY_TYPE:
    case IDC_BY_SIZE:
    case IDC_BY_DATE:
    case IDC_ASCENDING:
    case IDC_DESCENDING:
      onSortButton(dialog, *state);
      return TRUE;
    case IDOK:
      // accept returns 1 only when a file was found. On 0 the dialog stays open with the edit
      // selected.
      if (accept(dialog, *state) == 1) EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    case IDC_SCAN:
      scanTree(dialog, *state);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

}  // namespace filescan

BOOL FFDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace filescan;
  switch (message) {
    case WM_CTLCOLOR: {
      const WORD kind = HIWORD(lParam);
      // Buttons, the dialog background and static text get a light grey background and the
      // matching stock brush. Every other control kind returns FALSE and keeps the default
      // colours.
      if (kind != CTLCOLOR_BTN && kind != CTLCOLOR_DLG && kind != CTLCOLOR_STATIC) return FALSE;
      SetBkColor(static_cast<HDC>(wParam), RGB(192, 192, 192));
      return static_cast<BOOL>(GetStockObject(LTGRAY_BRUSH));
    }
    case WM_INITDIALOG:
      return onInitDialog(dialog);
    case WM_COMMAND:
      // In this message, wParam carries the control id and the high word of lParam carries the
      // notification code.
      return onCommand(dialog, static_cast<WORD>(wParam), HIWORD(lParam));
    default:
      return FALSE;
  }
}
