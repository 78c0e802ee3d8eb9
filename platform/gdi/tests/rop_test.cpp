/*
 * Tests the ternary raster operation table and the blits built on it. Named codes are compared
 * with their Boolean formulas through both the single-pixel and the row path, and every one of the
 * 256 codes with its own truth table. Binary pen modes are checked to map to codes that ignore the
 * source. The DC tests then run BitBlt, monochrome/colour conversion, StretchBlt scaling,
 * mirroring and source clipping, overlapping copies, PatBlt refusals and empty extents, and
 * pattern and hatch brushes, each on the fixture's canvas.
 */
#include "platform/gdi/rop.h"
#include "platform/gdi/tests/gdi_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace px::gdi::testing {
namespace {

// formula gives the expected result for pattern p, source s and destination d, applied to all
// colour bits at once.
struct RopCase {
  const char* name;
  DWORD rop;
  std::function<Pixel(Pixel p, Pixel s, Pixel d)> formula;
};

// Masks results to the low 24 colour bits, clearing any higher bits a complement sets, so formulas
// compare equal to the table's output.
const Pixel kMask = 0xFFFFFF;

// Each named code is paired with its formula; the last two are given by raw code and name the
// selection they perform.
const RopCase kClassicRops[] = {
    {"SRCCOPY", SRCCOPY, [](Pixel, Pixel s, Pixel) { return s; }},
    {"SRCPAINT", SRCPAINT, [](Pixel, Pixel s, Pixel d) { return s | d; }},
    {"SRCAND", SRCAND, [](Pixel, Pixel s, Pixel d) { return s & d; }},
    {"SRCINVERT", SRCINVERT, [](Pixel, Pixel s, Pixel d) { return s ^ d; }},
    {"SRCERASE", SRCERASE, [](Pixel, Pixel s, Pixel d) { return s & (~d & kMask); }},
    {"NOTSRCCOPY", NOTSRCCOPY, [](Pixel, Pixel s, Pixel) { return ~s & kMask; }},
    {"NOTSRCERASE", NOTSRCERASE, [](Pixel, Pixel s, Pixel d) { return ~(s | d) & kMask; }},
    {"MERGECOPY", MERGECOPY, [](Pixel p, Pixel s, Pixel) { return p & s; }},
    {"MERGEPAINT", MERGEPAINT, [](Pixel, Pixel s, Pixel d) { return (~s & kMask) | d; }},
    {"PATCOPY", PATCOPY, [](Pixel p, Pixel, Pixel) { return p; }},
    {"PATPAINT", PATPAINT, [](Pixel p, Pixel s, Pixel d) { return p | (~s & kMask) | d; }},
    {"PATINVERT", PATINVERT, [](Pixel p, Pixel, Pixel d) { return p ^ d; }},
    {"DSTINVERT", DSTINVERT, [](Pixel, Pixel, Pixel d) { return ~d & kMask; }},
    {"BLACKNESS", BLACKNESS, [](Pixel, Pixel, Pixel) { return Pixel{0}; }},
    {"WHITENESS", WHITENESS, [](Pixel, Pixel, Pixel) { return kMask; }},
    {"S?D:P 0xB8074A", 0xB8074A, [](Pixel p, Pixel s, Pixel d) { return (s & d) | (~s & p & kMask); }},
    {"S?P:D 0xE20746", 0xE20746, [](Pixel p, Pixel s, Pixel d) { return (s & p) | (~s & d & kMask); }},
};

TEST(RopTable, ClassicCodesMatchTheirFormulas) {
  // All-zero, all-one and mixed samples give each bit position both values across the triple loop.
  const Pixel samples[] = {0x000000, 0xFFFFFF, 0x123456, 0xA5C3F0, 0x0F0F0F};
  for (const RopCase& c : kClassicRops)
    for (Pixel p : samples)
      for (Pixel s : samples)
        for (Pixel d : samples) {
          EXPECT_EQ(applyRop(ropTable(c.rop), p, s, d), c.formula(p, s, d)) << c.name;
          Pixel row[1] = {d};
          const Pixel src[1] = {s};
          const Pixel pat[1] = {p};
          // ropRow overwrites its destination row in place, so row starts as d and must end as the
          // formula's result.
          ropRow(ropTable(c.rop), row, src, pat);
          EXPECT_EQ(row[0], c.formula(p, s, d)) << c.name << " (row)";
        }
}

// Each code's low byte is its truth table: bit p*4 + s*2 + d is the output. For example 0xCC has
// bits 2, 3, 6 and 7 set, exactly the indices where s is 1, so it copies the source.
TEST(RopTable, EveryCodeFollowsItsTruthTableBitByBit) {
  for (int rop = 0; rop < 256; ++rop)
    for (int index = 0; index < 8; ++index) {
      // Inputs are all ones or all zeros, so every result bit must equal the single table bit.
      const Pixel p = (index & 4) ? kMask : 0;
      const Pixel s = (index & 2) ? kMask : 0;
      const Pixel d = (index & 1) ? kMask : 0;
      const Pixel expected = (rop >> index) & 1 ? kMask : 0;
      EXPECT_EQ(applyRop(static_cast<Rop3>(rop), p, s, d), expected) << rop << " " << index;
    }
}

TEST(RopTable, BinaryModesAreTheSourcelessTernaryOnes) {
  EXPECT_EQ(rop3FromRop2(R2_COPYPEN), kPatCopy);
  EXPECT_EQ(rop3FromRop2(R2_XORPEN), ropTable(PATINVERT));
  EXPECT_EQ(rop3FromRop2(R2_NOT), ropTable(DSTINVERT));
  EXPECT_EQ(rop3FromRop2(R2_BLACK), ropTable(BLACKNESS));
  EXPECT_EQ(rop3FromRop2(R2_WHITE), ropTable(WHITENESS));
  // 0xAA sets bits 1, 3, 5 and 7, the indices where d is 1, so it leaves the destination as it
  // was.
  EXPECT_EQ(rop3FromRop2(R2_NOP), 0xAA);
  // The loop walks every binary mode from R2_BLACK to R2_WHITE; none may read the source.
  for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode) EXPECT_FALSE(ropUsesSource(rop3FromRop2(mode))) << mode;
}

class BlitTest : public GdiTest {};

// The four source pixels span black, white and two mixed colours; the solid brush is the pattern p
// for every code.
TEST_F(BlitTest, BitBltAppliesEachClassicRopThroughDcs) {
  HDC src = CreateCompatibleDC(canvasDc);
  HBITMAP bits = CreateCompatibleBitmap(canvasDc, 4, 1);
  HGDIOBJ oldBits = SelectObject(src, bits);
  const COLORREF srcColors[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0x12, 0x34, 0x56), RGB(0xF0, 0x0F, 0x55)};
  const COLORREF destColor = RGB(0x3C, 0xA5, 0x81);
  HBRUSH pattern = CreateSolidBrush(RGB(0x99, 0x66, 0x0F));
  HGDIOBJ oldBrush = SelectObject(canvasDc, pattern);
  for (int x = 0; x < 4; ++x) SetPixel(src, x, 0, srcColors[x]);
  for (const RopCase& c : kClassicRops) {
    // The destination is refilled each round, because the previous code's output would otherwise
    // become the next d.
    for (int x = 0; x < 4; ++x) SetPixel(canvasDc, 10 + x, 10, destColor);
    ASSERT_TRUE(BitBlt(canvasDc, 10, 10, 4, 1, src, 0, 0, c.rop));
    for (int x = 0; x < 4; ++x) {
      // Colours pass through pixelFromColor and colorFromPixel, so the expectation does not depend
      // on COLORREF byte order.
      const Pixel expected = c.formula(pixelFromColor(RGB(0x99, 0x66, 0x0F)), pixelFromColor(srcColors[x]), pixelFromColor(destColor));
      EXPECT_EQ(at(10 + x, 10), colorFromPixel(expected)) << c.name << " x=" << x;
    }
    // The pixel just past the 4-pixel width must keep the canvas's white, so the blit writes
    // nothing beyond its extent.
    EXPECT_EQ(at(14, 10), RGB(255, 255, 255)) << c.name;
  }
  SelectObject(canvasDc, oldBrush);
  DeleteObject(pattern);
  SelectObject(src, oldBits);
  DeleteObject(bits);
  DeleteDC(src);
}

TEST_F(BlitTest, MonochromeAndColourConvertThroughTextAndBackgroundColours) {
  HDC mono = CreateCompatibleDC(0);
  HBITMAP monoBits = CreateBitmap(2, 1, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mono, monoBits);
  SetPixel(mono, 0, 0, RGB(0, 0, 0));
  SetPixel(mono, 1, 0, RGB(255, 255, 255));
  SetTextColor(canvasDc, RGB(255, 0, 0));
  SetBkColor(canvasDc, RGB(0, 255, 0));
  BitBlt(canvasDc, 0, 0, 2, 1, mono, 0, 0, SRCCOPY);
  EXPECT_EQ(at(0, 0), RGB(255, 0, 0));  // 0 bits take the text colour
  EXPECT_EQ(at(1, 0), RGB(0, 255, 0));  // 1 bits the background colour

  SetPixel(canvasDc, 0, 1, RGB(1, 2, 3));
  SetPixel(canvasDc, 1, 1, RGB(200, 200, 200));
  // The canvas is now the source, so its background colour picks which pixels become the white 1
  // bits.
  SetBkColor(canvasDc, RGB(1, 2, 3));
  BitBlt(mono, 0, 0, 2, 1, canvasDc, 0, 1, SRCCOPY);
  EXPECT_EQ(GetPixel(mono, 0, 0), RGB(255, 255, 255));  // the source background becomes white
  EXPECT_EQ(GetPixel(mono, 1, 0), RGB(0, 0, 0));        // anything else black
  SelectObject(mono, old);
  DeleteObject(monoBits);
  DeleteDC(mono);
}

TEST_F(BlitTest, StretchBltScalesAndMirrors) {
  HDC src = CreateCompatibleDC(canvasDc);
  HBITMAP bits = CreateCompatibleBitmap(canvasDc, 2, 1);
  HGDIOBJ old = SelectObject(src, bits);
  SetPixel(src, 0, 0, RGB(255, 0, 0));
  SetPixel(src, 1, 0, RGB(0, 0, 255));
  // Each source pixel becomes a 2 x 2 block; the picture rows mark with # the pixels of the given
  // colour.
  StretchBlt(canvasDc, 0, 0, 4, 2, src, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(picture(0, 0, 5, 2, RGB(255, 0, 0)), "##...\n##...\n");
  EXPECT_EQ(picture(0, 0, 5, 2, RGB(0, 0, 255)), "..##.\n..##.\n");
  // Width -2 from x = 3 covers columns 1 and 2, mirrored: source pixel 0 (red) lands at x = 2,
  // pixel 1 (blue) at x = 1.
  StretchBlt(canvasDc, 3, 4, -2, 1, src, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(picture(0, 4, 5, 5, RGB(0, 0, 255)), ".#...\n");
  EXPECT_EQ(picture(0, 4, 5, 5, RGB(255, 0, 0)), "..#..\n");
  SelectObject(src, old);
  DeleteObject(bits);
  DeleteDC(src);
}

// One-for-one copies from a bitmap read it in place: the part of the rectangle the bitmap does
// not cover is left alone on every side, and extents negative on both sides copy unmirrored.
TEST_F(BlitTest, OneForOneCopiesTakeTheCoveredPartOfTheSourceOnly) {
  HDC src = CreateCompatibleDC(canvasDc);
  HBITMAP bits = CreateCompatibleBitmap(canvasDc, 4, 3);
  HGDIOBJ old = SelectObject(src, bits);
  const auto colourAt = [](int x, int y) { return RGB(40 + 50 * x, 40 + 60 * y, 7); };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) SetPixel(src, x, y, colourAt(x, y));
  struct Case {
    const char* name;
    int x, y, width, height, srcX, srcY;  // the source rectangle has the same extents
  };
  // In the last case the destination covers columns 11..13 and rows 11..12 and the source columns
  // 1..3 and rows 1..2, read in the same direction.
  const Case cases[] = {
      {"inside", 10, 10, 2, 2, 1, 1},
      {"off left and top", 10, 10, 4, 3, -2, -1},
      {"off right and bottom", 10, 10, 4, 3, 2, 1},
      {"wider than the source", 10, 10, 8, 5, -2, -1},
      {"both extents negative", 14, 13, -3, -2, 4, 3},
  };
  const COLORREF untouched = RGB(1, 2, 3);
  for (const Case& c : cases) {
    // The area is refilled each case so pixels from an earlier case cannot pass as untouched.
    for (int y = 5; y < 20; ++y)
      for (int x = 5; x < 20; ++x) SetPixel(canvasDc, x, y, untouched);
    ASSERT_TRUE(StretchBlt(canvasDc, c.x, c.y, c.width, c.height, src, c.srcX, c.srcY, c.width, c.height, SRCCOPY));
    // Taking the minimum finds the top-left corner whichever sign the extents have.
    const int left = std::min(c.x, c.x + c.width), top = std::min(c.y, c.y + c.height);
    const int srcLeft = std::min(c.srcX, c.srcX + c.width), srcTop = std::min(c.srcY, c.srcY + c.height);
    for (int y = 5; y < 20; ++y)
      for (int x = 5; x < 20; ++x) {
        const int sx = srcLeft + x - left, sy = srcTop + y - top;
        const bool inRect = x >= left && x < left + std::abs(c.width) && y >= top && y < top + std::abs(c.height);
        // A pixel counts as covered only if it is in the rectangle and its source pixel is inside
        // the 4 x 3 bitmap; in the off-left case, columns 10 and 11 map to sx -2 and -1 and must
        // stay untouched.
        const bool covered = inRect && sx >= 0 && sx < 4 && sy >= 0 && sy < 3;
        ASSERT_EQ(at(x, y), covered ? colourAt(sx, sy) : untouched) << c.name << " at " << x << "," << y;
      }
  }
  SelectObject(src, old);
  DeleteObject(bits);
  DeleteDC(src);
}

// Copying a row two pixels right onto itself: writing left to right while reading in place would
// read x = 2 back after it had been overwritten with x = 0's colour.
TEST_F(BlitTest, OverlappingScreenCopyReadsTheSourceBeforeWriting) {
  for (int x = 0; x < 6; ++x) SetPixel(canvasDc, x, 0, RGB(x * 40, 0, 0));
  BitBlt(canvasDc, 2, 0, 4, 1, canvasDc, 0, 0, SRCCOPY);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(at(x + 2, 0), RGB(x * 40, 0, 0));
}

// Every code listed reads the source, which PatBlt has not got; each call must fail and leave the
// black area as it is.
TEST_F(BlitTest, PatBltRefusesAnOperationThatReadsASourceAndDrawsNothing) {
  PatBlt(canvasDc, 0, 0, 6, 6, BLACKNESS);
  for (const DWORD rop : {SRCCOPY, SRCINVERT, MERGECOPY, DWORD{0xB8074A}}) {
    EXPECT_FALSE(PatBlt(canvasDc, 0, 0, 6, 6, rop)) << std::hex << rop;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) ASSERT_EQ(at(x, y), RGB(0, 0, 0)) << std::hex << rop << " " << x << "," << y;
  }
}

TEST_F(BlitTest, PatBltSkipsEmptyExtentsAndDstInvertIsSelfInverse) {
  SetPixel(canvasDc, 1, 1, RGB(10, 20, 30));
  // Zero and negative widths succeed yet draw nothing; no black pixel appears on the canvas.
  EXPECT_TRUE(PatBlt(canvasDc, 0, 0, 0, 5, BLACKNESS));
  EXPECT_TRUE(PatBlt(canvasDc, 0, 0, -3, 5, BLACKNESS));
  EXPECT_EQ(countPixels(RGB(0, 0, 0)), 0);
  PatBlt(canvasDc, 0, 0, 4, 4, DSTINVERT);
  // DSTINVERT complements each channel: 255 - 10, 255 - 20, 255 - 30.
  EXPECT_EQ(at(1, 1), RGB(245, 235, 225));
  PatBlt(canvasDc, 0, 0, 4, 4, DSTINVERT);
  EXPECT_EQ(at(1, 1), RGB(10, 20, 30));
  EXPECT_EQ(at(0, 0), RGB(255, 255, 255));
}

TEST_F(BlitTest, PatternBrushUsesTheTopLeftEightByEightAlignedToTheBrushOrigin) {
  // A 10 x 10 bitmap: only pixel (0, 0) is black, and (9, 9) too, which lies outside the
  // pattern's 8 x 8.
  HBITMAP bits = CreateBitmap(10, 10, 1, 1, nullptr);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, bits);
  PatBlt(dc, 0, 0, 10, 10, WHITENESS);
  SetPixel(dc, 0, 0, RGB(0, 0, 0));
  SetPixel(dc, 9, 9, RGB(0, 0, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  // The brush is created only after the bitmap is out of the DC.
  HBRUSH brush = CreatePatternBrush(bits);
  EXPECT_TRUE(DeleteObject(bits));  // the brush keeps its own copy
  SetTextColor(canvasDc, RGB(255, 0, 0));
  SetBkColor(canvasDc, RGB(0, 0, 255));
  RECT r{0, 0, 16, 16};
  FillRect(canvasDc, &r, brush);
  // Row 0 repeats the black pixel every 8 columns, and the black pixel at (9,9) shows nowhere,
  // since only the top-left 8 x 8 is used.
  EXPECT_EQ(picture(0, 0, 16, 16, RGB(255, 0, 0)).substr(0, 17), "#.......#.......\n");
  EXPECT_EQ(at(8, 8), RGB(255, 0, 0));
  // White pattern bits are 1 bits and take the background colour, as monochrome blits do.
  EXPECT_EQ(at(1, 1), RGB(0, 0, 255));
  SetBrushOrg(canvasDc, 3, 2);
  FillRect(canvasDc, &r, brush);
  // With the origin at (3,2) the black pixel moves there and repeats 8 further on each axis at
  // (11,10), while (0,0) now shows a 1 bit.
  EXPECT_EQ(at(3, 2), RGB(255, 0, 0));
  EXPECT_EQ(at(11, 10), RGB(255, 0, 0));
  EXPECT_EQ(at(0, 0), RGB(0, 0, 255));
  DeleteObject(brush);
}

TEST_F(BlitTest, HatchBrushDrawsOnlyItsLinesWhenTransparent) {
  HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, RGB(0, 0, 0));
  RECT r{0, 0, 8, 8};
  SetBkMode(canvasDc, TRANSPARENT);
  SetPixel(canvasDc, 0, 0, RGB(9, 9, 9));
  FillRect(canvasDc, &r, hatch);
  // The horizontal hatch in an 8 x 8 cell draws a single row of 8 pixels, row 4.
  EXPECT_EQ(countPixels(RGB(0, 0, 0)), 8);
  EXPECT_EQ(at(0, 4), RGB(0, 0, 0));
  EXPECT_EQ(at(0, 0), RGB(9, 9, 9));
  SetBkMode(canvasDc, OPAQUE);
  SetBkColor(canvasDc, RGB(0, 255, 0));
  FillRect(canvasDc, &r, hatch);
  // In opaque mode the gaps between hatch lines take the background colour.
  EXPECT_EQ(at(0, 0), RGB(0, 255, 0));
  DeleteObject(hatch);
}

}  // namespace
}  // namespace px::gdi::testing
