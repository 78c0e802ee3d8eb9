#include "gdi_fixture.h"

namespace px::gdi::testing {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// The box 8..40 x 8..40 (centre 24, 24); a quarter from the radial to the right (start) to the
// radial to the top (end), counterclockwise: the upper right quarter.
class ArcTest : public GdiTest {
 protected:
  void SetUp() override {
    GdiTest::SetUp();
    blue = CreateSolidBrush(kBlue);
    oldBrush = SelectObject(canvasDc, blue);
  }
  void TearDown() override {
    SelectObject(canvasDc, oldBrush);
    DeleteObject(blue);
    GdiTest::TearDown();
  }
  HBRUSH blue = 0;
  HGDIOBJ oldBrush = 0;
};

TEST_F(ArcTest, PieFillsOnlyTheQuarterBetweenItsRadials) {
  Pie(canvasDc, 8, 8, 40, 40, 40, 24, 24, 8);
  EXPECT_EQ(at(30, 18), kBlue);   // inside the upper right quarter
  EXPECT_EQ(at(18, 30), kWhite);  // the opposite quarter
  EXPECT_EQ(at(18, 18), kWhite);  // upper left
  EXPECT_EQ(at(30, 30), kWhite);  // lower right
  EXPECT_EQ(at(30, 24), kBlack);  // the radial along the start side is drawn with the pen
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (at(x, y) != kWhite) {
        EXPECT_TRUE(x >= 23 && x < 40 && y >= 8 && y <= 25) << x << "," << y;
      }
    }
  }
}

TEST_F(ArcTest, ChordCutsOffAtTheLineBetweenTheEnds) {
  Chord(canvasDc, 8, 8, 40, 40, 40, 24, 24, 8);
  EXPECT_EQ(at(34, 14), kBlue);   // between the chord and the rim
  EXPECT_EQ(at(26, 22), kWhite);  // the centre side of the chord stays
}

TEST_F(ArcTest, ArcDrawsTheRimOnlyAndAFullTurnWhenTheEndsMeet) {
  Arc(canvasDc, 8, 8, 40, 40, 40, 24, 24, 8);
  EXPECT_EQ(countPixels(kBlue), 0);
  int upperRight = 0, elsewhere = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (at(x, y) == kBlack) (x >= 24 && y < 24 ? upperRight : elsewhere)++;
  EXPECT_GT(upperRight, 20);
  EXPECT_LE(elsewhere, 2);  // at most the end pixels on the radials
  RECT all{0, 0, kWidth, kHeight};
  FillRect(canvasDc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  Arc(canvasDc, 8, 8, 40, 40, 40, 24, 40, 24);
  EXPECT_GT(countPixels(kBlack), 4 * upperRight - 16);
}

}  // namespace
}  // namespace px::gdi::testing
