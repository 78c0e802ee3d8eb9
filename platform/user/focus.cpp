// Focus, activation and mouse capture.
#include "platform/user/paint.h"
#include "platform/user/window.h"

#include <vector>

namespace px::user {

namespace {

// Only a visible, enabled top-level window other than the desktop may become active.
bool canActivate(Window* w) { return w && w != desktop() && !w->isChild() && w->visible() && w->enabled(); }

// Sends WM_ACTIVATEAPP to each top-level window of the task: wParam 1 on gaining, 0 on losing, and
// the other task's handle in the low word of lParam.
void sendActivateApp(Task* task, bool active, HTASK other) {
  if (!task) return;
  for (HWND h : topLevelWindows()) {
    Window* w = window(h);
    if (w && w->task == task) send(h, WM_ACTIVATEAPP, active ? 1 : 0, MAKELONG(other, 0));
  }
}

}  // namespace

namespace {

// Owned top-level windows stay above their owner (in their order among themselves).
void raiseOwnedAbove(Window* owner) {
  Window* parent = owner->parent;
  if (!parent) return;
  // Follows the whole owner chain, so a window owned by an owned window is raised as well.
  const auto ownedBy = [owner](const Window* candidate) {
    for (HWND o = candidate->owner; o; ) {
      if (o == owner->handle) return true;
      const Window* next = window(o);
      o = next ? next->owner : 0;
    }
    return false;
  };
  auto& siblings = parent->children;
  std::vector<Window*> owned;
  for (Window* sibling : siblings)
    if (sibling != owner && ownedBy(sibling)) owned.push_back(sibling);
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    unlinkFromParent(*it);
    linkToParent(*it, parent, false);
  }
}

}  // namespace

void activate(Window* w, WPARAM how) {
  UserState& s = state();
  w = topLevelOf(w);
  if (!w || w == desktop()) return;
  const HWND hwnd = w->handle;
  const HWND old = s.active;
  // Activating the window that is already active sends no messages.
  if (old == hwnd) return;
  Window* oldWindow = window(old);
  if (oldWindow) {
    send(old, WM_NCACTIVATE, FALSE, 0);
    send(old, WM_ACTIVATE, WA_INACTIVE, MAKELONG(hwnd, IsIconic(hwnd) ? 1 : 0));
  }
  Task* oldTask = oldWindow ? oldWindow->task : nullptr;
  // Every send may run program code that destroys the window. The handle is looked up again after
  // each send, and activation stops if the window is gone.
  if (!(w = window(hwnd))) return;
  // WM_ACTIVATEAPP is sent only when activation crosses tasks, first to the losing task and then
  // to the gaining one.
  if (oldTask != w->task) {
    sendActivateApp(oldTask, false, w->task ? w->task->handle : 0);
    if (!(w = window(hwnd))) return;
    sendActivateApp(w->task, true, oldTask ? oldTask->handle : 0);
    if (!(w = window(hwnd))) return;
  }
  // s.active changes before WM_NCACTIVATE and WM_ACTIVATE are sent, so their handlers already see
  // the new window as active.
  s.active = hwnd;
  // The newly active window comes to the top of the z-order, the windows it owns above it.
  Window* parent = w->parent;
  unlinkFromParent(w);
  linkToParent(w, parent, false);
  raiseOwnedAbove(w);
  // The owner records this window for GetLastActivePopup.
  if (Window* owner = window(w->owner)) owner->lastActivePopup = hwnd;
  send(hwnd, WM_NCACTIVATE, TRUE, 0);
  send(hwnd, WM_ACTIVATE, how, MAKELONG(old, IsIconic(hwnd) ? 1 : 0));
}

// If the preferred window can't be activated, the first activatable top-level window other than
// the active one is used. If there is none, both active and focus are cleared.
void activateAnother(HWND preferred) {
  Window* candidate = window(preferred);
  if (!canActivate(candidate)) {
    candidate = nullptr;
    for (Window* w : desktop()->children) {
      if (canActivate(w) && w->handle != state().active) {
        candidate = w;
        break;
      }
    }
  }
  if (candidate) {
    activate(candidate, WA_ACTIVE);
  } else {
    state().active = 0;
    state().focus = 0;
  }
}

void forgetDestroyedWindow(Window* w) {
  UserState& s = state();
  const HWND hwnd = w->handle;
  if (s.focus == hwnd) s.focus = 0;
  if (s.capture == hwnd) s.capture = 0;
  if (s.active == hwnd) s.active = 0;
  if (s.sysModal == hwnd) s.sysModal = 0;
  if (s.lastDownWindow == hwnd) s.lastDownWindow = 0;
  caretWindowDestroyed(hwnd);
}

}  // namespace px::user

using namespace px::user;

HWND SetFocus(HWND hwnd) {
  UserState& s = state();
  // A destroyed focus window counts as none, so WM_KILLFOCUS never goes to a dead handle.
  const HWND old = IsWindow(s.focus) ? s.focus : 0;
  if (hwnd == 0) {
    s.focus = 0;
    if (old) send(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  Window* w = window(hwnd, "SetFocus");
  if (!w) return 0;
  Window* top = topLevelOf(w);
  // Focusing a control inside an inactive top-level window activates that window first. The
  // activation messages may destroy the target, so it is checked again.
  if (top && state().active != top->handle && canActivate(top)) {
    activate(top, WA_ACTIVE);
    if (!window(hwnd)) return old;
  }
  // Focusing the window that already has the focus sends no messages.
  if (s.focus == hwnd) return old;
  if (old) send(old, WM_KILLFOCUS, hwnd, 0);
  // The WM_KILLFOCUS handler may destroy the new target, in which case the focus is not moved to
  // it.
  if (!window(hwnd)) return old;
  s.focus = hwnd;
  send(hwnd, WM_SETFOCUS, old, 0);
  return old;
}

HWND GetFocus() { return IsWindow(state().focus) ? state().focus : 0; }

HWND SetActiveWindow(HWND hwnd) {
  const HWND old = GetActiveWindow();
  Window* w = window(hwnd, "SetActiveWindow");
  if (!w) return 0;
  activate(w, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() { return IsWindow(state().active) ? state().active : 0; }

HWND GetLastActivePopup(HWND hwnd) {
  Window* w = window(hwnd, "GetLastActivePopup");
  if (!w) return 0;
  Window* popup = window(w->lastActivePopup);
  // The remembered popup counts only while it is visible and still owned directly by hwnd.
  // Otherwise hwnd itself is returned.
  if (popup && popup->owner == hwnd && popup->visible()) return popup->handle;
  return hwnd;
}

HWND SetCapture(HWND hwnd) {
  UserState& s = state();
  const HWND old = IsWindow(s.capture) ? s.capture : 0;
  // An unknown handle leaves capture unchanged, but the previous capture is still returned.
  if (window(hwnd, "SetCapture")) s.capture = hwnd;
  return old;
}

void ReleaseCapture() { state().capture = 0; }

HWND GetCapture() { return IsWindow(state().capture) ? state().capture : 0; }
