// Pen strokes: Bresenham lines with the end point left out, dash styles, wide pens.
#pragma once

#include "platform/gdi/paint.h"

#include <vector>

namespace px::gdi {

// The pixels of a line from `from` to just before `to`.
std::vector<POINT> linePixels(POINT from, POINT to);

// Strokes the connected segments through `points` (surface coordinates) with the DC's pen.
void strokePath(const Drawable& d, const std::vector<POINT>& points);

// The pen's width in device pixels, 0 for a null pen.
int penWidth(const Dc& dc);

}  // namespace px::gdi
