/*
 * Turns a DC's brush into an 8 x 8 ink table anchored at the brush origin, then paints it inside a
 * clip. A solid ink whose area and clip are both single rectangles goes to fillSolidRectangle. Any
 * other fill is cut into the region's bands and spans and painted by fillSpan, which merges the
 * pattern, the raster operation and the ink mask. The InBox forms take the clip as one rectangle,
 * so no Region is built. rectangularClip reports a DC's clip as a single box when it can, so that
 * callers can choose those quick forms.
 */
#include "platform/gdi/paint.h"

#include "platform/gdi/objects.h"

#include <algorithm>
#include <vector>

namespace px::gdi {

namespace {

// Stays in 0..7 for negative input too. For example, wrap(-3) is ((-3 % 8) + 8) % 8 = 5, where a
// plain % would give -3.
int wrap(int value) { return ((value % kPatternSize) + kPatternSize) % kPatternSize; }

Ink patternInk(const Dc& dc, const BrushObject& brush, const Surface& target) {
  Ink ink;
  ink.solid = false;
  const Pixel fore = pixelFromColor(dc.state.textColor);
  const Pixel back = pixelFromColor(dc.state.bkColor);
  for (int i = 0; i < kPatternSizeSquared; ++i) {
    Pixel p = brush.pattern.at(i % kPatternSize, i / kPatternSize);
    // On a colour target, a monochrome pattern maps white to the DC's background colour and every
    // other pixel to its text colour. On a monochrome target the pattern pixel passes straight to
    // deviceColor.
    if (brush.pattern.monochrome() && !target.monochrome()) p = p == kWhitePixel ? back : fore;
    ink.pixels[i] = target.deviceColor(p);
    // Every pattern pixel is ink, so the mask never holds back a pixel of a BS_PATTERN brush.
    ink.ink[i] = true;
  }
  return ink;
}

Ink hatchInk(const Dc& dc, const BrushObject& brush, const Surface& target) {
  Ink ink;
  ink.solid = false;
  // Under OPAQUE the gaps between hatch lines are painted with the background colour. In any other
  // mode only the line pixels are ink, and the destination shows through the gaps.
  ink.allInk = dc.state.bkMode == OPAQUE;
  const Pixel line = target.deviceColor(pixelFromColor(brush.color));
  const Pixel back = target.deviceColor(pixelFromColor(dc.state.bkColor));
  for (int i = 0; i < kPatternSizeSquared; ++i) {
    // The name is qualified because, inside this unnamed namespace, an unqualified call finds this
    // function's own overload first. That would hide the 8 x 8 rule declared in objects.h.
    const bool onLine = px::gdi::hatchInk(brush.hatch, i % kPatternSize, i / kPatternSize);
    ink.pixels[i] = onLine ? line : back;
    ink.ink[i] = onLine || ink.allInk;
  }
  return ink;
}

void inkRow(const Ink& ink, int y, int left, std::span<Pixel> pattern, std::span<std::uint8_t> mask) {
  // Rows and columns are taken relative to the ink origin, so the pattern stays fixed to the
  // surface. For example, with origin.x = 3, pixel x = 3 reads column 0 and x = 2 reads column 7.
  const int row = wrap(y - ink.origin.y) * kPatternSize;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const int index = row + wrap(left + static_cast<int>(i) - ink.origin.x);
    pattern[i] = ink.pixels[index];
    mask[i] = ink.ink[index] ? 1 : 0;
  }
}

// Scratch rows of one fill, kept across its spans.
struct SpanScratch {
  std::vector<Pixel> pattern;
  std::vector<Pixel> pixels;
  std::vector<std::uint8_t> mask;
};

// Fills the half-open run [left, right) of row y. The scratch vectors belong to the caller, so one
// fill reuses their storage across all of its spans.
void fillSpan(Surface& target, int y, int left, int right, const Ink& ink, Rop3 rop, SpanScratch& work) {
  std::vector<Pixel>& pattern = work.pattern;
  std::vector<Pixel>& scratch = work.pixels;
  std::span<Pixel> dest = target.row(y).subspan(left, right - left);
  if (ink.solid) {
    if (rop == kPatCopy) {
      std::fill(dest.begin(), dest.end(), ink.pixels[0]);
      return;
    }
    // Any other raster operation on a solid ink gets a run of the single colour and no source row.
    pattern.assign(dest.size(), ink.pixels[0]);
    ropRow(rop, dest, {}, pattern);
    return;
  }
  pattern.resize(dest.size());
  std::vector<std::uint8_t>& mask = work.mask;
  mask.resize(dest.size());
  inkRow(ink, y, left, pattern, mask);
  // When every pattern pixel is ink, the operation writes the destination directly and the mask
  // goes unused.
  if (ink.allInk) {
    ropRow(rop, dest, {}, pattern);
    return;
  }
  // Otherwise the operation runs on a copy of the destination. Only the pixels the mask marks as
  // ink are copied back, which is what leaves a transparent hatch's gaps alone.
  scratch.assign(dest.begin(), dest.end());
  ropRow(rop, scratch, {}, pattern);
  for (std::size_t i = 0; i < dest.size(); ++i)
    if (mask[i] != 0) dest[i] = scratch[i];
}

}  // namespace

void patternRow(const Ink& ink, int y, int left, std::span<Pixel> out) {
  const int row = wrap(y - ink.origin.y) * kPatternSize;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = ink.pixels[row + wrap(left + static_cast<int>(i) - ink.origin.x)];
}

Drawable drawable(HDC hdc, std::string_view api, const RECT* area) {
  Drawable d;
  d.dc = findDc(hdc, api);
  // A missing DC returns with both pointers null. A DC with no surface keeps the default clip, and
  // the bool test then reports false.
  if (d.dc == nullptr) return d;
  d.surface = dcSurface(*d.dc);
  // The area is converted from logical to surface coordinates before dcClip limits the clip to it.
  if (d.surface != nullptr) d.clip = area != nullptr ? dcClip(*d.dc, toSurfaceRect(*d.dc, *area)) : dcClip(*d.dc);
  return d;
}

std::optional<RECT> rectangularClip(const Dc& dc) {
  const Surface* surface = dcSurface(dc);
  // A DC with no surface reports an empty box rather than nullopt, so callers draw nothing instead
  // of building a region.
  if (surface == nullptr) return RECT{};
  return rectangularClip(dc, *surface);
}

std::optional<RECT> rectangularClip(const Dc& dc, const Surface& surface) {
  if (dc.targetClip.empty() || (dc.state.clip && dc.state.clip->empty())) return RECT{};
  // A target clip of any other shape gives nullopt, which sends the caller to the region path.
  if (!dc.targetClip.isRectangle()) return std::nullopt;
  RECT box = intersectRects(dc.targetClip.soleRectangle(), surface.bounds());
  if (rectEmpty(box) || !dc.state.clip) return box;
  // The program's clip lies in device coordinates.
  const Region& own = *dc.state.clip;
  if (!own.isRectangle()) return std::nullopt;
  RECT ownBox = own.soleRectangle();
  // This moves the program's clip box by the DC origin. For example, (0,0)-(10,10) with origin
  // (100,50) becomes (100,50)-(110,60) before the intersection.
  ownBox = RECT{ownBox.left + dc.origin.x, ownBox.top + dc.origin.y, ownBox.right + dc.origin.x, ownBox.bottom + dc.origin.y};
  return intersectRects(box, ownBox);
}

Ink solidInk(Pixel color) {
  Ink ink;
  ink.pixels.fill(color);
  ink.ink.fill(true);
  return ink;
}

Ink brushInk(const Dc& dc, HBRUSH brush, const Surface& target) {
  const BrushObject* object = findBrush(brush);
  // A handle that is not a live brush paints nothing, the same as BS_NULL, because every fill
  // returns early on ink.none.
  if (object == nullptr || object->style == BS_NULL) {
    Ink none;
    none.none = true;
    return none;
  }
  Ink ink;
  switch (object->style) {
    case BS_HATCHED: ink = hatchInk(dc, *object, target); break;
    case BS_PATTERN: ink = patternInk(dc, *object, target); break;
    // Any other style, BS_SOLID included, paints with the one colour.
    default: ink = solidInk(target.deviceColor(pixelFromColor(object->color))); break;
  }
  // The origin is set after the switch because each builder returns an Ink with the default
  // origin.
  ink.origin = brushOrigin(dc);
  return ink;
}

std::optional<Pixel> solidBrushColor(const BrushObject& brush, const Surface& target) {
  if (brush.style != BS_SOLID) return std::nullopt;
  return target.deviceColor(pixelFromColor(brush.color));
}

namespace {

// Rows at least this wide are copied from the first row of a fill rather than filled: a copy
// moves wider words than the fill loop does, and pays for its call from about here on.
constexpr std::size_t kCopiedRowPixels = 16;

// A solid colour over one rectangle, row by row: an operation that does not read the
// destination gives one value for every pixel, so every row is the same as the first.
void fillSolidRectangle(Surface& target, const RECT& rect, Pixel color, Rop3 rop) {
  // The rectangle must already lie inside the target, which every caller ensures by intersecting
  // it with target.bounds().
  const auto width = static_cast<std::size_t>(rect.right - rect.left);
  const auto left = static_cast<std::size_t>(rect.left);
  // An operation that reads the destination is computed pixel by pixel. PATCOPY is excluded by
  // name, so it never takes this path.
  if (rop != kPatCopy && ropReadsDest(rop)) {
    for (int y = rect.top; y < rect.bottom; ++y)
      for (Pixel& d : target.row(y).subspan(left, width)) d = applyRop(rop, color, 0, d);
    return;
  }
  // PATCOPY, what nearly every fill asks for, paints the brush's colour itself.
  const Pixel value = rop == kPatCopy ? color : applyRop(rop, color, 0, 0);
  if (width < kCopiedRowPixels) {
    // A narrow rectangle (a strip's column, a line's run): each row's few pixels set in place.
    const auto stride = static_cast<std::size_t>(target.width());
    // A pointer starts at the first row's left pixel and steps by the surface width from row to
    // row.
    Pixel* row = target.rowsFrom(rect.top, rect.bottom - rect.top) + left;
    if (width == 1) {
      // A column (a vertical line's run): one pixel a row.
      for (int y = rect.top; y < rect.bottom; ++y, row += stride) *row = value;
      return;
    }
    for (int y = rect.top; y < rect.bottom; ++y, row += stride)
      for (std::size_t i = 0; i < width; ++i) row[i] = value;
    return;
  }
  // The first row is filled, and each later row is copied from it.
  const std::span<Pixel> first = target.row(rect.top).subspan(left, width);
  std::fill(first.begin(), first.end(), value);
  for (int y = rect.top + 1; y < rect.bottom; ++y) {
    const std::span<Pixel> dest = target.row(y).subspan(left, width);
    std::copy(first.begin(), first.end(), dest.begin());
  }
}

}  // namespace

void fillAreaBySpans(Surface& target, const Region& clip, const Region& area, const Ink& ink, Rop3 rop) {
  if (ink.none) return;
  // The area is cut to both the clip and the surface before any span is painted, so fillSpan never
  // writes outside the target.
  const Region visible = area.intersected(clip).intersected(target.bounds());
  SpanScratch work;
  for (const Band& band : visible.bands())
    for (int y = band.top; y < band.bottom; ++y)
      for (const Span& span : band.spans) fillSpan(target, y, span.left, span.right, ink, rop, work);
}

void fillArea(Surface& target, const Region& clip, const Region& area, const Ink& ink, Rop3 rop) {
  if (ink.none) return;
  // The quick path needs solid ink and both shapes rectangular. A pattern, a hatch or any other
  // shape goes span by span.
  if (ink.solid && area.isRectangle() && clip.isRectangle()) {
    const RECT rect = intersectRects(intersectRects(area.bounds(), clip.bounds()), target.bounds());
    if (!rectEmpty(rect)) fillSolidRectangle(target, rect, ink.pixels[0], rop);
    return;
  }
  fillAreaBySpans(target, clip, area, ink, rop);
}

void fillRectangleInBox(Surface& target, const RECT& box, const RECT& rect, const Ink& ink, Rop3 rop) {
  if (ink.none) return;
  if (!ink.solid) {
    // Patterned ink has no box form, so Regions are built for the box and the rectangle.
    fillAreaBySpans(target, Region(box), Region(rect), ink, rop);
    return;
  }
  fillSolidInBox(target, box, rect, ink.pixels[0], rop);
}

void fillSolidInBox(Surface& target, const RECT& box, const RECT& rect, Pixel color, Rop3 rop) {
  const RECT inside = intersectRects(intersectRects(rect, box), target.bounds());
  if (!rectEmpty(inside)) fillSolidRectangle(target, inside, color, rop);
}

void frameRectangleInBox(Surface& target, const RECT& box, const RECT& rect, const Ink& ink, Rop3 rop) {
  if (rectEmpty(rect)) return;
  const int l = rect.left;
  const int t = rect.top;
  const int r = rect.right;
  const int b = rect.bottom;
  // The top row is drawn first. The bottom row follows only when the rectangle is more than one
  // row high. The side columns run between those rows, and the right column appears only when the
  // rectangle is wider than one pixel, so no pixel is painted twice. For example, (0,0,5,3) gives
  // the strips (0,0,5,1), (0,2,5,3), (0,1,1,2) and (4,1,5,2).
  fillRectangleInBox(target, box, RECT{l, t, r, t + 1}, ink, rop);
  if (b - 1 > t) fillRectangleInBox(target, box, RECT{l, b - 1, r, b}, ink, rop);
  fillRectangleInBox(target, box, RECT{l, t + 1, l + 1, b - 1}, ink, rop);
  if (r - 1 > l) fillRectangleInBox(target, box, RECT{r - 1, t + 1, r, b - 1}, ink, rop);
}

void fillRectangle(Surface& target, const Region& clip, const RECT& rect, const Ink& ink, Rop3 rop) {
  if (rectEmpty(rect)) return;
  fillArea(target, clip, Region(rect), ink, rop);
}

void plotPointsEach(Surface& target, const Region& clip, std::span<const POINT> points, Pixel color, Rop3 rop) {
  const Pixel device = target.deviceColor(color);
  for (const POINT& p : points) {
    // Each point is checked against the surface and then the region, and the operation reads that
    // point's current pixel.
    if (!target.inside(p.x, p.y) || !clip.contains(p.x, p.y)) continue;
    target.set(p.x, p.y, applyRop(rop, device, 0, target.at(p.x, p.y)));
  }
}

void plotPoints(Surface& target, const Region& clip, std::span<const POINT> points, Pixel color, Rop3 rop) {
  if (!clip.isRectangle()) {
    plotPointsEach(target, clip, points, color, rop);
    return;
  }
  // A rectangular clip (every window's own): one test against its edges per point.
  const RECT box = intersectRects(clip.bounds(), target.bounds());
  const Pixel device = target.deviceColor(color);
  const bool readsDest = ropReadsDest(rop);
  // This value is used only when the operation ignores the destination, so it is computed once for
  // all points.
  const Pixel value = applyRop(rop, device, 0, 0);
  for (const POINT& p : points) {
    if (p.x < box.left || p.x >= box.right || p.y < box.top || p.y >= box.bottom) continue;
    target.set(p.x, p.y, readsDest ? applyRop(rop, device, 0, target.at(p.x, p.y)) : value);
  }
}

}  // namespace px::gdi
