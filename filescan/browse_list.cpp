/*
 * Fills and maintains the browse dialog's file list from an EntryStore and the sort index in the
 * state block. refresh empties the store and scans with hooks that convert each OEM name to ANSI
 * before storing it and report progress and errors to the dialog. It then grows the state block
 * for the index, sets the index to scan order and calls fillList. The list shows entries in index
 * order, so selectedEntry turns a list line back into a store number through readIndex. A store or
 * index that cannot be read or grown ends the dialog through endForMemory.
 */
#include "filescan/browse_list.h"

#include "filescan/boxes.h"
#include "filescan/path_rules.h"
#include "filescan/resources.h"
#include "filescan/scan.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/strings.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/paint.h"

#include <array>

namespace filescan {

namespace {

constexpr std::array<int, 6> kSortButtons = {IDC_BY_NAME, IDC_BY_TYPE, IDC_BY_SIZE, IDC_BY_DATE, IDC_ASCENDING,
                                             IDC_DESCENDING};
constexpr std::array<int, 8> kSortControls = {IDC_BY_NAME,   IDC_BY_TYPE,   IDC_BY_SIZE,    IDC_BY_DATE,
                                              IDC_SORT_GROUP, IDC_ASCENDING, IDC_DESCENDING, IDC_SORT_LINE};

// The ANSI copy is the same length as the OEM text; an empty input gives an empty string without
// calling the conversion.
std::string oemToAnsi(const std::string& oem) {
  std::string ansi(oem.size(), '\0');
  if (!oem.empty()) OemToAnsiBuff(oem.c_str(), ansi.data(), static_cast<UINT>(oem.size()));
  return ansi;
}

std::string currentDirectoryOem() {
  char directory[260] = {};
  // Gives an empty string when the current directory cannot be read; refresh then scans the
  // pattern alone.
  return px::dos::getcwd(directory, sizeof directory) ? directory : "";
}

// The list line of one entry: name and extension, a tab, the directory.
std::string lineOf(const FileEntry& e) {
  std::string directory = e.directory;
  // The trailing '\' is dropped except after a drive colon, so "C:\DOCS\" lists as "c:\docs" while
  // a root "C:\" keeps it; with name "README." and extension "TXT" the line is
  // "readme.txt\tc:\docs".
  if (directory.size() > 1 && directory.back() == '\\' && directory[directory.size() - 2] != ':') directory.pop_back();
  return lowerCase(e.name + e.extension + "\t" + directory);
}

// Escape: one pending key-down for the dialog or its controls taken off the queue, without
// yielding; it counts when its scan code is the Escape key's.
bool escapePressed(HWND dialog) {
  MSG msg{};
  // A key that is not Escape is still taken off the queue, so other keystrokes typed during a scan
  // are dropped.
  if (!PeekMessage(&msg, dialog, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE | PM_NOYIELD)) return false;
  // Bits 16 to 23 of a key message's lParam hold the scan code; map type 1 turns it into a virtual
  // key.
  const UINT scanCode = static_cast<UINT>((msg.lParam >> 16) & 0xFF);
  return MapVirtualKey(scanCode, 1) == VK_ESCAPE;
}

// "Press ESC to abort!" centred over the file list, on a transparent background.
void drawEscapeHint(HWND dialog) {
  RECT area{};
  // The list's rectangle comes in screen coordinates and is converted corner by corner into the
  // dialog's client coordinates, where the dialog DC draws.
  GetWindowRect(GetDlgItem(dialog, IDC_FILES), &area);
  POINT topLeft{area.left, area.top};
  POINT bottomRight{area.right, area.bottom};
  ScreenToClient(dialog, &topLeft);
  ScreenToClient(dialog, &bottomRight);
  area = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  const std::string hint = libraryString(IDS_PRESS_ESC);
  const HDC dc = GetDC(dialog);
  // The text is painted straight onto the dialog's DC rather than in WM_PAINT, so the next repaint
  // of that area clears it.
  SetBkMode(dc, TRANSPARENT);
  DrawText(dc, hint.c_str(), -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ReleaseDC(dialog, dc);
}

ScanHooks hooksFor(HWND dialog, BrowseState& state) {
  ScanHooks hooks;
  // The lambdas capture state by reference; the Scanner built in refresh lives only within that
  // call, so state outlives them.
  hooks.escapePressed = [dialog] { return escapePressed(dialog); };
  hooks.continueLongPath = [dialog, &state](const std::string& path) {
    return askToContinueScanning(dialog, state, lowerCase(oemToAnsi(path)));
  };
  hooks.directoryTooLong = [dialog, &state] { errorBox(dialog, state, IDS_PATH_TOO_LONG); };
  hooks.progress = [dialog](const std::string& directory, std::size_t count) {
    SetDlgItemText(dialog, IDC_DIRECTORY, shownDirectory(directory).c_str());
    showCount(dialog, count);
  };
  hooks.store = [dialog, &state](const FileEntry& found) {
    // Scanned names are OEM and are converted to ANSI before storing, so the list, the details and
    // the returned path all use ANSI text.
    FileEntry entry = found;
    entry.directory = oemToAnsi(entry.directory);
    entry.name = oemToAnsi(entry.name);
    entry.extension = oemToAnsi(entry.extension);
    const int result = state.entries.add(entry);
    // On either failure the dialog is ended, and the add result is still handed back to the
    // scanner.
    if (result == EntryStore::kLockFailed) endForMemory(dialog, state, IDS_NO_LOCK);
    if (result == EntryStore::kGrowFailed) endForMemory(dialog, state, IDS_NO_GLOBAL_MEMORY);
    return result;
  };
  return hooks;
}

void clearDetails(HWND dialog) {
  SetDlgItemText(dialog, IDC_SIZE, "");
  SetDlgItemText(dialog, IDC_DATE, "");
}

void emptyList(HWND dialog) {
  const HWND list = GetDlgItem(dialog, IDC_FILES);
  // The list is repainted at once after LB_RESETCONTENT, so the old lines vanish before a scan or
  // a sort begins.
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  UpdateWindow(list);
}

void redrawList(HWND dialog) {
  const HWND list = GetDlgItem(dialog, IDC_FILES);
  // Turns painting back on after fillList switched it off, then invalidates the whole list so it
  // is drawn once with every line.
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

// The index position of the list's selection (nullopt when none).
std::optional<WORD> selectedEntry(HWND dialog, const BrowseState& state) {
  // LB_GETCURSEL gives LB_ERR (-1) when nothing is selected, and the range test turns that into
  // nullopt.
  const LRESULT line = SendDlgItemMessage(dialog, IDC_FILES, LB_GETCURSEL, 0, 0);
  if (line < 0 || line >= state.entries.count()) return std::nullopt;
  const auto index = readIndex(state);
  if (!index) return std::nullopt;
  // The list was filled in index order, so list line n shows store entry index[n].
  return (*index)[static_cast<std::size_t>(line)];
}

}  // namespace

std::string shownDirectory(const std::string& oemDirectory) {
  return lowerCase(withoutTrailingSlash(oemToAnsi(oemDirectory)));
}

void endForMemory(HWND dialog, const BrowseState& state, WORD textId) {
  errorBox(dialog, state, textId);
  // Result 0 is the dialog's cancelled-or-failed value, so the call returns 0 after the box.
  EndDialog(dialog, 0);
}

void showCount(HWND dialog, std::size_t count) {
  const std::string format = libraryString(IDS_FILES_FOUND);
  char text[64] = {};
  // The count is cast to int for the format's %d; the 64-byte buffer holds the formatted label.
  wsprintf(text, format.c_str(), static_cast<int>(count));
  SetDlgItemText(dialog, IDC_FOUND, text);
}

void enableSortControls(HWND dialog, bool enable) {
  if (!enable) {
    // Before the sort buttons are disabled, the focus is moved off any of them to the name edit
    // with all its text selected (EM_SETSEL 0 to -1), so it does not stay on a disabled control.
    const HWND focus = GetFocus();
    for (int id : kSortButtons) {
      if (focus && focus == GetDlgItem(dialog, id)) {
        SetFocus(GetDlgItem(dialog, IDC_NAME));
        SendDlgItemMessage(dialog, IDC_NAME, EM_SETSEL, 0, MAKELONG(0, -1));
        break;
      }
    }
  }
  // All six buttons are unchecked either way; the group box and the line are only enabled or
  // disabled.
  for (int id : kSortButtons) CheckDlgButton(dialog, id, 0);
  for (int id : kSortControls) EnableWindow(GetDlgItem(dialog, id), enable);
  // OK is only ever disabled here; enabling the sort controls leaves OK as it is.
  if (!enable) EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
}

bool refresh(HWND dialog, BrowseState& state) {
  // The store is emptied first, so a failed reset ends the dialog before anything on screen
  // changes.
  if (!state.entries.reset()) {
    endForMemory(dialog, state, IDS_NO_LOCK);
    return false;
  }
  std::string directory = currentDirectoryOem();
  // A '\' is added unless the directory already ends in one, as the root "C:\" does, so "C:\DOCS"
  // with "*.wav" gives "C:\DOCS\*.wav".
  if (!directory.empty() && directory.back() != '\\') directory += '\\';
  char oemPattern[64] = {};
  AnsiToOem(state.pattern.c_str(), oemPattern);
  const std::string searchPath = directory + oemPattern;

  emptyList(dialog);
  clearDetails(dialog);
  enableSortControls(dialog, false);
  // The hint is drawn only for a recursive scan.
  if (library().recursive) drawEscapeHint(dialog);

  const HCURSOR previous = SetCursor(LoadCursor(0, MAKEINTRESOURCE(IDC_WAIT)));
  Scanner scanner(hooksFor(dialog, state));
  // On a negative scan result the list's painting and the cursor are restored before returning
  // false.
  if (scanner.scan(searchPath, library().recursive) < 0) {
    redrawList(dialog);
    SetCursor(previous);
    return false;
  }
  const WORD count = state.entries.count();
  if (count >= 1) {
    // The new size is 300 header bytes plus two per entry: for 10 entries, (10 + 150) * 2 = 320 =
    // 300 + 20. With no entries the block stays at 300 bytes and readIndex needs no index.
    const HGLOBAL grown = GlobalReAlloc(state.hState, (count + 150u) * 2u, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) {
      endForMemory(dialog, state, IDS_NO_LOCK);
      SetCursor(previous);
      return false;
    }
    state.hState = grown;
    setScanOrder(state);
    fillList(dialog, state);
  }
  // The count is shown after fillList, which may have cut the store when the list ran out of
  // space.
  showCount(dialog, state.entries.count());
  // Sorting is offered only for two or more entries.
  enableSortControls(dialog, state.entries.count() > 1);
  redrawList(dialog);
  SetCursor(previous);
  return true;
}

void fillList(HWND dialog, BrowseState& state) {
  const auto entries = state.entries.all();
  const auto index = readIndex(state);
  if (!entries || !index) {
    endForMemory(dialog, state, IDS_NO_LOCK);
    return;
  }
  const HWND list = GetDlgItem(dialog, IDC_FILES);
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  // The list's LBN_ERRSPACE handler clears filling during a failed insert, which ends the loop.
  state.filling = true;
  WORD inserted = 0;
  for (; inserted < index->size() && state.filling; ++inserted) {
    const std::string line = lineOf((*entries)[(*index)[inserted]]);
    SendMessage(list, LB_INSERTSTRING, inserted, reinterpret_cast<LPARAM>(line.c_str()));
  }
  if (!state.filling) {
    // The loop counter also counts the line whose insert failed, so one less is kept and the shown
    // count drops to match.
    state.entries.truncate(static_cast<WORD>(inserted - 1));
    showCount(dialog, state.entries.count());
  }
  state.filling = false;
}

void resort(HWND dialog, BrowseState& state) {
  // The index is reset to scan order before each sort, so every sort starts from the same order
  // whatever the last key was.
  setScanOrder(state);
  const auto entries = state.entries.all();
  auto index = readIndex(state);
  if (!entries || !index) {
    endForMemory(dialog, state, IDS_NO_LOCK);
    return;
  }
  emptyList(dialog);
  clearDetails(dialog);
  const HCURSOR previous = SetCursor(LoadCursor(0, MAKEINTRESOURCE(IDC_WAIT)));
  // When sortIndex fails, a box is shown and the index is still written and listed as it stands.
  if (!sortIndex(*index, *entries, library().sortKey, library().sortDirection))
    errorBox(dialog, state, IDS_SORT_STACK);
  writeIndex(state, *index);
  fillList(dialog, state);
  SetCursor(previous);
  redrawList(dialog);
}

void showDetails(HWND dialog, BrowseState& state) {
  const auto number = selectedEntry(dialog, state);
  if (!number) return;
  const auto entry = state.entries.at(*number);
  if (!entry) {
    endForMemory(dialog, state, IDS_NO_LOCK);
    return;
  }
  // The international settings are read again on each selection, so size, date and time use the
  // current formats.
  library().intl = readIntlSettings();
  const IntlSettings& intl = library().intl;
  const std::string size = sizeText(entry->size, intl, libraryString(IDS_BYTES), libraryString(IDS_KB));
  const std::string when = dateText(entry->date, intl) + "  " + timeText(entry->time, intl);
  SetDlgItemText(dialog, IDC_SIZE, size.c_str());
  SetDlgItemText(dialog, IDC_DATE, when.c_str());
}

std::string selectedPath(HWND dialog, BrowseState& state) {
  const auto number = selectedEntry(dialog, state);
  if (!number) return {};
  const auto entry = state.entries.at(*number);
  // at() gives back the whole directory, even one too long for the record field, so the path is
  // complete; an unreadable block gives "".
  return entry ? lowerCase(entry->directory + entry->name + entry->extension) : std::string();
}

}  // namespace filescan
