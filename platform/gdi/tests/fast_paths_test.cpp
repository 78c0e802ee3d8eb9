// The quick forms of the raster operation, the rectangle fill, the point plot and the drawing
// calls inside a clip of one rectangle (fills, frames, straight lines) against the general forms
// they stand in for, over every operation and a seeded spread of clips, areas,
// colours and surface contents: a quick form that differs in one pixel fails here.
#include "platform/gdi/lines.h"
#include "platform/gdi/paint.h"
#include "platform/gdi/rop.h"
#include "platform/gdi/tests/gdi_fixture.h"

#include <gtest/gtest.h>

#include <optional>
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

// A brush that is not one colour: a pattern of two colours, some of it not ink (a hatch drawn
// TRANSPARENT).
Ink patchyInk(std::mt19937& random, const Surface& on) {
  Ink ink;
  ink.solid = false;
  ink.allInk = false;
  ink.origin = POINT{static_cast<int>(random() % 8), static_cast<int>(random() % 8)};
  const Pixel a = on.deviceColor(random() & 0xFFFFFF);
  const Pixel b = on.deviceColor(random() & 0xFFFFFF);
  for (int i = 0; i < kPatternSizeSquared; ++i) {
    ink.pixels[static_cast<std::size_t>(i)] = (i * 5) % 3 == 0 ? a : b;
    ink.ink[static_cast<std::size_t>(i)] = i % 4 != 1;
  }
  return ink;
}

// A fill and a frame inside a box give what the span-by-span form gives over the box as a
// region: boxes and rectangles past the edges, empty, thin (one and two pixels, where a frame is
// all edge), with solid and patchy brushes, over every operation that reads no source.
TEST(GdiFastPaths, FillsAndFramesInsideABoxMatchTheGeneralForm) {
  std::mt19937 random(58);
  std::vector<RECT> boxes = {RECT{0, 0, kWidth, kHeight}, RECT{}, RECT{-5, -5, kWidth + 5, kHeight + 5}};
  for (int i = 0; i < 5; ++i) boxes.push_back(randomRect(random));
  std::vector<RECT> rects = {RECT{3, 4, 4, 20}, RECT{3, 4, 25, 5}, RECT{3, 4, 5, 6}, RECT{6, 7, 6, 9},
                            RECT{10, 2, 12, 20}, RECT{2, 10, 30, 12}, RECT{-2, -2, 50, 40}};
  for (int i = 0; i < 6; ++i) rects.push_back(randomRect(random));
  for (const bool monochrome : {false, true}) {
    for (int rop = 0; rop < 256; ++rop) {
      const auto code = static_cast<Rop3>(rop);
      if (ropUsesSource(code)) continue;
      for (const RECT& box : boxes) {
        for (const RECT& r : rects) {
          const Surface start = noise(random, monochrome);
          for (const bool solid : {true, false}) {
            const Ink ink = solid ? solidInk(start.deviceColor(random() & 0xFFFFFF)) : patchyInk(random, start);
            const std::string where = std::string(monochrome ? "mono" : "colour") + ", operation " + std::to_string(rop) +
                                      (solid ? ", solid" : ", patchy") + ", box " + std::to_string(box.left) + "," +
                                      std::to_string(box.top) + " rect " + std::to_string(r.left) + "," + std::to_string(r.top) +
                                      "-" + std::to_string(r.right) + "," + std::to_string(r.bottom);
            Surface quick = start;
            Surface general = start;
            fillRectangleInBox(quick, box, r, ink, code);
            fillAreaBySpans(general, Region(box), Region(r), ink, code);
            ASSERT_TRUE(samePixels(quick, general)) << "fill, " << where;

            quick = start;
            general = start;
            frameRectangleInBox(quick, box, r, ink, code);
            const Region frame = Region(r).subtracted(Region(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}));
            fillAreaBySpans(general, Region(box), frame, ink, code);
            ASSERT_TRUE(samePixels(quick, general)) << "frame, " << where;
          }
        }
      }
    }
  }
}

class GdiFastPathDcTest : public GdiTest {
 protected:
  // Places the canvas DC anywhere in turn, with clips from its owner of one rectangle, none and
  // two pieces, and with and without a clip of the program's own, and calls `check(dc, target,
  // own, where)` at each placement; the DC gets its own placement back afterwards.
  template <typename Check>
  void forEachPlacement(Check check) {
    Dc* dc = findDc(canvasDc);
    ASSERT_NE(dc, nullptr);
    const Region savedTarget = dc->targetClip;
    const POINT savedOrigin = dc->origin;
    const std::optional<Region> savedClip = dc->state.clip;
    const Region targets[] = {Region::fromRect(0, 0, 64, 48), Region::fromRect(10, 5, 40, 30), Region(),
                              Region::fromRect(-10, -10, 100, 100), Region::fromRect(50, 40, 90, 80),
                              Region::fromRect(0, 0, 30, 30).united(Region::fromRect(35, 35, 60, 45))};
    const std::optional<Region> owns[] = {std::nullopt, Region::fromRect(0, 0, 20, 20), Region::fromRect(-5, 3, 8, 60), Region(),
                                          Region::ellipse(RECT{0, 0, 30, 20}), Region::fromRect(100, 100, 120, 120)};
    const POINT origins[] = {{0, 0}, {7, 3}, {-4, 12}};
    for (const Region& target : targets) {
      for (const std::optional<Region>& own : owns) {
        for (const POINT& origin : origins) {
          dc->targetClip = target;
          dc->state.clip = own;
          dc->origin = origin;
          const std::string where = "target " + std::to_string(target.bounds().left) + "," + std::to_string(target.bounds().top) +
                                    " own " + (own ? std::to_string(own->bounds().left) : std::string("none")) + " origin " +
                                    std::to_string(origin.x) + "," + std::to_string(origin.y);
          check(*dc, target, own, where);
        }
      }
    }
    dc->targetClip = savedTarget;
    dc->origin = savedOrigin;
    dc->state.clip = savedClip;
  }
};

// A straight line of a thin solid pen inside a box gives the pixels the general stroke plots,
// with every mix mode, in both directions along rows and columns; any other pen or slant is
// left to the general stroke.
TEST_F(GdiFastPathDcTest, StraightThinLinesInsideABoxMatchTheGeneralStroke) {
  std::mt19937 random(1958);
  Dc* dc = findDc(canvasDc);
  ASSERT_NE(dc, nullptr);
  const std::pair<POINT, POINT> lines[] = {
      {{2, 5}, {30, 5}}, {{30, 6}, {2, 6}}, {{4, 1}, {4, 28}}, {{5, 28}, {5, 1}}, {{-9, 3}, {50, 3}},
      {{7, -4}, {7, 40}}, {{9, 9}, {9, 9}}, {{0, 0}, {1, 0}}, {{39, 29}, {39, 28}},
  };
  const RECT boxes[] = {RECT{0, 0, kWidth, kHeight}, RECT{3, 2, 20, 15}, RECT{}, RECT{-4, -4, 60, 50}};
  for (const int style : {PS_SOLID, PS_INSIDEFRAME}) {
    for (const int width : {0, 1}) {
      for (int rop2 = R2_BLACK; rop2 <= R2_WHITE; ++rop2) {
        const HPEN pen = CreatePen(style, width, random() & 0xFFFFFF);
        const HGDIOBJ old = SelectObject(canvasDc, pen);
        SetROP2(canvasDc, rop2);
        for (const RECT& box : boxes) {
          for (const auto& [from, to] : lines) {
            const Surface start = noise(random, false);
            Surface quick = start;
            Surface general = start;
            ASSERT_TRUE(strokeStraightInBox(*dc, quick, box, from, to));
            strokePath(Drawable{dc, &general, Region(box)}, {from, to});
            ASSERT_TRUE(samePixels(quick, general)) << "style " << style << " width " << width << " mix " << rop2 << " from "
                                                    << from.x << "," << from.y << " to " << to.x << "," << to.y;
          }
        }
        SelectObject(canvasDc, old);
        DeleteObject(pen);
      }
    }
  }
  SetROP2(canvasDc, R2_COPYPEN);
  Surface untouched = noise(random, false);
  const Surface before = untouched;
  EXPECT_FALSE(strokeStraightInBox(*dc, untouched, RECT{0, 0, kWidth, kHeight}, {1, 1}, {20, 9})) << "a slant";
  for (const auto& [style, width] : {std::pair{PS_DOT, 1}, std::pair{PS_SOLID, 3}, std::pair{PS_NULL, 1}}) {
    const HPEN pen = CreatePen(style, width, 0);
    const HGDIOBJ old = SelectObject(canvasDc, pen);
    EXPECT_FALSE(strokeStraightInBox(*dc, untouched, RECT{0, 0, kWidth, kHeight}, {1, 1}, {20, 1})) << "style " << style;
    SelectObject(canvasDc, old);
    DeleteObject(pen);
  }
  EXPECT_TRUE(samePixels(untouched, before));
}

// A path of rows and columns (a frame, a zigzag, a segment drawn back over itself) inside a
// clip of one rectangle strokes what the general stroke does when the same clip is a region of
// two pieces (a corner the path never reaches), with every mix mode.
TEST_F(GdiFastPathDcTest, StraightPathsInsideABoxMatchTheGeneralStroke) {
  std::mt19937 random(4100);
  Dc* dc = findDc(canvasDc);
  ASSERT_NE(dc, nullptr);
  const std::vector<std::vector<POINT>> paths = {
      {{2, 2}, {30, 2}, {30, 20}, {2, 20}, {2, 2}},
      {{1, 5}, {20, 5}, {20, 9}, {8, 9}, {8, 25}},
      {{3, 12}, {33, 12}, {10, 12}, {10, 3}},
      {{-5, 14}, {45, 14}},
  };
  const RECT boxes[] = {RECT{0, 0, 36, 26}, RECT{4, 4, 25, 18}, RECT{}, RECT{-3, -3, 38, 27}};
  const Region corner = Region::fromRect(39, 29, 40, 30);
  for (int rop2 = R2_BLACK; rop2 <= R2_WHITE; ++rop2) {
    const HPEN pen = CreatePen(PS_SOLID, 1, random() & 0xFFFFFF);
    const HGDIOBJ old = SelectObject(canvasDc, pen);
    SetROP2(canvasDc, rop2);
    for (const RECT& box : boxes) {
      for (const std::vector<POINT>& path : paths) {
        const Surface start = noise(random, false);
        Surface quick = start;
        Surface general = start;
        strokePath(Drawable{dc, &quick, Region(box)}, path);
        strokePath(Drawable{dc, &general, Region(box).united(corner)}, path);
        ASSERT_TRUE(samePixels(quick, general)) << "mix " << rop2 << " box " << box.left << "," << box.top << " path from "
                                                << path.front().x << "," << path.front().y;
      }
    }
    SelectObject(canvasDc, old);
    DeleteObject(pen);
  }
  SetROP2(canvasDc, R2_COPYPEN);
}

// The box worked out for a DC is the clip dcClip builds, for DCs placed anywhere with or
// without a clip of the program's own; a DC whose clips are rectangles (or nothing) always has
// a box, one with a clip of another shape is left to the general form.
TEST_F(GdiFastPathDcTest, ARectangularClipIsTheClipTheDcHas) {
  forEachPlacement([](const Dc& dc, const Region& target, const std::optional<Region>& own, const std::string& where) {
    const Region built = dcClip(dc);
    const std::optional<RECT> box = rectangularClip(dc);
    const bool rectangles = !target.empty() && target.isRectangle() && (!own || own->isRectangle());
    if (rectangles || target.empty() || (own && own->empty())) {
      ASSERT_TRUE(box.has_value()) << where;
    }
    if (box) {
      EXPECT_EQ(Region(*box), built) << where;
    }
  });
}

// The clip of a call that draws only inside a rectangle is the DC's whole clip cut to that
// rectangle, for DCs placed anywhere, with and without a clip of the program's own, and
// rectangles inside, across, outside and empty.
TEST_F(GdiFastPathDcTest, TheClipWithinARectangleIsTheWholeClipCutToIt) {
  const RECT withins[] = {RECT{2, 2, 20, 12}, RECT{-10, 20, 100, 25}, RECT{70, 50, 90, 60}, RECT{5, 5, 5, 30}, RECT{0, 0, 64, 48}};
  forEachPlacement([&](const Dc& dc, const Region&, const std::optional<Region>&, const std::string& where) {
    for (const RECT& within : withins) {
      EXPECT_EQ(dcClip(dc, within), dcClip(dc).intersected(within))
          << where << " within " << within.left << "," << within.top << "-" << within.right << "," << within.bottom;
    }
  });
}

// Text drawn inside a clip of one rectangle sets the pixels the general clip sets: the same
// rectangle made a region of two pieces by a corner the text never reaches. Plain, underlined
// and struck-out faces, a mnemonic, opaque and clipped boxes.
TEST_F(GdiFastPathDcTest, TextInsideARectangularClipIsTheTextTheGeneralClipDraws) {
  const auto draw = [&](bool twoPieces) {
    RECT all{0, 0, kWidth, kHeight};
    FillRect(canvasDc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HRGN clip = boxClip(RECT{3, 2, 50, 30}, twoPieces ? 2 : 0);
    std::string drawn;
    for (const bool underline : {false, true}) {
      for (const bool strikeOut : {false, true}) {
        SelectClipRgn(canvasDc, clip);
        HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, FALSE, underline, strikeOut, 0, 0, 0, 0, 0, "Arial");
        const HGDIOBJ old = SelectObject(canvasDc, font);
        SetTextColor(canvasDc, RGB(200, 0, 0));
        SetBkMode(canvasDc, TRANSPARENT);
        TextOut(canvasDc, -2, 0, "Wave 0x220", 10);
        SetBkMode(canvasDc, OPAQUE);
        SetBkColor(canvasDc, RGB(0, 0, 200));
        RECT box{1, 10, 45, 24};
        DrawText(canvasDc, "&File mixer", -1, &box, DT_LEFT);
        RECT cut{10, 18, 30, 26};
        ExtTextOut(canvasDc, 4, 16, ETO_CLIPPED | ETO_OPAQUE, &cut, "Volume", 6, nullptr);
        SelectObject(canvasDc, old);
        DeleteObject(font);
        SelectClipRgn(canvasDc, 0);  // the pixels are read outside the clip too
        for (int y = 0; y < kHeight; ++y)
          for (int x = 0; x < kWidth; ++x) drawn += std::to_string(at(x, y)) + (x + 1 == kWidth ? "\n" : " ");
      }
    }
    DeleteObject(clip);
    return drawn;
  };
  const std::string quick = draw(false);
  EXPECT_NE(quick.find(std::to_string(RGB(200, 0, 0))), std::string::npos) << "the text was drawn";
  EXPECT_EQ(quick, draw(true));
}

// FillRect inside a clip of one rectangle paints what the general clip paints: the same
// rectangle made a region of two pieces by a corner left out of the comparison. Solid brushes (the quick
// form), stock, hatched, pattern and null brushes, on a colour and a monochrome bitmap, with
// moved origins and rectangles given backwards, empty and past every edge.
TEST_F(GdiFastPathDcTest, FillRectInsideARectangularClipIsTheFillTheGeneralClipMakes) {
  const HBITMAP monoBitmap = CreateBitmap(kWidth, kHeight, 1, 1, nullptr);
  const HDC monoDc = CreateCompatibleDC(screenDc);
  const HGDIOBJ oldMono = SelectObject(monoDc, monoBitmap);
  const WORD bits[8] = {0x55, 0xAA, 0x0F, 0xF0, 0x33, 0xCC, 0x81, 0x18};
  const HBITMAP patternBitmap = CreateBitmap(8, 8, 1, 1, bits);
  const HBRUSH brushes[] = {CreateHatchBrush(HS_DIAGCROSS, RGB(255, 0, 0)), CreatePatternBrush(patternBitmap),
                            static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)),  CreateSolidBrush(RGB(0, 0, 255)),
                            CreateSolidBrush(RGB(250, 250, 250)),             static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)),
                            CreateSolidBrush(RGB(200, 120, 7))};
  const RECT rects[] = {RECT{4, 3, 8, 7},    RECT{30, 20, 10, 5}, RECT{-9, -9, 80, 60}, RECT{12, 12, 12, 30},
                        RECT{40, 2, 41, 45}, RECT{0, 0, 64, 1},   RECT{55, 40, 70, 52}};
  const RECT clipBox{3, 2, 50, 40};
  const POINT viewports[] = {{0, 0}, {5, -3}};
  const auto draw = [&](HDC dc, bool twoPieces) {
    RECT all{0, 0, kWidth, kHeight};
    SetViewportOrg(dc, 0, 0);
    SelectClipRgn(dc, 0);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HRGN clip = boxClip(clipBox, twoPieces ? 2 : 0);
    SelectClipRgn(dc, clip);
    SetTextColor(dc, RGB(0, 128, 0));
    SetBkColor(dc, RGB(255, 255, 0));
    for (const POINT& viewport : viewports) {
      SetViewportOrg(dc, viewport.x, viewport.y);
      for (int b = 0; b < static_cast<int>(std::size(brushes)); ++b)
        for (const RECT& r : rects) {
          const RECT moved{r.left + 3 * b, r.top + b % 3, r.right + 3 * b, r.bottom + b % 3};
          FillRect(dc, &moved, brushes[b]);
        }
    }
    SetViewportOrg(dc, 0, 0);
    SelectClipRgn(dc, 0);
    DeleteObject(clip);
    // The rows above the corner: what the two clips share.
    std::string drawn;
    for (int y = 0; y < kHeight - 2; ++y)
      for (int x = 0; x < kWidth; ++x) drawn += std::to_string(GetPixel(dc, x, y)) + (x + 1 == kWidth ? "\n" : " ");
    return drawn;
  };
  for (const HDC dc : {canvasDc, monoDc}) {
    const std::string quick = draw(dc, false);
    if (dc == canvasDc) {
      EXPECT_NE(quick.find(std::to_string(RGB(200, 120, 7))), std::string::npos) << "a solid colour was drawn";
    }
    EXPECT_EQ(quick, draw(dc, true)) << (dc == canvasDc ? "colour" : "monochrome");
  }
  for (const HBRUSH brush : brushes) DeleteObject(brush);
  DeleteObject(patternBitmap);
  SelectObject(monoDc, oldMono);
  DeleteDC(monoDc);
  DeleteObject(monoBitmap);
}

}  // namespace
}  // namespace px::gdi::testing
