// The rotary knob XRK_CANALOG: a ring of shadow dots with a highlight arc, an optional scale
// of 13 marks over 270 degrees and an optional pointer lamp. Turned by circling the mouse
// with the left button, set by a double click at an angle, and (with RKS_CHANGED) picked up
// with the right button and moved within its parent.
#include "rack/controls/controls.h"
#include "rack/controls/protocol.h"
#include "rack/draw/brush_scope.h"
#include "rack/draw/draw.h"
#include "rack/server/skin.h"

#include "platform/gdi/gdi.h"
#include "platform/user/paint.h"

#include <algorithm>
#include <cmath>

namespace rack {

namespace {

// Window-byte offsets.
constexpr int kPointerFlag = 12;
constexpr int kPressNotifyFlag = 14;
// The maximum and the value are full 32-bit window longs; the other fields are words.
constexpr int kMax = 16;         // 32 bits
constexpr int kLampPicture = 24;
constexpr int kLabelText = 28;
constexpr int kCentre = 32;      // 32 bits: x low, y high
constexpr int kMoveArmed = 36;
constexpr int kScaleFlag = 38;
constexpr int kRegion = 40;
constexpr int kRadius = 44;
constexpr int kValue = 48;       // 32 bits
// The class bytes: the last mouse point of the running drag.
constexpr int kDragPoint = 0;

// A new knob starts at 20 of 255 until the client sets another value or maximum.
constexpr LONG kInitialValue = 20;
constexpr LONG kInitialMax = 255;
constexpr double kPi = 3.1415926535;
// Margin in pixels around the knob that is repainted in the parent when the knob is moved, so the
// shadow and edges it leaves behind get cleared.
constexpr int kGrownRepaint = 25;

double radians(double degrees) { return degrees * kPi / 180.0; }
int trunc(double v) { return static_cast<int>(v); }

// Each 16-bit half is sign-extended, so captured points left of or above the window stay negative.
// packed keeps only the low 16 bits of each coordinate.
POINT pointOf(LONG packed) {
  return POINT{static_cast<short>(LOWORD(packed)), static_cast<short>(HIWORD(packed))};
}
LONG packed(POINT p) { return MAKELONG(p.x, p.y); }

LONG value(HWND hwnd) { return GetWindowLong(hwnd, kValue); }
LONG maximum(HWND hwnd) { return GetWindowLong(hwnd, kMax); }
// A maximum of 0 or below counts as 1 for the pointer angle.
double angleRange(HWND hwnd) { return maximum(hwnd) > 0 ? static_cast<double>(maximum(hwnd)) : 1.0; }
// Read as a signed short, like the other packed coordinates.
int radius(HWND hwnd) { return static_cast<short>(word(hwnd, kRadius)); }

// The knob is a circle in the top-left square of the client area. A 60x80 client gives side 60, r
// 30, centre (30,30) and a repaint region from (6,6) to (54,54), or from (15,15) to (45,45) with a
// scale.
void setGeometry(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  const int side = std::min(client.right, client.bottom);
  const int r = side / 2;
  const int margin = flag(hwnd, kScaleFlag) ? 15 : 6;
  setWord(hwnd, kRadius, static_cast<WORD>(r));
  // The region handle is kept as a word and deleted on WM_DESTROY; invalidateRegion falls back to
  // the whole client when it is 0.
  setWord(hwnd, kRegion, CreateEllipticRgn(margin, margin, side - margin, side - margin));
  SetWindowLong(hwnd, kCentre, MAKELONG(r, r));
}

void onCreate(HWND hwnd, const CREATESTRUCT* create) {
  const DWORD style = static_cast<DWORD>(create->style);
  storeCreation(hwnd, create, kLabelText);
  storeCommonFlags(hwnd, style);
  setFlag(hwnd, kPointerFlag, style, RKS_POINTER);
  setFlag(hwnd, kPressNotifyFlag, style, RKS_PRESSNOTIFY);
  setFlag(hwnd, kScaleFlag, style, RKS_SCALE);
  SetWindowLong(hwnd, kValue, kInitialValue);
  SetWindowLong(hwnd, kMax, kInitialMax);
  // The lamp bitmap is loaded once per window from the skin's instance and deleted on WM_DESTROY.
  setWord(hwnd, kLampPicture, LoadBitmap(skin().hInst, "LEUCHT"));
  setWord(hwnd, kMoveArmed, 0);
  setGeometry(hwnd);
}

void onPaint(HWND hwnd) {
  const Skin& s = skin();
  PaintScope paint(hwnd);
  const HDC hdc = paint.dc();
  const int w = paint.client().right;
  const int h = paint.client().bottom;
  BrushScope brushes(hdc);
  brushes.use(s.PAT_DISPON);
  DrawBackgnd(hdc, paint.client(), s.PAT_BACKGND);
  if (flag(hwnd, kLabelFlag)) drawLabel(hdc, word(hwnd, kLabelText), s.FON_LABEL, s.PAT_LABEL, w / 2, h - 20, TA_CENTER | TA_TOP);
  const int r = radius(hwnd);
  // The centre is recomputed from the stored radius on every paint; turn and onDoubleClick read it
  // from here.
  SetWindowLong(hwnd, kCentre, MAKELONG(r, r));
  double q = r - 3;
  if (flag(hwnd, kScaleFlag)) {
    brushes.use(s.PAT_FOREGND);
    // Thirteen marks from 135 to 405 degrees in 22.5-degree steps make the 270-degree sweep.
    // Because y grows downwards, 135 is lower-left and 405 is lower-right. Each mark is a small
    // cross made of a 3x1 and a 1x3 fill.
    for (int mark = 0; mark < 13; ++mark) {
      const double a = radians(135.0 + 22.5 * mark);
      fill(hdc, trunc(r - 1 + q * std::cos(a)), trunc(r + q * std::sin(a)), 3, 1);
      fill(hdc, trunc(r + q * std::cos(a)), trunc(r - 1 + q * std::sin(a)), 1, 3);
    }
    // With a scale, the dot ring is pulled 9 pixels inwards so it sits inside the marks.
    q -= 9;
  }
  brushes.use(s.PAT_SHADOW);
  for (int degree = 0; degree < 360; ++degree)
    fill(hdc, trunc(r + q * std::cos(radians(degree))), trunc(r + q * std::sin(radians(degree))), 1, 2);
  brushes.use(s.PAT_FOREGND);
  // The highlight arc at 185 to 259 degrees lies on the upper-left, two pixels outside the shadow
  // ring.
  for (int degree = 185; degree <= 259; ++degree)
    fill(hdc, trunc(r + (q + 2) * std::cos(radians(degree))), trunc(r + (q + 2) * std::sin(radians(degree))), 1, 2);
  q -= 6;
  // Value 0 gives 225 degrees and value max gives -45 degrees. Since dy is subtracted below, these
  // are the lower-left and lower-right ends of the scale, and half of max points straight up.
  const double phi = radians(225.0 - 270.0 * static_cast<double>(value(hwnd)) / angleRange(hwnd));
  const int dx = trunc(q * std::cos(phi));
  const int dy = trunc(q * std::sin(phi));
  if (flag(hwnd, kPointerFlag)) BitmapBlt(hdc, r + dx, r - dy - 3, word(hwnd, kLampPicture));
}

// Only the knob's circle is invalidated, without erasing, so the label and background are not
// repainted while turning.
void invalidateRegion(HWND hwnd) {
  if (word(hwnd, kRegion) != 0)
    InvalidateRgn(hwnd, word(hwnd, kRegion), FALSE);
  else
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The turning direction of a move from p to n around the centre c: +1 clockwise on screen.
int direction(POINT p, POINT n, POINT c) {
  // Starts at -1, and each later test overrides the earlier ones. So when a move crosses one of
  // the centre's axis lines, the crossing decides the direction. Example: c (20,20), p (10,5), n
  // (12,5) moves right above the centre, giving +1.
  int d = -1;
  if (n.x - p.x > 0 && c.y - n.y > 0) d = 1;
  if (n.x - p.x < 0 && c.y - n.y < 0) d = 1;
  if (n.y - p.y > 0 && n.x - c.x > 0) d = 1;
  if (n.y - p.y < 0 && n.x - c.x < 0) d = 1;
  if (p.y > c.y && n.y < c.y) d = p.x < c.x ? 1 : -1;
  if (p.y < c.y && n.y > c.y) d = p.x > c.x ? 1 : -1;
  if (p.x < c.x && n.x > c.x) d = p.y < c.y ? 1 : -1;
  if (p.x > c.x && n.x < c.x) d = p.y > c.y ? 1 : -1;
  return d;
}

void turn(HWND hwnd, LPARAM lParam) {
  const POINT p = pointOf(GetClassLong(hwnd, kDragPoint));
  const POINT n = pointOf(static_cast<LONG>(lParam));
  // The new point is stored before the no-move check, so the next message is compared against it.
  SetClassLong(hwnd, kDragPoint, packed(n));
  // A message without movement does not turn the knob.
  if (p.x == n.x && p.y == n.y) return;
  const int d = direction(p, n, pointOf(GetWindowLong(hwnd, kCentre)));
  const LONG max = maximum(hwnd);
  // Above a maximum of 50 each move steps by 2 percent, truncated: max 255 gives 5 and max 60
  // gives 1. Otherwise each move steps by exactly 1.
  const LONG step = max > 50 ? static_cast<LONG>(d * 0.02 * max) : d;
  const long long next = static_cast<long long>(value(hwnd)) + step;
  // A step that would leave 0..max is dropped, not clamped. With max 255, going from 253 by +5
  // keeps 253. The 64-bit sum cannot overflow.
  if (next >= 0 && next <= max) SetWindowLong(hwnd, kValue, static_cast<LONG>(next));
  invalidateRegion(hwnd);
}

void onDoubleClick(HWND hwnd, LPARAM lParam) {
  const POINT at = pointOf(static_cast<LONG>(lParam));
  const POINT c = pointOf(GetWindowLong(hwnd, kCentre));
  const double dist = std::hypot(at.x - c.x, at.y - c.y);
  // Exactly on the centre there is no angle: the value stays.
  if (dist > 0) {
    // The right half, including straight above or below, maps to -90..90 degrees with up positive;
    // the left half maps to 90..270. A click straight above gives 90 degrees and 135*max/270,
    // which is 127 for max 255.
    const double angle = at.x < c.x ? std::asin((at.y - c.y) / dist) * 180.0 / kPi + 180.0
                                    : std::asin((c.y - at.y) / dist) * 180.0 / kPi;
    const double max = static_cast<double>(maximum(hwnd));
    double v = (225.0 - angle) * max / 270.0;
    // Angles outside the sweep fall back to 0. Straight down is -90 degrees, which gives 315/270
    // of max and therefore 0.
    if (v < 0 || v > max) v = 0;
    SetWindowLong(hwnd, kValue, static_cast<LONG>(v));
  }
  // When notify returns false, the knob is not invalidated.
  if (flag(hwnd, kNotifyFlag) && !notify(hwnd, RKN_DBLCLK)) return;
  invalidateRegion(hwnd);
}

// The knob's client rectangle in parent coordinates, grown by kGrownRepaint on each side.
RECT grownParentRect(HWND hwnd, HWND parent) {
  RECT r;
  GetClientRect(hwnd, &r);
  MapWindowPoints(hwnd, parent, reinterpret_cast<POINT*>(&r), 2);
  InflateRect(&r, kGrownRepaint, kGrownRepaint);
  return r;
}

// The knob follows the cursor within its parent, the press point kept under it.
void move(HWND hwnd) {
  const HWND parent = GetParent(hwnd);
  if (parent == 0) return;
  // The press point was stored in client coordinates by onRightDown. Subtracting it from the
  // cursor's screen position gives the screen position of the window's corner, which is then
  // converted to parent coordinates.
  const POINT press = pointOf(GetClassLong(hwnd, kDragPoint));
  POINT cursor;
  GetCursorPos(&cursor);
  POINT corner{cursor.x - press.x, cursor.y - press.y};
  ScreenToClient(parent, &corner);
  RECT window;
  GetWindowRect(hwnd, &window);
  const RECT before = grownParentRect(hwnd, parent);
  // The move itself does not repaint; the old and new areas are erased in the parent and repainted
  // synchronously by UpdateWindow.
  MoveWindow(hwnd, corner.x, corner.y, window.right - window.left, window.bottom - window.top, FALSE);
  const RECT after = grownParentRect(hwnd, parent);
  InvalidateRect(parent, &before, TRUE);
  InvalidateRect(parent, &after, TRUE);
  UpdateWindow(parent);
}

// The cursor is confined to the parent's screen rectangle while the button is held. A move is
// armed even without RKS_CHANGED, but onMouseMove only moves the knob when that flag is set too.
void onRightDown(HWND hwnd, LPARAM lParam) {
  SetCapture(hwnd);
  if (HWND parent = GetParent(hwnd)) {
    RECT confine;
    GetWindowRect(parent, &confine);
    ClipCursor(&confine);
  }
  // The press point goes into the class long, which every XRK_CANALOG window shares; only one drag
  // at a time is kept.
  SetClassLong(hwnd, kDragPoint, static_cast<LONG>(lParam));
  setWord(hwnd, kMoveArmed, 1);
}

void onRightUp(HWND hwnd) {
  ReleaseCapture();
  ClipCursor(nullptr);
  if (flag(hwnd, kMoveArmed)) {
    setWord(hwnd, kMoveArmed, 0);
    // When RKN_CHANGED is refused by notify, the hover timer is not restarted.
    if (flag(hwnd, kChangedFlag) && !notify(hwnd, RKN_CHANGED)) return;
  }
  SetTimer(hwnd, kHoverTimer, kHoverPeriod_ms, nullptr);
}

void onMouseMove(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  if (!topLevelParentActive(hwnd)) return;
  // wParam is compared for equality, so a move with both buttons held, or with Shift or Ctrl down,
  // does nothing.
  if (wParam == MK_LBUTTON)
    turn(hwnd, lParam);
  else if (wParam == MK_RBUTTON && flag(hwnd, kMoveArmed) && flag(hwnd, kChangedFlag))
    move(hwnd);
}

void onDestroy(HWND hwnd) {
  KillTimer(hwnd, kHoverTimer);
  // Releases the cursor clip when the window is destroyed in the middle of a move.
  if (flag(hwnd, kMoveArmed)) ClipCursor(nullptr);
  deleteObjectWord(hwnd, kLampPicture);
  deleteObjectWord(hwnd, kRegion);
  freeBlock(hwnd, kLabelText);
  // Clears the shared drag point of the class.
  SetClassLong(hwnd, kDragPoint, 0);
}

LRESULT onRackMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case RKM_GETVALUE:
      return value(hwnd);
    case RKM_SETVALUE:
      if (wParam != 0) replaceBlock(hwnd, kLabelText, static_cast<HGLOBAL>(wParam));
      // The value is stored as given; it is not checked against 0..max.
      SetWindowLong(hwnd, kValue, static_cast<LONG>(lParam));
      repaint(hwnd, true);
      return 1;
    case RKM_GETMAX:
      return maximum(hwnd);
    case RKM_SETMAX:
      // Only the low 16 bits of the maximum are replaced and the high ones kept. Old 255 with
      // lParam 1000 gives 1000. The current value is not clamped to the new maximum.
      SetWindowLong(hwnd, kMax, static_cast<LONG>((static_cast<DWORD>(maximum(hwnd)) & 0xFFFF0000u) | LOWORD(lParam)));
      return 1;
    default:
      // Reached only for position messages, because DreherFunction filters the other messages
      // first.
      return positionMessage(hwnd, msg, lParam, true);
  }
}

}  // namespace

LRESULT DreherFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      onCreate(hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));
      return 1;
    case WM_DESTROY:
      onDestroy(hwnd);
      return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      hoverOnFocus(hwnd, msg);
      return 0;
    case WM_PAINT:
      onPaint(hwnd);
      return 0;
    case WM_TIMER:
      if (wParam == kHoverTimer) activeHoverTick(hwnd, flag(hwnd, kHoverFlag));
      return 0;
    case WM_MOUSEMOVE:
      onMouseMove(hwnd, wParam, lParam);
      return 0;
    case WM_LBUTTONDOWN:
      SetCapture(hwnd);
      // The press point becomes the starting point of the turn, so the first move's direction is
      // measured from it.
      SetClassLong(hwnd, kDragPoint, static_cast<LONG>(lParam));
      if (flag(hwnd, kPressNotifyFlag)) notify(hwnd, RKN_PRESSED);
      return 0;
    case WM_LBUTTONUP:
      ReleaseCapture();
      // A release is reported when either the ordinary notify flag or RKS_PRESSNOTIFY is set.
      if (flag(hwnd, kNotifyFlag) || flag(hwnd, kPressNotifyFlag)) notify(hwnd, RKN_RELEASED);
      return 0;
    case WM_LBUTTONDBLCLK:
      onDoubleClick(hwnd, lParam);
      return 0;
    case WM_RBUTTONDOWN:
      onRightDown(hwnd, lParam);
      return 0;
    case WM_RBUTTONUP:
      onRightUp(hwnd);
      return 0;
    default:
      break;
  }
  if (isPositionMessage(msg) || msg == RKM_GETVALUE || msg == RKM_SETVALUE || msg == RKM_GETMAX || msg == RKM_SETMAX)
    return onRackMessage(hwnd, msg, wParam, lParam);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace rack
