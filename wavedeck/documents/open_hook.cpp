// The hook of the common Open dialog: the names typed in the name field, Play (a preview of
// each name in turn), Info, Browse, and OK and Cancel held back until a preview's device has
// closed.
#include "wavedeck/documents/documents.h"
#include "wavedeck/documents/file_dialogs.h"
#include "wavedeck/wait_cursor.h"

#include "platform/common/common.h"
#include "platform/kernel/files.h"
#include "platform/kernel/memory.h"
#include "platform/user/controls/controls.h"
#include "platform/user/winuser.h"
#include "wavedeck/program.h"
#include "wavedeck/store/riff.h"
#include "wavedeck/store/wave_store.h"

#include <algorithm>

namespace wavedeck {

namespace documents_detail {

namespace {

constexpr int kNameListChars = 4096;
// What the file buffer grows to for several names.
constexpr DWORD kBytesPerName = 40;
constexpr DWORD kBufferBaseBytes = 216;

// An action pressed while a preview's device is open waits for its close: the device is
// stopped and `pending` set. True when the action has to wait.
bool waitForPreviewEnd(HWND dialog, BOOL& pending) {
  if (!fileDialogs().preview.deviceOpen) return false;
  StopPreview(dialog);
  pending = TRUE;
  return true;
}

// A single name counts only when it is a file that opens for reading.
bool isReadableFile(const std::string& name) {
  if (name.empty() || name[0] == '*') return false;
  OFSTRUCT info;
  const HFILE file = OpenFile(name.c_str(), &info, OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR) return false;
  _lclose(file);
  return true;
}

// The name field's blank-separated words.
void rebuildNameList(HWND dialog) {
  Preview& p = fileDialogs().preview;
  char text[kNameListChars + 1] = {};
  GetDlgItemText(dialog, IDC_FILE_NAME, text, sizeof text);
  const bool fieldEmpty = text[0] == '\0';
  p.names = BlankSeparatedWords(text);
  p.count = static_cast<int>(p.names.size());
  if (p.count == 1 && !isReadableFile(p.names.front())) p.count = 0;
  p.next = 0;
  EnableWindow(GetDlgItem(dialog, IDOK), p.count >= 1 || !fieldEmpty);
  EnableWindow(GetDlgItem(dialog, IDC_PLAY), p.count >= 1);
  EnableWindow(GetDlgItem(dialog, IDC_INFO), p.count > 0);
}

// The list goes with OK and Cancel (the dialog may stay, as when OK entered a directory).
void freeNameList() {
  Preview& p = fileDialogs().preview;
  p.names.clear();
  p.count = 0;
  p.next = 0;
}

void onNameChanged(HWND dialog) {
  // The device still sends its messages until it has closed; the preview ends then.
  waitForPreviewEnd(dialog, fileDialogs().preview.pendingStop);
  SetPlayText(dialog, IDS_PLAY_TEXT);
  rebuildNameList(dialog);
}

// OK with several names: the file buffer grows to hold "dir name1 name2 ...".
void growFileBuffer(OPENFILENAME* record, int count) {
  FileDialogState& s = fileDialogs();
  if (!record || !s.openFileBlock || count <= 1) return;
  const HGLOBAL block = s.openFileBlock;
  GlobalUnlock(block);
  const HGLOBAL grown = GlobalReAlloc(block, static_cast<DWORD>(count) * kBytesPerName + kBufferBaseBytes,
                                     GMEM_MOVEABLE | GMEM_ZEROINIT);
  record->lpstrFile = static_cast<char*>(GlobalLock(grown ? grown : block));
  record->nMaxFile = GlobalSize(grown ? grown : block);
}

UINT onOk(HWND dialog) {
  FileDialogState& s = fileDialogs();
  Preview& p = s.preview;
  if (waitForPreviewEnd(dialog, p.pendingOk)) return 1;
  growFileBuffer(s.openRecord, p.count);
  freeNameList();
  s.openFilterIndex = static_cast<DWORD>(SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_GETCURSEL, 0, 0) + 1);
  return 0;
}

UINT onCancel(HWND dialog) {
  if (waitForPreviewEnd(dialog, fileDialogs().preview.pendingCancel)) return 1;
  freeNameList();
  return 0;
}

void onPlay(HWND dialog) {
  Preview& p = fileDialogs().preview;
  if (waitForPreviewEnd(dialog, p.pendingStop)) return;
  p.directory = WorkingDirectoryWithSlash();
  p.next = 0;
  StartNextPreviewItem(dialog);
}

// Info: the information dialog for each name in turn, until one is closed with Cancel.
void showInformation(HWND dialog) {
  FileDialogState& s = fileDialogs();
  Preview& p = s.preview;
  const std::string directory = WorkingDirectoryWithSlash();
  const std::size_t count = std::min(p.names.size(), static_cast<std::size_t>(p.count));
  const std::vector<std::string> names(p.names.begin(), p.names.begin() + static_cast<std::ptrdiff_t>(count));
  for (const std::string& name : names) {
    s.info = InfoFile{};
    s.info.path = LowerCased(PreviewPath(name, directory));
    s.info.kind = KindFromExtension(s.info.path.c_str());
    int shown = 0;
    if (s.info.kind == DOC_WAVE) {
      UINT buffer = 0;
      {
        WaitCursor wait;
        buffer = LoadWaveFile(dialog, s.info.path.c_str());
      }
      if (!buffer) continue;
      s.info.buffer = static_cast<WORD>(buffer);
      shown = RunDialog(program().instance, kWaveInfoDialogName, dialog, FILEINFODLGPROC);
      FreeWaveBuffer(buffer);
      s.info.buffer = 0;
    } else {
      if (!OpenMidiDocument(dialog, s.info.path.c_str(), s.info.midi)) break;
      shown = RunDialog(program().instance, kMidiInfoDialogName, dialog, FILEINFODLGPROC);
    }
    if (shown == 0) break;
  }
  p.pendingStop = FALSE;
  p.pendingInfo = FALSE;
}

// Play, Info and Browse pressed during a preview stop it first and act once it has ended.
UINT onOwnButton(HWND dialog, int id) {
  Preview& p = fileDialogs().preview;
  if (id == IDC_PLAY) {
    onPlay(dialog);
    return 1;
  }
  if (p.deviceOpen) {
    SendMessage(dialog, WM_COMMAND, IDC_PLAY, 0);
    if (id == IDC_INFO) p.pendingInfo = TRUE;
    if (id == IDC_BROWSE) p.pendingBrowse = TRUE;
    return 1;
  }
  if (id == IDC_INFO) {
    showInformation(dialog);
  } else {
    BrowseIntoNameField(dialog);
    p.pendingStop = FALSE;
    p.pendingBrowse = FALSE;
  }
  return 1;
}

UINT onCommand(HWND dialog, WPARAM wParam, LPARAM lParam) {
  const int id = static_cast<int>(wParam);
  if (id == IDC_FILE_NAME && HIWORD(lParam) == EN_CHANGE) {
    onNameChanged(dialog);
    return 0;
  }
  switch (id) {
    case IDOK:
      return onOk(dialog);
    case IDCANCEL:
      return onCancel(dialog);
    case IDC_PLAY:
    case IDC_INFO:
    case IDC_BROWSE:
      if (HIWORD(lParam) != BN_CLICKED) return 0;
      return onOwnButton(dialog, id);
    default:
      return 0;
  }
}

void onInitDialog(HWND dialog, LPARAM lParam) {
  FileDialogState& s = fileDialogs();
  PrepareDialog(dialog, 1);
  // OK follows the name field from the start, as it does at each change: the pattern shown
  // there can be taken with Enter at once, instead of a beep at a disabled OK.
  EnableWindow(GetDlgItem(dialog, IDOK), GetWindowTextLength(GetDlgItem(dialog, IDC_FILE_NAME)) > 0);
  EnableWindow(GetDlgItem(dialog, IDC_PLAY), FALSE);
  s.preview = Preview{};
  s.infoFromOpen = TRUE;
  s.openRecord = reinterpret_cast<OPENFILENAME*>(lParam);
}

void onDestroy() {
  FileDialogState& s = fileDialogs();
  s.infoFromOpen = FALSE;
  freeNameList();
  s.openRecord = nullptr;
}

}  // namespace

}  // namespace documents_detail

UINT FILEOPENHOOKPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace documents_detail;
  UINT result = 0;
  if (CommonHookMessage(dialog, message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_INITDIALOG:
      onInitDialog(dialog, lParam);
      return 1;
    case WM_COMMAND:
      return onCommand(dialog, wParam, lParam);
    case MM_WOM_DONE:
    case MM_WOM_CLOSE:
    case MM_MCINOTIFY:
      return OnPreviewDeviceMessage(dialog, message, wParam, lParam) ? 1 : 0;
    case WM_DESTROY:
    case WM_NCDESTROY:
      onDestroy();
      return 0;
    default:
      return 0;
  }
}

}  // namespace wavedeck
