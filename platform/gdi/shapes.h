// The areas of the filled shapes, in surface coordinates.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/region.h"

#include <vector>

namespace px::gdi {

// The pixels inside a polygon under ALTERNATE or WINDING: an upright rectangle is taken whole.
Region polygonArea(const std::vector<POINT>& points, int fillMode);
// The same row by row whatever the shape, the general form: a row is sampled along its top
// edge, crossings at x start spans at the first pixel at or right of x.
Region polygonAreaByRows(const std::vector<POINT>& points, int fillMode);

}  // namespace px::gdi
