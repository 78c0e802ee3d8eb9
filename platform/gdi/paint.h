// Filling and plotting on a surface inside a clip, shared by every drawing call.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/rop.h"
#include "platform/gdi/surface.h"

#include <array>
#include <optional>
#include <span>

namespace px::gdi {

// A brush resolved for one surface: 8 x 8 device colours anchored at a surface point, and
// which of them are ink (a hatch under TRANSPARENT leaves the rest alone).
struct Ink {
  bool none = false;
  bool solid = true;
  bool allInk = true;
  POINT origin;
  std::array<Pixel, kPatternSizeSquared> pixels{};
  std::array<bool, kPatternSizeSquared> ink{};
};

Ink solidInk(Pixel color);
// The DC's brush `brush` as it paints on `target`.
Ink brushInk(const Dc& dc, HBRUSH brush, const Surface& target);
// The one device colour a solid brush paints with on `target`; nothing for any other brush.
std::optional<Pixel> solidBrushColor(const BrushObject& brush, const Surface& target);

// The pattern pixels of row `y` from column `left` on.
void patternRow(const Ink& ink, int y, int left, std::span<Pixel> out);

// Fills `area` (surface coordinates) inside `clip`.
void fillArea(Surface& target, const Region& clip, const Region& area, const Ink& ink, Rop3 rop);
void fillRectangle(Surface& target, const Region& clip, const RECT& rect, const Ink& ink, Rop3 rop);
// The same span by span, whatever the shapes: the general form the quick rectangle fill is
// checked against.
void fillAreaBySpans(Surface& target, const Region& clip, const Region& area, const Ink& ink, Rop3 rop);

// The quick forms for a clip of one rectangle `box` (surface coordinates), which is what a
// window's own DC and its paint DC mostly have: no region is built for the clip or the area.
// Fills `rect` inside the box; the same pixels as fillAreaBySpans over Region(box).
void fillRectangleInBox(Surface& target, const RECT& box, const RECT& rect, const Ink& ink, Rop3 rop);
// A solid colour over `rect` inside the box: what fillRectangleInBox does with solidInk(color),
// with no ink built.
void fillSolidInBox(Surface& target, const RECT& box, const RECT& rect, Pixel color, Rop3 rop);
// The one-pixel frame just inside `rect`, as four strips that do not overlap; the same pixels as
// fillAreaBySpans over the rectangle less its inside.
void frameRectangleInBox(Surface& target, const RECT& box, const RECT& rect, const Ink& ink, Rop3 rop);

// Applies `rop` with a solid colour to each point inside `clip`.
void plotPoints(Surface& target, const Region& clip, std::span<const POINT> points, Pixel color, Rop3 rop);
// The same asking the clip about each point: the general form.
void plotPointsEach(Surface& target, const Region& clip, std::span<const POINT> points, Pixel color, Rop3 rop);

// What a drawing call needs of its DC: the surface and the clip (nullptr surface when the
// DC cannot be drawn on).
struct Drawable {
  Dc* dc = nullptr;
  Surface* surface = nullptr;
  Region clip;
  explicit operator bool() const { return dc != nullptr && surface != nullptr; }
};
// With an `area` (logical coordinates), the clip only where it lies, for a call that fills
// that one rectangle.
Drawable drawable(HDC hdc, std::string_view api, const RECT* area = nullptr);

// The DC's clip (what dcClip gives) when it is one rectangle or nothing: its box in surface
// coordinates, worked out without building a region. Nothing when the clip has another shape.
std::optional<RECT> rectangularClip(const Dc& dc);
// The same for a DC whose surface the caller has already found.
std::optional<RECT> rectangularClip(const Dc& dc, const Surface& surface);

}  // namespace px::gdi
