// The slider's geometry and its exports for range, positions and handle rectangles.
#include "zvui/library_state.h"
#include "zvui/slider.h"
#include "zvui/zvui.h"

#include "platform/user/dialogs/dialogs.h"

#include <algorithm>

namespace zvui {

namespace {

// Reads a window word as signed 16 bits.
int signedWord(HWND hwnd, int offset) { return static_cast<short>(GetWindowWord(hwnd, offset)); }

// GETSLIDERHANDLERECT with the slider's words already read.
RECT handleRect(HWND hwnd, const SliderState& s, int handle, int size) {
  RECT client;
  GetClientRect(hwnd, &client);
  // m is the frame margin; len is how far the handle's left or top edge can travel: width 100, s 8
  // and m 2 give 100 - 20 - 1 = 79.
  const int m = (s.styleBits & kSlsNoMargin) ? 0 : 2;
  const int extent = s.vertical() ? client.bottom : client.right;
  const int len = extent - 2 * (s.handleSize + m) - 1;
  // An empty rectangle when there is no travel or min is not below max.
  if (len + 1 <= 1 || s.min >= s.max) return RECT{};
  // Scales the position onto len: pos 50 of 0..100 with len 79 gives 39.
  const int g = static_cast<int>(static_cast<LONG>(s.pos[handle] - s.min) * len / (s.max - s.min));
  const bool ownerDraw = (s.styleBits & kSlsOwnerDraw) != 0;
  RECT r;
  if (s.vertical()) {
    // A vertical slider without SLS_TOPMIN measures from the bottom.
    r.top = (s.styleBits & kSlsTopMin) ? g + m : m + len - g;
    // Owner-drawn handles get a one-pixel-thick rectangle at their position; others span 2 * size
    // + 2 and reach across the client area inside the margin.
    r.bottom = ownerDraw ? r.top + 1 : r.top + 2 * size + 2;
    r.left = m;
    r.right = client.right - m + 1;
  } else {
    r.left = g + m;
    r.right = ownerDraw ? r.left + 1 : r.left + 2 * (size + 1);
    r.top = m;
    r.bottom = client.bottom - m + 1;
  }
  return r;
}

}  // namespace

SliderState sliderState(HWND hwnd) {
  SliderState s;
  s.styleBits = GetWindowWord(hwnd, kSliderStyleBitsWord);
  // Counts and style bits are read unsigned; min, max, positions and handle size are read signed.
  s.handleCount = GetWindowWord(hwnd, kSliderHandleCountWord);
  s.tickCount = GetWindowWord(hwnd, kSliderTickCountWord);
  s.min = signedWord(hwnd, kSliderMinWord);
  s.max = signedWord(hwnd, kSliderMaxWord);
  for (int i = 0; i < 3; ++i) {
    s.pos[i] = signedWord(hwnd, kSliderPosWord + 2 * i);
    s.buddy[i] = GetWindowWord(hwnd, kSliderBuddyWord + 2 * i);
  }
  s.handleSize = signedWord(hwnd, kSliderHandleSizeWord);
  return s;
}

// Any value above 1 names handle 2, so the index always falls within pos[3].
int handleIndex(WORD handle) { return handle < 2 ? handle : 2; }

int sliderExtent(HWND hwnd, const SliderState& s) {
  RECT client;
  GetClientRect(hwnd, &client);
  return s.vertical() ? client.bottom : client.right;
}

// Width 100 with s 8 gives 100 - 16 - 5 = 79.
int trackLength(int extent, int handleSize) { return extent - 2 * handleSize - 5; }

std::optional<int> valueAtPoint(const SliderState& s, int extent, POINT p) {
  const int length = trackLength(extent, s.handleSize);
  if (length <= 0 || s.max < s.min) return std::nullopt;
  // The point is measured from s, clamped into 0..length, mirrored for bottom-up vertical sliders,
  // then scaled: length 79, range 0..100 and x 48 give c = 40 and value 40 * 100 / 79 = 50.
  int c = (s.vertical() ? p.y : p.x) - s.handleSize;
  c = std::clamp(c, 0, length);
  if (s.vertical() && !(s.styleBits & kSlsTopMin)) c = length - c;
  return static_cast<int>(static_cast<LONG>(c) * (s.max - s.min) / length + s.min);
}

// A dialog base width above 8 gives a unit of 5, else 4.
int handleUnit() { return LOWORD(library().dialogBaseUnits) > 8 ? 5 : 4; }

}  // namespace zvui

void SETSLIDERRANGE(HWND hwnd, int min, int max) {
  // Both are stored as 16-bit words as given; positions are not clamped again.
  SetWindowWord(hwnd, zvui::kSliderMinWord, static_cast<WORD>(min));
  SetWindowWord(hwnd, zvui::kSliderMaxWord, static_cast<WORD>(max));
}

LONG GETSLIDERRANGE(HWND hwnd) {
  // min in the low word and max in the high word, as stored, so a negative bound comes back in
  // two's complement.
  return static_cast<LONG>(MAKELONG(GetWindowWord(hwnd, zvui::kSliderMinWord), GetWindowWord(hwnd, zvui::kSliderMaxWord)));
}

int GETSLIDERPOS(HWND hwnd, WORD handle) {
  return static_cast<short>(GetWindowWord(hwnd, zvui::kSliderPosWord + 2 * zvui::handleIndex(handle)));
}

void SETSLIDERPOS(HWND hwnd, WORD handle, int value, WORD buddyId) {
  using namespace zvui;
  const int index = handleIndex(handle);
  // A nonzero buddy ID gets value as passed, before the clamp below, and is remembered for this
  // handle.
  if (buddyId) {
    SetDlgItemInt(GetParent(hwnd), buddyId, static_cast<UINT>(value), TRUE);
    SetWindowWord(hwnd, kSliderBuddyWord + 2 * index, buddyId);
  }
  SliderState s = sliderState(hwnd);
  // An unchanged value, compared before clamping, does nothing, not even a repaint.
  if (value == s.pos[index]) return;
  const RECT oldRect = handleRect(hwnd, s, index, s.handleSize);
  // Clamps into min..max, with min winning when min is above max.
  s.pos[index] = value < s.min ? s.min : std::min(value, s.max);
  SetWindowWord(hwnd, kSliderPosWord + 2 * index, static_cast<WORD>(s.pos[index]));
  const RECT newRect = handleRect(hwnd, s, index, s.handleSize);
  RECT both;
  // The old and new handle rectangles are united and repainted with erasing, so only the stretch
  // the handle crossed is redrawn.
  UnionRect(&both, &oldRect, &newRect);
  InvalidateRect(hwnd, &both, TRUE);
}

void GETSLIDERHANDLERECT(HWND hwnd, WORD handle, RECT* rect, int size) {
  if (!rect) return;
  *rect = zvui::handleRect(hwnd, zvui::sliderState(hwnd), zvui::handleIndex(handle), size);
}

LONG GETSLIDERHANDLESIZE(WORD type) {
  const int u = zvui::handleUnit();
  // Up and down triangles are 2u + 1 wide (low word) and u high (high word): 9 by 4 with u = 4;
  // left and right swap the two; other types give 0.
  if (type <= 1) return static_cast<LONG>(MAKELONG(static_cast<WORD>(2 * u + 1), static_cast<WORD>(u)));
  if (type <= 3) return static_cast<LONG>(MAKELONG(static_cast<WORD>(u), static_cast<WORD>(2 * u + 1)));
  return 0;
}
