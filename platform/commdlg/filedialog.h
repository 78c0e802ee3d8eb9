// Inside the file dialogs: what one running dialog keeps, the filter list, the default
// templates, the dialog procedure and the extended error.
#pragma once

#include "platform/commdlg/commdlg.h"
#include "platform/kernel/dialogtemplate.h"

#include <string>
#include <vector>

namespace px::commdlg {

// One "text\0patterns\0" pair of lpstrFilter; patterns are ';'-separated ("*.MID;*.RMI").
struct FileFilter {
  std::string text;
  std::string patterns;
};

// The pairs up to the first empty text (a text without its pattern ends the list too).
std::vector<FileFilter> parseFilters(LPCSTR filter);
// "*.MID;*.RMI" -> {"*.MID", "*.RMI"}; blanks around each pattern dropped, empty ones skipped.
std::vector<std::string> splitPatterns(const std::string& patterns);

struct FileDialogState {
  OPENFILENAME* ofn = nullptr;
  bool save = false;
  std::vector<FileFilter> filters;
  std::string pattern = "*.*";   // the file pattern the lists show now
  bool hookStarted = false;      // the hook has had WM_INITDIALOG

  LPOFNHOOKPROC hook() const {
    return (ofn->Flags & OFN_ENABLEHOOK) ? ofn->lpfnHook : nullptr;
  }
};

// The dialog procedure of every file dialog; WM_INITDIALOG's lParam is the FileDialogState.
BOOL fileDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// The dialog built in when the caller gives no template; its scripting name.
DialogDescription defaultFileTemplate(bool save, bool multipleSelection);
const char* defaultTemplateName(bool save);

void setExtendedError(DWORD code);

}  // namespace px::commdlg

namespace px::commdlg {

// --- Shared by the dialog procedure and its OK step ---
// Fills the file list (the pattern in the current directory), the directory list, the current
// directory (stc1) and the drive combo's selection.
void refreshLists(HWND dialog, const FileDialogState& state);
// A typed pattern with wildcards: its directory part is entered, its name part becomes the
// pattern and stands in the name field. False (after a message) when the directory is bad.
bool enterPattern(HWND dialog, FileDialogState& state, const std::string& typed);
// A typed drive ("d:") or existing directory is entered and the pattern shown again; false
// when `typed` names neither (nothing changed).
bool enterTypedDirectory(HWND dialog, FileDialogState& state, const std::string& typed);
// A message box over the dialog with its caption; the name field gets the focus back,
// selected. Returns the button pressed.
int tellUser(HWND dialog, const std::string& text, UINT style);
// OK after the hook let it through.
void onOk(HWND dialog, FileDialogState& state);

std::string lowerText(std::string text);

}  // namespace px::commdlg
