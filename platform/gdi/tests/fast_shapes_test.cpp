// The quick forms under the painting of a dialog (an upright polygon taken as a rectangle, the
// one-to-one mapping, a thin rectangle outline in one rectangle of clip, a focus rectangle
// plotted without sorting its dots) against the general forms they stand in for, over tables of
// shapes, mappings and clips: a quick form that differs in one pixel or one point fails here.
#include "platform/gdi/dc.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/tests/gdi_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace px::gdi::testing {
namespace {

std::string describe(const std::vector<POINT>& points) {
  std::string out;
  for (const POINT& p : points) out += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return out;
}

// Upright rectangles in both turning orders, starting at each corner, wide, thin, empty and
// negative; then shapes that only look like one (a slanted side, five corners, a bow tie).
TEST(GdiFastShapes, AnUprightPolygonCoversWhatItsRowsCover) {
  std::vector<std::vector<POINT>> polygons;
  const RECT boxes[] = {RECT{2, 3, 30, 20}, RECT{-5, -4, 6, 2}, RECT{7, 7, 8, 8}, RECT{7, 7, 7, 12},
                        RECT{4, 9, 15, 9}, RECT{0, 0, 1, 40}, RECT{10, 1, 11, 2}};
  for (const RECT& b : boxes) {
    const std::vector<POINT> clockwise = {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
    for (std::size_t start = 0; start < clockwise.size(); ++start) {
      std::vector<POINT> forward;
      std::vector<POINT> backward;
      for (std::size_t i = 0; i < clockwise.size(); ++i) {
        forward.push_back(clockwise[(start + i) % clockwise.size()]);
        backward.push_back(clockwise[(start + clockwise.size() - i) % clockwise.size()]);
      }
      polygons.push_back(forward);
      polygons.push_back(backward);
    }
  }
  polygons.push_back({{2, 3}, {30, 3}, {31, 20}, {2, 20}});
  polygons.push_back({{2, 3}, {30, 3}, {30, 20}, {2, 20}, {2, 3}});
  polygons.push_back({{2, 3}, {30, 20}, {30, 3}, {2, 20}});
  polygons.push_back({{2, 3}, {30, 3}, {2, 3}, {30, 3}});
  for (const std::vector<POINT>& polygon : polygons) {
    for (const int mode : {ALTERNATE, WINDING}) {
      EXPECT_EQ(polygonArea(polygon, mode), polygonAreaByRows(polygon, mode)) << describe(polygon) << " mode " << mode;
    }
  }
}

// With equal extents a point only moves by the origins; the scaling gives the same point.
TEST(GdiFastShapes, EqualExtentsMoveAPointAsTheScalingDoes) {
  const SIZE extents[] = {{1, 1}, {3, 3}, {-2, -2}, {7, -7}, {100, 100}, {1, 2}, {-1, 1}};
  const POINT windowOrigins[] = {{0, 0}, {5, -9}, {-300, 41}};
  const POINT viewportOrigins[] = {{0, 0}, {-7, 3}, {120, -64}};
  const POINT points[] = {{0, 0}, {1, -1}, {17, 33}, {-250, 480}, {639, 479}, {-1, 5}};
  Dc dc;
  dc.origin = POINT{40, 25};
  for (const SIZE& window : extents) {
    for (const SIZE& viewport : extents) {
      for (const POINT& windowOrg : windowOrigins) {
        for (const POINT& viewportOrg : viewportOrigins) {
          dc.state.windowExt = window;
          dc.state.viewportExt = viewport;
          dc.state.windowOrg = windowOrg;
          dc.state.viewportOrg = viewportOrg;
          for (const POINT& p : points) {
            const POINT quick = toSurface(dc, p.x, p.y);
            const POINT general = toSurfaceScaled(dc, p.x, p.y);
            EXPECT_TRUE(quick.x == general.x && quick.y == general.y)
                << "extents " << window.cx << "," << window.cy << " : " << viewport.cx << "," << viewport.cy << " point " << p.x
                << "," << p.y << " gives " << quick.x << "," << quick.y << " not " << general.x << "," << general.y;
          }
        }
      }
    }
  }
}

class GdiFastShapesDcTest : public GdiTest {
 protected:
  // Draws with `draw` inside the clip box, as one rectangle or as a region of two pieces (the
  // box and a corner pixel left out of the comparison), and gives the canvas above the corner.
  template <typename Draw>
  std::string drawnInside(const RECT& clipBox, bool twoPieces, Draw draw) {
    RECT all{0, 0, kWidth, kHeight};
    SelectClipRgn(canvasDc, 0);
    FillRect(canvasDc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    for (int y = 0; y < kHeight; y += 3)
      for (int x = (y * 7) % 5; x < kWidth; x += 5) SetPixel(canvasDc, x, y, RGB(x * 4, y * 5, 90));
    HRGN clip = boxClip(clipBox, twoPieces ? 1 : 0);
    SelectClipRgn(canvasDc, clip);
    draw();
    SelectClipRgn(canvasDc, 0);
    DeleteObject(clip);
    std::string drawn;
    for (int y = 0; y < kHeight - 1; ++y)
      for (int x = 0; x < kWidth; ++x) drawn += std::to_string(at(x, y)) + (x + 1 == kWidth ? "\n" : " ");
    return drawn;
  }
};

// Rectangle with a one-pixel solid or inside-frame pen inside one rectangle of clip draws what
// the general outline draws, with every mix mode, hollow, solid and hatched brushes, rectangles
// given backwards, one and two pixels thin, empty and past the clip's edges.
TEST_F(GdiFastShapesDcTest, AThinRectangleOutlineInsideABoxIsTheGeneralOutline) {
  const RECT rects[] = {RECT{4, 3, 30, 20}, RECT{30, 20, 4, 3}, RECT{10, 10, 11, 30}, RECT{10, 10, 12, 30}, RECT{5, 8, 40, 9},
                        RECT{5, 8, 40, 10}, RECT{9, 9, 9, 9},   RECT{-6, -6, 80, 60}, RECT{40, 30, 70, 52}};
  const HBRUSH brushes[] = {static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)), CreateSolidBrush(RGB(0, 90, 200)),
                            CreateHatchBrush(HS_CROSS, RGB(200, 0, 0))};
  const RECT clipBox{3, 2, 50, 40};
  for (const int style : {PS_SOLID, PS_INSIDEFRAME}) {
    for (int rop2 = R2_BLACK; rop2 <= R2_WHITE; ++rop2) {
      const HPEN pen = CreatePen(style, 1, RGB(10, 200, 30));
      const HGDIOBJ oldPen = SelectObject(canvasDc, pen);
      SetROP2(canvasDc, rop2);
      for (const HBRUSH brush : brushes) {
        const HGDIOBJ oldBrush = SelectObject(canvasDc, brush);
        const auto draw = [&] {
          for (const RECT& r : rects) Rectangle(canvasDc, r.left, r.top, r.right, r.bottom);
        };
        const std::string quick = drawnInside(clipBox, false, draw);
        EXPECT_TRUE(quick == drawnInside(clipBox, true, draw)) << "style " << style << " mix " << rop2;
        SelectObject(canvasDc, oldBrush);
      }
      SelectObject(canvasDc, oldPen);
      DeleteObject(pen);
    }
  }
  SetROP2(canvasDc, R2_COPYPEN);
  for (const HBRUSH brush : brushes) DeleteObject(brush);
}

// A focus rectangle turns every other pixel of its outline, each once, whatever its size: a
// rectangle one pixel high or wide (where the outline meets itself), two pixels, wide ones,
// and ones past the clip, inside a clip of one rectangle and of two pieces.
TEST_F(GdiFastShapesDcTest, AFocusRectangleTurnsEachOfItsDotsOnce) {
  const RECT rects[] = {RECT{4, 3, 30, 20}, RECT{10, 10, 11, 30}, RECT{10, 10, 12, 30}, RECT{5, 8, 40, 9}, RECT{5, 8, 40, 10},
                        RECT{7, 7, 8, 8},   RECT{-6, -6, 20, 30}, RECT{40, 30, 70, 52}, RECT{3, 2, 5, 4}};
  const RECT clipBox{3, 2, 50, 40};
  const std::string plain = drawnInside(clipBox, false, [] {});
  std::vector<COLORREF> plainPixels;
  for (int y = 0; y < kHeight - 1; ++y)
    for (int x = 0; x < kWidth; ++x) plainPixels.push_back(at(x, y));
  for (const RECT& r : rects) {
    // The dots worked out here: the outline's pixels inside the clip where x + y is even.
    std::string expected;
    for (int y = 0; y < kHeight - 1; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool onOutline = x >= r.left && x < r.right && y >= r.top && y < r.bottom &&
                               (x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1);
        const bool inClip = x >= clipBox.left && x < clipBox.right && y >= clipBox.top && y < clipBox.bottom;
        COLORREF pixel = plainPixels[static_cast<std::size_t>(y * kWidth + x)];
        if (onOutline && inClip && ((x + y) & 1) == 0) pixel ^= RGB(255, 255, 255);
        expected += std::to_string(pixel) + (x + 1 == kWidth ? "\n" : " ");
      }
    }
    EXPECT_TRUE(expected != plain) << "rect " << r.left << "," << r.top << " has dots to turn";
    for (const bool twoPieces : {false, true}) {
      const std::string drawn = drawnInside(clipBox, twoPieces, [&] { DrawFocusRect(canvasDc, &r); });
      EXPECT_TRUE(drawn == expected) << "rect " << r.left << "," << r.top << "-" << r.right << "," << r.bottom
                                 << (twoPieces ? " two pieces" : " one box");
    }
  }
}

}  // namespace
}  // namespace px::gdi::testing
