// Invalidation bookkeeping: update areas, WM_PAINT made when the queue is empty, and
// synchronous painting through UpdateWindow.
#include "platform/user/window.h"

#include <algorithm>

namespace px::user {

namespace {

bool intersect(const RECT& a, const RECT& b, RECT* out) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) return false;
  *out = r;
  return true;
}

RECT clientBounds(const Window* w) {
  const RECT c = clientRectOnScreen(w);
  return RECT{0, 0, c.right - c.left, c.bottom - c.top};
}

void addUpdate(Window* w, const RECT& area, bool erase) {
  RECT clip;
  if (!intersect(area, clientBounds(w), &clip)) return;
  if (!w->updatePending) {
    w->update = clip;
  } else {
    w->update.left = std::min(w->update.left, clip.left);
    w->update.top = std::min(w->update.top, clip.top);
    w->update.right = std::max(w->update.right, clip.right);
    w->update.bottom = std::max(w->update.bottom, clip.bottom);
  }
  w->updatePending = true;
  if (erase) w->erasePending = true;
}

// Children that a parent without WS_CLIPCHILDREN draws over are invalidated with it.
void invalidateOverlappedChildren(Window* w, const RECT& screenArea, bool erase) {
  if (w->style & WS_CLIPCHILDREN) return;
  for (Window* c : w->children) {
    if (!c->visible()) continue;
    RECT hit;
    if (!intersect(screenArea, clientRectOnScreen(c), &hit)) continue;
    const POINT o = clientOrigin(c);
    addUpdate(c, RECT{hit.left - o.x, hit.top - o.y, hit.right - o.x, hit.bottom - o.y}, erase);
    invalidateOverlappedChildren(c, hit, erase);
  }
}

}  // namespace

void invalidateWindow(Window* w, const RECT* clientRect, bool erase) {
  if (!w || w == desktop()) return;
  const RECT area = clientRect ? *clientRect : clientBounds(w);
  addUpdate(w, area, erase);
  const POINT o = clientOrigin(w);
  invalidateOverlappedChildren(w, RECT{area.left + o.x, area.top + o.y, area.right + o.x, area.bottom + o.y}, erase);
}

void invalidateScreenArea(const RECT& screenArea, const Window* except) {
  for (Window* w : allWindows()) {
    if (w == except || isDescendant(except, w) || !reallyVisible(w)) continue;
    RECT hit;
    if (!intersect(screenArea, clientRectOnScreen(w), &hit)) continue;
    const POINT o = clientOrigin(w);
    addUpdate(w, RECT{hit.left - o.x, hit.top - o.y, hit.right - o.x, hit.bottom - o.y}, true);
  }
}

void validate(Window* w, const RECT* rect) {
  if (!rect) {
    w->updatePending = false;
    w->erasePending = false;
    return;
  }
  // The update area is kept as its bounding box: it goes when the rectangle covers it.
  if (rect->left <= w->update.left && rect->top <= w->update.top && rect->right >= w->update.right &&
      rect->bottom >= w->update.bottom) {
    w->updatePending = false;
    w->erasePending = false;
  }
}

}  // namespace px::user

using namespace px::user;

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (hwnd == 0) {
    for (Window* w : allWindows()) invalidateWindow(w, nullptr, erase != FALSE);
    return;
  }
  invalidateWindow(window(hwnd, "InvalidateRect"), rect, erase != FALSE);
}

void ValidateRect(HWND hwnd, const RECT* rect) {
  if (Window* w = window(hwnd, "ValidateRect")) validate(w, rect);
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
  Window* w = window(hwnd, "GetUpdateRect");
  if (!w || !w->updatePending) {
    if (rect) *rect = RECT{};
    return FALSE;
  }
  if (rect) *rect = w->update;
  return TRUE;
}

void UpdateWindow(HWND hwnd) {
  Window* w = window(hwnd, "UpdateWindow");
  if (!w) return;
  if (w->updatePending && reallyVisible(w)) send(hwnd, WM_PAINT, 0, 0);
  std::vector<HWND> children;
  if ((w = window(hwnd)) != nullptr)
    for (Window* c : allWindows())
      if (isDescendant(w, c)) children.push_back(c->handle);
  for (HWND h : children) {
    Window* c = window(h);
    if (c && c->updatePending && reallyVisible(c)) send(h, WM_PAINT, 0, 0);
  }
}
