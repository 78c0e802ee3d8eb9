/*
 * Tests fonts and text drawing on the fixture's canvas, with a -12 "Helv" font selected before
 * each TextTest and restored after it. It checks which font file each face name maps to; that
 * TextOut logs its string, box, colour and font and inks only inside that box; and that metrics,
 * character widths and extents agree, including the widest character against the layout metrics
 * record. DrawText is checked for alignment, mnemonic stripping, word wrap, DT_CALCRECT measuring,
 * clipping and opaque backgrounds; most checks read the last "text" entry of the fixture's log.
 */
#include "platform/gdi/font.h"
#include "platform/gdi/tests/gdi_fixture.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <tuple>

namespace px::gdi::testing {
namespace {

class TextTest : public GdiTest {
 protected:
  // The base SetUp runs first so canvasDc exists before the font is selected into it.
  void SetUp() override {
    GdiTest::SetUp();
    // The negative height asks for a character height of 12; MetricsAreStable checks this as
    // tmHeight minus tmInternalLeading.
    helv = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "Helv");
    oldFont = SelectObject(canvasDc, helv);
  }
  // The old font goes back before helv is deleted, so the DC never holds a deleted font; the base
  // TearDown runs last.
  void TearDown() override {
    SelectObject(canvasDc, oldFont);
    DeleteObject(helv);
    GdiTest::TearDown();
  }
  HFONT helv = 0;
  HGDIOBJ oldFont = 0;
};

// Old raster face names map to the sans family, "courier" matches whatever its case, an unknown
// face falls back to sans, and the bold and italic flags choose the file variant.
TEST(FontFiles, FaceNamesMapToLiberationFiles) {
  EXPECT_EQ(std::filesystem::path(fontFileFor("Helv", false, false)).filename(), "LiberationSans-Regular.ttf");
  EXPECT_EQ(std::filesystem::path(fontFileFor("MS Sans Serif", true, false)).filename(), "LiberationSans-Bold.ttf");
  EXPECT_EQ(std::filesystem::path(fontFileFor("Small Fonts", false, false)).filename(), "LiberationSans-Regular.ttf");
  EXPECT_EQ(std::filesystem::path(fontFileFor("courier", false, false)).filename(), "LiberationMono-Regular.ttf");
  EXPECT_EQ(std::filesystem::path(fontFileFor("Nonesuch", false, true)).filename(), "LiberationSans-Italic.ttf");
  EXPECT_TRUE(std::filesystem::exists(fontFileFor("Helv", false, false)));
}

TEST_F(TextTest, TextOutLogsTheStringPositionColourAndFont) {
  SetTextColor(canvasDc, RGB(255, 0, 0));
  SetBkMode(canvasDc, TRANSPARENT);
  // The count of 2 limits the output to "Hi".
  ASSERT_TRUE(TextOut(canvasDc, 3, 4, "Hi there", 2));
  const auto entry = log().last("text");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ((*entry)["text"], "Hi");
  EXPECT_EQ(entry->number("left"), 3);
  EXPECT_EQ(entry->number("top"), 4);
  EXPECT_EQ((*entry)["face"], "Helv");
  EXPECT_EQ(entry->number("height"), -12);
  EXPECT_EQ(static_cast<COLORREF>(entry->number("color")), RGB(255, 0, 0));
  const DWORD extent = GetTextExtent(canvasDc, "Hi", 2);
  // The logged right and bottom edges are the origin plus the width in LOWORD and the height in
  // HIWORD.
  EXPECT_EQ(entry->number("right"), 3 + LOWORD(extent));
  EXPECT_EQ(entry->number("bottom"), 4 + HIWORD(extent));
  // Some red ink inside the box, none outside it, nothing but red and white.
  int red = 0;
  // Transparent mode leaves the white canvas where no glyph ink falls, so every pixel must be red
  // inside the box or white.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const COLORREF c = at(x, y);
      if (c == RGB(255, 0, 0)) {
        ++red;
        EXPECT_TRUE(x >= 3 && x < 3 + LOWORD(extent) && y >= 4 && y < 4 + HIWORD(extent)) << x << "," << y;
      } else {
        EXPECT_EQ(c, RGB(255, 255, 255));
      }
    }
  EXPECT_GT(red, 10);
}

TEST_F(TextTest, MetricsAreStableAndConsistentWithExtents) {
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(canvasDc, &tm));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12);
  EXPECT_GT(tm.tmAveCharWidth, 3);
  int widths[3] = {};
  ASSERT_TRUE(GetCharWidth(canvasDc, 'a', 'c', widths));
  // The extent must be the plain sum of the three advances, with nothing added between characters.
  EXPECT_EQ(LOWORD(GetTextExtent(canvasDc, "abc", 3)), widths[0] + widths[1] + widths[2]);
  EXPECT_EQ(HIWORD(GetTextExtent(canvasDc, "abc", 3)), tm.tmHeight);

  HFONT cell = CreateFont(20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(canvasDc, cell);
  ASSERT_TRUE(GetTextMetrics(canvasDc, &tm));
  // Within 1, because the cell height comes from scaling the face.
  EXPECT_NEAR(tm.tmHeight, 20, 1);  // a positive height is the cell height
  SelectObject(canvasDc, helv);
  DeleteObject(cell);

  HFONT courier = CreateFont(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Courier");
  SelectObject(canvasDc, courier);
  // Courier is fixed pitch, so narrow and wide letters take the same width.
  EXPECT_EQ(LOWORD(GetTextExtent(canvasDc, "iiii", 4)), LOWORD(GetTextExtent(canvasDc, "WWWW", 4)));
  SelectObject(canvasDc, helv);
  DeleteObject(courier);
}

// The widest character is found only when a program asks for the metrics; whether glyphs were
// drawn before or not, it is the widest advance GetCharWidth gives over the code page, and the
// layout metrics the platform's own controls use are the rest of the same record.
TEST_F(TextTest, TheWidestCharacterIsTheWidestAdvanceWhenAskedBeforeOrAfterDrawing) {
  struct Case {
    const char* face;
    int height;
    int weight;
    BYTE italic;
    bool drawFirst;
  };
  // The cases mix faces, heights of both signs, bold and italic, and whether glyphs are drawn
  // before the metrics are read.
  const Case cases[] = {{"Helv", -12, FW_NORMAL, 0, false},  {"MS Sans Serif", -11, FW_BOLD, 0, true},
                        {"Courier", -12, FW_NORMAL, 0, true}, {"Arial", 20, FW_NORMAL, 1, false},
                        {"Arial", -31, FW_BOLD, 1, true},     {"Terminal", -8, FW_NORMAL, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height));
    HFONT font = CreateFont(c.height, 0, 0, 0, c.weight, c.italic, 0, 0, 0, 0, 0, 0, 0, c.face);
    SelectObject(canvasDc, font);
    if (c.drawFirst) TextOut(canvasDc, 0, 0, "WM@ wide", 8);
    const TEXTMETRIC* layout = layoutMetricsOf(canvasDc);
    ASSERT_NE(layout, nullptr);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(canvasDc, &tm));
    // 224 entries hold codes 32 through 255 inclusive.
    int widths[224] = {};
    ASSERT_TRUE(GetCharWidth(canvasDc, 32, 255, widths));
    EXPECT_EQ(tm.tmMaxCharWidth, *std::max_element(std::begin(widths), std::end(widths)));
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    // Every field but tmMaxCharWidth, which is checked against the widths above.
    const auto rest = [](const TEXTMETRIC& m) {
      return std::tuple(m.tmHeight, m.tmAscent, m.tmDescent, m.tmInternalLeading, m.tmExternalLeading,
                        m.tmAveCharWidth, m.tmWeight, m.tmItalic, m.tmUnderlined, m.tmStruckOut, m.tmFirstChar,
                        m.tmLastChar, m.tmDefaultChar, m.tmBreakChar, m.tmPitchAndFamily, m.tmCharSet,
                        m.tmOverhang, m.tmDigitizedAspectX, m.tmDigitizedAspectY);
    };
    EXPECT_EQ(rest(tm), rest(*layout));
    // helv is reselected before the case's font is deleted so the DC never holds a deleted font.
    SelectObject(canvasDc, helv);
    DeleteObject(font);
  }
}

TEST_F(TextTest, DrawTextAlignsInTheRectangleAndStripsMnemonics) {
  RECT r{0, 0, 60, 40};
  // Length -1 makes DrawText measure the string itself; the return value is the text height.
  const int height = DrawText(canvasDc, "&Open", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  TEXTMETRIC tm;
  GetTextMetrics(canvasDc, &tm);
  EXPECT_EQ(height, tm.tmHeight);
  const auto entry = log().last("text");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ((*entry)["text"], "Open");
  EXPECT_EQ((*entry)["call"], "DrawText");
  // The underline of "O" sits one row below the baseline, under the first character.
  const int width = LOWORD(GetTextExtent(canvasDc, "Open", 4));
  // Centring in the 60 x 40 box puts the text at ((60 - width) / 2, (40 - tmHeight) / 2), one row
  // below the baseline being top + tmAscent + 1.
  const int left = (60 - width) / 2;
  const int top = (40 - tm.tmHeight) / 2;
  EXPECT_EQ(at(left, top + tm.tmAscent + 1), RGB(0, 0, 0));
  // The last column of "Open" has no underline, so only the mnemonic letter is underlined.
  EXPECT_EQ(at(left + width - 1, top + tm.tmAscent + 1), RGB(255, 255, 255));

  RECT plain{0, 0, 60, 40};
  // DT_NOPREFIX keeps both ampersands; without it "&&" collapses to one literal "&".
  DrawText(canvasDc, "A&&B", -1, &plain, DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ((*log().last("text"))["text"], "A&&B");
  DrawText(canvasDc, "A&&B", -1, &plain, DT_SINGLELINE);
  EXPECT_EQ((*log().last("text"))["text"], "A&B");
}

TEST_F(TextTest, WordBreakWrapsAndCalcRectMeasures) {
  TEXTMETRIC tm;
  GetTextMetrics(canvasDc, &tm);
  const int wordWidth = LOWORD(GetTextExtent(canvasDc, "alpha beta gamma", 16));
  // One pixel narrower than the whole string forces exactly one break, leaving "alpha beta" on the
  // first line.
  RECT r{0, 0, wordWidth - 1, 0};
  const int height = DrawText(canvasDc, "alpha beta gamma", -1, &r, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(height, 2 * tm.tmHeight);
  EXPECT_EQ(r.bottom, 2 * tm.tmHeight);
  EXPECT_LE(r.right, wordWidth - 1);

  // An empty string still measures one line, so bottom grows from 5 to 5 + tmHeight.
  RECT empty{5, 5, 50, 5};
  EXPECT_EQ(DrawText(canvasDc, "", 0, &empty, DT_CALCRECT), tm.tmHeight);
  EXPECT_EQ(empty.bottom, 5 + tm.tmHeight);

  RECT box{0, 0, wordWidth - 1, 40};
  DrawText(canvasDc, "alpha beta gamma", -1, &box, DT_WORDBREAK);
  EXPECT_EQ((*log().last("text"))["text"], "alpha beta\ngamma");
  RECT lines{0, 0, 60, 40};
  // "\r\n" and "\n" each end a line, giving three lines.
  EXPECT_EQ(DrawText(canvasDc, "one\r\ntwo\nthree", -1, &lines, DT_LEFT), 3 * tm.tmHeight);
}

// Text wider and taller than its rectangle is cut at the rectangle's edges; with DT_NOCLIP it
// runs on past them.
TEST_F(TextTest, DrawTextStaysInsideItsRectangleUnlessToldNotToClip) {
  // Counts non-white pixels outside r, so any ink past the rectangle shows up.
  const auto inkOutside = [&](const RECT& r) {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if ((x < r.left || x >= r.right || y < r.top || y >= r.bottom) && at(x, y) != RGB(255, 255, 255)) ++n;
    return n;
  };
  // The test needs ten W's to be wider, and a line taller, than this 24 x 6 box.
  const RECT narrow{6, 4, 30, 10};
  for (const UINT format : {UINT{DT_LEFT}, UINT{DT_CENTER}, UINT{DT_RIGHT | DT_SINGLELINE}}) {
    RECT all{0, 0, kWidth, kHeight};
    FillRect(canvasDc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT r = narrow;
    DrawText(canvasDc, "WWWWWWWWWW", -1, &r, format);
    EXPECT_EQ(inkOutside(narrow), 0) << "format " << format;
    // Some ink must still land inside, so clipping does not simply suppress the text.
    EXPECT_GT(countPixels(RGB(0, 0, 0)), 0) << "format " << format;
    FillRect(canvasDc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawText(canvasDc, "WWWWWWWWWW", -1, &r, format | DT_NOCLIP);
    EXPECT_GT(inkOutside(narrow), 0) << "format " << format << " without clipping";
  }
}

TEST_F(TextTest, OpaqueTextPaintsTheBackgroundBox) {
  SetBkColor(canvasDc, RGB(0, 0, 255));
  // Two spaces draw no glyph ink, so any blue comes only from the opaque background box.
  TextOut(canvasDc, 0, 0, "  ", 2);
  const DWORD extent = GetTextExtent(canvasDc, "  ", 2);
  EXPECT_EQ(at(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(at(LOWORD(extent) - 1, HIWORD(extent) - 1), RGB(0, 0, 255));
  // The box ends exactly at the extent: its last pixel is blue and the next column stays white.
  EXPECT_EQ(at(LOWORD(extent), 0), RGB(255, 255, 255));
}

}  // namespace
}  // namespace px::gdi::testing
