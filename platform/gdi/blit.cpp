#include "platform/gdi/blit.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace px::gdi {

namespace {

// For each destination step, the source index it reads (nearest neighbour), -1 outside.
std::vector<int> sampleMap(int destExtent, int srcStart, int srcExtent, bool mirrored, int srcLimit) {
  const int count = std::abs(destExtent);
  const int srcCount = std::abs(srcExtent);
  const int srcFirst = srcExtent < 0 ? srcStart + srcExtent : srcStart;
  std::vector<int> map(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int step = static_cast<int>(static_cast<long long>(i) * srcCount / count);
    const int at = srcFirst + (mirrored ? srcCount - 1 - step : step);
    map[static_cast<std::size_t>(i)] = at >= 0 && at < srcLimit ? at : -1;
  }
  return map;
}

// A monochrome source painted on colour: white takes the destination's background colour,
// black its text colour. A colour source on monochrome: its background colour is white.
Pixel convertPixel(Pixel p, const Surface& from, const Surface& to, const BlitSource& source, const Dc& dest) {
  if (from.monochrome() == to.monochrome()) return p;
  if (from.monochrome()) return p == kWhitePixel ? pixelFromColor(dest.state.bkColor) : pixelFromColor(dest.state.textColor);
  return p == source.background ? kWhitePixel : kBlackPixel;
}

// The source pixels under a blit's destination rectangle: read in place from the source
// surface when they are its pixels one for one (same size, same depth, not mirrored, not the
// surface being drawn on), else gathered into a block in the rectangle's row order.
struct SourcePixels {
  std::vector<Pixel> block;
  const Surface* inPlace = nullptr;
  POINT origin{};  // the source pixel under the rectangle's top left corner, read in place

  // The `n` source pixels of destination row `row` from column `left` on.
  std::span<const Pixel> row(const RECT& area, int row, int left, std::size_t n) const {
    if (inPlace != nullptr) return inPlace->row(origin.y + row - area.top).subspan(static_cast<std::size_t>(origin.x + left - area.left), n);
    const std::size_t blockWidth = static_cast<std::size_t>(area.right - area.left);
    return std::span<const Pixel>(block).subspan(static_cast<std::size_t>(row - area.top) * blockWidth + static_cast<std::size_t>(left - area.left), n);
  }
};

// The source pixels for the destination rectangle `area`; columns or rows the source does not
// cover are cut from `area`.
SourcePixels gatherSource(const Drawable& dest, RECT& area, int width, int height, const BlitSource& source) {
  const Surface& src = *source.surface;
  const bool mirrorX = (width < 0) != (source.width < 0);
  const bool mirrorY = (height < 0) != (source.height < 0);
  const std::vector<int> cols = sampleMap(width, source.x, source.width, mirrorX, src.width());
  const std::vector<int> rows = sampleMap(height, source.y, source.height, mirrorY, src.height());
  auto firstValid = [](const std::vector<int>& m) { return static_cast<int>(std::find_if(m.begin(), m.end(), [](int v) { return v >= 0; }) - m.begin()); };
  auto lastValid = [](const std::vector<int>& m) { return static_cast<int>(m.rend() - std::find_if(m.rbegin(), m.rend(), [](int v) { return v >= 0; })); };
  const int c0 = firstValid(cols);
  const int c1 = lastValid(cols);
  const int r0 = firstValid(rows);
  const int r1 = lastValid(rows);
  const RECT full = area;
  area = RECT{full.left + c0, full.top + r0, full.left + c1, full.top + r1};
  SourcePixels pixels;
  if (rectEmpty(area)) return pixels;
  const bool oneForOne = !mirrorX && !mirrorY && std::abs(width) == std::abs(source.width) && std::abs(height) == std::abs(source.height);
  if (oneForOne && src.monochrome() == dest.surface->monochrome() && &src != dest.surface) {
    pixels.inPlace = &src;
    pixels.origin = POINT{cols[static_cast<std::size_t>(c0)], rows[static_cast<std::size_t>(r0)]};
    return pixels;
  }
  const int w = area.right - area.left;
  pixels.block.resize(static_cast<std::size_t>(w) * (area.bottom - area.top));
  for (int r = r0; r < r1; ++r) {
    Pixel* out = pixels.block.data() + static_cast<std::size_t>(r - r0) * w;
    const int sy = rows[static_cast<std::size_t>(r)];
    for (int c = c0; c < c1; ++c) {
      const int sx = cols[static_cast<std::size_t>(c)];
      const Pixel p = sy >= 0 && sx >= 0 ? src.at(sx, sy) : kBlackPixel;
      out[c - c0] = convertPixel(p, src, *dest.surface, source, *dest.dc);
    }
  }
  return pixels;
}

}  // namespace

void blit(const Drawable& dest, int x, int y, int width, int height, const BlitSource& source, Rop3 rop) {
  if (width == 0 || height == 0) return;
  // A negative extent runs the other way over the same rectangle, mirroring the image.
  RECT area{std::min(x, x + width), std::min(y, y + height), std::max(x, x + width), std::max(y, y + height)};
  SourcePixels sourcePixels;
  const bool withSource = ropUsesSource(rop) && source.surface != nullptr;
  if (withSource) sourcePixels = gatherSource(dest, area, width, height, source);
  if (rectEmpty(area)) return;

  const Ink ink = ropUsesPattern(rop) ? brushInk(*dest.dc, dest.dc->state.brush, *dest.surface) : solidInk(0);
  if (ink.none) return;
  const Region visible = Region(area).intersected(dest.clip).intersected(dest.surface->bounds());
  std::vector<Pixel> pattern;
  for (const Band& band : visible.bands()) {
    for (int row = band.top; row < band.bottom; ++row) {
      for (const Span& span : band.spans) {
        const std::size_t n = static_cast<std::size_t>(span.right - span.left);
        std::span<Pixel> out = dest.surface->row(row).subspan(span.left, n);
        std::span<const Pixel> src;
        if (withSource) src = sourcePixels.row(area, row, span.left, n);
        pattern.resize(n);
        if (ropUsesPattern(rop)) patternRow(ink, row, span.left, pattern);
        ropRow(rop, out, src, pattern);
      }
    }
  }
}

}  // namespace px::gdi

using namespace px::gdi;

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  const RECT logical{x, y, x + width, y + height};
  Drawable d = drawable(hdc, "PatBlt", &logical);
  if (!d) return FALSE;
  // A pattern fill has no source: an operation that reads one is refused, nothing drawn.
  if (ropUsesSource(ropTable(rop))) return FALSE;
  if (width <= 0 || height <= 0) return TRUE;
  const RECT area = toSurfaceRect(*d.dc, logical);
  fillRectangle(*d.surface, d.clip, area, ropUsesPattern(ropTable(rop)) ? brushInk(*d.dc, d.dc->state.brush, *d.surface) : solidInk(0),
                ropTable(rop));
  return TRUE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                DWORD rop) {
  if (isMetafileDc(dest)) return recordStretchBlt(dest, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, rop);
  Drawable d = drawable(dest, "StretchBlt");
  if (!d) return FALSE;
  const Rop3 table = ropTable(rop);
  BlitSource source;
  if (ropUsesSource(table)) {
    Drawable s = drawable(src, "StretchBlt");
    if (!s) return FALSE;
    const POINT from = toSurface(*s.dc, srcX, srcY);
    source = BlitSource{s.surface, from.x, from.y, scaleX(*s.dc, srcWidth), scaleY(*s.dc, srcHeight), pixelFromColor(s.dc->state.bkColor)};
    if (source.width == 0 || source.height == 0) return FALSE;
  }
  const POINT to = toSurface(*d.dc, x, y);
  blit(d, to.x, to.y, scaleX(*d.dc, width), scaleY(*d.dc, height), source, table);
  return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  if (width <= 0 || height <= 0) return findDc(dest, "BitBlt") != nullptr;
  return StretchBlt(dest, x, y, width, height, src, srcX, srcY, width, height, rop);
}
