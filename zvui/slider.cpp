// ZVSlider: one to three triangular handles over an etched track. In parent-positioned mode
// every mouse position goes to the parent as a scroll message and the parent moves the
// handle; with SLS_AUTOSET the slider moves itself and reports the result.
#include "zvui/capture.h"
#include "zvui/library_state.h"
#include "zvui/slider.h"
#include "zvui/window_dc.h"
#include "zvui/zvui.h"

#include "platform/user/controls/controls.h"

#include <algorithm>
#include <cstdlib>

namespace zvui {

namespace {

// Window words hold 16 bits, so values are truncated to WORD; readers sign-extend the signed ones
// back.
void setWord(HWND hwnd, int offset, int value) { SetWindowWord(hwnd, offset, static_cast<WORD>(value)); }

void create(HWND hwnd) {
  const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  // Style layout: the low byte holds the SLS bits, bits 12-13 the handle count (0 to 3), bits 8-11
  // the tick count (0 to 15).
  const WORD styleBits = static_cast<WORD>(style & 0xFF);
  const int handles = static_cast<int>((style & 0x3000) >> 12);
  const int ticks = static_cast<int>((style & 0x0F00) >> 8);
  setWord(hwnd, kSliderUserWord, 0);
  setWord(hwnd, kSliderStyleBitsWord, styleBits);
  setWord(hwnd, kSliderHandleCountWord, handles);
  setWord(hwnd, kSliderTickCountWord, ticks);
  setWord(hwnd, kSliderMinWord, 0);
  setWord(hwnd, kSliderMaxWord, 100);
  // Spreads the handles over the default 0..100 range: one handle at 0; two at 0 and 100; three at
  // 0, 50 and 100.
  const int starts[3] = {0, handles == 2 ? 100 : (handles == 3 ? 50 : 0), handles == 3 ? 100 : 0};
  for (int i = 0; i < 3; ++i) {
    setWord(hwnd, kSliderPosWord + 2 * i, starts[i]);
    setWord(hwnd, kSliderBuddyWord + 2 * i, 0);
  }
  // Owner-drawn sliders keep handle size 0 and are not resized.
  if (styleBits & kSlsOwnerDraw) {
    setWord(hwnd, kSliderHandleSizeWord, 0);
    return;
  }
  RECT r;
  GetWindowRect(hwnd, &r);
  int height = r.bottom - r.top;
  const bool vertical = (styleBits & kSlsVertical) != 0;
  // A horizontal slider with more than one tick grows by two pixels and moves up one, so it grows
  // by one pixel on each side.
  if (!vertical && ticks > 1) {
    POINT topLeft{r.left, r.top};
    if (const HWND parent = GetParent(hwnd)) ScreenToClient(parent, &topLeft);
    height += 2;
    SetWindowPos(hwnd, 0, topLeft.x, topLeft.y - 1, r.right - r.left, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  }
  const int extent = vertical ? r.right - r.left : height;
  // Handle size s is half of the cross extent less 9, kept within 4..8: a 25-pixel-high horizontal
  // slider gives (25 - 9) / 2 = 8, a 15-pixel one gives 3, raised to 4.
  setWord(hwnd, kSliderHandleSizeWord, std::clamp((extent - 9) / 2, 4, 8));
}

// Moves one handle as the mouse or a preset asks (step 3 of a drag).
void moveHandle(HWND hwnd, const SliderState& s, int handle, int value, bool report) {
  // With SLS_AUTOSET the slider sets the position itself (SETSLIDERPOS clamps it) and tells the
  // parent with WM_COMMAND only when `report`; otherwise the parent gets a scroll message with the
  // handle in wParam and the unclamped value in the low word, and must move the handle itself.
  const HWND parent = GetParent(hwnd);
  if (s.styleBits & kSlsAutoSet) {
    SETSLIDERPOS(hwnd, static_cast<WORD>(handle), value, s.buddy[handle]);
    if (report)
      SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
                  MAKELONG(static_cast<WORD>(handle), static_cast<WORD>(value)));
    return;
  }
  SendMessage(parent, s.vertical() ? WM_VSCROLL : WM_HSCROLL, static_cast<WPARAM>(handle),
              MAKELONG(static_cast<WORD>(value), hwnd));
}

std::optional<int> valueAt(HWND hwnd, const SliderState& s, LPARAM lParam) {
  // Coordinates are sign-extended, so points left of or above the window come out negative and
  // valueAtPoint clamps them.
  const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  return valueAtPoint(s, sliderExtent(hwnd, s), p);
}

void buttonDown(HWND hwnd, LPARAM lParam) {
  const SliderState s = sliderState(hwnd);
  const std::optional<int> value = valueAt(hwnd, s, lParam);
  if (!value) return;
  // Picks the handle closest to the clicked value, ties going to the lower number; a slider with
  // handle count 0 still has one handle.
  int nearest = 0;
  for (int i = 1; i < s.handlesShown(); ++i)
    if (std::abs(s.pos[i] - *value) < std::abs(s.pos[nearest] - *value)) nearest = i;
  library().capture.draggedHandle = nearest;
  takeCapture(hwnd);
  // The press moves the handle at once but does not report; only the release (dragTo with release
  // true) sends WM_COMMAND in SLS_AUTOSET mode.
  moveHandle(hwnd, s, nearest, *value, false);
}

void dragTo(HWND hwnd, LPARAM lParam, bool release) {
  const SliderState s = sliderState(hwnd);
  const std::optional<int> value = valueAt(hwnd, s, lParam);
  if (!value) return;
  // draggedHandle was stored by buttonDown in the shared capture record and is used for every move
  // of the drag.
  moveHandle(hwnd, s, library().capture.draggedHandle, *value, release);
}

void preset(HWND hwnd, UINT message) {
  const SliderState s = sliderState(hwnd);
  // Presets need a stored handle count above 0 and a track with positive length.
  if (s.handleCount == 0 || trackLength(sliderExtent(hwnd, s), s.handleSize) <= 0) return;
  // One handle: the middle button goes to the middle of the range, the right button to max, a
  // double-click to 0 when 0 lies in the range, else to min. Range -50..50 gives 0, 50 and 0.
  if (s.handleCount == 1) {
    int value = s.min;
    if (message == WM_MBUTTONDOWN)
      value = (s.max + s.min) / 2;
    else if (message == WM_RBUTTONDOWN)
      value = s.max;
    else if (s.min <= 0 && 0 <= s.max)
      value = 0;
    moveHandle(hwnd, s, 0, value, true);
    return;
  }
  // Two or three handles are spread: the first to min, the last to max, a middle third one to the
  // midpoint; each move reports.
  moveHandle(hwnd, s, 0, s.min, true);
  if (s.handleCount == 2) {
    moveHandle(hwnd, s, 1, s.max, true);
    return;
  }
  moveHandle(hwnd, s, 1, (s.min + s.max) / 2, true);
  moveHandle(hwnd, s, 2, s.max, true);
}

void paint(HWND hwnd) {
  PaintDC paintDc(hwnd);
  const WORD styleBits = GetWindowWord(hwnd, kSliderStyleBitsWord);
  if (!(styleBits & kSlsOwnerDraw)) {
    paintSlider(hwnd, paintDc.get());
    return;
  }
  // Unless SLS_NOMARGIN, the same two-ring sunken frame paintSlider draws is put down before the
  // parent draws.
  if (!(styleBits & kSlsNoMargin)) {
    RECT client;
    GetClientRect(hwnd, &client);
    const HDC hdc = paintDc.get();
    OwnedPen grey(RGB(128, 128, 128));
    OwnedPen black(RGB(0, 0, 0));
    OwnedPen lightGrey(RGB(192, 192, 192));
    const int r = client.right - 1;
    const int b = client.bottom - 1;
    {
      Selected pen(hdc, grey.get());
      line(hdc, 0, 0, r, 0);
      line(hdc, 0, 0, 0, b);
    }
    {
      Selected pen(hdc, library().stock.whitePen);
      line(hdc, 0, b, r + 1, b);
      line(hdc, r, 0, r, b);
    }
    {
      Selected pen(hdc, black.get());
      line(hdc, 1, 1, r - 1, 1);
      line(hdc, 1, 1, 1, b - 1);
    }
    Selected pen(hdc, lightGrey.get());
    line(hdc, 1, b - 1, r, b - 1);
    line(hdc, r - 1, 1, r - 1, b);
  }
  // The parent draws the rest; lParam points at the paint structure held by paintDc, which lives
  // only for this call.
  SendMessage(GetParent(hwnd), WM_DRAWITEM, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
              reinterpret_cast<LPARAM>(&paintDc.paint()));
}

}  // namespace

}  // namespace zvui

LRESULT SLIDERWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace zvui;
  forgetStaleCapture(hwnd, message);
  switch (message) {
    case WM_CREATE: create(hwnd); return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      UpdateWindow(hwnd);
      return 0;
    case WM_PAINT: paint(hwnd); return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONDOWN:
      // A press is ignored while anyCaptured() reports a capture.
      if (!anyCaptured()) buttonDown(hwnd, lParam);
      return 0;
    case WM_MOUSEMOVE:
      if (holdsCapture(hwnd)) dragTo(hwnd, lParam, false);
      return 0;
    case WM_LBUTTONUP:
      if (holdsCapture(hwnd)) {
        // The final move runs after the capture is dropped and is the one that reports with
        // WM_COMMAND in SLS_AUTOSET mode.
        dropCapture(hwnd);
        dragTo(hwnd, lParam, true);
      }
      return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (!anyCaptured()) preset(hwnd, message);
      return 0;
    case kSlmGetUserWord: return GetWindowWord(hwnd, kSliderUserWord);
    case kSlmSetUserWord:
      // Stores wParam truncated to a WORD and repaints without erasing the background.
      SetWindowWord(hwnd, kSliderUserWord, wParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}
