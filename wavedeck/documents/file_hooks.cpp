// What the hooks of the Open and Save As dialogs share: the grey look, closing a combo's list
// when the dialog is moved or clicked, and Browse through the browse library.
#include "wavedeck/documents/documents.h"
#include "wavedeck/documents/file_dialogs.h"

#include "filescan/filescan.h"
#include "platform/common/common.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/strings.h"
#include "platform/user/controls/controls.h"
#include "platform/user/winuser.h"
#include "wavedeck/dialog_colors.h"
#include "wavedeck/program.h"

#include <cstring>

namespace wavedeck {

namespace {

constexpr int kClassNameChars = 32;
constexpr WORD kCbnCloseUp = 8;  // a combo's list closed
constexpr int kNameFieldChars = 256;
constexpr char kBrowseLibrary[] = "filescan.dll";
constexpr char kBrowseEntry[] = "zfdFindFile";

// "ComboBox", also behind the ZV_ prefix ("ZV_ComboBox").
bool NamesComboBox(const char* className) {
  const char* name = className;
  // Any name longer than five characters that starts with 'Z' or 'z' loses its first three
  // characters, so "ZV_ComboBox" is compared as "ComboBox"; a plain "ComboBox" starts with 'C' and
  // is compared whole.
  if (std::strlen(name) > 5 && (name[0] == 'Z' || name[0] == 'z')) name += 3;
  return lstrcmpi(name, "ComboBox") == 0;
}

}  // namespace

int BrowseForFiles(HINSTANCE instance, HWND dialog, LPSTR name) {
  char program[DOCUMENT_PATH_CHARS] = {};
  GetModuleFileName(instance, program, sizeof program);
  char title[DOCUMENT_PATH_CHARS] = {};
  char directory[DOCUMENT_PATH_CHARS] = {};
  GetPathParts(program, title, directory);
  const std::string library = std::string(directory) + kBrowseLibrary;
  const HINSTANCE module = LoadLibrary(library.c_str());
  // Under the 16-bit loader a handle below 32 is an error code, so a missing or unloadable library
  // answers 0.
  if (module < 32) return 0;
  const auto find = reinterpret_cast<filescan::ZfdFindFileProc>(GetProcAddress(module, kBrowseEntry));
  if (!find) {
    FreeLibrary(module);
    return 0;
  }
  const int result = find(instance, dialog, name, IDS_APP_NAME);
  // The library is loaded for each browse and freed as soon as the call returns.
  FreeLibrary(module);
  return result;
}

namespace documents_detail {

void CloseComboDropDown() {
  const HWND focus = GetFocus();
  if (!focus) return;
  char className[kClassNameChars + 1] = {};
  GetClassName(focus, className, sizeof className);
  // Only the window with the focus is checked; FALSE hides its drop-down list.
  if (NamesComboBox(className)) SendMessage(focus, CB_SHOWDROPDOWN, FALSE, 0);
}

void BrowseIntoNameField(HWND dialog) {
  char name[kNameFieldChars] = {};
  GetDlgItemText(dialog, IDC_FILE_NAME, name, sizeof name);
  if (name[0] == '*') {
    // A pattern such as "*.wav;*.mid" reaches the library as "*.wav".
    if (char* semicolon = std::strchr(name, ';')) *semicolon = '\0';
  }
  // Only a positive answer replaces the field; 0 or -1 leaves the typed text.
  if (BrowseForFiles(program().instance, dialog, name) > 0) SetDlgItemText(dialog, IDC_FILE_NAME, name);
}

bool CommonHookMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, UINT& result) {
  result = 0;
  switch (message) {
    case WM_MOVE:
    case WM_NCLBUTTONDOWN:
    case WM_LBUTTONDOWN:
      CloseComboDropDown();
      // The result stays 0, so the common dialog still handles the move or click itself.
      return true;
    case WM_CTLCOLOR:
      result = static_cast<UINT>(LightGreyDialogColor(wParam, lParam));
      return true;
    case WM_COMMAND:
      // Here lParam's low word is the sending control and its high word the notification; a zero
      // control falls through unhandled.
      if (HIWORD(lParam) == kCbnCloseUp && LOWORD(lParam) != 0) {
        UpdateWindow(dialog);
        InvalidateRect(static_cast<HWND>(LOWORD(lParam)), nullptr, TRUE);
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace documents_detail

}  // namespace wavedeck
