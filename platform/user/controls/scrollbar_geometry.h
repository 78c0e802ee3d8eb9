// Where the parts of a scroll bar are: two square arrows at the ends, the track between them
// and a square thumb placed in the track by the position within the range (Windows 3.1).
#pragma once

#include "platform/user/winuser.h"

namespace px::user::controls {

enum class ScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };

struct ScrollRange {
  int min = 0;
  int max = 100;
  int pos = 0;
};

struct ScrollGeometry {
  int length = 0;      // along the bar
  int thickness = 0;   // across it
  int arrow = 0;       // each arrow's extent along the bar
  int thumb = 0;       // thumb extent along the bar (0: no thumb)
  int thumbStart = 0;  // along the bar

  int trackStart() const { return arrow; }
  int trackEnd() const { return length - arrow; }
};

ScrollGeometry scrollGeometry(int length, int thickness, const ScrollRange& range);
// The part at `along` pixels from the bar's start.
ScrollPart scrollPartAt(const ScrollGeometry& g, int along);
// The SB_* code a press on an arrow or a page area sends.
WPARAM scrollCodeOf(ScrollPart part);
// The position whose thumb starts at `thumbStart` (thumb dragging), clamped to the range.
int scrollPosForThumb(const ScrollGeometry& g, const ScrollRange& range, int thumbStart);

// What a scroll bar looks like at one moment.
struct ScrollDrawing {
  bool vertical = true;
  ScrollRange range;
  ScrollPart held = ScrollPart::None;
  UINT disabledArrows = 0;
  bool enabled = true;
  HBRUSH track = 0;
};

// Draws a bar filling `area` (DC coordinates): arrows as raised buttons with a black frame
// and a triangle, the track in `track`, the thumb as a raised square.
void drawScrollBar(HDC hdc, const RECT& area, const ScrollDrawing& d);

}  // namespace px::user::controls
