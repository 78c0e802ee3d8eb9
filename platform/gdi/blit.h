// Copying pixels between surfaces through a raster operation, with stretching, mirroring and
// the monochrome/colour conversion rules.
#pragma once

#include "platform/gdi/paint.h"

namespace px::gdi {

// The source of a blit: a surface, the rectangle read (width or height negative mirrors) and
// the background colour of the source DC (colour to monochrome: that colour becomes white).
struct BlitSource {
  const Surface* surface = nullptr;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  Pixel background = kWhitePixel;
};

// Blits onto the drawable's rectangle at (x, y) of `width` x `height` surface pixels
// (negative extents mirror). A null source surface is a pattern-only operation.
void blit(const Drawable& dest, int x, int y, int width, int height, const BlitSource& source, Rop3 rop);

}  // namespace px::gdi
