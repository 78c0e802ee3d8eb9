/*
 * Lays out a scroll bar from its length, thickness and range, and maps between pixel offsets along
 * the bar, bar parts, SB_* codes and range positions. scrollGeometry builds the ScrollGeometry
 * that scrollPartAt and scrollPosForThumb then read. All offsets count from the bar's start along
 * its long axis, so callers swap width and height for vertical bars.
 */
#include "platform/user/controls/scrollbar_geometry.h"

#include "platform/user/controls/controls.h"

#include <algorithm>

namespace px::user::controls {

ScrollGeometry scrollGeometry(int length, int thickness, const ScrollRange& range) {
  ScrollGeometry g;
  g.length = length;
  g.thickness = thickness;
  // Arrows are square but shrink to half the length on a short bar so they never overlap: length
  // 20 and thickness 17 give arrows of 10 and an empty track.
  g.arrow = std::min(thickness, length / 2);
  const int track = g.trackEnd() - g.trackStart();
  // A thumb only when the range is non-empty and the track can hold a square one; otherwise thumb
  // stays 0.
  if (range.max > range.min && track >= thickness) {
    g.thumb = thickness;
    const long span = static_cast<long>(range.max) - range.min;
    const long offset = static_cast<long>(std::clamp(range.pos, range.min, range.max)) - range.min;
    // The position is clamped first, so one outside the range pins the thumb to an end. Length
    // 200, thickness 17: track 17..183 (166), travel 149; range 0..100, pos 50 gives 50*149/100 =
    // 74, so thumbStart is 91.
    g.thumbStart = g.trackStart() + static_cast<int>(offset * (track - g.thumb) / span);
  }
  return g;
}

ScrollPart scrollPartAt(const ScrollGeometry& g, int along) {
  if (along < 0 || along >= g.length) return ScrollPart::None;
  if (along < g.trackStart()) return ScrollPart::LineUp;
  if (along >= g.trackEnd()) return ScrollPart::LineDown;
  // With no thumb the whole track answers None, so a press there does nothing.
  if (g.thumb == 0) return ScrollPart::None;
  if (along < g.thumbStart) return ScrollPart::PageUp;
  if (along >= g.thumbStart + g.thumb) return ScrollPart::PageDown;
  return ScrollPart::Thumb;
}

// Every other part, Thumb and None included, maps to SB_PAGEDOWN.
WPARAM scrollCodeOf(ScrollPart part) {
  switch (part) {
    case ScrollPart::LineUp: return SB_LINEUP;
    case ScrollPart::LineDown: return SB_LINEDOWN;
    case ScrollPart::PageUp: return SB_PAGEUP;
    default: return SB_PAGEDOWN;
  }
}

// Inverts the placement above, rounding to nearest by adding travel/2. With travel 149 and range
// 0..100, an offset of 74 gives (7400+74)/149 = 50. Offsets past either end are clamped, so
// dragging beyond the track yields min or max.
int scrollPosForThumb(const ScrollGeometry& g, const ScrollRange& range, int thumbStart) {
  const int travel = g.trackEnd() - g.trackStart() - g.thumb;
  if (travel <= 0 || range.max <= range.min) return range.min;
  const long offset = std::clamp(thumbStart - g.trackStart(), 0, travel);
  const long span = static_cast<long>(range.max) - range.min;
  return range.min + static_cast<int>((offset * span + travel / 2) / travel);
}

}  // namespace px::user::controls
