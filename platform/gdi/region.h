// A region as a value: horizontal bands, each holding sorted, disjoint x spans. Kept in one
// canonical form (no empty bands, touching bands with equal spans merged), so two regions
// covering the same pixels compare equal. Right and bottom edges are exclusive.
#pragma once

#include "platform/core/types.h"

#include <vector>

namespace px::gdi {

enum class RegionOp { And, Or, Xor, Diff, Copy };

struct Span {
  int left = 0;
  int right = 0;
  bool operator==(const Span&) const = default;
};

struct Band {
  int top = 0;
  int bottom = 0;
  std::vector<Span> spans;
  bool operator==(const Band&) const = default;
};

class Region {
 public:
  Region() = default;
  explicit Region(const RECT& rect);
  static Region fromRect(int left, int top, int right, int bottom) { return Region(RECT{left, top, right, bottom}); }
  // The ellipse inscribed in `bounds`.
  static Region ellipse(const RECT& bounds);
  // Rows of spans, one band per row starting at `top` (merged into canonical form).
  static Region fromRows(int top, const std::vector<std::vector<Span>>& rows);

  bool empty() const { return bands_.empty(); }
  // A single rectangle (SIMPLEREGION) rather than several (COMPLEXREGION).
  bool isRectangle() const { return bands_.size() == 1 && bands_[0].spans.size() == 1; }
  RECT bounds() const;
  // The one rectangle of a region that isRectangle(): its bounds without the walk over bands.
  RECT soleRectangle() const {
    const Band& band = bands_.front();
    return RECT{band.spans.front().left, band.top, band.spans.front().right, band.bottom};
  }
  bool contains(int x, int y) const;
  // True when any pixel of `rect` lies in the region.
  bool intersects(const RECT& rect) const;
  std::vector<RECT> rects() const;
  const std::vector<Band>& bands() const { return bands_; }

  void offset(int dx, int dy);
  Region combined(const Region& other, RegionOp op) const;
  Region intersected(const Region& other) const { return combined(other, RegionOp::And); }
  Region united(const Region& other) const { return combined(other, RegionOp::Or); }
  Region subtracted(const Region& other) const { return combined(other, RegionOp::Diff); }
  Region intersected(const RECT& rect) const { return intersected(Region(rect)); }

  bool operator==(const Region&) const = default;

 private:
  void appendBand(int top, int bottom, std::vector<Span> spans);
  std::vector<Band> bands_;
};

// The Win16 region kind of a region: NULLREGION, SIMPLEREGION or COMPLEXREGION.
int regionKind(const Region& region);

inline bool rectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The overlap of two rectangles; the empty rectangle when they do not meet.
inline RECT intersectRects(const RECT& a, const RECT& b) {
  const RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
               a.bottom < b.bottom ? a.bottom : b.bottom};
  return rectEmpty(r) ? RECT{} : r;
}

}  // namespace px::gdi
