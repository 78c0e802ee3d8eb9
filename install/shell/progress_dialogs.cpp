// The disk prompt (DISKCHANGE), the progress dialog (INSTPROGRESS), the About box and the
// routines the copy engine calls while the copy step runs.
#include "install/shell/dialogs.h"
#include "install/shell/shell.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/profile.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/paint.h"

#include <array>
#include <cctype>

namespace install::shell {

namespace {

// Supplies the routines the copy engine calls while copying, and the dialogs they show.
// ProgressCallback redraws the bar and turns the Cancel flag, a click on Cancel, Escape,
// Ctrl+Break or the language's cancel key with Alt into the cancel result; ShowCurrentFileCallback
// repaints the progress dialog; DiskPromptCallback runs the modal disk dialog, which writes the
// typed path straight into the engine's string through prompt_path; FailureQuestion shows the
// error and asks whether to abort. The progress dialog's Cancel button only sets cancel_requested,
// which the next progress call reports.
constexpr int kCancelKeyChars = 4;
// Result the callbacks return to make the engine stop; the disk dialog's Cancel also ends with it.
constexpr int kCancelResult = 2;
constexpr WPARAM kVirtualKeyCancel = 3;   // Ctrl+Break
constexpr WPARAM kVirtualKeyEscape = 27;

// "\n" written as backslash + n in the script becomes a line break; the stored label stays.
std::string LabelLines(const std::string& label) {
  std::string out;
  for (std::size_t i = 0; i < label.size(); ++i) {
    // "Disk 2\nDrivers" with a literal backslash-n gives two lines; a backslash at the end or
    // before another letter is copied as it is.
    if (label[i] == '\\' && i + 1 < label.size() && label[i + 1] == 'n') {
      out += "\r\n";
      ++i;
    } else {
      out += label[i];
    }
  }
  return out;
}

void InitDiskDialog(HWND dialog) {
  InstallerState& state = Installer();
  SetDlgItemText(dialog, kDiskLabel, LabelLines(state.requested_disk_label).c_str());
  // Without a prompt_path the field starts empty.
  const std::string path = state.prompt_path ? *state.prompt_path : std::string();
  SetDlgItemText(dialog, kDiskPath, path.c_str());
  // Selects the whole path so typing replaces it.
  SendDlgItemMessage(dialog, kDiskPath, EM_SETSEL, 0, MAKELPARAM(0, -1));
  PlaceWindow(state.main_window, dialog, 0);
  SetFocus(GetDlgItem(dialog, kDiskPath));
  SetTimer(dialog, kDiskTimer, kHelpTickMs, nullptr);
  ShowWindow(dialog, SW_SHOW);
  MessageBeep(0);
}

void ShowDiskHelp(HWND dialog) {
  static constexpr HelpArea kAreas[] = {
      {0, "Help: disk"},           {kDiskCancel, "Help: disk: cancel"}, {kDiskPath, "Help: disk: path"},
      {kDiskOk, "Help: disk: OK"}, {kDiskLabel, "Help: disk: name"},
  };
  ShowHelpLine(dialog, kDiskHelpLine, kAreas);
}

void StoreDiskPath(HWND dialog) {
  std::string* path = Installer().prompt_path;
  // Each edit writes through to the engine's string, so the path is already in place when OK ends
  // the dialog.
  if (path) *path = PathText(dialog, kDiskPath);
}

void PaintProgressDialog(HWND dialog) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(dialog, &paint);
  DrawProgressBar(dialog, dc, Installer().progress_percent);
  DrawDialogDecor(dialog, kProgressHelpFrame, dc);
  EndPaint(dialog, &paint);
}

void SetProgressHelp() {
  const InstallerState& state = Installer();
  // The progress dialog may not exist or may already be destroyed; then nothing is set.
  if (!state.progress_dialog || !IsWindow(state.progress_dialog)) return;
  SetDlgItemText(state.progress_dialog, kProgressHelpLine, state.translate("Help: install progress").c_str());
}

char CancelKey() {
  // The language's CancelKey value, default "C", is read with room for four characters and a
  // terminator; only its first character counts, upper-cased because letter virtual-key codes are
  // the upper-case ASCII codes.
  const std::string key = Installer().translator.LanguageValue("CancelKey", "C", kCancelKeyChars + 1);
  return key.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
}

// Whether a message taken from the progress dialog's queue asks to cancel.
bool AsksToCancel(HWND dialog, const MSG& msg) {
  switch (msg.message) {
    case WM_LBUTTONDOWN: {
      // The point is in the clicked window's client coordinates, so it is turned into screen
      // coordinates to match the Cancel button's window rectangle; the short casts keep negative
      // coordinates.
      POINT at{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
      ClientToScreen(msg.hwnd, &at);
      RECT button{};
      GetWindowRect(GetDlgItem(dialog, kProgressCancel), &button);
      return PtInRect(&button, at) != FALSE;
    }
    case WM_KEYDOWN:
      return msg.wParam == kVirtualKeyCancel || msg.wParam == kVirtualKeyEscape;
    case WM_SYSKEYDOWN: {
      const char key = CancelKey();
      return key != '\0' && msg.wParam == static_cast<WPARAM>(static_cast<unsigned char>(key));
    }
    default:
      return false;
  }
}

}  // namespace

BOOL DiskChangeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitDiskDialog(dialog);
      return FALSE;
    case WM_PAINT:
      PaintDialogDecor(dialog, kDiskHelpFrame);
      return TRUE;
    case WM_CTLCOLOR:
      return static_cast<BOOL>(ControlColor(static_cast<HDC>(wParam), lParam));
    case WM_TIMER:
      ShowDiskHelp(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case kDiskPath:
          if (HIWORD(lParam) == EN_CHANGE) StoreDiskPath(dialog);
          return TRUE;
        // OK ends with 0, Cancel with 2; DiskPromptCallback turns any nonzero result into the
        // cancel result.
        case kDiskOk: EndDialog(dialog, 0); return TRUE;
        case kDiskCancel:
        case IDCANCEL: EndDialog(dialog, kCancelResult); return TRUE;
        default: return FALSE;
      }
    case WM_DESTROY:
      KillTimer(dialog, kDiskTimer);
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL INSTALLPROGRESSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      PlaceWindow(Installer().main_window, dialog, 0);
      SetFocus(GetDlgItem(dialog, kProgressCancel));
      SetWindowText(dialog, DialogCaption().c_str());
      SetDlgItemText(dialog, kProgressHelpLine, Installer().translate("Help: install progress").c_str());
      return FALSE;
    case WM_PAINT:
      PaintProgressDialog(dialog);
      return TRUE;
    case WM_CTLCOLOR:
      return static_cast<BOOL>(ControlColor(static_cast<HDC>(wParam), lParam));
    case WM_COMMAND:
      // Cancel only asks: the next progress call ends the copy, and the dialog stays until the
      // main window goes, so no routine of the copy step finds it gone.
      if (wParam == kProgressCancel) Installer().cancel_requested = true;
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      PlaceWindow(GetWindow(dialog, GW_OWNER), dialog, 5);
      // TRUE lets the dialog manager put the focus on the first tab-stop control.
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      const HDC dc = BeginPaint(dialog, &paint);
      RECT client{};
      GetClientRect(dialog, &client);
      // Each paint creates its own brush and deletes it right after the fill.
      const HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
      FillRect(dc, &client, grey);
      DeleteObject(grey);
      EndPaint(dialog, &paint);
      return TRUE;
    }
    case WM_CTLCOLOR:
      return static_cast<BOOL>(ControlColor(static_cast<HDC>(wParam), lParam));
    case WM_COMMAND:
      // Id 1 is IDOK, so Enter closes the box as well as its OK button.
      if (wParam == 1 || wParam == kAboutOk) EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

void AboutBox(HWND owner) {
  InstallerState& state = Installer();
  state.translator.TranslatedDialogBox(state.instance, kAboutDialog, owner, AboutDlgProc);
}

int ProgressCallback(DWORD value) {
  InstallerState& state = Installer();
  // Values above 100 are clamped: 150 draws a full bar.
  state.progress_percent = static_cast<int>(std::min<DWORD>(value, 100));
  const HWND dialog = state.progress_dialog;
  const bool below_full = state.progress_percent < 100;
  // Without a live dialog the Cancel flag still counts, but never at 100 percent, so a finished
  // copy is not reported as cancelled.
  if (!dialog || !IsWindow(dialog)) return below_full && state.cancel_requested ? kCancelResult : 0;
  ShowWindow(dialog, SW_SHOW);
  const HDC dc = GetDC(dialog);
  DrawProgressBar(dialog, dc, state.progress_percent);
  ReleaseDC(dialog, dc);
  int result = 0;
  // At 100 percent neither the flag nor queued input cancels.
  if (below_full) {
    if (state.cancel_requested) result = kCancelResult;
    MSG msg{};
    // At most one message for the dialog window itself is taken per call; it is removed and not
    // dispatched, only checked for a cancel request.
    if (PeekMessage(&msg, dialog, 0, 0, PM_REMOVE) && AsksToCancel(dialog, msg)) result = kCancelResult;
  }
  UpdateWindow(dialog);
  return result;
}

void ShowCurrentFileCallback(const engine::ShownFile&) {
  const HWND dialog = Installer().progress_dialog;
  if (!dialog || !IsWindow(dialog)) return;
  // Erases and repaints the whole dialog; the file passed in is not read here.
  InvalidateRect(dialog, nullptr, TRUE);
  UpdateWindow(dialog);
}

int DiskPromptCallback(const std::string& label, std::string& source_path) {
  InstallerState& state = Installer();
  state.requested_disk_label = label;
  // The engine's string is reachable through prompt_path only while the modal dialog runs; the
  // pointer is cleared right after it returns.
  state.prompt_path = &source_path;
  // The disk dialog belongs to the progress dialog when that is alive, otherwise to the main
  // window.
  const HWND owner = state.progress_dialog && IsWindow(state.progress_dialog) ? state.progress_dialog : state.main_window;
  const int result = state.translator.TranslatedDialogBox(state.instance, kDiskDialog, owner, DiskChangeDlgProc);
  state.prompt_path = nullptr;
  // Puts the progress dialog's help text back once the disk dialog has closed.
  SetProgressHelp();
  return result == 0 ? 0 : kCancelResult;
}

bool TellFailure(const std::string& label, const std::string& target_path) {
  const std::string text = Installer().translate(label) + " " + target_path;
  MessageBox(0, text.c_str(), "tarvo AG", MB_ICONEXCLAMATION);
  // Always true; FailureQuestion ignores the value.
  return true;
}

bool FailureQuestion(const std::string& label, const std::string& target_path) {
  const InstallerState& state = Installer();
  TellFailure(label, target_path);
  const std::string question = state.translate("Install Abort:");
  // True only when the user answers Yes to the abort question.
  return MessageBox(0, question.c_str(), "tarvo AG", MB_ICONQUESTION | MB_YESNO) == IDYES;
}

engine::EngineRoutines InstallRoutines() {
  engine::EngineRoutines routines;
  routines.show_file = ShowCurrentFileCallback;
  routines.progress = ProgressCallback;
  routines.disk_prompt = DiskPromptCallback;
  routines.failure_question = FailureQuestion;
  return routines;
}

}  // namespace install::shell
