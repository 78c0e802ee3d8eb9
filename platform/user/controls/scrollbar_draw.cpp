/*
 * Paints a scroll bar into a DC rectangle. It asks scrollGeometry for the layout along the bar's
 * long axis, then fills the track, frames it, draws both arrow buttons and finally the thumb.
 * Vertical and horizontal bars share one path: the span lambda turns an interval along the bar
 * back into a DC rectangle.
 */
#include "platform/user/controls/draw.h"
#include "platform/user/controls/scrollbar_geometry.h"

namespace px::user::controls {

namespace {

// Bits of ScrollDrawing::disabledArrows; each greys only its own arrow, while a disabled bar greys
// both.
constexpr UINT kDisableUp = 0x0001;    // ESB_DISABLE_LTUP
constexpr UINT kDisableDown = 0x0002;  // ESB_DISABLE_RTDN

// Draws the button face, then a triangle at its centre; a pressed arrow moves the triangle one
// pixel right and down so it sinks with the face, and a disabled one draws it in the shadow colour
// instead of the frame colour.
void drawArrow(HDC hdc, const RECT& r, bool pressed, Pointing way, bool disabled) {
  look::buttonFace(hdc, r, pressed, false);
  const int cx = (r.left + r.right) / 2 + (pressed ? 1 : 0), cy = (r.top + r.bottom) / 2 + (pressed ? 1 : 0);
  drawTriangle(hdc, cx, cy, way, disabled ? look::kShadow : look::kFrame);
}

}  // namespace

void drawScrollBar(HDC hdc, const RECT& area, const ScrollDrawing& d) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  // Length and thickness swap with orientation: a vertical bar 17 wide and 200 high gets length
  // 200 and thickness 17.
  const ScrollGeometry g = d.vertical ? scrollGeometry(h, w, d.range) : scrollGeometry(w, h, d.range);
  // A span along the bar, in DC coordinates.
  auto span = [&](int from, int to) {
    return d.vertical ? RECT{area.left, area.top + from, area.right, area.top + to}
                      : RECT{area.left + from, area.top, area.left + to, area.bottom};
  };
  const RECT trackRect = span(g.trackStart(), g.trackEnd());
  // The caller's brush wins; without one the track takes the system scroll-bar brush.
  FillRect(hdc, &trackRect, d.track ? d.track : px_sysColorBrush(COLOR_SCROLLBAR));
  // The frame reaches one pixel past each track end, onto the inner edges of the arrow buttons.
  frameSolid(hdc, span(g.trackStart() - 1, g.trackEnd() + 1), look::kFrame);
  drawArrow(hdc, span(0, g.arrow), d.held == ScrollPart::LineUp, d.vertical ? Pointing::Up : Pointing::Left,
            !d.enabled || (d.disabledArrows & kDisableUp));
  drawArrow(hdc, span(g.length - g.arrow, g.length), d.held == ScrollPart::LineDown,
            d.vertical ? Pointing::Down : Pointing::Right, !d.enabled || (d.disabledArrows & kDisableDown));
  // Drawn last so it lies over the track; a disabled bar, or one whose geometry left no thumb,
  // shows only the track.
  if (g.thumb && d.enabled) look::buttonFace(hdc, span(g.thumbStart, g.thumbStart + g.thumb), false, false);
}

}  // namespace px::user::controls
