// WAVD_IAC: the recorder's answers to the host's sub-commands and the calls that reach the host.
#include "wavedeck/app/iac.h"

#include "wavedeck/app/app.h"
#include "wavedeck/app/held_requests.h"
#include "wavedeck/app/shutdown.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"

#include "platform/kernel/atoms.h"
#include "platform/kernel/strings.h"
#include "platform/user/winuser.h"

namespace wavedeck {

namespace {

// 0: the host asks to adopt the window; the answer is posted back (1 ready, 21 busy). A host
// that names the recorder's own window is refused: nothing is kept and nothing answered.
void onConnect(HWND window, LPARAM lParam) {
  if (HIWORD(lParam) == window) return;
  program().hostWindow = HIWORD(lParam);
  if (program().dialogOpen) {
    PostToHost(IAC_BUSY, 0);
  } else {
    PostToHost(IAC_CONNECTED, MAKELONG(static_cast<WORD>(IAC_PROGRAM_RECORDER), window));
  }
}

void onClose(HWND window, LPARAM) { CloseForHost(window); }

// 3: x in the high word, y in the low word; the size stays.
void onMove(HWND window, LPARAM lParam) {
  const int x = static_cast<short>(HIWORD(lParam));
  const int y = static_cast<short>(LOWORD(lParam));
  MoveWindow(window, x, y, kMainWindowWidth, kMainWindowHeight, TRUE);
}

void onHide(HWND window, LPARAM) { ShowWindow(window, SW_HIDE); }
void onShow(HWND window, LPARAM) { ShowWindow(window, SW_SHOWNORMAL); }
void onEnable(HWND window, LPARAM) { EnableWindow(window, TRUE); }
void onDisable(HWND window, LPARAM) { EnableWindow(window, FALSE); }

// 12: to the front, and the focus to a popup of the program that was last active.
void onBringToFront(HWND window, LPARAM) {
  BringWindowToTop(window);
  const HWND popup = GetLastActivePopup(window);
  if (popup && popup != window) SetFocus(popup);
}

// 17: the exit questions, answered with 18 (1: may close now).
void onQueryClose(HWND window, LPARAM) {
  const int mayClose = AskExitQuestions(window, ExitAsker::HostQuery);
  PostToHost(IAC_CLOSEREPLY, mayClose);
}

// 22: hosted for the rest of the run; the caption goes and the panel covers the system button.
void onHosted(HWND window, LPARAM) {
  program().hosted = TRUE;
  SetWindowText(window, "");
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

using IacHandler = void (*)(HWND window, LPARAM lParam);

// Sub-commands 0 to 22 as the host sends them; an empty entry is ignored.
constexpr std::array<IacHandler, 23> kIacHandlers = {
    onConnect,       // 0 connect
    nullptr,         // 1 connected (the recorder sends it)
    onClose,         // 2 close
    onMove,          // 3 move
    nullptr,         // 4 drag begin
    nullptr,         // 5 drag move
    nullptr,         // 6 drag end
    onHide,          // 7 hide
    nullptr,         // 8 minimise
    onShow,          // 9 show
    nullptr,         // 10 start failed
    nullptr,         // 11 activated
    onBringToFront,  // 12 bring to front
    onEnable,        // 13 enable
    onDisable,       // 14 disable
    nullptr,         // 15 dialog open
    nullptr,         // 16 dialog closed
    onQueryClose,    // 17 query close
    nullptr,         // 18 close reply
    nullptr,         // 19 resume activity
    nullptr,         // 20 suspend activity
    nullptr,         // 21 busy
    onHosted,        // 22 hosted
};

}  // namespace

UINT RegisterIacMessage() {
  program().iacMessage = RegisterWindowMessage(kIacMessageName);
  return program().iacMessage;
}

HWND HostWindow() {
  const HWND known = program().hostWindow;
  if (known && IsWindow(known)) return known;
  return FindWindow(kHostWindowClass, nullptr);
}

namespace {

// The host that adopted the recorder, not any window of the host's class: with another copy of
// the host running, the recorder's own host may still have gone.
bool adoptingHostThere() {
  const HWND adopter = program().hostWindow;
  if (!adopter) return HostWindow() != 0;  // hosted without a connect: any host serves
  char className[64] = {};
  return IsWindow(adopter) && GetClassName(adopter, className, sizeof className) > 0 &&
         lstrcmpi(className, kHostWindowClass) == 0;
}

}  // namespace

BOOL StillHosted(HWND window) {
  ProgramState& p = program();
  if (!p.hosted) return FALSE;
  if (adoptingHostThere()) return TRUE;
  // The host is gone: the recorder stands on its own again, with its caption.
  p.hosted = FALSE;
  p.hostWindow = 0;
  RefreshDocumentView();
  InvalidateRect(window, nullptr, TRUE);
  return FALSE;
}

LRESULT SendToHost(WPARAM command, LPARAM lParam) {
  const HWND host = HostWindow();
  if (!host || !program().iacMessage) return 0;
  return SendMessage(host, program().iacMessage, command, lParam);
}

BOOL PostToHost(WPARAM command, LPARAM lParam) {
  const HWND host = HostWindow();
  if (!host || !program().iacMessage) return FALSE;
  return PostMessage(host, program().iacMessage, command, lParam);
}

void BroadcastIac(WPARAM command, LPARAM lParam) {
  if (program().iacMessage) SendMessage(HWND_BROADCAST, program().iacMessage, command, lParam);
}

void PostBroadcastIac(WPARAM command, LPARAM lParam) {
  if (program().iacMessage) PostMessage(HWND_BROADCAST, program().iacMessage, command, lParam);
}

LRESULT OnIacMessage(HWND window, WPARAM command, LPARAM lParam) {
  if (command < kIacHandlers.size() && kIacHandlers[command]) kIacHandlers[command](window, lParam);
  return 0;
}

void CloseForHost(HWND window) {
  if (program().dialogOpen || HandlingBelow()) {
    program().closeRequested = TRUE;
    return;
  }
  program().closeRequested = FALSE;
  CloseEverythingWithoutQuestions();
  DestroyWindow(window);
}

}  // namespace wavedeck
