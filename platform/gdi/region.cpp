/*
 * Regions are kept as bands: horizontal strips in top-to-bottom order, each holding sorted,
 * non-overlapping [left, right) spans. appendBand merges a new band into the previous one when it
 * touches it and has equal spans. A boolean combine cuts both operands at every band edge and,
 * within each strip, at every span edge, then tests the operator once per piece. Intersection with
 * a single rectangle takes a direct path, and the queries scan bands in order, relying on that
 * sorting.
 */
#include "platform/gdi/region.h"

#include "platform/gdi/gdi_types.h"

#include <algorithm>
#include <cmath>

namespace px::gdi {

namespace {

const std::vector<Span>* spansAt(const std::vector<Band>& bands, int y) {
  for (const Band& band : bands) {
    // Because bands are ordered, the scan stops at the first band below y. A y in a gap between
    // bands, or past the last band, gives nullptr.
    if (y < band.top) return nullptr;
    if (y < band.bottom) return &band.spans;
  }
  return nullptr;
}

bool insideSpans(const std::vector<Span>& spans, std::size_t& cursor, int x) {
  while (cursor < spans.size() && spans[cursor].right <= x) ++cursor;
  return cursor < spans.size() && spans[cursor].left <= x;
}

bool applyOp(RegionOp op, bool a, bool b) {
  switch (op) {
    case RegionOp::And: return a && b;
    case RegionOp::Or: return a || b;
    case RegionOp::Xor: return a != b;
    case RegionOp::Diff: return a && !b;
    case RegionOp::Copy: return a;
  }
  return false;
}

// The spans of one row where `op` holds over the rows of the two operands.
std::vector<Span> combineSpans(const std::vector<Span>& a, const std::vector<Span>& b, RegionOp op) {
  // The operator's result can change only at a span edge of either row, and between two
  // neighbouring edges it is constant. Testing each piece's left edge therefore decides the whole
  // piece. For example, a = [0,10) and b = [5,15) under Xor give edges 0, 5, 10 and 15, and keep
  // [0,5) and [10,15).
  std::vector<int> edges;
  edges.reserve(2 * (a.size() + b.size()));
  for (const Span& s : a) edges.insert(edges.end(), {s.left, s.right});
  for (const Span& s : b) edges.insert(edges.end(), {s.left, s.right});
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  std::vector<Span> out;
  std::size_t ca = 0;
  std::size_t cb = 0;
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    const int x = edges[i];
    if (!applyOp(op, insideSpans(a, ca, x), insideSpans(b, cb, x))) continue;
    // A piece that starts where the last one ended extends it, so the spans come out joined.
    if (!out.empty() && out.back().right == x) {
      out.back().right = edges[i + 1];
    } else {
      out.push_back({x, edges[i + 1]});
    }
  }
  return out;
}

void addBandEdges(const std::vector<Band>& bands, std::vector<int>& edges) {
  for (const Band& band : bands) edges.insert(edges.end(), {band.top, band.bottom});
}

}  // namespace

Region::Region(const RECT& rect) {
  if (!rectEmpty(rect)) bands_.push_back({rect.top, rect.bottom, {{rect.left, rect.right}}});
}

void Region::appendBand(int top, int bottom, std::vector<Span> spans) {
  // An empty band is never stored. That keeps front() and back() on a band's spans valid in
  // bounds().
  if (spans.empty() || bottom <= top) return;
  // A band touching the previous one with equal spans extends it, keeping the band list minimal.
  if (!bands_.empty() && bands_.back().bottom == top && bands_.back().spans == spans) {
    bands_.back().bottom = bottom;
    return;
  }
  bands_.push_back({top, bottom, std::move(spans)});
}

namespace {

// Sorted, with overlapping and touching spans joined and empty ones dropped.
std::vector<Span> normalisedSpans(std::vector<Span> spans) {
  // Spans are sorted by left edge, then touching or overlapping ones are joined. For example,
  // [5,8), [0,3) and [3,4) become [0,4) and [5,8).
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
  std::vector<Span> out;
  for (const Span& s : spans) {
    if (s.right <= s.left) continue;
    if (!out.empty() && s.left <= out.back().right) {
      out.back().right = std::max(out.back().right, s.right);
    } else {
      out.push_back(s);
    }
  }
  return out;
}

}  // namespace

Region Region::fromRows(int top, const std::vector<std::vector<Span>>& rows) {
  Region region;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int y = top + static_cast<int>(i);
    // Each row becomes a one-row band, and appendBand merges runs of equal rows.
    region.appendBand(y, y + 1, normalisedSpans(rows[i]));
  }
  return region;
}

Region Region::ellipse(const RECT& bounds) {
  if (rectEmpty(bounds)) return {};
  const double cx = (bounds.left + bounds.right) / 2.0;
  const double cy = (bounds.top + bounds.bottom) / 2.0;
  const double rx = (bounds.right - bounds.left) / 2.0;
  const double ry = (bounds.bottom - bounds.top) / 2.0;
  std::vector<std::vector<Span>> rows;
  for (int y = bounds.top; y < bounds.bottom; ++y) {
    // Each row is sampled at its centre, y + 0.5, and scaled by the vertical radius. The half
    // width follows from the ellipse equation, and both ends are rounded to the nearest column. A
    // row that rounds to nothing is pushed empty, and appendBand drops it.
    const double dy = (y + 0.5 - cy) / ry;
    const double half = rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
    const int left = static_cast<int>(std::lround(cx - half));
    const int right = static_cast<int>(std::lround(cx + half));
    if (right > left) {
      rows.push_back({{left, right}});
    } else {
      rows.push_back({});
    }
  }
  return fromRows(bounds.top, rows);
}

RECT Region::bounds() const {
  if (bands_.empty()) return RECT{};
  // Top and bottom come from the first and last bands. Left and right need every band, each band's
  // extremes being its first and last spans.
  RECT r{bands_.front().spans.front().left, bands_.front().top, bands_.front().spans.back().right, bands_.back().bottom};
  for (const Band& band : bands_) {
    r.left = std::min(r.left, band.spans.front().left);
    r.right = std::max(r.right, band.spans.back().right);
  }
  return r;
}

bool Region::contains(int x, int y) const {
  const std::vector<Span>* spans = spansAt(bands_, y);
  if (spans == nullptr) return false;
  std::size_t cursor = 0;
  return insideSpans(*spans, cursor, x);
}

bool Region::intersects(const RECT& rect) const {
  if (rectEmpty(rect)) return false;
  for (const Band& band : bands_) {
    // Bands wholly above or below the rectangle cannot meet it.
    if (band.bottom <= rect.top || band.top >= rect.bottom) continue;
    for (const Span& s : band.spans)
      if (s.right > rect.left && s.left < rect.right) return true;
  }
  return false;
}

std::vector<RECT> Region::rects() const {
  std::vector<RECT> out;
  for (const Band& band : bands_)
    for (const Span& s : band.spans) out.push_back({s.left, band.top, s.right, band.bottom});
  return out;
}

void Region::offset(int dx, int dy) {
  for (Band& band : bands_) {
    band.top += dy;
    band.bottom += dy;
    for (Span& s : band.spans) {
      s.left += dx;
      s.right += dx;
    }
  }
}

Region Region::combined(const Region& other, RegionOp op) const {
  // Copy returns this region unchanged and ignores `other`.
  if (op == RegionOp::Copy) return *this;
  if (op == RegionOp::And && (isRectangle() || other.isRectangle())) {
    // Clipping to a rectangle, the common case of every drawing call: band by band, each
    // band cut to the rectangle, in the same canonical form as below.
    const Region& shape = other.isRectangle() ? *this : other;
    const RECT rect = other.isRectangle() ? other.bounds() : bounds();
    Region out;
    for (const Band& band : shape.bands_) {
      if (band.bottom <= rect.top) continue;
      // Bands are ordered, so once a band starts at or below the rectangle's bottom, no later band
      // can overlap it.
      if (band.top >= rect.bottom) break;
      std::vector<Span> spans;
      for (const Span& s : band.spans) {
        const int left = std::max(s.left, rect.left);
        const int right = std::min(s.right, rect.right);
        if (left < right) spans.push_back({left, right});
      }
      out.appendBand(std::max(band.top, rect.top), std::min(band.bottom, rect.bottom), std::move(spans));
    }
    return out;
  }
  std::vector<int> edges;
  addBandEdges(bands_, edges);
  addBandEdges(other.bands_, edges);
  std::sort(edges.begin(), edges.end());
  // Every distinct band edge of either operand starts a strip in which both operands keep the same
  // spans.
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  // This stands for an operand that has no band over a strip, so combineSpans sees an empty row.
  static const std::vector<Span> none;
  Region out;
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    const int y = edges[i];
    const std::vector<Span>* a = spansAt(bands_, y);
    const std::vector<Span>* b = spansAt(other.bands_, y);
    out.appendBand(y, edges[i + 1], combineSpans(a ? *a : none, b ? *b : none, op));
  }
  return out;
}

int regionKind(const Region& region) {
  // Maps a region to the GDI return codes: no bands gives NULLREGION, one rectangle SIMPLEREGION,
  // anything else COMPLEXREGION.
  if (region.empty()) return NULLREGION;
  return region.isRectangle() ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace px::gdi
