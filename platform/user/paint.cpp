// Invalidation bookkeeping: update regions, WM_PAINT made when the queue is empty, and
// synchronous painting through UpdateWindow.
#include "platform/user/paint.h"
#include "platform/user/window.h"

#include <algorithm>

namespace px::user {

namespace {

// The client area in client coordinates: origin (0, 0) and the client's size.
RECT clientBounds(const Window* w) {
  const RECT c = clientRectOnScreen(w);
  return RECT{0, 0, c.right - c.left, c.bottom - c.top};
}

// `area` cut to `bounds`; a rectangle is cut as a rectangle.
gdi::Region clippedTo(const gdi::Region& area, const RECT& bounds) {
  if (area.isRectangle()) return gdi::Region(gdi::intersectRects(area.bounds(), bounds));
  return area.intersected(bounds);
}

// True only when `region` is a single rectangle containing `part`; a complex region always answers
// false, so callers unite with it.
bool rectangleHolds(const gdi::Region& region, const RECT& part) {
  if (!region.isRectangle()) return false;
  const RECT outer = region.bounds();
  return part.left >= outer.left && part.top >= outer.top && part.right <= outer.right && part.bottom <= outer.bottom;
}

bool rectangleHolds(const gdi::Region& region, const gdi::Region& part) {
  return part.isRectangle() && rectangleHolds(region, part.bounds());
}

// Whether an erasing invalidation also asks for the frame to be repainted.
enum class Frame { WithIt, ClientOnly };

// Only an erasing invalidation sets erasePending, and only one with Frame::WithIt also sets
// framePending; none of the flags is cleared here.
void markPending(Window* w, bool erase, Frame frame) {
  w->updatePending = true;
  if (erase) w->erasePending = true;
  if (erase && frame == Frame::WithIt) w->framePending = true;
}

// `area` is in client coordinates; an area wholly outside the client area marks nothing.
void addUpdate(Window* w, const gdi::Region& area, bool erase, Frame frame = Frame::WithIt) {
  const gdi::Region clipped = clippedTo(area, clientBounds(w));
  if (clipped.empty()) return;
  // A window invalidated again while the first invalidation waits (a label set many times
  // in one message) mostly adds nothing to its update region.
  if (!w->updatePending) {
    // A first invalidation replaces whatever region was stored from before.
    w->update = clipped;
  } else if (!rectangleHolds(w->update, clipped)) {
    w->update = w->update.united(clipped);
  }
  markPending(w, erase, frame);
}

// addUpdate of a rectangle already cut to the client area (not empty).
void addUpdate(Window* w, const RECT& clipped, bool erase, Frame frame) {
  if (!w->updatePending) {
    w->update = gdi::Region(clipped);
  } else if (!rectangleHolds(w->update, clipped)) {
    w->update = w->update.united(gdi::Region(clipped));
  }
  markPending(w, erase, frame);
}

// Example: a client origin of (100, 50) moves the screen point (130, 70) to (30, 20).
gdi::Region toClient(const Window* w, gdi::Region screenArea) {
  const POINT o = clientOrigin(w);
  screenArea.offset(-o.x, -o.y);
  return screenArea;
}

// Children that a parent without WS_CLIPCHILDREN draws over are invalidated with it.
void invalidateOverlappedChildren(Window* w, const gdi::Region& screenArea, bool erase) {
  if (w->style & WS_CLIPCHILDREN) return;
  for (Window* c : w->children) {
    if (!c->visible()) continue;
    const gdi::Region hit = screenArea.intersected(clientRectOnScreen(c));
    if (hit.empty()) continue;
    // Each child gets its share in its own client coordinates, and its children are checked in
    // turn with that same screen share.
    addUpdate(c, toClient(c, hit), erase);
    invalidateOverlappedChildren(c, hit, erase);
  }
}

// The desktop is never invalidated here; the area is cut to the client and moved to screen
// coordinates to reach overlapped children.
void invalidateArea(Window* w, const gdi::Region& clientArea, bool erase, Frame frame) {
  if (!w || w == desktop()) return;
  addUpdate(w, clientArea, erase, frame);
  gdi::Region onScreen = clippedTo(clientArea, clientBounds(w));
  const POINT o = clientOrigin(w);
  onScreen.offset(o.x, o.y);
  invalidateOverlappedChildren(w, onScreen, erase);
}

// invalidateArea of a rectangle (the whole client area when null), worked out on rectangles:
// a label set once per step of a long job, while its last setting still waits to be painted,
// makes no region at all.
void invalidateRectangle(Window* w, const RECT* clientRect, bool erase, Frame frame) {
  // The rectangle stays a RECT and no region is built unless children may be reached;
  // WS_CLIPCHILDREN or no children stop after the window itself.
  if (!w || w == desktop()) return;
  const RECT onScreen = clientRectOnScreen(w);
  const RECT bounds{0, 0, onScreen.right - onScreen.left, onScreen.bottom - onScreen.top};
  const RECT clipped = clientRect ? gdi::intersectRects(*clientRect, bounds) : bounds;
  if (gdi::rectEmpty(clipped)) return;
  addUpdate(w, clipped, erase, frame);
  if ((w->style & WS_CLIPCHILDREN) || w->children.empty()) return;
  gdi::Region screenArea(clipped);
  screenArea.offset(onScreen.left, onScreen.top);
  invalidateOverlappedChildren(w, screenArea, erase);
}

}  // namespace

// Frame::WithIt: an erasing call also marks the frame for repainting.
void invalidateRegion(Window* w, const gdi::Region& clientArea, bool erase) {
  invalidateArea(w, clientArea, erase, Frame::WithIt);
}

// Frame::ClientOnly: only the client area is marked, whatever `erase` is.
void invalidateClientArea(Window* w, const gdi::Region& clientArea, bool erase) {
  invalidateArea(w, clientArea, erase, Frame::ClientOnly);
}

// Sets only the flag; no update region is added and nothing is painted here.
void frameChanged(Window* w) {
  if (w) w->framePending = true;
}

void invalidateWindow(Window* w, const RECT* clientRect, bool erase) {
  invalidateRectangle(w, clientRect, erase, Frame::WithIt);
}

void invalidateClientRect(Window* w, const RECT* clientRect, bool erase) {
  invalidateRectangle(w, clientRect, erase, Frame::ClientOnly);
}

// Each shown window under the area, except `except` and its descendants, gets the overlap added
// with erase; when some of the overlap lies outside its client area its frame is repainted at
// once. The uncovered desktop is painted directly.
void invalidateScreenArea(const RECT& screenArea, const Window* except) {
  const gdi::Region area(screenArea);
  for (Window* w : allWindows()) {
    if (w == except || isDescendant(except, w) || !reallyVisible(w)) continue;
    const gdi::Region hit = area.intersected(screenRect(w));
    if (hit.empty()) continue;
    addUpdate(w, toClient(w, hit), true);
    if (!hit.subtracted(gdi::Region(clientRectOnScreen(w))).empty()) redrawFrame(w);
  }
  paintDesktop(area);
}

// The pending flags are cleared together, and only when nothing of the update region remains.
void validateRegion(Window* w, const gdi::Region& clientArea) {
  if (!w->updatePending) return;
  w->update = w->update.subtracted(clientArea);
  if (w->update.empty()) {
    w->updatePending = false;
    w->erasePending = false;
    w->framePending = false;
  }
}

void validate(Window* w, const RECT* rect) {
  if (!rect) {
    w->update = gdi::Region();
    w->updatePending = false;
    w->erasePending = false;
    w->framePending = false;
    return;
  }
  validateRegion(w, gdi::Region(*rect));
}

}  // namespace px::user

using namespace px::user;

// Handle 0 invalidates every window, frames included when erasing; a single window gets only its
// client area.
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (hwnd == 0) {
    for (Window* w : allWindows()) invalidateWindow(w, nullptr, erase != FALSE);
    return;
  }
  if (Window* w = window(hwnd, "InvalidateRect")) invalidateClientRect(w, rect, erase != FALSE);
}

void ValidateRect(HWND hwnd, const RECT* rect) {
  if (Window* w = window(hwnd, "ValidateRect")) validate(w, rect);
}

// Reports the update region's bounding rectangle, or an empty one and FALSE when nothing is
// pending; the erase argument is ignored.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
  Window* w = window(hwnd, "GetUpdateRect");
  if (!w || !w->updatePending) {
    if (rect) *rect = RECT{};
    return FALSE;
  }
  if (rect) *rect = w->update.bounds();
  return TRUE;
}

// Paints the window and then each descendant synchronously. The window is looked up again after
// WM_PAINT because painting may destroy it; descendants are collected as handles first and each is
// checked again before its own WM_PAINT.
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

// The frame is repainted first, then the whole window is invalidated with erase and painted at
// once.
void RedrawWindow(HWND hwnd) {
  Window* w = window(hwnd, "RedrawWindow");
  if (!w) return;
  redrawFrame(w);
  invalidateWindow(w, nullptr, true);
  UpdateWindow(hwnd);
}
