// The CD tray XRK_TRAY: a bevelled slot with a logo and a button picture; a click opens or
// closes it, the window growing down by 30 pixels (or shrinking back) in four steps while the
// drawer front slides out.
#include "rack/controls/controls.h"
#include "rack/controls/protocol.h"
#include "rack/draw/brush_scope.h"
#include "rack/draw/draw.h"
#include "rack/server/skin.h"

#include "platform/core/machine.h"
#include "platform/gdi/gdi.h"
#include "platform/user/paint.h"

#include <cstdint>

namespace rack {

namespace {

// Window-byte offsets.
constexpr int kOpen = 12;
constexpr int kLogoPicture = 14;
constexpr int kButtonPicture = 18;
constexpr int kText = 22;
constexpr int kPressPending = 26;

constexpr WORD kPending = 2;
constexpr int kOpenOffset = 15;
constexpr int kSteps[] = {0, 5, 10, 15};
constexpr int kGrowth = 30;

// The drawing offsets: how far the drawer front has moved (run) and the height of the shadow
// strip (schatten). A tray takes them from its own open state, except while it animates.
struct TrayOffsets {
  std::int16_t run = 0;
  std::int16_t schatten = 0;
  HWND animating = 0;
};
TrayOffsets& offsets() { return px::machine().state<TrayOffsets>(); }

struct Fill {
  int x, y, width, height;
};

void fillAll(HDC hdc, BrushScope& brushes, HBRUSH brush, std::initializer_list<Fill> fills) {
  brushes.use(brush);
  for (const Fill& f : fills) fill(hdc, f.x, f.y, f.width, f.height);
}

void onPaint(HWND hwnd) {
  const Skin& s = skin();
  PaintScope paint(hwnd);
  const HDC hdc = paint.dc();
  const int w = paint.client().right;
  const int h = paint.client().bottom;
  const bool animating = offsets().animating == hwnd;
  const int ownOffset = word(hwnd, kOpen) != 0 ? kOpenOffset : 0;
  const int r = animating ? offsets().run : ownOffset;
  const int sh = animating ? offsets().schatten : ownOffset;
  BrushScope brushes(hdc);
  brushes.use(s.PAT_DISPON);
  DrawBackgnd(hdc, RECT{0, r, w, h - sh}, s.PAT_BACKGND);
  fillAll(hdc, brushes, s.PAT_SHADOW,
          {{3, r, w - 6, 2}, {3, h - sh - 2, w - 6, 2}, {0, r + 3, 2, h - r - sh - 6}, {w - 3, r + 3, 3, h - r - sh - 6},
           {1, r + 1, 2, 2}, {w - 3, r + 1, 2, 2}, {1, h - sh - 3, 2, 2}, {w - 4, h - sh - 4, 3, 3},
           {3, r + 2, 2, 1}, {2, r + 3, 1, 2}, {w - 5, r + 2, 2, 1}, {w - 5, h - sh - 3, 1, 1}});
  fillAll(hdc, brushes, s.PAT_FOREGND,
          {{5, r + 2, w - 10, 1}, {2, r + 5, 1, h - r - sh - 8}, {3, h - sh - 3, 1, 1}, {3, r + 3, 2, 1},
           {3, r + 4, 1, 1}, {w - 5, r + 3, 2, 1}, {w - 4, r + 4, 1, 1}});
  const int middle = r + (h - r - sh) / 2;
  BitmapBlt(hdc, 50, middle - 9, word(hwnd, kLogoPicture));
  BitmapBlt(hdc, w - 35, middle - 4, word(hwnd, kButtonPicture));
  if (word(hwnd, kOpen) != 1) return;
  // The drawer front above the slot.
  brushes.use(s.PAT_FOREGND);
  for (int i = 15 - r; i <= 14; ++i) fill(hdc, 3 * i + 8, 15 - i, w - 6 * i - 16, 1);
  brushes.use(s.PAT_FRAME4);
  for (int i = 15 - r; i <= 14; ++i) fill(hdc, 3 * i + 16, 15 - i, 6, 1);
  fillAll(hdc, brushes, s.PAT_SHADOW, {{31, 0, w - 60, 6}, {37, 6, w - 74, 4}});
  fillAll(hdc, brushes, s.PAT_FRAME0, {{3, r, w - 6, 1}});
  brushes.use(s.PAT_SHADOW);
  for (int i = 15 - sh; i <= 14; ++i)
    for (int x = 0; x < w - 4 * i - 12; x += 3) fill(hdc, 2 * i + 6 + x, h - i - 1, 1, 1);
}

// Opens (grows 30 pixels down) or closes the tray in four steps, the parent repainting the
// area at each step; positions in the parent's client coordinates.
void animate(HWND hwnd, bool opening) {
  const HWND parent = GetParent(hwnd);
  RECT window;
  GetWindowRect(hwnd, &window);
  POINT corner{window.left, window.top};
  if (parent != 0) ScreenToClient(parent, &corner);
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  RECT measured;
  GetClientRect(hwnd, &measured);
  TrayOffsets& o = offsets();
  o.animating = hwnd;
  for (int k : kSteps) {
    const int offset = opening ? k : kOpenOffset - k;
    o.run = static_cast<std::int16_t>(offset);
    o.schatten = static_cast<std::int16_t>(offset);
    MoveWindow(hwnd, corner.x, corner.y, width, opening ? height + 2 * k : height - 2 * k, FALSE);
    RECT area = measured;
    area.top = opening ? offset - 5 : offset;
    if (parent != 0) {
      MapWindowPoints(hwnd, parent, reinterpret_cast<POINT*>(&area), 2);
      InvalidateRect(parent, &area, FALSE);
      UpdateWindow(parent);
    }
    if (!IsWindow(hwnd)) return;
    GetClientRect(hwnd, &measured);
    measured.bottom += kGrowth;
  }
  o.animating = 0;
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
}

void onCreate(HWND hwnd, const CREATESTRUCT* create) {
  const DWORD style = static_cast<DWORD>(create->style);
  storeCreation(hwnd, create, kText);
  storeCommonFlags(hwnd, style);
  setWord(hwnd, kOpen, 0);
  setWord(hwnd, kPressPending, 0);
  setWord(hwnd, kLogoPicture, LoadBitmap(skin().hInst, "CDLOGO"));
  setWord(hwnd, kButtonPicture, LoadBitmap(skin().hInst, "CDBUTTON"));
  offsets().run = 0;
}

void onDestroy(HWND hwnd) {
  deleteObjectWord(hwnd, kLogoPicture);
  deleteObjectWord(hwnd, kButtonPicture);
  freeBlock(hwnd, kText);
  SetClassLong(hwnd, 0, 0);
  if (offsets().animating == hwnd) offsets().animating = 0;
}

void onLeftUp(HWND hwnd, LPARAM lParam) {
  if (word(hwnd, kPressPending) == 0) return;
  setWord(hwnd, kPressPending, 0);
  if (!pointInside(hwnd, lParam)) return;
  if (flag(hwnd, kNotifyFlag) && !notify(hwnd, RKN_RELEASED)) return;
  const WORD open = word(hwnd, kOpen) == 0 ? 1 : 0;
  setWord(hwnd, kOpen, open);
  animate(hwnd, open != 0);
}

// A new open state; the tray moves only when it changes between closed and open.
void setOpen(HWND hwnd, WORD open) {
  const WORD before = word(hwnd, kOpen);
  if (open == before) return;
  setWord(hwnd, kOpen, open);
  if ((open != 0) != (before != 0)) animate(hwnd, open != 0);
}

}  // namespace

LRESULT DrawerFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      onCreate(hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));
      return 1;
    case WM_DESTROY:
      onDestroy(hwnd);
      return 1;
    case WM_PAINT:
      onPaint(hwnd);
      return 0;
    case WM_TIMER:
    case WM_MOUSEMOVE:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return 0;
    case WM_LBUTTONDOWN:
      setWord(hwnd, kPressPending, kPending);
      return 0;
    case WM_LBUTTONUP:
      onLeftUp(hwnd, lParam);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (flag(hwnd, kNotifyFlag)) notify(hwnd, RKN_DBLCLK);
      return 0;
    case RKM_GETVALUE:
      return word(hwnd, kOpen);
    case RKM_SETVALUE:
      setOpen(hwnd, LOWORD(lParam));
      return 1;
    default:
      if (isPositionMessage(msg)) return positionMessage(hwnd, msg, lParam, false);
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace rack
