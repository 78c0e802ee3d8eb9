#include "platform/gdi/surface.h"

#include <algorithm>

namespace px::gdi {

Surface::Surface(int width, int height, bool monochrome, Pixel fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      monochrome_(monochrome),
      pixels_(static_cast<std::size_t>(width_) * height_, monochrome ? monoFromPixel(fill) : fill) {}

void Surface::fill(Pixel p) { std::fill(pixels_.begin(), pixels_.end(), deviceColor(p)); }

}  // namespace px::gdi
