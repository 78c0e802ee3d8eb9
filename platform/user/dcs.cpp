// Window DCs on the one screen: client and window DCs clipped to what the window shows,
// kept DCs of CS_OWNDC windows and CS_CLASSDC classes, and BeginPaint/EndPaint.
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/user/paint.h"
#include "platform/user/scripting.h"
#include "platform/user/window.h"

namespace px::user {

namespace {

// `r` less `rect`; a rectangle that misses it leaves it as it is.
gdi::Region withoutRect(const gdi::Region& r, const RECT& rect) {
  if (!r.intersects(rect)) return r;
  return r.subtracted(gdi::Region(rect));
}

// Siblings above a window clip it when it is top-level or asks for WS_CLIPSIBLINGS.
gdi::Region clipSiblingsAbove(const Window* w, gdi::Region r) {
  for (const Window* a = w; a && a != desktop() && a->parent; a = a->parent) {
    const bool clips = !a->isChild() || (a->style & WS_CLIPSIBLINGS);
    if (!clips) continue;
    for (const Window* s : a->parent->children) {
      if (s == a) break;
      if (s->visible()) r = withoutRect(r, screenRect(s));
    }
  }
  return r;
}

struct DcRequest {
  HWND hwnd = 0;
  bool wholeWindow = false;     // GetWindowDC
  const gdi::Region* limit = nullptr;  // screen area to keep (BeginPaint's update region)
};

HDC handOut(const DcRequest& request) {
  if (request.hwnd == 0) {
    gdi::DcTarget target;
    target.origin = POINT{0, 0};
    target.clip = gdi::Region(RECT{0, 0, 640, 480});
    return gdi::createDeviceContext(target);
  }
  Window* w = window(request.hwnd, "GetDC");
  if (!w) return 0;
  gdi::DcTarget target;
  target.window = w->handle;
  const bool parentDc = !request.wholeWindow && (w->cls->wc.style & CS_PARENTDC) && w->parent && w->parent != desktop();
  if (request.wholeWindow) {
    const RECT r = screenRect(w);
    target.origin = POINT{r.left, r.top};
  } else {
    target.origin = clientOrigin(w);
  }
  target.clip = parentDc ? visibleRegion(w->parent, true) : visibleRegion(w, !request.wholeWindow);
  if (request.limit) target.clip = target.clip.intersected(*request.limit);

  const UINT classStyle = w->cls->wc.style;
  HDC* kept = nullptr;
  if (classStyle & CS_OWNDC) kept = &w->ownDC;
  if (classStyle & CS_CLASSDC) kept = &w->cls->classDC;
  if (kept) {
    if (*kept && gdi::updateDeviceContext(*kept, target)) return *kept;
    *kept = gdi::createDeviceContext(target);
    return *kept;
  }
  return gdi::createDeviceContext(target);
}

bool isKept(const Window* w, HDC hdc) { return w && hdc && (hdc == w->ownDC || hdc == w->cls->classDC); }

}  // namespace

gdi::Region visibleRegion(const Window* w, bool clientOnly) {
  if (!reallyVisible(w)) return gdi::Region();
  // The window cut to the screen and to its ancestors' client areas is one rectangle.
  RECT box = gdi::intersectRects(clientOnly ? clientRectOnScreen(w) : screenRect(w), RECT{0, 0, 640, 480});
  for (const Window* p = w->parent; p && p != desktop(); p = p->parent) box = gdi::intersectRects(box, clientRectOnScreen(p));
  gdi::Region r = clipSiblingsAbove(w, gdi::Region(box));
  if (clientOnly && (w->style & WS_CLIPCHILDREN)) {
    for (const Window* c : w->children)
      if (c->visible()) r = withoutRect(r, screenRect(c));
  }
  return r;
}

void releaseKeptDCs(Window* w) {
  if (w->ownDC) gdi::destroyDeviceContext(w->ownDC);
  w->ownDC = 0;
  if (w->cls && w->cls->classDC && w->cls->windows <= 1) {
    gdi::destroyDeviceContext(w->cls->classDC);
    w->cls->classDC = 0;
  }
}

}  // namespace px::user

using namespace px;
using namespace px::user;

HDC GetDC(HWND hwnd) { return handOut(DcRequest{hwnd, false, nullptr}); }

HDC GetWindowDC(HWND hwnd) { return handOut(DcRequest{hwnd, true, nullptr}); }

int ReleaseDC(HWND hwnd, HDC hdc) {
  if (!hdc) return 0;
  Window* w = window(hwnd);
  const int released = isKept(w, hdc) ? 1 : (gdi::destroyDeviceContext(hdc) ? 1 : 0);
  scripting::notePainted();
  return released;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  Window* w = window(hwnd, "BeginPaint");
  if (!w || !paint) return 0;
  *paint = PAINTSTRUCT{};
  caretPaintBegins(hwnd);
  gdi::Region update = w->updatePending ? w->update : gdi::Region();
  const bool erase = w->erasePending;
  // What was uncovered or drawn over (a parent's erase) takes the frame with it; a window's
  // own InvalidateRect marks its client area alone.
  if (erase && w->framePending) {
    redrawFrame(w);
    if (!(w = window(hwnd))) return 0;
  }
  // The update region is validated before the program draws, as in Windows.
  validate(w, nullptr);
  paint->rcPaint = update.bounds();
  const POINT origin = clientOrigin(w);
  update.offset(origin.x, origin.y);
  const HDC hdc = handOut(DcRequest{hwnd, false, &update});
  paint->hdc = hdc;
  paint->fErase = TRUE;
  if (erase && hdc) paint->fErase = send(hwnd, WM_ERASEBKGND, hdc, 0) ? FALSE : TRUE;
  return hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (!paint) return;
  ReleaseDC(hwnd, paint->hdc);
  caretPaintEnds(hwnd);
}

void InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
  Window* w = window(hwnd, "InvalidateRgn");
  if (!w) return;
  if (!region) {
    invalidateClientRect(w, nullptr, erase != FALSE);
    return;
  }
  if (auto* r = gdi::findRegion(region, "InvalidateRgn")) invalidateClientArea(w, r->region, erase != FALSE);
}

void ValidateRgn(HWND hwnd, HRGN region) {
  Window* w = window(hwnd, "ValidateRgn");
  if (!w) return;
  if (!region) {
    validate(w, nullptr);
    return;
  }
  if (auto* r = gdi::findRegion(region, "ValidateRgn")) validateRegion(w, r->region);
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL) {
  Window* w = window(hwnd, "GetUpdateRgn");
  auto* r = gdi::findRegion(region, "GetUpdateRgn");
  if (!w || !r) return 0;  // ERROR
  r->region = w->updatePending ? w->update : gdi::Region();
  return gdi::regionKind(r->region);
}
