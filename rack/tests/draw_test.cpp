// The drawing library on a memory DC with solid test brushes: which dots light in which
// brush, what the font draws, how tiles and colour-keyed pictures land, and that every helper
// puts back the brush it found.
#include "rack/draw/charfont.h"
#include "rack/draw/draw.h"
#include "rack/server/skin.h"
#include "rack/tests/canvas.h"

#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace rack::testing {
namespace {

// These tests draw with the rack drawing helpers onto an in-memory canvas and read the pixels
// back. Three solid brushes and a black background map each pixel to a legend letter, so whole
// columns and rows of dots can be compared as strings. They cover horizontal and vertical level
// bars with their wedge, alert and zero-line forms, the dot font and its glyph table, tiled
// backgrounds, colour-keyed pictures drawn in skin brushes, frames and button edges. One test
// makes each helper draw over a selected sentinel brush and checks that the same brush is still
// selected afterwards.
constexpr COLORREF kActive = RGB(200, 0, 0);
constexpr COLORREF kInactive = RGB(0, 0, 200);
constexpr COLORREF kAlert = RGB(0, 200, 0);
constexpr COLORREF kBackground = RGB(0, 0, 0);

class DrawTest : public px::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    active = CreateSolidBrush(kActive);
    inactive = CreateSolidBrush(kInactive);
    alert = CreateSolidBrush(kAlert);
  }
  HBRUSH active = 0;
  HBRUSH inactive = 0;
  HBRUSH alert = 0;
  // Black stands for pixels nothing drew on, since a fresh canvas reads as background.
  const std::vector<std::pair<COLORREF, char>> legend = {
      {kActive, 'A'}, {kInactive, 'o'}, {kAlert, 'L'}, {kBackground, '.'}};

  // The five dots of each column of a horizontal bar, top to bottom, as legend letters.
  std::vector<std::string> columns(const Canvas& canvas, int n) {
    std::vector<std::string> out;
    for (int j = 0; j < n; ++j) {
      std::string column;
      // Dot rows are 3 pixels apart from y 13, so the five rows are at 13, 16, 19, 22 and 25; each
      // letter is the first pixel of a dot.
      for (int i = 0; i < 5; ++i) column += canvas.row(3 + 4 * j, 13 + 3 * i, 1, legend);
      out.push_back(column);
    }
    return out;
  }
  // The rows of a vertical bar, bottom (row 0) first, by the colour of their first dot.
  std::string rows(const Canvas& canvas, int cy, int n) {
    std::string out;
    // Row 0 is the bottom row, two pixels above the bottom edge; each row up is 4 pixels higher.
    for (int j = 0; j < n; ++j) out += canvas.row(3, cy - 2 - 4 * j, 1, legend);
    return out;
  }
};

// Expands (count, column) pairs into that many copies of each column string, so a bar reads as
// runs.
std::vector<std::string> runs(std::initializer_list<std::pair<int, const char*>> parts) {
  std::vector<std::string> out;
  for (const auto& [count, column] : parts) out.insert(out.end(), static_cast<std::size_t>(count), column);
  return out;
}

TEST_F(DrawTest, HorizontalLevelLightsColumnsWithWedgeAndAlert) {
  struct Case {
    const char* what;
    int cx, value, alert, maxi, ramp;
    std::vector<std::string> expected;
  };
  // Columns are cx / 4: 25 for 100 pixels. Lit columns are value * columns / maxi and alert starts
  // at alert * columns / maxi: 90 of 100 lights 22 columns with the alert from 75 * 25 / 100 = 18;
  // alert 8 in the wedge case starts at column 2.
  const std::vector<Case> cases = {
      {"half of 25 columns", 100, 50, 75, 100, 0, runs({{12, "AAAAA"}, {13, "ooooo"}})},
      {"the wedge", 100, 50, 75, 100, 1,
       runs({{1, "ooooA"}, {1, "oooAA"}, {1, "ooAAA"}, {1, "oAAAA"}, {8, "AAAAA"}, {13, "ooooo"}})},
      {"alert columns 18-21", 100, 90, 75, 100, 0, runs({{18, "AAAAA"}, {4, "LLLLL"}, {3, "ooooo"}})},
      {"maximum 0 counts as 1", 100, 1, 75, 0, 0, runs({{25, "AAAAA"}})},
      {"40 columns at 1000 of 1000", 160, 1000, 750, 1000, 0, runs({{30, "AAAAA"}, {10, "LLLLL"}})},
      {"above the maximum", 100, 500, 1000, 100, 0, runs({{25, "AAAAA"}})},
      {"negative level", 100, -20, 75, 100, 0, runs({{25, "ooooo"}})},
      {"alert inside the wedge", 100, 50, 8, 100, 1,
       runs({{1, "ooooA"}, {1, "oooAA"}, {1, "ooLLL"}, {1, "oLLLL"}, {8, "LLLLL"}, {13, "ooooo"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(c.cx + 8, 40);
    DrawLevel(canvas.dc(), 0, 0, c.cx, 30, c.value, c.alert, c.maxi, active, inactive, alert, c.ramp);
    // The canvas is 8 pixels wider than the bar, leaving room to see any dot drawn past the last
    // column.
    EXPECT_EQ(columns(canvas, c.cx / 4), c.expected);
    // Nothing beyond the last column.
    EXPECT_EQ(canvas.count(kActive, 4 * (c.cx / 4) + 3, 0) + canvas.count(kAlert, 4 * (c.cx / 4) + 3, 0), 0);
  }
}

TEST_F(DrawTest, EveryDotIsTwoByTwoPixels) {
  Canvas canvas(108, 40);
  DrawLevel(canvas.dc(), 0, 0, 100, 30, 50, 75, 100, active, inactive, alert, 0);
  // 12 lit columns of five 2 x 2 dots: 12 * 5 * 4 = 240 pixels.
  EXPECT_EQ(canvas.count(kActive), 12 * 5 * 4);
  EXPECT_EQ(canvas.count(kInactive), 13 * 5 * 4);
  // Two lit pixels, two gap pixels, then the next column: a horizontal pitch of 4.
  EXPECT_EQ(canvas.row(3, 13, 5, legend), "AA..A");
  EXPECT_EQ(canvas.row(3, 14, 5, legend), "AA..A");
  // Y 15 is the gap under the first dot row, so dots are two pixels high with one blank line
  // between rows.
  EXPECT_EQ(canvas.row(3, 15, 4, legend), "....");
}

TEST_F(DrawTest, VerticalLevelsGrowFromTheBottomOrTheCentreRow) {
  // 90 pixels high: 20 rows; row j at y 88 - 4j.
  struct Case {
    const char* what;
    bool zeroLine;
    int value;
    std::string rows;  // rows 0..20 (row 20 lies in the margin above)
  };
  // Twenty rows against a maximum of 100 give five per row: 50 lights 10 rows, the alert at 75
  // starts at row 15, and 90 lights 18 rows, the last three in alert.
  const std::vector<Case> cases = {
      {"level 50", false, 50, "AAAAAAAAAAoooooooooo."},
      {"alert from row 15", false, 90, "AAAAAAAAAAAAAAALLLoo."},
      {"far above the maximum stays inside", false, 5000, "AAAAAAAAAAAAAAALLLLL."},
      {"zero line at 0", true, 0, "AAAAAAAAAAAooooooooo."},
      {"zero line at 50", true, 50, "ooooooooooAooooooooo."},
      {"zero line at the maximum", true, 100, "ooooooooooAAAAAAAAAAA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(30, 90);
    if (c.zeroLine)
      DrawZerolineLevel(canvas.dc(), 0, 0, 20, 90, c.value, 75, 100, active, inactive, alert, 0);
    else
      DrawLevel(canvas.dc(), 0, 0, 20, 90, c.value, 75, 100, active, inactive, alert, 0);
    // Row 20 is read too, to show whether anything spills above the bar.
    EXPECT_EQ(rows(canvas, 90, 21), c.rows);
  }
}

TEST_F(DrawTest, LettersDrawTheirGlyphsDotByDot) {
  {
    Canvas canvas(20, 40);
    const char umlaut[] = "\xC4";
    DrawLetter(canvas.dc(), 0, 0, 20, 40, umlaut, 1, active, inactive);
    EXPECT_EQ(canvas.count(kActive), 18 * 4);
    // One cell is 5 x 8 = 40 dots: 18 lit and 22 unlit, each 4 pixels.
    EXPECT_EQ(canvas.count(kInactive), 22 * 4);
    // Top row 0x11: the two dots over the letter, at x 3 and 15.
    EXPECT_EQ(canvas.row(3, 13, 14, legend), "AA.oo.oo.oo.AA");
  }
  // A control code, the top code and a space all draw a full cell of unlit dots.
  for (const char* blank : {"\x01", "\xFF", " "}) {
    Canvas canvas(20, 40);
    DrawLetter(canvas.dc(), 0, 0, 20, 40, blank, 1, active, inactive);
    EXPECT_EQ(canvas.count(kActive), 0);
    EXPECT_EQ(canvas.count(kInactive), 40 * 4);
  }
  {
    // Small cells: the dots of "A"'s bar (row 3, 0x1F) touch into one 10-pixel line, and the
    // second cell starts 12 pixels on.
    Canvas canvas(30, 30);
    DrawSmallLetter(canvas.dc(), 0, 0, 30, 30, "AA", 2, active, inactive);
    EXPECT_EQ(canvas.row(0, 12 + 2 * 3, 26, legend), "..AAAAAAAAAA..AAAAAAAAAA..");
    // Two letters of 20 lit dots, each of 4 pixels.
    EXPECT_EQ(canvas.count(kActive), 2 * 4 * 20);
  }
}

TEST_F(DrawTest, FontHasNinetyGlyphsInItsCoverage) {
  // Codes 32 to 252 are 221 glyphs of 8 rows: 221 * 8 = 1768 bytes.
  EXPECT_EQ(charfont.size(), 1768u);
  std::set<int> expected;
  for (int c = 33; c <= 126; ++c)
    if (std::string("$[\\]^_`{|}~").find(static_cast<char>(c)) == std::string::npos) expected.insert(c);
  // 94 printable codes from 33 to 126, less the 11 listed symbols, leave 83; the seven high codes
  // make 90.
  for (int c : {196, 214, 220, 223, 228, 246, 252}) expected.insert(c);
  std::set<int> drawn;
  for (int c = 32; c <= 252; ++c) {
    const unsigned char* glyph = glyphOf(static_cast<unsigned char>(c));
    bool any = false;
    for (std::size_t k = 0; k < kGlyphRows; ++k) {
      // Glyph rows use only their low five bits, one per column of a five-dot cell.
      EXPECT_EQ(glyph[k] & 0xE0, 0) << "code " << c;
      any = any || glyph[k] != 0;
    }
    if (any) drawn.insert(c);
  }
  EXPECT_EQ(drawn.size(), 90u);
  EXPECT_EQ(drawn, expected);
  const std::vector<std::pair<int, std::vector<unsigned char>>> given = {
      {'0', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
      {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11, 0x11}},
      {'g', {0x00, 0x00, 0x00, 0x07, 0x09, 0x0F, 0x01, 0x0E}},
      {196, {0x11, 0x04, 0x0A, 0x11, 0x1F, 0x11, 0x11, 0x11}},
  };
  for (const auto& [code, rowsOfGlyph] : given) {
    // A code's glyph starts (code - 32) * 8 bytes into the table.
    const unsigned char* glyph = charfont.data() + (code - 32) * 8;
    EXPECT_EQ(std::vector<unsigned char>(glyph, glyph + 8), rowsOfGlyph) << "code " << code;
  }
}

TEST_F(DrawTest, BackgroundTilesFromTheRectanglesCorner) {
  std::vector<std::vector<COLORREF>> tile(32, std::vector<COLORREF>(32));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) tile[y][x] = RGB(x * 4 + 1, y * 4 + 1, 77);
  const HBITMAP bitmap = pictureBitmap(tile);
  for (const POINT origin : {POINT{0, 0}, POINT{5, 7}}) {
    SCOPED_TRACE(origin.x);
    Canvas canvas(110, 60);
    DrawBackgnd(canvas.dc(), RECT{origin.x, origin.y, origin.x + 100, origin.y + 50}, bitmap);
    int wrong = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 110; ++x) {
        const bool inside = x >= origin.x && x < origin.x + 100 && y >= origin.y && y < origin.y + 50;
        // Tiling starts at the rectangle's corner, not at the canvas origin: at origin (5, 7)
        // pixel (5, 7) shows tile[0][0].
        const COLORREF want = inside ? tile[(y - origin.y) % 32][(x - origin.x) % 32] : kBackground;
        wrong += canvas.pixel(x, y) == want ? 0 : 1;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  Canvas empty(40, 40);
  DrawBackgnd(empty.dc(), RECT{0, 0, 40, 40}, 0);
  // A null bitmap leaves the canvas untouched.
  EXPECT_EQ(empty.count(kBackground), 40 * 40);
  DeleteObject(bitmap);
}

TEST_F(DrawTest, ColourKeyedPicturesUseTheSkinBrushes) {
  TestBrush fore(RGB(1, 2, 3));
  TestBrush shadow(RGB(4, 5, 6));
  TestBrush logo(RGB(7, 8, 9));
  // Each of the three skin brushes gets its own colour, so the legend tells which one painted each
  // pixel.
  skin().PAT_FOREGND = fore;
  skin().PAT_SHADOW = shadow;
  skin().PAT_LOGO = logo;
  const COLORREF grey = RGB(128, 128, 128);
  const HBITMAP keyed = pictureBitmap({{RGB(255, 255, 0), RGB(0, 255, 255), RGB(10, 10, 255), grey, RGB(255, 0, 0)}});
  Canvas canvas(20, 4);
  BitmapBlt(canvas.dc(), 10, 1, keyed);  // 5 wide: from x 8
  const std::vector<std::pair<COLORREF, char>> skinLegend = {
      {RGB(1, 2, 3), 'F'}, {RGB(4, 5, 6), 'S'}, {RGB(7, 8, 9), 'L'}, {kBackground, '.'}};
  // From x 8 the five picture pixels come out as foreground, shadow, logo, nothing for the grey,
  // and foreground again.
  EXPECT_EQ(canvas.row(6, 1, 9, skinLegend), "..FSL.F..");
  // A 20 x 4 canvas has 80 pixels and four of them are painted.
  EXPECT_EQ(canvas.count(kBackground), 80 - 4);

  // A face draws its pixels of red 0 only, centred, cy / 5 + 12 above the bottom.
  const HBITMAP face = pictureBitmap({{RGB(0, 90, 90), RGB(255, 0, 0), RGB(0, 0, 0)}});
  Canvas button(40, 40);
  DrawBitmap(button.dc(), 2, 2, 36, 36, face);  // left 2 + 18 - 1 = 19, top 2 + 36 - 7 - 12 = 19
  // Of the three face pixels, the first and third have red 0 and come out in the logo brush at x
  // 19 and 21; the middle one is not drawn.
  EXPECT_EQ(button.row(18, 19, 5, skinLegend), ".L.L.");
  EXPECT_EQ(button.count(RGB(7, 8, 9)), 2);
  DeleteObject(keyed);
  DeleteObject(face);
}

TEST_F(DrawTest, EveryHelperPutsBackTheBrushItFound) {
  const HBRUSH sentinel = CreateSolidBrush(RGB(9, 9, 9));
  const HBRUSH other = CreateSolidBrush(RGB(8, 8, 8));
  const HBITMAP picture = pictureBitmap({{RGB(255, 0, 0), RGB(0, 0, 0)}});
  skin().PAT_FOREGND = active;
  skin().PAT_LOGO = alert;
  const std::vector<std::pair<const char*, std::function<void(HDC)>>> helpers = {
      {"DrawKnob", [&](HDC dc) { DrawKnob(dc, 2, 2, 30, 20, active, inactive, 1); }},
      {"DrawFrame", [&](HDC dc) { DrawFrame(dc, 0, 0, 30, 20, 2, active, inactive); }},
      {"DrawSpclFrame", [&](HDC dc) { DrawSpclFrame(dc, 0, 0, 30, 20, 1, active, 0); }},
      {"DrawBitmap", [&](HDC dc) { DrawBitmap(dc, 0, 0, 30, 30, picture); }},
      {"DrawLevel", [&](HDC dc) { DrawLevel(dc, 0, 0, 40, 20, 9, 5, 10, active, inactive, alert, 1); }},
      {"DrawZerolineLevel", [&](HDC dc) { DrawZerolineLevel(dc, 0, 0, 20, 40, 9, 5, 10, active, inactive, alert, 0); }},
      {"DrawLetter", [&](HDC dc) { DrawLetter(dc, 0, 0, 40, 30, "Ag", 2, active, inactive); }},
      {"DrawSmallLetter", [&](HDC dc) { DrawSmallLetter(dc, 0, 0, 40, 30, "Ag", 2, active, inactive); }},
      {"BitmapBlt", [&](HDC dc) { BitmapBlt(dc, 10, 0, picture); }},
  };
  for (const auto& [name, draw] : helpers) {
    SCOPED_TRACE(name);
    Canvas canvas(60, 60);
    // The sentinel goes in first, so the brush handed back by the next SelectObject is whatever
    // the helper left selected.
    SelectObject(canvas.dc(), sentinel);
    draw(canvas.dc());
    EXPECT_EQ(SelectObject(canvas.dc(), other), static_cast<HGDIOBJ>(sentinel));
    // Guards against a helper passing only because it drew nothing.
    EXPECT_NE(canvas.count(kBackground), 60 * 60) << "drew nothing";
  }
  DeleteObject(picture);
}

TEST_F(DrawTest, FramesAndButtonEdgesFillTheirBands) {
  Canvas canvas(30, 20);
  DrawFrame(canvas.dc(), 0, 0, 30, 20, 2, active, 0);
  // A frame of width 2 leaves the inside of the canvas untouched at mid height.
  EXPECT_EQ(canvas.row(0, 10, 30, legend), "AA" + std::string(26, '.') + "AA");
  // At x 10 the bottom two lines, y 18 and 19, are lit and y 17 is not: the bottom band is 2
  // pixels thick.
  EXPECT_EQ(canvas.row(10, 18, 1, legend) + canvas.row(10, 19, 1, legend) + canvas.row(10, 17, 1, legend), "AA.");
  Canvas open(30, 20);
  DrawSpclFrame(open.dc(), 0, 0, 30, 20, 1, active, 0);
  EXPECT_EQ(open.row(0, 19, 30, legend), "A" + std::string(28, '.') + "A") << "no bottom band";
  Canvas knob(30, 20);
  DrawKnob(knob.dc(), 0, 0, 30, 20, active, inactive, 0);  // rows 1-2 lit, left column, right shadow
  EXPECT_EQ(knob.row(0, 0, 30, legend), std::string(29, '.') + "o");
  // The lit top band runs up to the last column, which stays in the shadow brush.
  EXPECT_EQ(knob.row(0, 1, 30, legend), std::string(29, 'A') + "o");
  EXPECT_EQ(knob.row(0, 3, 3, legend), "A..");
  Canvas pressed(30, 20);
  DrawKnob(pressed.dc(), 0, 0, 30, 20, active, inactive, 1);  // one row lower and one high
  EXPECT_EQ(pressed.row(0, 1, 3, legend), "A..");
  EXPECT_EQ(pressed.row(0, 2, 3, legend), "AAA");
}

}  // namespace
}  // namespace rack::testing
