// Solid, hatched and pattern brushes; pens.
#include "platform/core/machine.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"

#include <algorithm>

using namespace px;
using namespace px::gdi;

namespace {

// The handle table takes ownership of the brush object.
HBRUSH addBrush(std::unique_ptr<BrushObject> brush) { return handles().allocate(HandleType::Brush, std::move(brush)); }

// The upper-left 8 x 8 pixels of the bitmap (repeated when it is smaller).
Surface patternOf(const Surface& bitmap) {
  // The pattern keeps the bitmap's depth. The modulo tiles smaller bitmaps; for example, a 3-wide
  // bitmap gives column 5 the bitmap's column 2.
  Surface pattern(kPatternSize, kPatternSize, bitmap.monochrome());
  for (int y = 0; y < kPatternSize; ++y)
    for (int x = 0; x < kPatternSize; ++x) pattern.set(x, y, bitmap.at(x % bitmap.width(), y % bitmap.height()));
  return pattern;
}

}  // namespace

HBRUSH CreateSolidBrush(COLORREF color) {
  auto brush = std::make_unique<BrushObject>();
  // Only the low 24 bits of the COLORREF are kept.
  brush->color = color & 0xFFFFFF;
  return addBrush(std::move(brush));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  // Hatch styles outside the HS_HORIZONTAL..HS_DIAGCROSS range are refused.
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return 0;
  auto brush = std::make_unique<BrushObject>();
  brush->style = BS_HATCHED;
  brush->color = color & 0xFFFFFF;
  brush->hatch = hatch;
  return addBrush(std::move(brush));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  const BitmapObject* source = findBitmap(bitmap, "CreatePatternBrush");
  // A zero-sized bitmap is refused before patternOf, whose modulo would divide by zero.
  if (source == nullptr || source->surface.width() == 0 || source->surface.height() == 0) return 0;
  auto brush = std::make_unique<BrushObject>();
  brush->style = BS_PATTERN;
  brush->pattern = patternOf(source->surface);
  return addBrush(std::move(brush));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (brush == nullptr) return 0;
  switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_HATCHED: return CreateHatchBrush(brush->lbHatch, brush->lbColor);
    case BS_NULL: {
      auto hollow = std::make_unique<BrushObject>();
      hollow->style = BS_NULL;
      return addBrush(std::move(hollow));
    }
    // For a pattern brush, lbHatch carries the bitmap handle.
    case BS_PATTERN: return CreatePatternBrush(static_cast<HBITMAP>(brush->lbHatch));
    default: return 0;
  }
}

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) return 0;
  auto pen = std::make_unique<PenObject>();
  pen->style = style;
  // Widths below 1, zero included, become 1.
  pen->width = std::max(width, 1);
  pen->color = color & 0xFFFFFF;
  return handles().allocate(HandleType::Pen, std::move(pen));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  // Only lopnWidth.x is used as the width.
  return pen ? CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor) : 0;
}
