// The main window: its creation and WAVEDECKWNDPROC, which hands each message to the component
// that owns it.
#include "wavedeck/app/app.h"
#include "wavedeck/app/held_requests.h"
#include "wavedeck/app/iac.h"
#include "wavedeck/app/shutdown.h"
#include "wavedeck/clipboard/clipboard.h"
#include "wavedeck/commands/command_table.h"
#include "wavedeck/commands/help.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/program.h"
#include "wavedeck/transport/midi.h"
#include "wavedeck/transport/playback.h"
#include "wavedeck/transport/recording.h"
#include "wavedeck/transport/transfer_blocks.h"

#include "platform/user/dragdrop/dragdrop.h"
#include "platform/user/menus/menus.h"
#include "platform/user/winuser.h"

namespace wavedeck {

namespace {

constexpr int kMainWindowX = 30;
constexpr int kMainWindowY = 291;
constexpr int kDropNameBytes = 260;
constexpr DWORD kIconStyleBits = WS_CAPTION | WS_SYSMENU;
constexpr UINT kDropAllFiles = 0xFFFF;

// Returning -1 from WM_CREATE makes CreateWindow return null, so a failed AllocTransferBlocks ends
// up as CreateMainWindow returning 0. Otherwise displayTimer starts FALSE before default
// processing.
LRESULT onCreate(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!AllocTransferBlocks(hwnd)) return -1;
  program().displayTimer = FALSE;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Minimised: the icon gets a title and a system menu (without Size and Maximize, removed once).
LRESULT onSize(HWND hwnd, WPARAM wParam) {
  // Only minimising changes anything; every other WM_SIZE kind returns 0 without reaching
  // DefWindowProc.
  if (wParam != SIZE_MINIMIZED) return 0;
  // OR keeps the existing style bits and adds only the caption and system menu, which the bare
  // WS_POPUP window otherwise lacks.
  SetWindowLong(hwnd, GWL_STYLE, GetWindowLong(hwnd, GWL_STYLE) | static_cast<LONG>(kIconStyleBits));
  // GetSystemMenu with FALSE returns the window's own copy, and that copy keeps deletions, so the
  // flag limits the two deletions to the first minimise.
  if (!program().systemMenuTrimmed) {
    const HMENU menu = GetSystemMenu(hwnd, FALSE);
    DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
    program().systemMenuTrimmed = TRUE;
  }
  return 0;
}

// Being restored from the icon: the title and system menu bits go again.
LRESULT onQueryOpen(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the two icon bits are cleared; DefWindowProc then answers the query, which lets the
  // restore go ahead.
  const LONG style = GetWindowLong(hwnd, GWL_STYLE);
  if (style & static_cast<LONG>(kIconStyleBits)) {
    SetWindowLong(hwnd, GWL_STYLE, style & ~static_cast<LONG>(kIconStyleBits));
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT onSetFocus(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // When hosted, the host is told that the recorder became active each time the window gets focus.
  if (program().hosted) PostToHost(IAC_ACTIVATED, IAC_PROGRAM_RECORDER);
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// A confirmed close destroys the window, but not under a box or dialog that is still open:
// then it waits until their message has been handled.
LRESULT onClose(HWND hwnd) {
  // Until closeConfirmed is set, a close request is posted back as the exit command rather than
  // destroying anything; posting lets this WM_CLOSE finish first. Once confirmed, a still-hosted
  // window asks the host to close, and only otherwise is destruction held or done now.
  if (!program().closeConfirmed) {
    PostMessage(hwnd, WM_COMMAND, CMD_EXIT, 0);
  } else if (StillHosted(hwnd)) {
    PostToHost(IAC_CLOSE, 0);
  } else if (HandlingBelow()) {
    HoldMainWindowDestroy();
  } else {
    DestroyWindow(hwnd);
  }
  return 0;
}

LRESULT onEndSession(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A nonzero wParam means the session really ends; on zero, no cleanup runs.
  if (wParam) OnSessionEnding(hwnd);
  return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT onKeyDown(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // F1 opens help and is consumed; every other key goes to default processing.
  if (wParam == VK_F1) {
    OnHelpKey(hwnd);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT onSysCommand(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // System-menu Close, which Alt+F4 also produces, is rerouted to the same exit command as an
  // unconfirmed WM_CLOSE.
  if (wParam == SC_CLOSE) {
    PostMessage(hwnd, WM_COMMAND, CMD_EXIT, 0);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT onTimer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The display timer refreshes only while playing or recording. The panel volume handler runs on
  // every WM_TIMER, whatever its id.
  if (wParam == kAnimationTimerId) OnAnimationTimer();
  if (wParam == kDisplayTimerId && (program().playing || program().recording)) OnDisplayTimer(hwnd);
  OnPanelVolumeTimer(hwnd);
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// An iconic window's system menu offers Restore.
LRESULT onInitMenuPopup(HWND hwnd) {
  if (IsIconic(hwnd)) EnableMenuItem(GetSystemMenu(hwnd, FALSE), 0, MF_BYPOSITION | MF_ENABLED);
  return 0;
}

LRESULT onMouse(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Cast to short so coordinates stay signed. For example, LOWORD 0xFFFB gives x = -5 for a point
  // left of the client area, not 65531.
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  OnPanelMouse(hwnd, message, wParam, point);
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Files dropped on the window: the device stops, the window comes forward, and the files open
// in turn until one fails.
LRESULT onDropFiles(HWND hwnd, WPARAM wParam) {
  const HDROP drop = wParam;
  MessageBeep(0);
  // SendMessage stops playback before the files are opened, and recording is stopped and waited
  // for. Both happen before any new document loads.
  if (program().playing) {
    SendMessage(hwnd, WM_COMMAND, CMD_STOP, 0);
  } else if (program().recording) {
    StopRecordingAndWait();
  }
  // SW_SHOWNORMAL also restores the window if it is iconic.
  ShowWindow(hwnd, SW_SHOWNORMAL);
  SetFocus(hwnd);
  // The all-files index asks for the number of dropped files rather than a name.
  const UINT count = DragQueryFile(drop, kDropAllFiles, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The name buffer is zeroed for each file, and DragQueryFile copies at most kDropNameBytes
    // bytes including the terminating null.
    char name[kDropNameBytes] = {};
    DragQueryFile(drop, i, name, kDropNameBytes);
    // The first file that fails to open stops the loop; later files are not tried.
    if (!OpenDocuments(hwnd, name, FALSE)) break;
  }
  // The drop handle is released on every path, including after the loop breaks early.
  DragFinish(drop);
  return 0;
}

LRESULT onWaveOut(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == MM_WOM_OPEN) {
    OnWaveOutOpen(hwnd, wParam);
  } else if (message == MM_WOM_CLOSE) {
    OnWaveOutClose(hwnd, wParam);
  } else {
    // Anything other than open or close here is MM_WOM_DONE, whose lParam points at the finished
    // block's header.
    OnPlayBlockDone(hwnd, wParam, reinterpret_cast<WAVEHDR*>(lParam), -1);
  }
  return 0;
}

}  // namespace

int CreateMainWindow(int show) {
  ProgramState& state = program();
  // The class is registered under appName, and the window has no title; a failure here, including
  // -1 from WM_CREATE, returns 0.
  state.mainWindow = CreateWindow(state.strings.appName, nullptr, WS_POPUP, kMainWindowX, kMainWindowY,
                                  kMainWindowWidth, kMainWindowHeight, 0, 0, state.instance, nullptr);
  if (!state.mainWindow) return 0;
  // An embedded instance set to play silently is never shown, yet UpdateWindow still runs.
  const BOOL silent = state.embedding && state.settings.silentPlay;
  if (!silent) ShowWindow(state.mainWindow, show);
  UpdateWindow(state.mainWindow);
  return 1;
}

namespace {

LRESULT dispatchMainWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // iacMessage is only known at run time, so it cannot be a case label and is tested before the
  // switch. The nonzero test keeps WM_NULL from reaching OnIacMessage while that id is still 0.
  if (message != 0 && message == program().iacMessage) return OnIacMessage(hwnd, wParam, lParam);
  switch (message) {
    case WM_CREATE: return onCreate(hwnd, message, wParam, lParam);
    case WM_DESTROY:
      OnDestroyMainWindow(hwnd);
      return 0;
    case WM_SIZE: return onSize(hwnd, wParam);
    case WM_QUERYOPEN: return onQueryOpen(hwnd, message, wParam, lParam);
    case WM_SETFOCUS: return onSetFocus(hwnd, message, wParam, lParam);
    case WM_PAINT:
      PaintFrontPanel(hwnd);
      return 0;
    case WM_CLOSE: return onClose(hwnd);
    // Whatever AskExitQuestions returns is the answer to the session; zero refuses the end of the
    // session.
    case WM_QUERYENDSESSION: return AskExitQuestions(hwnd, ExitAsker::EndSession);
    case WM_ENDSESSION: return onEndSession(hwnd, message, wParam, lParam);
    case WM_KEYDOWN: return onKeyDown(hwnd, message, wParam, lParam);
    case WM_COMMAND: return OnCommand(hwnd, wParam, lParam);
    case WM_SYSCOMMAND: return onSysCommand(hwnd, message, wParam, lParam);
    case WM_TIMER: return onTimer(hwnd, message, wParam, lParam);
    case WM_INITMENUPOPUP: return onInitMenuPopup(hwnd);
    case WM_MENUSELECT: return OnMenuSelect(hwnd, wParam, lParam);
    case WM_ENTERIDLE: return OnEnterIdle(hwnd, wParam, lParam);
    case WM_NEXTMENU: return OnProMenuNext(wParam);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: return onMouse(hwnd, message, wParam, lParam);
    case WM_DROPFILES: return onDropFiles(hwnd, wParam);
    case WM_RENDERFORMAT: return OnRenderFormat(hwnd, static_cast<UINT>(wParam));
    case WM_RENDERALLFORMATS: return OnRenderAllFormats(hwnd);
    case WM_DESTROYCLIPBOARD: return OnDestroyClipboard(hwnd);
    case MM_MCINOTIFY:
      OnMidiNotify(hwnd, wParam, static_cast<MCIDEVICEID>(LOWORD(lParam)));
      return 0;
    case MM_WOM_OPEN:
    case MM_WOM_CLOSE:
    case MM_WOM_DONE: return onWaveOut(hwnd, message, wParam, lParam);
    case MM_WIM_OPEN:
    case MM_WIM_CLOSE:
    case MM_WIM_DATA: return OnWaveInMessage(hwnd, message, wParam, reinterpret_cast<WAVEHDR*>(lParam));
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

LRESULT WAVEDECKWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The result is held so that LeaveMainWindowMessage runs after every dispatch path and before
  // returning. This keeps each Enter paired with one Leave, including nested messages sent while
  // another is being handled.
  EnterMainWindowMessage();
  const LRESULT result = dispatchMainWindowMessage(hwnd, message, wParam, lParam);
  LeaveMainWindowMessage();
  return result;
}

}  // namespace wavedeck
