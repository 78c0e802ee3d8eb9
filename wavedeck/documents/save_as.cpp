// Save As with the common Save As dialog: the hook asks its own overwrite question, Options
// chooses PCM or 4-bit ADPCM, and the document is written under the new name.
#include "wavedeck/documents/documents.h"
#include "wavedeck/documents/file_dialogs.h"
#include "wavedeck/wait_cursor.h"

#include "platform/common/common.h"
#include "platform/kernel/files.h"
#include "platform/kernel/strings.h"
#include "platform/user/controls/controls.h"
#include "platform/user/winuser.h"
#include "wavedeck/dialog_colors.h"
#include "wavedeck/program.h"
#include "wavedeck/store/riff.h"

#include <cstring>
#include <string>

namespace wavedeck {

using namespace documents_detail;

namespace {

constexpr DWORD kSaveFlags = OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_HIDEREADONLY;
constexpr int kNameChars = 256;
// OpenFile's answer above this counts as "not found".
constexpr HFILE kHighestFileHandle = 35;
constexpr int IDC_NO_COMPRESSION = 101;
constexpr int IDC_ADPCM = 102;

void selectName(HWND dialog) {
  SetFocus(GetDlgItem(dialog, IDC_FILE_NAME));
  SendDlgItemMessage(dialog, IDC_FILE_NAME, EM_SETSEL, 0, MAKELPARAM(0, -1));
}

// The full lower-case path of an existing file, or "" when there is none.
std::string FoundFile(const std::string& name) {
  OFSTRUCT info;
  HFILE found = OpenFile(name.c_str(), &info, OF_EXIST | OF_SHARE_DENY_NONE);
  if (found == HFILE_ERROR) found = OpenFile(name.c_str(), &info, OF_EXIST);
  if (found == HFILE_ERROR || found > kHighestFileHandle) return {};
  char path[sizeof info.szPathName + 1] = {};
  OemToAnsi(info.szPathName, path);
  return LowerCased(path);
}

// The directory of a path without its final "\".
std::string DirectoryOf(const std::string& path) {
  const std::size_t end = path.find_last_of('\\');
  return end == std::string::npos ? std::string{} : path.substr(0, end);
}

std::string WithoutFinalSlash(std::string directory) {
  if (!directory.empty() && directory.back() == '\\') directory.pop_back();
  return directory;
}

// OK: an existing file is asked about when the name was typed with a directory or lies in
// the working directory; a file that is open as a document is refused. Answers 1 to keep the
// dialog open.
UINT onSaveOk(HWND dialog) {
  const std::string directory = LowerCased(WithoutFinalSlash(WorkingDirectory()));
  char text[kNameChars] = {};
  GetDlgItemText(dialog, IDC_FILE_NAME, text, sizeof text);
  std::string name = text;
  if (name.empty()) return 1;
  if (!HasExtension(name.c_str())) name = LowerCased(name + "." + RecorderString(IDS_WAV_EXTENSION));
  const std::string found = FoundFile(name);
  if (found.empty()) return 0;
  const std::size_t slash = name.find('\\');
  const bool typedDirectory = slash != std::string::npos && slash + 1 < name.size();
  if (!typedDirectory && DirectoryOf(found) != directory) return 0;
  const HINSTANCE instance = program().instance;
  if (FindOpenDocument(found.c_str()) >= 0) {
    ShowMessageById(instance, dialog, IDS_APP_NAME, AREA_NONE, 0, 0, IDS_ALREADY_OPEN, 0, 0, BOX_ERROR,
                    found.c_str());
    return 1;
  }
  const int answer = ShowMessageById(instance, dialog, IDS_APP_NAME, AREA_NONE, 0, 0, IDS_FILE_EXISTS,
                                     IDS_OVERWRITE, 0, BOX_YES_NO, name.c_str());
  if (answer == IDYES) return 0;
  selectName(dialog);
  return 1;
}

void enableForName(HWND dialog) {
  const BOOL named = GetWindowTextLength(GetDlgItem(dialog, IDC_FILE_NAME)) > 0;
  EnableWindow(GetDlgItem(dialog, IDOK), named);
  EnableWindow(GetDlgItem(dialog, IDC_OPTIONS), named);
}

UINT onSaveCommand(HWND dialog, WPARAM wParam, LPARAM lParam) {
  switch (static_cast<int>(wParam)) {
    case IDC_FILE_NAME:
      if (HIWORD(lParam) == EN_CHANGE) enableForName(dialog);
      return 0;
    case IDOK:
      return onSaveOk(dialog);
    case IDC_OPTIONS:
      RunDialog(program().instance, kSaveOptionsDialogName, dialog, SAVEOPTIONDLGPROC);
      return 1;
    case IDC_BROWSE:
      BrowseIntoNameField(dialog);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

BOOL SAVEOPTIONDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  FileDialogState& s = fileDialogs();
  switch (message) {
    case WM_INITDIALOG:
      PrepareDialog(dialog, 1);
      CheckRadioButton(dialog, IDC_NO_COMPRESSION, IDC_ADPCM,
                       s.saveOption == SAVE_ADPCM ? IDC_ADPCM : IDC_NO_COMPRESSION);
      return TRUE;
    case WM_CTLCOLOR:
      return static_cast<BOOL>(LightGreyDialogColor(wParam, lParam));
    case WM_COMMAND:
      if (wParam == IDOK) {
        s.saveOption = IsDlgButtonChecked(dialog, IDC_ADPCM) ? SAVE_ADPCM : SAVE_PCM;
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

UINT FILESAVEHOOKPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  UINT result = 0;
  if (CommonHookMessage(dialog, message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      PrepareDialog(dialog, 1);
      selectName(dialog);
      // OK follows the name field from the start: the pattern shown there can be taken with
      // Enter at once, instead of a beep at a disabled OK.
      enableForName(dialog);
      return 0;
    case WM_COMMAND:
      return onSaveCommand(dialog, wParam, lParam);
    default:
      return 0;
  }
}

BOOL SaveDocumentAs(HWND owner, int index) {
  Document& doc = document(index);
  if (!doc.inUse) return FALSE;
  std::string filter = LoadFilter(IDS_SAVE_FILTER);
  if (filter.empty()) filter.assign(2, '\0');
  const std::string directory = WorkingDirectory();
  char name[kNameChars] = {};
  OPENFILENAME record{};
  record.lStructSize = sizeof record;
  record.hwndOwner = owner;
  record.hInstance = program().instance;
  record.lpstrFilter = filter.c_str();
  record.nFilterIndex = 1;
  record.lpstrFile = name;
  record.nMaxFile = sizeof name;
  record.lpstrInitialDir = directory.c_str();
  record.Flags = kSaveFlags;
  record.lpfnHook = FILESAVEHOOKPROC;
  record.lpTemplateName = kSaveTemplateName;
  if (!RunFileDialog([&] { return GetSaveFileName(&record); })) return FALSE;

  std::string path = name;
  if (!HasExtension(path.c_str())) path += "." + UpperCased(RecorderString(IDS_WAV_EXTENSION));
  BOOL saved = FALSE;
  {
    WaitCursor wait;
    saved = SaveWaveFile(path.c_str(), document(index).buffer, fileDialogs().saveOption == SAVE_ADPCM);
  }
  if (!saved) return FALSE;
  Document& named = document(index);
  named.modified = 0;
  named.isNew = 0;
  lstrcpyn(named.path, path.c_str(), DOCUMENT_PATH_CHARS);
  RefreshDocumentView();
  return TRUE;
}

}  // namespace wavedeck
