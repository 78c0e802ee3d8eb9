// The file dialog's procedure: the hook first, then the dialog's own work: filling the
// controls at WM_INITDIALOG, the file types, the drives, the directory list, the selection
// written into the name field, OK and Cancel.
#include "platform/commdlg/filedialog.h"

#include "platform/core/machine.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/shortnames.h"
#include "platform/kernel/strings.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/itemtext.h"
#include "platform/user/dialogs/dialogs.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace px::commdlg {

using px::shortnames::hasWildcards;

namespace {

// One entry per open file dialog, kept in the machine's state so the procedure finds the dialog's
// FileDialogState for each message after WM_INITDIALOG.
struct OpenFileDialogs {
  std::map<HWND, FileDialogState*> byWindow;
};

// Null for a window that is not registered: before WM_INITDIALOG, or after WM_NCDESTROY removed
// it.
FileDialogState* stateOf(HWND dialog) {
  auto& map = px::machine().state<OpenFileDialogs>().byWindow;
  const auto found = map.find(dialog);
  return found == map.end() ? nullptr : found->second;
}

// 'C' gives "c:". refreshLists looks up this same form to select the current drive, so both must
// agree.
std::string driveItem(char letter) {
  return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(letter)))) + ":";
}

void fillFileTypes(HWND dialog, FileDialogState& state) {
  OPENFILENAME& ofn = *state.ofn;
  DWORD index = ofn.nFilterIndex;
  // nFilterIndex is 1-based; 0 or an index past the last filter falls back to the first.
  if (index == 0 || index > state.filters.size()) index = 1;
  // The pattern is set even when the template has no types combo; with no filters the lists show
  // "*.*".
  state.pattern = state.filters.empty() ? "*.*" : state.filters[index - 1].patterns;
  const HWND types = GetDlgItem(dialog, cmb1);
  if (!types) return;
  SendMessage(types, CB_RESETCONTENT, 0, 0);
  for (const FileFilter& filter : state.filters)
    SendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(filter.text.c_str()));
  if (!state.filters.empty()) SendMessage(types, CB_SETCURSEL, index - 1, 0);
}

void fillDrives(HWND dialog) {
  const HWND drives = GetDlgItem(dialog, cmb2);
  if (!drives) return;
  SendMessage(drives, CB_RESETCONTENT, 0, 0);
  for (char letter : mappedDrives())
    SendMessage(drives, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(driveItem(letter).c_str()));
}

// The name field's first text: the caller's name, or the pattern (a caller's pattern with
// wildcards becomes the pattern itself, its directory entered).
void fillName(HWND dialog, FileDialogState& state) {
  // The caller's lpstrFile is the first text. A name with wildcards is entered as a pattern; if
  // its directory is bad, the field falls back to the current pattern.
  const std::string given = state.ofn->lpstrFile[0] ? std::string(state.ofn->lpstrFile) : std::string();
  if (!given.empty() && hasWildcards(given) && enterPattern(dialog, state, given)) return;
  SetDlgItemText(dialog, edt1, given.empty() || hasWildcards(given) ? state.pattern.c_str() : given.c_str());
}

void initDialog(HWND dialog, FileDialogState& state) {
  const OPENFILENAME& ofn = *state.ofn;
  if (ofn.lpstrTitle) SetWindowText(dialog, ofn.lpstrTitle);
  // Types come first because fillName falls back on their pattern, and enterPattern may replace
  // it.
  fillFileTypes(dialog, state);
  fillDrives(dialog);
  fillName(dialog, state);
  // A hidden box is still checked from the flag, so complete reads the right state back.
  if (const HWND readOnly = GetDlgItem(dialog, chx1)) {
    if (ofn.Flags & OFN_HIDEREADONLY) ShowWindow(readOnly, SW_HIDE);
    CheckDlgButton(dialog, chx1, (ofn.Flags & OFN_READONLY) ? 1 : 0);
  }
  // Help is hidden and disabled unless OFN_SHOWHELP is set.
  if (const HWND help = GetDlgItem(dialog, pshHelp); help && !(ofn.Flags & OFN_SHOWHELP)) {
    ShowWindow(help, SW_HIDE);
    EnableWindow(help, FALSE);
  }
  // The lists are filled last so they use the pattern fillName may have set.
  refreshLists(dialog, state);
}

// The selected files into the name field: one name, or the names separated by blanks.
void nameFromSelection(HWND dialog) {
  const HWND files = GetDlgItem(dialog, lst1);
  if (!files) return;
  std::string names;
  const DWORD style = static_cast<DWORD>(GetWindowLong(files, GWL_STYLE));
  // A list allowing several selections gives every selected item in list order, joined by blanks
  // ("a.wav b.wav"); any other list gives its current selection.
  if (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
    const LRESULT count = SendMessage(files, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
      if (SendMessage(files, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0) continue;
      if (!names.empty()) names += ' ';
      names += px::user::listBoxItemText(files, i);
    }
  } else {
    const LRESULT index = SendMessage(files, LB_GETCURSEL, 0, 0);
    if (index >= 0) names = px::user::listBoxItemText(files, static_cast<int>(index));
  }
  // Nothing selected leaves the field as it is.
  if (!names.empty()) SetDlgItemText(dialog, edt1, names.c_str());
}

// The name field shows the pattern again unless it holds a name the user typed or chose.
void showPatternUnlessNamed(HWND dialog, const FileDialogState& state) {
  // A typed name is kept; an empty field, or one holding a pattern, shows the new pattern.
  char text[256] = {};
  GetDlgItemText(dialog, edt1, text, sizeof text);
  if (text[0] == '\0' || hasWildcards(text)) SetDlgItemText(dialog, edt1, state.pattern.c_str());
}

void onFileType(HWND dialog, FileDialogState& state) {
  const LRESULT index = SendDlgItemMessage(dialog, cmb1, CB_GETCURSEL, 0, 0);
  // No selection, or one past the filters, is ignored.
  if (index < 0 || static_cast<std::size_t>(index) >= state.filters.size()) return;
  state.pattern = state.filters[static_cast<std::size_t>(index)].patterns;
  showPatternUnlessNamed(dialog, state);
  refreshLists(dialog, state);
}

void onDrive(HWND dialog, FileDialogState& state) {
  const HWND drives = GetDlgItem(dialog, cmb2);
  const LRESULT index = SendMessage(drives, CB_GETCURSEL, 0, 0);
  if (index < 0) return;
  const std::string item = px::user::comboBoxItemText(drives, static_cast<int>(index));
  if (item.empty()) return;
  // The item's first letter, uppercased, names the drive; its root is resolved before the drive is
  // made current.
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(item[0])));
  const DosPath root = resolveDosPath(std::string(1, letter) + ":");
  // On failure the message shows, and the refresh reselects the drive that is still current, so
  // the lists stay where they were.
  if (root.error != 0 || !setCurrentDrive(letter)) {
    tellUser(dialog, "Drive " + item + " is not ready.\nInsert a disk and try again.", MB_OK | MB_ICONEXCLAMATION);
    refreshLists(dialog, state);
    return;
  }
  refreshLists(dialog, state);
}

// A double click in the directory list: "[..]" goes up, "[name]" goes in.
void onDirectory(HWND dialog, FileDialogState& state) {
  const HWND directories = GetDlgItem(dialog, lst2);
  const LRESULT index = SendMessage(directories, LB_GETCURSEL, 0, 0);
  if (index < 0) return;
  std::string item = px::user::listBoxItemText(directories, static_cast<int>(index));
  // "[..]" becomes ".." and "[takes]" becomes "takes", changed relative to the current directory;
  // a failed change does nothing.
  if (item.size() >= 2 && item.front() == '[' && item.back() == ']') item = item.substr(1, item.size() - 2);
  if (item.empty() || changeDirectory(item) != 0) return;
  refreshLists(dialog, state);
}

// OK, also by Enter: with the focus in the directory list it goes into the selected
// directory, as a double click does; otherwise it takes the name field.
void onOkOrEnter(HWND dialog, FileDialogState& state) {
  const HWND directories = GetDlgItem(dialog, lst2);
  // Enter with the focus in the directory list opens the selected directory instead of taking the
  // name.
  if (directories != 0 && GetFocus() == directories) {
    onDirectory(dialog, state);
    return;
  }
  onOk(dialog, state);
}

// The dialog's own commands; false for the ids it leaves to others.
bool ownCommand(HWND dialog, FileDialogState& state, WORD id, WORD code) {
  // True for the listed ids even when their notification is ignored; the procedure returns that
  // answer for WM_COMMAND.
  switch (id) {
    case IDOK: onOkOrEnter(dialog, state); return true;
    case IDCANCEL: EndDialog(dialog, 0); return true;
    case lst1:
      if (code == LBN_SELCHANGE) nameFromSelection(dialog);
      if (code == LBN_DBLCLK)
        SendMessage(dialog, WM_COMMAND, IDOK, MAKELONG(GetDlgItem(dialog, IDOK), BN_CLICKED));
      return true;
    case lst2:
      if (code == LBN_DBLCLK) onDirectory(dialog, state);
      return true;
    case cmb1:
      if (code == CBN_SELCHANGE) onFileType(dialog, state);
      return true;
    case cmb2:
      if (code == CBN_SELCHANGE) onDrive(dialog, state);
      return true;
    default: return false;
  }
}

}  // namespace

std::string lowerText(std::string text) {
  // AnsiLowerBuff lowercases the copy in place; an empty text is skipped.
  if (!text.empty()) AnsiLowerBuff(text.data(), static_cast<UINT>(text.size()));
  return text;
}

void refreshLists(HWND dialog, const FileDialogState& state) {
  if (const HWND files = GetDlgItem(dialog, lst1)) {
    SendMessage(files, LB_RESETCONTENT, 0, 0);
    // One LB_DIR per pattern adds the matches of each, so "*.MID;*.RMI" lists both kinds.
    for (const std::string& pattern : splitPatterns(state.pattern))
      SendMessage(files, LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>(pattern.c_str()));
  }
  if (const HWND directories = GetDlgItem(dialog, lst2)) {
    SendMessage(directories, LB_RESETCONTENT, 0, 0);
    // Directories only, in the "[name]" form that onDirectory strips.
    SendMessage(directories, LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>("*.*"));
  }
  SetDlgItemText(dialog, stc1, lowerText(currentDirectory()).c_str());
  if (const HWND drives = GetDlgItem(dialog, cmb2)) {
    const std::string current = driveItem(currentDriveLetter());
    // CB_FINDSTRINGEXACT from -1 searches the whole list; its answer, found or not, becomes the
    // selection.
    SendMessage(drives, CB_SETCURSEL, static_cast<WPARAM>(SendMessage(drives, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                                      reinterpret_cast<LPARAM>(current.c_str()))),
                0);
  }
}

int tellUser(HWND dialog, const std::string& text, UINT style) {
  // The box uses the dialog's caption, read up to 127 characters.
  char caption[128] = {};
  GetWindowText(dialog, caption, sizeof caption);
  const int answer = MessageBox(dialog, text.c_str(), caption, style);
  // Afterwards the name field gets the focus with all its text selected, ready to be typed over.
  if (const HWND name = GetDlgItem(dialog, edt1)) {
    SetFocus(name);
    SendMessage(name, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
  }
  return answer;
}

BOOL fileDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* state = reinterpret_cast<FileDialogState*>(lParam);
    if (!state) return FALSE;
    // Registered before initDialog, because setting control texts during it sends WM_COMMAND
    // notices back here, and those must find the state.
    px::machine().state<OpenFileDialogs>().byWindow[dialog] = state;
    initDialog(dialog, *state);
    if (const HWND name = GetDlgItem(dialog, edt1)) SetFocus(name);
    // hookStarted is set only now, so notices sent during initDialog never reach the hook and
    // WM_INITDIALOG is its first message. The hook gets the caller's record as lParam, not the
    // state.
    const LPOFNHOOKPROC hook = state->hook();
    state->hookStarted = true;
    if (hook) return hook(dialog, msg, wParam, reinterpret_cast<LPARAM>(state->ofn)) ? TRUE : FALSE;
    return FALSE;
  }
  FileDialogState* state = stateOf(dialog);
  if (!state) return FALSE;
  // The entry goes, but the state stays in use for this last message, so the hook still sees
  // WM_NCDESTROY.
  if (msg == WM_NCDESTROY) px::machine().state<OpenFileDialogs>().byWindow.erase(dialog);
  const LPOFNHOOKPROC hook = state->hookStarted ? state->hook() : nullptr;
  if (hook) {
    // A nonzero answer means the hook handled the message and the dialog's own step is skipped, as
    // when a hook swallows OK.
    if (const UINT processed = hook(dialog, msg, wParam, lParam)) return static_cast<BOOL>(processed);
  }
  // 16-bit layout: the id in wParam, the notification code in the high word of lParam.
  if (msg == WM_COMMAND) return ownCommand(dialog, *state, static_cast<WORD>(wParam), HIWORD(lParam)) ? TRUE : FALSE;
  return FALSE;
}

}  // namespace px::commdlg
