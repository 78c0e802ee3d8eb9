// The quick forms of the raster operation, the rectangle fill and the point plot against the
// general forms they stand in for, over every operation and a seeded spread of clips, areas,
// colours and surface contents: a quick form that differs in one pixel fails here.
#include "platform/gdi/paint.h"
#include "platform/gdi/rop.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace px::gdi::testing {
namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;

Surface noise(std::mt19937& random, bool monochrome) {
  Surface s(kWidth, kHeight, monochrome);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) s.set(x, y, s.deviceColor(random() & 0xFFFFFF));
  return s;
}

bool samePixels(const Surface& a, const Surface& b) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}

RECT randomRect(std::mt19937& random) {
  // Reaching past every edge of the surface at times, and empty at times.
  std::uniform_int_distribution<int> x(-8, kWidth + 8);
  std::uniform_int_distribution<int> y(-8, kHeight + 8);
  const int left = x(random);
  const int top = y(random);
  return RECT{left, top, left + static_cast<int>(random() % 30), top + static_cast<int>(random() % 24)};
}

// The clip shapes a drawing call meets: the whole surface, a window's rectangle, none at all,
// and shapes of several rectangles (an update region, a window partly covered).
std::vector<std::pair<std::string, Region>> clipShapes(std::mt19937& random) {
  std::vector<std::pair<std::string, Region>> shapes = {
      {"whole surface", Region::fromRect(0, 0, kWidth, kHeight)},
      {"empty", Region()},
      {"past the edges", Region::fromRect(-5, -5, kWidth + 5, kHeight + 5)},
      {"ellipse", Region::ellipse(RECT{3, 2, 35, 27})},
      {"covered corner", Region::fromRect(0, 0, kWidth, kHeight).subtracted(Region::fromRect(20, 10, 50, 40))},
  };
  for (int i = 0; i < 6; ++i) shapes.push_back({"rectangle " + std::to_string(i), Region(randomRect(random))});
  for (int i = 0; i < 3; ++i)
    shapes.push_back({"two rectangles " + std::to_string(i), Region(randomRect(random)).united(Region(randomRect(random)))});
  return shapes;
}

TEST(GdiFastPaths, EveryRasterOperationGivesWhatItsTermsGive) {
  std::mt19937 random(58);
  const Pixel edges[] = {0x000000, 0xFFFFFF, 0xFF000000, 0xFFFFFFFF, 0x00FF00, 0x808080};
  for (int rop = 0; rop < 256; ++rop) {
    const auto code = static_cast<Rop3>(rop);
    for (int i = 0; i < 64; ++i) {
      const Pixel p = i < 6 ? edges[i] : random();
      const Pixel s = i < 6 ? edges[5 - i] : random();
      const Pixel d = random();
      ASSERT_EQ(applyRop(code, p, s, d), applyRopByTerms(code, p, s, d)) << "operation 0x" << std::hex << rop << " p " << p << " s "
                                                                       << s << " d " << d;
    }
  }
}

TEST(GdiFastPaths, SolidFillsAndPointsMatchTheGeneralFormOverEveryOperationAndClipShape) {
  std::mt19937 random(1995);
  const std::vector<std::pair<std::string, Region>> clips = clipShapes(random);
  for (const bool monochrome : {false, true}) {
    for (int rop = 0; rop < 256; ++rop) {
      const auto code = static_cast<Rop3>(rop);
      for (const auto& [name, clip] : clips) {
        const std::string where = std::string(monochrome ? "mono" : "colour") + ", operation " + std::to_string(rop) + ", clip " + name;
        const Surface start = noise(random, monochrome);
        const Pixel color = start.deviceColor(random() & 0xFFFFFF);
        const Ink ink = solidInk(color);

        // A fill has no source: only the operations that read none are asked of it.
        if (!ropUsesSource(code)) {
          const Region area = rop % 3 == 0   ? Region(randomRect(random))
                              : rop % 3 == 1 ? Region::fromRect(-3, 4, kWidth - 6, kHeight + 2)
                                             : Region::ellipse(randomRect(random));
          Surface quick = start;
          Surface general = start;
          fillArea(quick, clip, area, ink, code);
          fillAreaBySpans(general, clip, area, ink, code);
          ASSERT_TRUE(samePixels(quick, general)) << "fill, " << where;
        }

        std::vector<POINT> points;
        for (int i = 0; i < 60; ++i)
          points.push_back({static_cast<int>(random() % (kWidth + 10)) - 5, static_cast<int>(random() % (kHeight + 10)) - 5});
        points.push_back(points.front());  // a point plotted twice goes through the operation twice
        Surface quick = start;
        Surface general = start;
        plotPoints(quick, clip, points, color, code);
        plotPointsEach(general, clip, points, color, code);
        ASSERT_TRUE(samePixels(quick, general)) << "points, " << where;
      }
    }
  }
}

}  // namespace
}  // namespace px::gdi::testing
