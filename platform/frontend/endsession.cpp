/*
 * Runs the end-session question in a scheduler task named EXITWIN. The task holds its own share of
 * the state, so it writes the result there even if the EndSession is gone, and state() reads that
 * result.
 */
#include "platform/frontend/endsession.h"

#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/frontend/window_query.h"
#include "platform/user/winuser.h"

#include <vector>

namespace px::frontend {

namespace {

EndSessionState askEveryWindow() {
  const std::vector<HWND> windows = topLevelWindows();
  std::vector<HWND> asked;
  for (HWND hwnd : windows) {
    if (!IsWindow(hwnd)) continue;
    asked.push_back(hwnd);
    // A zero answer refuses, and the windows asked so far, this one included, are told the session
    // goes on.
    if (SendMessage(hwnd, WM_QUERYENDSESSION, 0, 0) != 0) continue;
    for (HWND other : asked)
      if (IsWindow(other)) SendMessage(other, WM_ENDSESSION, FALSE, 0);
    return EndSessionState::Refused;
  }
  for (HWND hwnd : asked)
    if (IsWindow(hwnd)) SendMessage(hwnd, WM_ENDSESSION, TRUE, 0);
  return EndSessionState::Agreed;
}

}  // namespace

void EndSession::begin() {
  if (state() == EndSessionState::Asking || state() == EndSessionState::Agreed) return;
  state_ = std::make_shared<EndSessionState>(EndSessionState::Asking);
  scheduler().createTask("EXITWIN", [state = state_] {
    *state = askEveryWindow();
    return 0;
  });
}

EndSessionState EndSession::state() const { return state_ ? *state_ : EndSessionState::NotAsked; }

}  // namespace px::frontend
