// Pen strokes: Bresenham lines with the end point left out, dash styles, wide pens.
#pragma once

#include "platform/gdi/paint.h"

#include <vector>

namespace px::gdi {

// The pixels of a line from `from` to just before `to`.
std::vector<POINT> linePixels(POINT from, POINT to);

// Strokes the connected segments through `points` (surface coordinates) with the DC's pen.
void strokePath(const Drawable& d, const std::vector<POINT>& points);

// The quick form of a one-segment stroke inside a clip of one rectangle `box`: a thin solid pen
// along a row or a column fills that run of pixels as a rectangle. False, with nothing drawn,
// for any other pen or slant; strokePath then draws it.
bool strokeStraightInBox(const Dc& dc, Surface& target, const RECT& box, POINT from, POINT to);

// The pen's width in device pixels, 0 for a null pen.
int penWidth(const Dc& dc);

}  // namespace px::gdi
