/*
 * Maps panel points to buttons, fills the button sizes from their inclusive rectangles and scales
 * one sample to a meter level from 0 to 31.
 */
#include "wavedeck/panel/front_panel.h"

#include "wavedeck/per_copy.h"

#include <algorithm>

namespace wavedeck {

// Every copy of the recorder keeps its own panel.
PanelState& panel() { return perCopy<PanelState>(); }

int PanelHitTest(POINT point) {
  for (int button = 0; button < kPanelButtonCount; ++button) {
    const RECT& r = kPanelButtonRects[button];
    // Edges are inclusive, and where rectangles meet, the first button in table order wins.
    if (point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom) return button;
  }
  return PANEL_BACKGROUND;
}

void ComputePanelButtonSizes() {
  PanelState& p = panel();
  for (int button = 0; button < kPanelButtonCount; ++button) {
    const RECT& r = kPanelButtonRects[button];
    p.buttonSizes[button] = SIZE{r.right - r.left + 1, r.bottom - r.top + 1};
  }
  p.buttonState.fill(BUTTON_RELEASED);
}

int MeterLevel8(BYTE sample) {
  // Unsigned 8-bit samples centre on 128: 132 gives 4 / 4 = 1, and 0 gives 128 / 4 = 32, held at
  // 31.
  const int magnitude = sample >= 128 ? sample - 128 : 128 - sample;
  return std::min(31, magnitude / 4);
}

int MeterLevel16(std::int16_t sample) {
  const int magnitude = sample < 0 ? -static_cast<int>(sample) : sample;
  return std::min(31, (magnitude / 256) / 4);
}

}  // namespace wavedeck
