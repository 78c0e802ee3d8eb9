// Window geometry: rectangles in parent client coordinates, the non-client frame of the
// Windows 3.1 look, and conversions between screen and client coordinates.
#include "platform/user/window.h"
#include "platform/user/controls/window_scrollbars.h"

#include <algorithm>

namespace px::user {

// Frame sizes of the 640 x 480 display.
constexpr int kBorder = 1;         // SM_CXBORDER
constexpr int kDialogFrame = 4;    // SM_CXDLGFRAME
constexpr int kThickFrame = 4;     // SM_CXFRAME
constexpr int kCaption = 20;       // SM_CYCAPTION, one border line included
constexpr int kMenuBar = 18;       // SM_CYMENU

// The frame is chosen in order: a thick frame first, then a dialog frame (WS_EX_DLGMODALFRAME, or
// WS_DLGFRAME without WS_BORDER), then a single border. For example, WS_THICKFRAME with a full
// caption and a menu gives insets of 4 on the left, right and bottom and 4+19+18=41 on top, before
// scroll bars.
RECT nonClientInsetsFor(DWORD style, DWORD exStyle, bool hasMenu) {
  int frame = 0;
  if (style & WS_THICKFRAME)
    frame = kThickFrame;
  else if ((exStyle & WS_EX_DLGMODALFRAME) || ((style & WS_DLGFRAME) && !(style & WS_BORDER)))
    frame = kDialogFrame;
  else if (style & WS_BORDER)
    frame = kBorder;
  RECT insets{frame, frame, frame, frame};
  // WS_CAPTION is two bits and both must be set. kCaption already holds one border line, so one
  // line less is added to the frame.
  if ((style & WS_CAPTION) == WS_CAPTION) insets.top += kCaption - kBorder;
  // Child windows get no menu bar space even when their menu field is nonzero.
  if (hasMenu && !(style & WS_CHILD)) insets.top += kMenuBar;
  addScrollBarInsets(style, insets);
  return insets;
}

// Minimized windows and the desktop have no non-client area, so their whole rectangle is client
// area.
RECT nonClientInsets(const Window* w) {
  if (w->iconic() || w == desktop()) return RECT{0, 0, 0, 0};
  return nonClientInsetsFor(w->style, w->exStyle, w->menu != 0);
}

// rect is stored in parent client coordinates. Adding the parent's client origin, which itself
// recurses through screenRect, gives screen coordinates, while windows whose parent is the desktop
// already hold screen coordinates.
RECT screenRect(const Window* w) {
  RECT r = w->rect;
  if (w->parent && w->parent != desktop()) {
    const POINT origin = clientOrigin(w->parent);
    r.left += origin.x;
    r.right += origin.x;
    r.top += origin.y;
    r.bottom += origin.y;
  }
  return r;
}

POINT clientOrigin(const Window* w) {
  const RECT r = screenRect(w);
  const RECT insets = nonClientInsets(w);
  return POINT{r.left + insets.left, r.top + insets.top};
}

RECT clientRectOnScreen(const Window* w) {
  const RECT r = screenRect(w);
  const RECT insets = nonClientInsets(w);
  RECT c{r.left + insets.left, r.top + insets.top, r.right - insets.right, r.bottom - insets.bottom};
  // Clamping keeps an undersized window from giving a negative client area. For example, a window
  // 6 pixels tall with 41 pixels of vertical insets gets an empty client rectangle.
  c.right = std::max(c.right, c.left);
  c.bottom = std::max(c.bottom, c.top);
  return c;
}

bool isDescendant(const Window* ancestor, const Window* w) {
  // The test is strict ancestry: a window is not its own descendant, and a null window gives
  // false.
  for (const Window* p = w ? w->parent : nullptr; p; p = p->parent)
    if (p == ancestor) return true;
  return false;
}

Window* topLevelOf(Window* w) {
  while (w && w->parent && w->parent != desktop()) w = w->parent;
  return w;
}

bool reallyVisible(const Window* w) {
  for (; w && w != desktop(); w = w->parent)
    if (!w->visible()) return false;
  // True only if each window up to the desktop is visible. A chain that ends in null before
  // reaching the desktop counts as not visible.
  return w != nullptr;
}

namespace {

// Depth-first, in each parent's children order, with every window listed before its own children.
void collect(Window* w, std::vector<Window*>& out) {
  for (Window* c : w->children) {
    out.push_back(c);
    collect(c, out);
  }
}

}  // namespace

std::vector<Window*> allWindows() {
  std::vector<Window*> out;
  collect(desktop(), out);
  return out;
}

std::vector<HWND> topLevelWindows() {
  std::vector<HWND> out;
  for (Window* w : desktop()->children) out.push_back(w->handle);
  return out;
}

}  // namespace px::user

using namespace px::user;

void GetWindowRect(HWND hwnd, RECT* rect) {
  Window* w = window(hwnd, "GetWindowRect");
  if (!w || !rect) return;
  *rect = screenRect(w);
}

void GetClientRect(HWND hwnd, RECT* rect) {
  Window* w = window(hwnd, "GetClientRect");
  if (!w || !rect) return;
  const RECT c = clientRectOnScreen(w);
  *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
}

void ClientToScreen(HWND hwnd, POINT* point) {
  Window* w = window(hwnd, "ClientToScreen");
  if (!w || !point) return;
  const POINT o = clientOrigin(w);
  point->x += o.x;
  point->y += o.y;
}

void ScreenToClient(HWND hwnd, POINT* point) {
  Window* w = window(hwnd, "ScreenToClient");
  if (!w || !point) return;
  const POINT o = clientOrigin(w);
  point->x -= o.x;
  point->y -= o.y;
}

// Either handle may be 0 or unknown, which stands for screen coordinates on that side. For
// example, from a client origin of (100,50) to one of (20,30), every point moves by (80,20).
void MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  if (!points) return;
  POINT offset{0, 0};
  if (Window* f = window(from)) {
    const POINT o = clientOrigin(f);
    offset.x += o.x;
    offset.y += o.y;
  }
  if (Window* t = window(to)) {
    const POINT o = clientOrigin(t);
    offset.x -= o.x;
    offset.y -= o.y;
  }
  for (UINT i = 0; i < count; ++i) {
    points[i].x += offset.x;
    points[i].y += offset.y;
  }
}

namespace {

// Takes the first visible child in children order whose half-open rectangle contains the point, so
// that order settles overlaps. A disabled child claims the point for its parent and hides its own
// descendants.
Window* deepestAt(Window* w, POINT screen) {
  for (Window* c : w->children) {
    if (!c->visible()) continue;
    const RECT r = screenRect(c);
    if (screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom) {
      if (!c->enabled()) return w;
      return deepestAt(c, screen);
    }
  }
  return w;
}

}  // namespace

HWND WindowFromPoint(POINT point) {
  Window* top = deepestAt(desktop(), point);
  // A point over no window lands on the desktop and gives 0.
  return top == desktop() ? 0 : top->handle;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
  Window* p = window(parent, "ChildWindowFromPoint");
  if (!p) return 0;
  // The point is in the parent's client coordinates, and a point outside the client area gives 0.
  const RECT c{0, 0, clientRectOnScreen(p).right - clientRectOnScreen(p).left,
               clientRectOnScreen(p).bottom - clientRectOnScreen(p).top};
  if (point.x < c.left || point.x >= c.right || point.y < c.top || point.y >= c.bottom) return 0;
  // Child rectangles are already in the parent's client coordinates. Unlike deepestAt, hidden and
  // disabled children are hit too, and with no hit the parent is returned.
  for (Window* child : p->children) {
    const RECT& r = child->rect;
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) return child->handle;
  }
  return parent;
}

// Fixed metrics of a 640 x 480 display; an unlisted index gives 0. SM_CYFULLSCREEN is the screen
// height less one caption, 480-20=460.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return 640;
    case SM_CYSCREEN: return 480;
    case SM_CXVSCROLL: return 17;
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return kCaption;
    case SM_CXBORDER: return kBorder;
    case SM_CYBORDER: return kBorder;
    case SM_CXDLGFRAME: return kDialogFrame;
    case SM_CYDLGFRAME: return kDialogFrame;
    case SM_CYVTHUMB: return 17;
    case SM_CXHTHUMB: return 17;
    case SM_CXICON: return 32;
    case SM_CYICON: return 32;
    case SM_CXCURSOR: return 32;
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return kMenuBar;
    case SM_CXFULLSCREEN: return 640;
    case SM_CYFULLSCREEN: return 480 - kCaption;
    case SM_MOUSEPRESENT: return 1;
    case SM_CYVSCROLL: return 17;
    case SM_CXHSCROLL: return 17;
    case SM_CXMIN: return 100;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: return 18;
    case SM_CYSIZE: return 18;
    case SM_CXFRAME: return kThickFrame;
    case SM_CYFRAME: return kThickFrame;
    case SM_CXMINTRACK: return 100;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK: return 4;
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING: return 72;
    case SM_CYICONSPACING: return 72;
    default: return 0;
  }
}
