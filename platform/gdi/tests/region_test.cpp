/*
 * Checks the Region value type against plain per-pixel set logic: each combine operation, equality
 * whatever the build order, the rectangle-clipping shortcut against a general double difference on
 * random shapes, bounds and offsets, and ellipse shape. The last test drives the same operations
 * through HRGN handles on the GdiTest fixture, checking the region kinds returned, that deleted
 * handles fail, and that no region handle is left alive.
 */
#include "platform/gdi/region.h"

#include "platform/gdi/tests/gdi_fixture.h"

#include <random>

namespace px::gdi::testing {
namespace {

struct CombineCase {
  const char* name;
  RegionOp op;
  int pixels;  // of two 4 x 4 squares overlapping in 2 x 2
};

TEST(RegionValue, CombinesTwoOverlappingSquares) {
  const Region a = Region::fromRect(0, 0, 4, 4);
  const Region b = Region::fromRect(2, 2, 6, 6);
  // Each square covers 16 pixels and they share 4, so Or is 16 + 16 - 4 = 28, Xor is 28 - 4 = 24,
  // Diff is 16 - 4 = 12, and Copy keeps a's 16.
  const CombineCase cases[] = {
      {"and", RegionOp::And, 4}, {"or", RegionOp::Or, 28}, {"xor", RegionOp::Xor, 24},
      {"diff", RegionOp::Diff, 12}, {"copy", RegionOp::Copy, 16},
  };
  for (const CombineCase& c : cases) {
    const Region r = a.combined(b, c.op);
    int pixels = 0;
    // Summing rectangle areas equals the pixel count only if the rectangles never overlap, so this
    // also checks that the result's rectangles are disjoint.
    for (const RECT& rect : r.rects()) pixels += (rect.right - rect.left) * (rect.bottom - rect.top);
    EXPECT_EQ(pixels, c.pixels) << c.name;
    // The scan runs one pixel beyond the 0..6 union on every side, so pixels outside both squares
    // are checked as well.
    for (int y = -1; y < 7; ++y)
      for (int x = -1; x < 7; ++x) {
        const bool inA = a.contains(x, y);
        const bool inB = b.contains(x, y);
        // Copy matches none of the ifs below and keeps this value, a's own membership.
        bool expected = inA;
        if (c.op == RegionOp::And) expected = inA && inB;
        if (c.op == RegionOp::Or) expected = inA || inB;
        if (c.op == RegionOp::Xor) expected = inA != inB;
        if (c.op == RegionOp::Diff) expected = inA && !inB;
        EXPECT_EQ(r.contains(x, y), expected) << c.name << " at " << x << "," << y;
      }
  }
}

TEST(RegionValue, SamePixelsCompareEqualWhateverTheWayTheyWereBuilt) {
  const Region whole = Region::fromRect(0, 0, 10, 10);
  // Halves split the square by rows and columns split it by columns; both must compare equal to
  // the whole, so equality needs one canonical rectangle list.
  const Region halves = Region::fromRect(0, 0, 10, 5).united(Region::fromRect(0, 5, 10, 10));
  const Region columns = Region::fromRect(0, 0, 3, 10).united(Region::fromRect(3, 0, 10, 10));
  EXPECT_EQ(whole, halves);
  EXPECT_EQ(whole, columns);
  EXPECT_TRUE(columns.isRectangle());
  const Region hole = whole.subtracted(Region::fromRect(4, 4, 6, 6));
  EXPECT_FALSE(hole == whole);
  EXPECT_EQ(hole.united(Region::fromRect(4, 4, 6, 6)), whole);
  EXPECT_TRUE(whole.subtracted(whole).empty());
}

// Clipping to a rectangle (a drawing call's usual case) has its own quick way; it must give
// the pixels and the canonical form the general combination gives (here by a double difference).
TEST(RegionValue, ClippingToARectangleMatchesTheGeneralCombination) {
  // A fixed seed repeats the same 300 rounds on every run, and SCOPED_TRACE names the failing
  // round.
  std::mt19937 random(26);
  const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const auto someRect = [&] {
    const int left = between(-5, 30);
    const int top = between(-5, 30);
    // Extents may be 0, so empty rectangles and empty ellipses are part of the mix.
    return RECT{left, top, left + between(0, 20), top + between(0, 20)};
  };
  for (int round = 0; round < 300; ++round) {
    Region shape = Region::ellipse(someRect());
    for (int i = between(0, 4); i > 0; --i)
      shape = between(0, 1) == 0 ? shape.united(Region(someRect())) : shape.combined(Region(someRect()), RegionOp::Xor);
    const RECT rect = someRect();
    // Shape minus (shape minus rect) leaves exactly shape ∩ rect, built only with the general
    // difference.
    const Region general = shape.subtracted(shape.subtracted(Region(rect)));
    SCOPED_TRACE(round);
    EXPECT_EQ(shape.intersected(rect), general);
    EXPECT_EQ(Region(rect).intersected(shape), general);
    // Corners range from -5 to 30 and extents up to 20, so every edge lies within -5..50, inside
    // this scan.
    for (int y = -6; y < 52; ++y)
      for (int x = -6; x < 52; ++x) {
        const bool inRect = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
        // ASSERT stops the round at the first wrong pixel instead of reporting thousands.
        ASSERT_EQ(general.contains(x, y), shape.contains(x, y) && inRect) << x << "," << y;
      }
  }
}

TEST(RegionValue, BoundsOffsetAndRectangleTests) {
  // The parts (0,0)-(4,2) and (8,5)-(10,9) neither touch nor line up, so no single rectangle
  // covers them.
  Region r = Region::fromRect(0, 0, 4, 2).united(Region::fromRect(8, 5, 10, 9));
  EXPECT_EQ(regionKind(r), COMPLEXREGION);
  r.offset(10, 20);
  // After the offset the parts are (10,20)-(14,22) and (18,25)-(20,29), giving the box 10, 20, 20,
  // 29.
  const RECT box = r.bounds();
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 20);
  EXPECT_EQ(box.right, 20);
  EXPECT_EQ(box.bottom, 29);
  // This probe meets the first part in row 21, columns 13 and up.
  EXPECT_TRUE(r.intersects(RECT{13, 21, 30, 22}));
  EXPECT_FALSE(r.intersects(RECT{14, 20, 18, 29}));  // the gap between the two parts
  EXPECT_FALSE(r.intersects(RECT{15, 15, 15, 40}));  // empty rectangle
  EXPECT_EQ(regionKind(Region()), NULLREGION);
  EXPECT_TRUE(Region(RECT{5, 5, 5, 9}).empty());
}

TEST(RegionValue, EllipseIsSymmetricAndInsideItsBox) {
  const Region e = Region::ellipse(RECT{0, 0, 20, 10});
  const RECT box = e.bounds();
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 20);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.bottom, 10);
  EXPECT_FALSE(e.contains(0, 0));
  EXPECT_TRUE(e.contains(10, 5));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      // The right edge is exclusive, so column x mirrors to 19 - x, and row y to 9 - y.
      EXPECT_EQ(e.contains(x, y), e.contains(19 - x, y)) << x << "," << y;
      EXPECT_EQ(e.contains(x, y), e.contains(x, 9 - y)) << x << "," << y;
    }
}

using RegionHandles = GdiTest;

TEST_F(RegionHandles, CombineRgnReportsTheKindAndDeadHandlesFail) {
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateEllipticRgn(5, 5, 15, 15);
  HRGN out = CreateRectRgn(0, 0, 0, 0);
  // (12,10) lies in the ellipse but right of the square; (14,14) lies in the ellipse's box corner,
  // outside the ellipse.
  EXPECT_EQ(CombineRgn(out, a, b, RGN_OR), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(out, 12, 10));
  EXPECT_FALSE(PtInRegion(out, 14, 14));
  EXPECT_EQ(CombineRgn(out, a, a, RGN_DIFF), NULLREGION);
  // RGN_COPY reads only the first source, so the second may be 0.
  EXPECT_EQ(CombineRgn(out, a, 0, RGN_COPY), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(out, a));
  EXPECT_EQ(OffsetRgn(out, 3, 4), SIMPLEREGION);
  RECT box{};
  EXPECT_EQ(GetRgnBox(out, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 3);
  EXPECT_EQ(box.bottom, 14);
  RECT probe{12, 0, 20, 3};
  // out now covers x 3..12 and y 4..13; the probe starts at x 12 and ends above y 3, so it misses
  // on both axes.
  EXPECT_FALSE(RectInRegion(out, &probe));
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_EQ(CombineRgn(out, a, b, RGN_AND), ERROR);
  EXPECT_FALSE(PtInRegion(b, 6, 6));
  EXPECT_FALSE(DeleteObject(b));
  DeleteObject(a);
  DeleteObject(out);
  // A count of zero shows the failed combine with a dead handle left no region behind.
  EXPECT_EQ(handles().liveCount(HandleType::Region), 0u);
}

}  // namespace
}  // namespace px::gdi::testing
