// ZVSlider's style bits, window words and geometry, shared by its window procedure, its
// painting and its exports.
#pragma once

#include "platform/core/types.h"
#include "platform/user/winuser.h"

#include <optional>

namespace zvui {

inline constexpr WORD kSlsOwnerDraw = 0x01;
inline constexpr WORD kSlsNoMargin = 0x02;
inline constexpr WORD kSlsVTicks = 0x04;
inline constexpr WORD kSlsTopMin = 0x08;
inline constexpr WORD kSlsVertical = 0x10;
inline constexpr WORD kSlsAutoSet = 0x20;
inline constexpr WORD kSlsOtherSide = 0x40;
inline constexpr WORD kSlsWhiteSecond = 0x80;

inline constexpr UINT kSlmGetUserWord = WM_USER + 2;
inline constexpr UINT kSlmSetUserWord = WM_USER + 3;

// Window words.
inline constexpr int kSliderUserWord = 0;
inline constexpr int kSliderStyleBitsWord = 2;
inline constexpr int kSliderHandleCountWord = 4;
inline constexpr int kSliderTickCountWord = 6;
inline constexpr int kSliderMinWord = 8;
inline constexpr int kSliderMaxWord = 10;
inline constexpr int kSliderPosWord = 12;     // three words
inline constexpr int kSliderBuddyWord = 18;   // three words
inline constexpr int kSliderHandleSizeWord = 24;

// A slider's words, read once for a piece of work.
struct SliderState {
  WORD styleBits = 0;
  int handleCount = 0;   // as stored, 0 to 3
  int tickCount = 0;
  int min = 0;
  int max = 100;
  int pos[3] = {};
  WORD buddy[3] = {};
  int handleSize = 0;    // s
  bool vertical() const { return (styleBits & kSlsVertical) != 0; }
  int handlesShown() const { return handleCount == 0 ? 1 : handleCount; }
};

SliderState sliderState(HWND hwnd);

// The handle number an export's argument names: 0, 1 or (any other) 2.
int handleIndex(WORD handle);

// The extent along the slider: the client height of a vertical slider, else its width.
int sliderExtent(HWND hwnd, const SliderState& s);
// L: the track length painting and the mouse use.
int trackLength(int extent, int handleSize);
// The value at a client point; none when the track has no length or the range is reversed.
std::optional<int> valueAtPoint(const SliderState& s, int extent, POINT p);

// The handle unit of the exports that draw or measure handles for other programs.
int handleUnit();

// A handle triangle of size c with its tip at (x, y): type 0 up, 1 down, 2 left, 3 right.
void drawTriangle(HDC hdc, int x, int y, int type, int c, HBRUSH brush);

// Paints a slider that is not owner-drawn.
void paintSlider(HWND hwnd, HDC hdc);

}  // namespace zvui
