// Showing, hiding, moving, sizing and stacking windows; minimising and restoring.
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/dialogs/dialogstate.h"
#include "platform/user/window.h"

#include <algorithm>

namespace px::user {

// Takes w out of its parent's child list and clears its parent link; a window with no parent is
// left alone. The erase-remove drops every entry for w, so a duplicate link cannot survive.
void unlinkFromParent(Window* w) {
  if (!w->parent) return;
  auto& siblings = w->parent->children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
  w->parent = nullptr;
}

// Parent's children run from top (front) to bottom (back). The caller must have unlinked w first,
// or it would appear in the list twice. parent must not be null.
void linkToParent(Window* w, Window* parent, bool atBottom) {
  w->parent = parent;
  auto& siblings = parent->children;
  if (atBottom) {
    siblings.push_back(w);
    return;
  }
  // Topmost windows stay above the others.
  auto it = siblings.begin();
  // Example: with siblings [T1, T2, A], where T1 and T2 are topmost, a plain window B goes in as
  // [T1, T2, B, A]. A topmost window skips this loop and goes to the very front.
  if (!(w->exStyle & WS_EX_TOPMOST))
    while (it != siblings.end() && ((*it)->exStyle & WS_EX_TOPMOST)) ++it;
  siblings.insert(it, w);
}

namespace {

// WM_SIZE packs client.right into the low word and client.bottom into the high word, each cut to
// 16 bits.
void sendSize(HWND hwnd, WPARAM kind) {
  RECT client;
  GetClientRect(hwnd, &client);
  send(hwnd, WM_SIZE, kind, MAKELONG(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
}

// A child of a real parent reports its client origin relative to the parent's client origin.
// Example: client at (110, 60) under a parent client at (100, 40) gives (10, 20). Windows on the
// desktop report screen coordinates.
void sendMove(HWND hwnd) {
  Window* w = window(hwnd);
  if (!w) return;
  POINT origin = clientOrigin(w);
  if (w->parent && w->parent != desktop()) {
    const POINT p = clientOrigin(w->parent);
    origin.x -= p.x;
    origin.y -= p.y;
  }
  send(hwnd, WM_MOVE, 0, MAKELONG(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
}

// Icons line up along the bottom of the screen, 72 pixels apart.
RECT iconSlot(Window* w) {
  // The slot is the count of other iconic windows on the desktop. With none, x = 8 and the icon is
  // {24, 416, 60, 452}; one other gives x = 80, so left = 96. The screen is taken as 480 pixels
  // high.
  int slot = 0;
  for (Window* other : desktop()->children)
    if (other != w && other->iconic()) ++slot;
  const int x = 8 + slot * 72;
  return RECT{x + 16, 480 - 64, x + 16 + 36, 480 - 64 + 36};
}

void setVisible(Window* w, bool show) {
  const HWND hwnd = w->handle;
  // A window already in the requested state gets no WM_SHOWWINDOW at all.
  if (show == w->visible()) return;
  send(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
  // The WM_SHOWWINDOW handler may destroy the window, so w is looked up again from the handle, as
  // after every call that runs window code.
  if (!(w = window(hwnd))) return;
  if (show) {
    w->style |= WS_VISIBLE;
    redrawFrame(w);
    if (!(w = window(hwnd))) return;
    invalidateWindow(w, nullptr, true);
    // Showing also repaints the frame and client of each descendant that is itself marked visible.
    for (Window* c : allWindows())
      if (isDescendant(w, c) && c->visible()) {
        redrawFrame(c);
        invalidateWindow(c, nullptr, true);
      }
  } else {
    // The screen area is taken before WS_VISIBLE is cleared, so the part the window covered can be
    // repainted.
    const RECT area = screenRect(w);
    w->style &= ~WS_VISIBLE;
    invalidateScreenArea(area, w);
    // Focus on the hidden window or inside it passes to the parent only when the hidden window is
    // a child.
    if (state().focus && (state().focus == hwnd || isDescendant(w, window(state().focus)))) {
      if (w->isChild()) SetFocus(GetParent(hwnd));
    }
    if (state().active == hwnd) activateAnother(w->owner);
  }
}

// Puts a window at `rect` with its style changed, repaints what it left and what it covers
// now, and tells it its new size.
void changePlacement(Window* w, const RECT& rect, DWORD addStyle, DWORD removeStyle, WPARAM sizeKind) {
  // The old screen area is captured before the rect and style change. Then both the uncovered area
  // and the new placement get repainted.
  const HWND hwnd = w->handle;
  const RECT before = screenRect(w);
  w->rect = rect;
  w->style = (w->style & ~removeStyle) | addStyle;
  invalidateScreenArea(before, w);
  redrawFrame(w);
  if (Window* again = window(hwnd)) invalidateWindow(again, nullptr, true);
  sendSize(hwnd, sizeKind);
}

// The normal placement is saved only on the first minimise, so minimising an icon again does not
// overwrite it with the icon slot.
void minimise(Window* w, bool activateIt) {
  const HWND hwnd = w->handle;
  if (!w->iconic()) {
    w->restoreRect = w->rect;
    changePlacement(w, iconSlot(w), WS_MINIMIZE, 0, SIZEICONIC);
    if (!(w = window(hwnd))) return;
  }
  setVisible(w, true);
  if (!(w = window(hwnd))) return;
  // When not asked to activate, an active window hands activation on.
  if (activateIt)
    activate(w, WA_ACTIVE);
  else if (state().active == hwnd)
    activateAnother(0);
}

// A normal window is left untouched; an icon or maximised window goes back to restoreRect with
// both state bits cleared.
void restore(Window* w) {
  if (w->iconic() || (w->style & WS_MAXIMIZE))
    changePlacement(w, w->restoreRect, 0, WS_MINIMIZE | WS_MAXIMIZE, SIZE_RESTORED);
}

void maximise(Window* w) {
  if (w->style & WS_MAXIMIZE) return;
  // An icon's own rect is its slot, and restoreRect already holds its normal placement, so it is
  // not saved again.
  if (!w->iconic()) w->restoreRect = w->rect;
  // The frame hangs off the screen edges; the caption and client fill the screen.
  const int frame = nonClientInsetsFor(w->style & ~WS_CAPTION, w->exStyle, false).left;
  // Example: a left inset of 4 gives {-4, -4, 644, 484} on the 640 by 480 screen.
  changePlacement(w, RECT{-frame, -frame, 640 + frame, 480 + frame}, WS_MAXIMIZE, WS_MINIMIZE, SIZE_MAXIMIZED);
}

}  // namespace

}  // namespace px::user

using namespace px::user;

// Returns whether the window was visible before the call. Only top-level windows are activated.
BOOL ShowWindow(HWND hwnd, int show) {
  Window* w = window(hwnd, "ShowWindow");
  if (!w || w == desktop()) return FALSE;
  const BOOL wasVisible = w->visible() ? TRUE : FALSE;
  const bool topLevel = !w->isChild();
  switch (show) {
    case SW_HIDE:
      setVisible(w, false);
      break;
    case SW_SHOWMINIMIZED:
      minimise(w, topLevel);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      minimise(w, false);
      break;
    case SW_SHOWMAXIMIZED:
      maximise(w);
      if ((w = window(hwnd))) setVisible(w, true);
      if ((w = window(hwnd)) && topLevel) activate(w, WA_ACTIVE);
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      restore(w);
      if ((w = window(hwnd))) setVisible(w, true);
      if ((w = window(hwnd)) && topLevel) activate(w, WA_ACTIVE);
      break;
    case SW_SHOWNOACTIVATE:
      restore(w);
      if ((w = window(hwnd))) setVisible(w, true);
      break;
    case SW_SHOWNA:
      setVisible(w, true);
      break;
    case SW_SHOW:
    default:
      setVisible(w, true);
      if ((w = window(hwnd)) && topLevel) activate(w, WA_ACTIVE);
      break;
  }
  return wasVisible;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = window(hwnd, "SetWindowPos");
  if (!w || w == desktop()) return FALSE;
  WINDOWPOS pos;
  pos.hwnd = hwnd;
  pos.hwndInsertAfter = insertAfter;
  pos.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
  pos.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
  pos.cx = (flags & SWP_NOSIZE) ? w->rect.right - w->rect.left : cx;
  pos.cy = (flags & SWP_NOSIZE) ? w->rect.bottom - w->rect.top : cy;
  pos.flags = flags;
  // The WM_WINDOWPOSCHANGING handler may edit pos, and everything below uses the edited values.
  send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  if (!(w = window(hwnd))) return FALSE;

  const RECT before = screenRect(w);
  // Negative sizes clamp to zero. For example, cx = -5 makes right equal left.
  const RECT newRect{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
  const bool moved = newRect.left != w->rect.left || newRect.top != w->rect.top;
  const bool sized = (newRect.right - newRect.left) != (w->rect.right - w->rect.left) ||
                     (newRect.bottom - newRect.top) != (w->rect.bottom - w->rect.top);
  // For an icon, moved and sized are measured against its slot, while the new rect only goes into
  // restoreRect.
  if (w->iconic()) {
    // An icon keeps its slot; the new placement is what a restore brings back.
    w->restoreRect = newRect;
  } else {
    w->rect = newRect;
  }
  if (!(pos.flags & SWP_NOZORDER) && w->parent) {
    Window* parent = w->parent;
    unlinkFromParent(w);
    // HWND_BOTTOM goes to the back of the list. The three special handles re-link at the top of
    // the window's band, after setting or clearing WS_EX_TOPMOST.
    if (pos.hwndInsertAfter == HWND_BOTTOM) {
      linkToParent(w, parent, true);
    } else if (pos.hwndInsertAfter == HWND_TOP || pos.hwndInsertAfter == HWND_TOPMOST ||
               pos.hwndInsertAfter == HWND_NOTOPMOST) {
      if (pos.hwndInsertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
      if (pos.hwndInsertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
      linkToParent(w, parent, false);
    } else {
      // Any other handle places w just after that sibling. If the sibling is not in the list, w
      // goes to the bottom.
      Window* after = window(pos.hwndInsertAfter);
      auto& siblings = parent->children;
      auto it = std::find(siblings.begin(), siblings.end(), after);
      w->parent = parent;
      siblings.insert(it == siblings.end() ? siblings.end() : it + 1, w);
    }
  }
  // Repainting needs a move, a size change or any z-order request, and it skips windows that are
  // not really visible.
  if (!(pos.flags & SWP_NOREDRAW) && (moved || sized || !(pos.flags & SWP_NOZORDER)) && reallyVisible(w)) {
    invalidateScreenArea(before, w);
    redrawFrame(w);
    if (!(w = window(hwnd))) return FALSE;
    invalidateWindow(w, nullptr, true);
    for (Window* c : allWindows())
      if (isDescendant(w, c) && reallyVisible(c)) {
        redrawFrame(c);
        invalidateWindow(c, nullptr, true);
      }
  }
  // WM_WINDOWPOSCHANGED comes first, then WM_MOVE, then WM_SIZE with SIZE_RESTORED, then the
  // show/hide flags. Each step checks that the window still exists.
  send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if (moved && window(hwnd)) sendMove(hwnd);
  if (sized && window(hwnd)) sendSize(hwnd, SIZE_RESTORED);
  if ((pos.flags & SWP_SHOWWINDOW) && window(hwnd)) setVisible(window(hwnd), true);
  if ((pos.flags & SWP_HIDEWINDOW) && window(hwnd)) setVisible(window(hwnd), false);
  if (!(pos.flags & SWP_NOACTIVATE) && (w = window(hwnd)) && !w->isChild() && w->visible()) activate(w, WA_ACTIVE);
  // FALSE here means some handler destroyed the window along the way.
  return window(hwnd) ? TRUE : FALSE;
}

BOOL BringWindowToTop(HWND hwnd) {
  // SWP_NOACTIVATE is not passed, so a visible top-level window is also activated.
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

namespace {

// A control disabled while it (or a child of it) had the focus loses it with WM_KILLFOCUS, so
// it takes its focus mark away; in a dialog the focus goes on to the next tab stop, as a
// person would move it.
void handFocusOn(HWND disabled) {
  // A parent with dialog data is treated as a dialog. Focus goes to the next tab item, unless that
  // item is missing, wraps back to the disabled control, or is itself disabled; in those cases
  // focus is cleared.
  const HWND parent = GetParent(disabled);
  if (parent != 0 && px::user::dialogData(parent) != nullptr) {
    const HWND next = GetNextDlgTabItem(parent, disabled, FALSE);
    if (next != 0 && next != disabled && IsWindowEnabled(next)) {
      px::user::focusDialogControl(parent, next);
      return;
    }
  }
  SetFocus(0);
}

}  // namespace

// Returns TRUE when the window was disabled before the call. When no change is needed it returns
// early, and no WM_ENABLE is sent.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = window(hwnd, "EnableWindow");
  if (!w) return FALSE;
  const BOOL wasDisabled = w->enabled() ? FALSE : TRUE;
  if (enable == !wasDisabled) return wasDisabled;
  if (enable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  if (!enable) {
    UserState& s = state();
    // A disabled window also loses the mouse capture.
    if (s.capture == hwnd) s.capture = 0;
    // A disabled window cannot keep the focus: it hears WM_KILLFOCUS (a button takes its focus
    // rectangle away), and a control's focus goes on to the next tab stop.
    const bool hadFocus = s.focus == hwnd || isDescendant(w, window(s.focus));
    // Child controls pass their focus on; any other window just drops it.
    if (hadFocus && (w->style & WS_CHILD)) {
      handFocusOn(hwnd);
    } else if (hadFocus) {
      SetFocus(0);
    }
  }
  // WM_ENABLE arrives after the style bit and the focus have already changed.
  send(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}

BOOL IsWindow(HWND hwnd) { return window(hwnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd) {
  Window* w = window(hwnd);
  return w && reallyVisible(w) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = window(hwnd);
  return w && w->enabled() ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  Window* w = window(hwnd);
  return w && w->iconic() ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  Window* w = window(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

HWND SetParent(HWND child, HWND newParent) {
  Window* w = window(child, "SetParent");
  if (!w || w == desktop()) return 0;
  Window* p = newParent ? window(newParent, "SetParent") : desktop();
  // Making a window the child of itself or of one of its descendants would form a cycle, so it is
  // refused.
  if (!p || p == w || isDescendant(w, p)) return 0;
  const HWND old = w->parent ? w->parent->handle : 0;
  // The old screen area is repainted before the move. The window then goes to the top of its band
  // under the new parent.
  if (w->visible()) invalidateScreenArea(screenRect(w), w);
  unlinkFromParent(w);
  linkToParent(w, p, false);
  if (reallyVisible(w)) invalidateWindow(w, nullptr, true);
  // A former desktop parent is reported as 0.
  return old == desktop()->handle ? 0 : old;
}
