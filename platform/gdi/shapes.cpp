// Pixels, lines, rectangles, ellipses, polygons and the rectangle calls of USER that GDI
// serves (FillRect, FrameRect, InvertRect, DrawFocusRect).
#include "platform/gdi/gdi.h"
#include "platform/gdi/lines.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/paint.h"
#include "platform/gdi/shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace px::gdi;

namespace {

// The DC's SetROP2 mode as a ternary operation, the pen or brush standing as the pattern, so fills
// and strokes both follow it.
Rop3 brushRop(const Dc& dc) { return rop3FromRop2(dc.state.rop2); }

RECT normalised(RECT r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

// Pixels of `region` with a 4-neighbour outside it, `width` deep.
Region outlineOf(const Region& region, int width) {
  Region inner = region;
  for (int i = 0; i < width; ++i) {
    Region next = inner;
    for (const POINT step : {POINT{1, 0}, POINT{-1, 0}, POINT{0, 1}, POINT{0, -1}}) {
      Region shifted = inner;
      shifted.offset(step.x, step.y);
      next = next.intersected(shifted);
    }
    inner = next;
  }
  return region.subtracted(inner);
}

void fillWithBrush(const Drawable& d, const Region& area) {
  // Fills through the DC's ROP2 mode, not plain PATCOPY.
  fillArea(*d.surface, d.clip, area, brushInk(*d.dc, d.dc->state.brush, *d.surface), brushRop(*d.dc));
}

void strokeRegion(const Drawable& d, const Region& outline) {
  const PenObject* pen = findPen(d.dc->state.pen);
  // A missing pen or PS_NULL draws nothing; otherwise the pen colour is first mapped to what the
  // surface can hold.
  if (pen == nullptr || pen->style == PS_NULL) return;
  fillArea(*d.surface, d.clip, outline, solidInk(d.surface->deviceColor(pixelFromColor(pen->color))), brushRop(*d.dc));
}

std::vector<POINT> surfacePoints(const Dc& dc, const POINT* points, int count) {
  std::vector<POINT> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out.push_back(toSurface(dc, points[i].x, points[i].y));
  return out;
}

}  // namespace

namespace px::gdi {

// Scans rows from the topmost vertex to the bottommost, exclusive; an edge counts on [min y, max
// y), so a vertex shared by two edges is crossed once and horizontal edges never. Crossings sorted
// by x carry +1 for edges going down the screen and -1 for those going up; ALTERNATE keeps every
// other stretch starting with the first, WINDING each stretch after which the running sum is
// non-zero. pts must hold at least one point.
Region polygonAreaByRows(const std::vector<POINT>& pts, int fillMode) {
  int top = pts[0].y;
  int bottom = pts[0].y;
  for (const POINT& p : pts) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  std::vector<std::vector<Span>> rows;
  for (int y = top; y < bottom; ++y) {
    std::vector<std::pair<double, int>> crossings;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const POINT a = pts[i];
      const POINT b = pts[(i + 1) % pts.size()];
      if (a.y == b.y || y < std::min(a.y, b.y) || y >= std::max(a.y, b.y)) continue;
      const double x = a.x + static_cast<double>(y - a.y) * (b.x - a.x) / (b.y - a.y);
      crossings.push_back({x, a.y < b.y ? 1 : -1});
    }
    std::sort(crossings.begin(), crossings.end());
    std::vector<Span> row;
    int winding = 0;
    for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
      winding += crossings[i].second;
      const bool inside = fillMode == WINDING ? winding != 0 : i % 2 == 0;
      if (inside) {
        // Both ends round up, so a span holds the pixels whose left edge lies in [x0, x1):
        // crossings at 0.5 and 3.2 give [1, 4).
        row.push_back({static_cast<int>(std::ceil(crossings[i].first)), static_cast<int>(std::ceil(crossings[i + 1].first))});
      }
    }
    rows.push_back(std::move(row));
  }
  return Region::fromRows(top, rows);
}

namespace {

// Four corners joined by rows and columns, in either turning order.
bool isUprightRectangle(const std::vector<POINT>& pts) {
  if (pts.size() != 4) return false;
  const bool rowFirst = pts[0].y == pts[1].y && pts[1].x == pts[2].x && pts[2].y == pts[3].y && pts[3].x == pts[0].x;
  const bool columnFirst = pts[0].x == pts[1].x && pts[1].y == pts[2].y && pts[2].x == pts[3].x && pts[3].y == pts[0].y;
  return rowFirst || columnFirst;
}

}  // namespace

Region polygonArea(const std::vector<POINT>& pts, int fillMode) {
  // An upright rectangle holds the columns from its left edge to its right one on the rows from
  // its top to its bottom, whatever the fill mode.
  if (isUprightRectangle(pts)) {
    // The fourth corner repeats an x and a y of the first three, so three corners give the whole
    // extent.
    const auto [left, right] = std::minmax({pts[0].x, pts[1].x, pts[2].x});
    const auto [top, bottom] = std::minmax({pts[0].y, pts[1].y, pts[2].y});
    return Region(RECT{left, top, right, bottom});
  }
  return polygonAreaByRows(pts, fillMode);
}

}  // namespace px::gdi

// Returns the colour actually stored after the surface's device mapping, which may differ from the
// one asked for; a point outside the clip is not drawn and gives CLR_INVALID.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  Drawable d = drawable(hdc, "SetPixel");
  if (!d) return CLR_INVALID;
  const POINT p = toSurface(*d.dc, x, y);
  if (!d.clip.contains(p.x, p.y)) return CLR_INVALID;
  const Pixel device = d.surface->deviceColor(pixelFromColor(color));
  d.surface->set(p.x, p.y, device);
  return colorFromPixel(device);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  Drawable d = drawable(hdc, "GetPixel");
  if (!d) return CLR_INVALID;
  const POINT p = toSurface(*d.dc, x, y);
  // Reads only points both on the surface and inside the clip; any other gives CLR_INVALID.
  if (!d.surface->inside(p.x, p.y) || !d.clip.contains(p.x, p.y)) return CLR_INVALID;
  return colorFromPixel(d.surface->at(p.x, p.y));
}

DWORD MoveTo(HDC hdc, int x, int y) {
  Dc* dc = findDc(hdc, "MoveTo");
  if (dc == nullptr) return 0;
  const POINT old = std::exchange(dc->state.position, POINT{x, y});
  // The old position comes back packed into one DWORD by packPoint.
  return packPoint(old.x, old.y);
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
  Dc* dc = findDc(hdc, "MoveToEx");
  if (dc == nullptr) return FALSE;
  const POINT previous = std::exchange(dc->state.position, POINT{x, y});
  if (old != nullptr) *old = previous;
  return TRUE;
}

DWORD GetCurrentPosition(HDC hdc) {
  const Dc* dc = findDc(hdc, "GetCurrentPosition");
  return dc ? packPoint(dc->state.position.x, dc->state.position.y) : 0;
}

BOOL LineTo(HDC hdc, int x, int y) {
  Dc* dc = findDc(hdc, "LineTo");
  Surface* surface = dc != nullptr ? dcSurface(*dc) : nullptr;
  if (surface == nullptr) return FALSE;
  const POINT from = toSurface(*dc, dc->state.position.x, dc->state.position.y);
  const POINT to = toSurface(*dc, x, y);
  const std::optional<RECT> box = rectangularClip(*dc, *surface);
  // The straight-line fast path is tried only under a one-rectangle clip; when it is absent or
  // declines, the general stroke runs through the full clip. The current position stays in logical
  // units.
  if (!box || !strokeStraightInBox(*dc, *surface, *box, from, to)) strokePath(Drawable{dc, surface, dcClip(*dc)}, {from, to});
  dc->state.position = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
  Drawable d = drawable(hdc, "Polyline");
  if (!d || points == nullptr || count < 2) return FALSE;
  strokePath(d, surfacePoints(*d.dc, points, count));
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
  Drawable d = drawable(hdc, "Polygon");
  if (!d || points == nullptr || count < 2) return FALSE;
  std::vector<POINT> pts = surfacePoints(*d.dc, points, count);
  fillWithBrush(d, polygonArea(pts, d.dc->state.polyFillMode));
  // Filled first, then outlined with the first point appended so the stroke closes the shape.
  pts.push_back(pts.front());
  strokePath(d, pts);
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  Drawable d = drawable(hdc, "Rectangle");
  if (!d) return FALSE;
  const RECT r = normalised(toSurfaceRect(*d.dc, RECT{left, top, right, bottom}));
  const int width = penWidth(*d.dc);
  if (width == 0) {
    // With no pen width the fill loses its right column and bottom row: a rectangle mapping to (0,
    // 0, 10, 10) fills (0, 0, 9, 9), 81 pixels.
    fillWithBrush(d, Region(RECT{r.left, r.top, r.right - 1, r.bottom - 1}));
    return TRUE;
  }
  // The fill stays inside the pen: width 2 on (0, 0, 10, 10) fills (2, 2, 8, 8) and leaves a
  // two-pixel ring for the outline.
  const RECT inner{r.left + width, r.top + width, r.right - width, r.bottom - width};
  fillWithBrush(d, Region(inner));
  const PenObject* pen = findPen(d.dc->state.pen);
  // Styled thin pens go through strokePath so their dashes apply, traced through corners at right
  // - 1 and bottom - 1 to keep the outline inside the rectangle.
  if (width == 1 && pen->style != PS_SOLID && pen->style != PS_INSIDEFRAME) {
    strokePath(d, {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}, {r.left, r.top}});
  } else if (width == 1 && (d.clip.empty() || d.clip.isRectangle())) {
    // A thin outline inside one rectangle of clip: four strips, no region built.
    const Ink ink = solidInk(d.surface->deviceColor(pixelFromColor(pen->color)));
    frameRectangleInBox(*d.surface, d.clip.bounds(), r, ink, brushRop(*d.dc));
  } else {
    // Thicker pens, or a thin one under a clip of several rectangles, paint the ring between the
    // outer and inner rectangles.
    strokeRegion(d, Region(r).subtracted(Region(inner)));
  }
  return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  Drawable d = drawable(hdc, "Ellipse");
  if (!d) return FALSE;
  const Region area = Region::ellipse(normalised(toSurfaceRect(*d.dc, RECT{left, top, right, bottom})));
  const int width = penWidth(*d.dc);
  // The rim is cut out of the fill, so no pixel is painted twice, which matters for ROP2 modes
  // such as XOR.
  const Region outline = width > 0 ? outlineOf(area, width) : Region{};
  fillWithBrush(d, area.subtracted(outline));
  strokeRegion(d, outline);
  return TRUE;
}

namespace {

enum class ArcShape { Arc, Chord, Pie };

// Angle of a point seen from the ellipse's centre, counterclockwise on the screen from the
// positive x axis, in [0, 2 pi).
double angleFrom(double cx, double cy, double x, double y) {
  // Takes cy - y because screen y grows downward, so angles turn counterclockwise as seen.
  const double a = std::atan2(cy - y, x - cx);
  return a < 0 ? a + 2 * M_PI : a;
}

// Whether `a` lies on the counterclockwise way from `start` to `end` (a full turn when the
// two are equal, as Windows draws it).
bool onTheWay(double a, double start, double end) {
  // Example: start 350 degrees, end 10: the span is 20 degrees across zero, and 5 degrees lies 15
  // along it, so it is on the way.
  const double span = end > start ? end - start : end - start + 2 * M_PI;
  const double along = a >= start ? a - start : a - start + 2 * M_PI;
  return along <= span;
}

// The pixels of `area` kept by `keep`, sampled at pixel centres.
template <typename Keep>
Region filtered(const Region& area, Keep keep) {
  // Tests every pixel of the bounding box one by one, so the cost grows with the box's area;
  // neighbouring kept pixels on a row merge into one span.
  const RECT b = area.bounds();
  std::vector<std::vector<Span>> rows;
  for (int y = b.top; y < b.bottom; ++y) {
    std::vector<Span> row;
    for (int x = b.left; x < b.right; ++x) {
      if (!area.contains(x, y) || !keep(x + 0.5, y + 0.5)) continue;
      if (!row.empty() && row.back().right == x)
        ++row.back().right;
      else
        row.push_back(Span{x, x + 1});
    }
    rows.push_back(std::move(row));
  }
  return Region::fromRows(b.top, rows);
}

BOOL drawArcShape(HDC hdc, std::string_view api, ArcShape shape, RECT box, POINT start, POINT end) {
  Drawable d = drawable(hdc, api);
  if (!d) return FALSE;
  const RECT r = normalised(toSurfaceRect(*d.dc, box));
  const POINT s = toSurface(*d.dc, start.x, start.y);
  const POINT e = toSurface(*d.dc, end.x, end.y);
  const double cx = (r.left + r.right) / 2.0;
  const double cy = (r.top + r.bottom) / 2.0;
  const double a0 = angleFrom(cx, cy, s.x, s.y);
  const double a1 = angleFrom(cx, cy, e.x, e.y);
  const Region ellipse = Region::ellipse(r);
  // The rim is at least one pixel deep even with no pen width, so fill and outline stay apart; a
  // PS_NULL pen then leaves those pixels unpainted.
  const int width = std::max(penWidth(*d.dc), 1);
  const Region rim = outlineOf(ellipse, width);
  auto inSector = [&](double x, double y) { return onTheWay(angleFrom(cx, cy, x, y), a0, a1); };
  // Where the arc's two ends meet the ellipse, on their radials.
  const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
  // Pixel coordinates: the rim's outermost pixels are at right - 1 and bottom - 1.
  auto onEllipse = [&](double a) {
    const int x = static_cast<int>(std::floor(cx + rx * std::cos(a)));
    const int y = static_cast<int>(std::floor(cy - ry * std::sin(a)));
    // The clamp keeps the end points on pixels inside the box even where rounding lands on right
    // or bottom.
    return POINT{std::clamp(x, r.left, std::max(r.left, r.right - 1)), std::clamp(y, r.top, std::max(r.top, r.bottom - 1))};
  };
  const POINT p0 = onEllipse(a0), p1 = onEllipse(a1);
  if (shape == ArcShape::Arc) {
    strokeRegion(d, filtered(rim, inSector));
    return TRUE;
  }
  Region area;
  if (shape == ArcShape::Pie) {
    area = filtered(ellipse, inSector);
  } else {
    // A chord keeps the side of the line p0-p1 that the arc bulges to.
    const double mid = a0 + (a1 > a0 ? a1 - a0 : a1 - a0 + 2 * M_PI) / 2;
    const POINT m = onEllipse(mid);
    // The sign of this cross product tells which side of the line p0-p1 a point lies on; the chord
    // keeps the side of the arc's midpoint, and zero counts with the positive side.
    auto side = [&](double x, double y) { return (p1.x - p0.x) * (y - p0.y) - (p1.y - p0.y) * (x - p0.x); };
    const bool positive = side(m.x, m.y) >= 0;
    area = filtered(ellipse, [&](double x, double y) { return (side(x, y) >= 0) == positive; });
  }
  // The shape less the rim is filled; the rim is then stroked only where it lies in the shape, so
  // a chord or pie outlines just its own curve.
  fillWithBrush(d, area.subtracted(rim));
  strokeRegion(d, filtered(rim, [&](double x, double y) { return area.contains(static_cast<int>(x), static_cast<int>(y)); }));
  if (shape == ArcShape::Pie) {
    // The two radii meet at the centre cut to whole pixels.
    strokePath(d, {p0, POINT{static_cast<int>(cx), static_cast<int>(cy)}, p1});
  } else {
    strokePath(d, {p0, p1});
  }
  return TRUE;
}

}  // namespace

BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
  return drawArcShape(hdc, "Arc", ArcShape::Arc, RECT{left, top, right, bottom}, POINT{xStart, yStart}, POINT{xEnd, yEnd});
}

BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
  return drawArcShape(hdc, "Chord", ArcShape::Chord, RECT{left, top, right, bottom}, POINT{xStart, yStart},
                      POINT{xEnd, yEnd});
}

BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
  return drawArcShape(hdc, "Pie", ArcShape::Pie, RECT{left, top, right, bottom}, POINT{xStart, yStart}, POINT{xEnd, yEnd});
}

namespace {

// A call that paints a rectangle with a brush: its DC and surface, the rectangle in surface
// coordinates and the brush; nothing when the DC, the rectangle or the brush is not one.
struct BrushCall {
  Dc* dc = nullptr;
  Surface* surface = nullptr;
  RECT rect{};
  HBRUSH brush = 0;
  const BrushObject* object = nullptr;
  // The brush as it paints there.
  Ink ink() const { return brushInk(*dc, brush, *surface); }
};

// A null rect, or a DC without a surface, gives nothing; the brush is looked up only once DC,
// surface and rect are all present.
std::optional<BrushCall> brushCall(HDC hdc, const RECT* rect, HBRUSH brush, std::string_view api) {
  Dc* dc = findDc(hdc, api);
  Surface* surface = dc != nullptr ? dcSurface(*dc) : nullptr;
  const BrushObject* object = surface != nullptr && rect != nullptr ? findBrush(brush, api) : nullptr;
  if (object == nullptr) return std::nullopt;
  return BrushCall{dc, surface, toSurfaceRect(*dc, *rect), brush, object};
}

}  // namespace

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  const std::optional<BrushCall> call = brushCall(hdc, rect, brush, "FillRect");
  if (!call) return FALSE;
  // Under a one-rectangle clip the fill goes straight into that box; otherwise the DC clip cut to
  // the rectangle bounds it. Always PATCOPY, whatever the ROP2 mode.
  if (const std::optional<RECT> box = rectangularClip(*call->dc, *call->surface)) {
    // A solid brush inside one rectangle is one colour over the rectangle: no ink is built.
    if (const std::optional<Pixel> color = solidBrushColor(*call->object, *call->surface)) {
      fillSolidInBox(*call->surface, *box, call->rect, *color, kPatCopy);
    } else {
      fillRectangleInBox(*call->surface, *box, call->rect, call->ink(), kPatCopy);
    }
  } else {
    fillRectangle(*call->surface, dcClip(*call->dc, call->rect), call->rect, call->ink(), kPatCopy);
  }
  return TRUE;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  const std::optional<BrushCall> call = brushCall(hdc, rect, brush, "FrameRect");
  if (!call) return FALSE;
  if (const std::optional<RECT> box = rectangularClip(*call->dc, *call->surface)) {
    frameRectangleInBox(*call->surface, *box, call->rect, call->ink(), kPatCopy);
    return TRUE;
  }
  const RECT& r = call->rect;
  // A frame one pixel wide: the rectangle less the one inset by a pixel on each side.
  const Region frame = Region(r).subtracted(Region(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}));
  fillArea(*call->surface, dcClip(*call->dc), frame, call->ink(), kPatCopy);
  return TRUE;
}

void InvertRect(HDC hdc, const RECT* rect) {
  Drawable d = drawable(hdc, "InvertRect", rect);
  if (!d || rect == nullptr) return;
  // DSTINVERT reads only the destination, so the ink has no effect on the result.
  fillRectangle(*d.surface, d.clip, toSurfaceRect(*d.dc, *rect), solidInk(0), ropTable(DSTINVERT));
}

void DrawFocusRect(HDC hdc, const RECT* rect) {
  Drawable d = drawable(hdc, "DrawFocusRect");
  if (!d || rect == nullptr) return;
  const RECT r = toSurfaceRect(*d.dc, *rect);
  if (rectEmpty(r)) return;
  std::vector<POINT> dots;
  dots.reserve(static_cast<std::size_t>(r.right - r.left + r.bottom - r.top) + 2);
  for (int x = r.left; x < r.right; ++x)
    for (const int y : {r.top, r.bottom - 1})
      if (((x + y) & 1) == 0) dots.push_back({x, y});
  for (int y = r.top + 1; y < r.bottom - 1; ++y)
    for (const int x : {r.left, r.right - 1})
      if (((x + y) & 1) == 0) dots.push_back({x, y});
  // A one-pixel-high or -wide rectangle meets itself: each dot once, or XOR would undo it.
  // (Two pixels or more each way, every dot is another pixel.)
  if (r.right - r.left < 2 || r.bottom - r.top < 2) {
    std::sort(dots.begin(), dots.end(), [](POINT a, POINT b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    dots.erase(std::unique(dots.begin(), dots.end(), [](POINT a, POINT b) { return a.x == b.x && a.y == b.y; }), dots.end());
  }
  // XOR with white, so drawing the same rectangle twice restores what was there.
  plotPoints(*d.surface, d.clip, dots, kWhitePixel, rop3FromRop2(R2_XORPEN));
}
