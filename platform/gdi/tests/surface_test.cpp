#include "platform/gdi/surface.h"

#include <gtest/gtest.h>

#include <utility>

namespace px::gdi {
namespace {

// Surfaces of either storage (heap, or huge-page mapping from a megabyte on) fill, copy and
// move the same way.
TEST(Surface, SmallAndLargeSurfacesFillCopyAndMoveAlike) {
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{16, 16}, Case{640, 480}, Case{1024, 1024}, Case{1100, 1000}}) {
    SCOPED_TRACE(c.width);
    Surface s(c.width, c.height, false, 0xC0C0C0);
    EXPECT_EQ(s.at(0, 0), 0xC0C0C0u);
    EXPECT_EQ(s.at(c.width - 1, c.height - 1), 0xC0C0C0u);
    s.set(c.width - 1, c.height - 1, 0x123456);

    Surface copy = s;
    copy.set(0, 0, 0xFF0000);
    EXPECT_EQ(s.at(0, 0), 0xC0C0C0u);
    EXPECT_EQ(copy.at(c.width - 1, c.height - 1), 0x123456u);

    Surface moved = std::move(copy);
    EXPECT_EQ(moved.at(0, 0), 0xFF0000u);
    moved = s;
    EXPECT_EQ(moved.at(0, 0), 0xC0C0C0u);

    Surface black(c.width, c.height, false);
    EXPECT_EQ(black.at(c.width / 2, c.height / 2), kBlackPixel);
    Surface mono(c.width, c.height, true, 0xC0C0C0);
    EXPECT_EQ(mono.at(c.width - 1, 0), kWhitePixel);
  }
}

}  // namespace
}  // namespace px::gdi
