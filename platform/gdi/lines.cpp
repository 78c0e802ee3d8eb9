/*
 * Turns a path of surface points into pen pixels on a drawable. strokePath is the entry point and
 * picks one of three ways to draw. A thin solid pen on row or column segments inside a
 * one-rectangle clip fills each segment as a rectangle. A pen wider than one pixel stamps squares
 * that are gathered into one region and filled. Any other thin pen walks the Bresenham pixels and
 * splits them into ink and dash gaps. Every way draws through the DC's binary raster operation,
 * turned into a ternary one.
 */
#include "platform/gdi/lines.h"

#include "platform/gdi/objects.h"

#include <cstdlib>
#include <map>
#include <span>

namespace px::gdi {

namespace {

// On and off runs of the dash styles, in pixels.
std::span<const int> dashRuns(int style) {
  // Each array alternates on and off runs, starting with on; dash repeats every 24 pixels and
  // dashDotDot every 24 as well.
  static constexpr int dash[] = {18, 6};
  static constexpr int dot[] = {3, 3};
  static constexpr int dashDot[] = {9, 6, 3, 6};
  static constexpr int dashDotDot[] = {9, 3, 3, 3, 3, 3};
  switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return {};
  }
}

// The runs must not be empty, since their sum is the divisor. Example with dash {18, 6}: step 25
// gives at = 1, which falls in run 0, so it is on; step 20 gives at = 2 in run 1, so it is off.
bool dashOn(std::span<const int> runs, int step) {
  int period = 0;
  for (int run : runs) period += run;
  int at = step % period;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (at < runs[i]) return i % 2 == 0;
    at -= runs[i];
  }
  return true;
}

// step runs on across segments, so the dash pattern carries over corners instead of restarting at
// each vertex. Each segment leaves out its end pixel, so a shared vertex is plotted once, which
// matters under R2_XORPEN, where a second plot would undo the first.
void strokeThin(const Drawable& d, const PenObject& pen, const std::vector<POINT>& path) {
  const DcState& s = d.dc->state;
  const Rop3 rop = rop3FromRop2(s.rop2);
  const std::span<const int> runs = dashRuns(pen.style);
  std::vector<POINT> ink;
  std::vector<POINT> gaps;
  int step = 0;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    for (const POINT& p : linePixels(path[i], path[i + 1])) {
      (runs.empty() || dashOn(runs, step) ? ink : gaps).push_back(p);
      ++step;
    }
  }
  plotPoints(*d.surface, d.clip, ink, pixelFromColor(pen.color), rop);
  // The gaps of a dashed line are painted in the background colour only in OPAQUE mode; in
  // TRANSPARENT mode they keep what is there.
  if (s.bkMode == OPAQUE) plotPoints(*d.surface, d.clip, gaps, pixelFromColor(s.bkColor), rop);
}

// A wide pen stamps a square of its width centred on each pixel of the line.
void strokeWide(const Drawable& d, const PenObject& pen, const std::vector<POINT>& path) {
  // With width 3, half is 1 and each stamp covers rows p.y-1..p.y+1. With width 4, half is 2 and
  // it covers p.y-2..p.y+1, so even widths lean up and left.
  const int half = pen.width / 2;
  // Stamps are gathered by row in a sorted map so that the whole stroke is filled as one area, not
  // stamp by stamp.
  std::map<int, std::vector<Span>> rows;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    for (const POINT& p : linePixels(path[i], path[i + 1])) {
      for (int y = p.y - half; y < p.y - half + pen.width; ++y) rows[y].push_back({p.x - half, p.x - half + pen.width});
    }
  }
  if (rows.empty()) return;
  const int top = rows.begin()->first;
  // Rows are indexed from the topmost stamped row. A row without stamps would stay an empty span
  // list.
  std::vector<std::vector<Span>> spans(static_cast<std::size_t>(rows.rbegin()->first - top + 1));
  for (auto& [y, row] : rows) spans[static_cast<std::size_t>(y - top)] = std::move(row);
  fillArea(*d.surface, d.clip, Region::fromRows(top, spans), solidInk(d.surface->deviceColor(pixelFromColor(pen.color))),
           rop3FromRop2(d.dc->state.rop2));
}

}  // namespace

// A Bresenham walk that stops before pushing `to`. For (0,0) to (3,1): dx = 3, dy = 1, and error
// starts at 2. It pushes (0,0), steps x; pushes (1,0), steps x and y; pushes (2,1), steps x to
// (3,1), and stops. The result is three pixels. Equal end points give an empty vector.
std::vector<POINT> linePixels(POINT from, POINT to) {
  std::vector<POINT> out;
  const int dx = std::abs(to.x - from.x);
  const int dy = std::abs(to.y - from.y);
  const int sx = from.x < to.x ? 1 : -1;
  const int sy = from.y < to.y ? 1 : -1;
  int error = dx - dy;
  POINT p = from;
  // max(dx, dy) is exactly the number of pixels pushed.
  out.reserve(static_cast<std::size_t>(std::max(dx, dy)));
  while (p.x != to.x || p.y != to.y) {
    out.push_back(p);
    const int twice = 2 * error;
    if (twice > -dy) {
      error -= dy;
      p.x += sx;
    }
    if (twice < dx) {
      error += dx;
      p.y += sy;
    }
  }
  return out;
}

bool strokeStraightInBox(const Dc& dc, Surface& target, const RECT& box, POINT from, POINT to) {
  const PenObject* pen = findPen(dc.state.pen);
  // Only a thin, solid, non-null pen takes the rectangle path. Wide or dashed pens and slanted
  // segments return false before anything is drawn.
  if (pen == nullptr || pen->style == PS_NULL || pen->width > 1 || !dashRuns(pen->style).empty()) return false;
  if (from.x != to.x && from.y != to.y) return false;
  // The pixels from `from` up to, not including, `to`.
  RECT run{};
  // Example: from (5,2) to (1,2) gives {2,2,6,3}, covering x = 5 down to 2 and leaving out 1. The
  // reversed cases shift by one so that `from` is inside and `to` is outside.
  if (from.y == to.y) {
    run = from.x <= to.x ? RECT{from.x, from.y, to.x, from.y + 1} : RECT{to.x + 1, from.y, from.x + 1, from.y + 1};
  } else {
    run = from.y <= to.y ? RECT{from.x, from.y, from.x + 1, to.y} : RECT{from.x, to.y + 1, from.x + 1, from.y + 1};
  }
  fillSolidInBox(target, box, run, target.deviceColor(pixelFromColor(pen->color)), rop3FromRop2(dc.state.rop2));
  return true;
}

int penWidth(const Dc& dc) {
  const PenObject* pen = findPen(dc.state.pen);
  if (pen == nullptr || pen->style == PS_NULL) return 0;
  return pen->width;
}

namespace {

// A path of rows and columns inside a clip of one rectangle, segment by segment: each pixel
// goes through the operation as often as the general stroke plots it.
bool strokeStraightPathInBox(const Drawable& d, const std::vector<POINT>& points) {
  // A clip made of several rectangles falls back to the general stroke.
  if (!d.clip.empty() && !d.clip.isRectangle()) return false;
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    if (points[i].x != points[i + 1].x && points[i].y != points[i + 1].y) return false;
  const RECT box = d.clip.bounds();
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    if (!strokeStraightInBox(*d.dc, *d.surface, box, points[i], points[i + 1])) return false;
  return true;
}

}  // namespace

void strokePath(const Drawable& d, const std::vector<POINT>& points) {
  const PenObject* pen = findPen(d.dc->state.pen);
  // A path of fewer than two points has no segment and draws nothing.
  if (pen == nullptr || pen->style == PS_NULL || points.size() < 2) return;
  if (pen->width <= 1 && dashRuns(pen->style).empty() && strokeStraightPathInBox(d, points)) return;
  if (pen->width > 1) {
    strokeWide(d, *pen, points);
  } else {
    strokeThin(d, *pen, points);
  }
}

}  // namespace px::gdi
