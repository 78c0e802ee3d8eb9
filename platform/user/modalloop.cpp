/*
 * Pumps the task's queue until done() holds, offering each message to preprocess first and
 * translating and dispatching only what it leaves.
 */
#include "platform/user/modalloop.h"

namespace px::user {

bool runModalLoop(const ModalLoop& loop, scripting::ModalScope& scope) {
  bool idleSent = false;
  while (!loop.done()) {
    MSG msg;
    if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
      if (msg.message == WM_QUIT) {
        // WM_QUIT is posted again so the outer loop also sees it.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
      }
      idleSent = false;
      if (loop.preprocess && loop.preprocess(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      continue;
    }
    // WM_ENTERIDLE and the scripting idle turn happen once per empty spell; the next pass blocks
    // in WaitMessage, and any message resets this.
    if (!idleSent) {
      idleSent = true;
      if (loop.sendIdle && loop.idleTarget && IsWindow(loop.idleTarget))
        SendMessage(loop.idleTarget, WM_ENTERIDLE, loop.idleCode, static_cast<LPARAM>(loop.ui));
      scope.idle();
      continue;
    }
    WaitMessage();
  }
  return true;
}

}  // namespace px::user
