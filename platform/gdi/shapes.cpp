// Pixels, lines, rectangles, ellipses, polygons and the rectangle calls of USER that GDI
// serves (FillRect, FrameRect, InvertRect, DrawFocusRect).
#include "platform/gdi/gdi.h"
#include "platform/gdi/lines.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/paint.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace px::gdi;

namespace {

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
  fillArea(*d.surface, d.clip, area, brushInk(*d.dc, d.dc->state.brush, *d.surface), brushRop(*d.dc));
}

void strokeRegion(const Drawable& d, const Region& outline) {
  const PenObject* pen = findPen(d.dc->state.pen);
  if (pen == nullptr || pen->style == PS_NULL) return;
  fillArea(*d.surface, d.clip, outline, solidInk(d.surface->deviceColor(pixelFromColor(pen->color))), brushRop(*d.dc));
}

std::vector<POINT> surfacePoints(const Dc& dc, const POINT* points, int count) {
  std::vector<POINT> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out.push_back(toSurface(dc, points[i].x, points[i].y));
  return out;
}

// The rows inside a polygon: a row is sampled along its top edge, crossings at x start
// spans at the first pixel at or right of x.
Region polygonArea(const std::vector<POINT>& pts, int fillMode) {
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
        row.push_back({static_cast<int>(std::ceil(crossings[i].first)), static_cast<int>(std::ceil(crossings[i + 1].first))});
      }
    }
    rows.push_back(std::move(row));
  }
  return Region::fromRows(top, rows);
}

}  // namespace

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
  if (!d.surface->inside(p.x, p.y) || !d.clip.contains(p.x, p.y)) return CLR_INVALID;
  return colorFromPixel(d.surface->at(p.x, p.y));
}

DWORD MoveTo(HDC hdc, int x, int y) {
  Dc* dc = findDc(hdc, "MoveTo");
  if (dc == nullptr) return 0;
  const POINT old = std::exchange(dc->state.position, POINT{x, y});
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
  Drawable d = drawable(hdc, "LineTo");
  if (!d) return FALSE;
  const POINT from = d.dc->state.position;
  strokePath(d, {toSurface(*d.dc, from.x, from.y), toSurface(*d.dc, x, y)});
  d.dc->state.position = POINT{x, y};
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
    fillWithBrush(d, Region(RECT{r.left, r.top, r.right - 1, r.bottom - 1}));
    return TRUE;
  }
  const RECT inner{r.left + width, r.top + width, r.right - width, r.bottom - width};
  fillWithBrush(d, Region(inner));
  const PenObject* pen = findPen(d.dc->state.pen);
  if (width == 1 && pen->style != PS_SOLID && pen->style != PS_INSIDEFRAME) {
    strokePath(d, {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}, {r.left, r.top}});
  } else {
    strokeRegion(d, Region(r).subtracted(Region(inner)));
  }
  return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  Drawable d = drawable(hdc, "Ellipse");
  if (!d) return FALSE;
  const Region area = Region::ellipse(normalised(toSurfaceRect(*d.dc, RECT{left, top, right, bottom})));
  const int width = penWidth(*d.dc);
  const Region outline = width > 0 ? outlineOf(area, width) : Region{};
  fillWithBrush(d, area.subtracted(outline));
  strokeRegion(d, outline);
  return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  Drawable d = drawable(hdc, "FillRect");
  if (!d || rect == nullptr || findBrush(brush, "FillRect") == nullptr) return FALSE;
  fillRectangle(*d.surface, d.clip, toSurfaceRect(*d.dc, *rect), brushInk(*d.dc, brush, *d.surface), kPatCopy);
  return TRUE;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  Drawable d = drawable(hdc, "FrameRect");
  if (!d || rect == nullptr || findBrush(brush, "FrameRect") == nullptr) return FALSE;
  const RECT r = toSurfaceRect(*d.dc, *rect);
  const Region frame = Region(r).subtracted(Region(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}));
  fillArea(*d.surface, d.clip, frame, brushInk(*d.dc, brush, *d.surface), kPatCopy);
  return TRUE;
}

void InvertRect(HDC hdc, const RECT* rect) {
  Drawable d = drawable(hdc, "InvertRect");
  if (!d || rect == nullptr) return;
  fillRectangle(*d.surface, d.clip, toSurfaceRect(*d.dc, *rect), solidInk(0), ropTable(DSTINVERT));
}

void DrawFocusRect(HDC hdc, const RECT* rect) {
  Drawable d = drawable(hdc, "DrawFocusRect");
  if (!d || rect == nullptr) return;
  const RECT r = toSurfaceRect(*d.dc, *rect);
  if (rectEmpty(r)) return;
  std::vector<POINT> dots;
  for (int x = r.left; x < r.right; ++x)
    for (const int y : {r.top, r.bottom - 1})
      if (((x + y) & 1) == 0) dots.push_back({x, y});
  for (int y = r.top + 1; y < r.bottom - 1; ++y)
    for (const int x : {r.left, r.right - 1})
      if (((x + y) & 1) == 0) dots.push_back({x, y});
  // A one-pixel-high or -wide rectangle meets itself: each dot once, or XOR would undo it.
  std::sort(dots.begin(), dots.end(), [](POINT a, POINT b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  dots.erase(std::unique(dots.begin(), dots.end(), [](POINT a, POINT b) { return a.x == b.x && a.y == b.y; }), dots.end());
  plotPoints(*d.surface, d.clip, dots, kWhitePixel, rop3FromRop2(R2_XORPEN));
}
