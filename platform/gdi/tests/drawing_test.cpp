/*
 * Tests of the drawing calls on the fixture's canvas DC, which starts white, checked by reading
 * pixels back. `picture` draws a '#' for each pixel of the given colour in a rectangle and '.' for
 * any other, one text line per row. `at` reads one pixel and `countPixels` counts the pixels of a
 * colour. Tests that select or create objects put the old object back and delete what they made,
 * so later tests see the default pen, brush and clip.
 */
#include "platform/gdi/tests/gdi_fixture.h"

#include "platform/gdi/screen.h"

#include <functional>

namespace px::gdi::testing {
namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

TEST_F(GdiTest, FillRectCoversLeftAndTopButNotRightAndBottom) {
  HBRUSH red = CreateSolidBrush(kRed);
  // Right and bottom are left out: columns 2 to 5 and rows 1 to 3 are filled.
  RECT r{2, 1, 6, 4};
  FillRect(canvasDc, &r, red);
  EXPECT_EQ(picture(0, 0, 8, 5, kRed),
            "........\n"
            "..####..\n"
            "..####..\n"
            "..####..\n"
            "........\n");
  DeleteObject(red);
}

TEST_F(GdiTest, LineToLeavesOutTheEndPointAndMoveToReturnsTheOldPosition) {
  MoveTo(canvasDc, 1, 1);
  // The end point (6,3) is not plotted; row 3 ends at column 5.
  LineTo(canvasDc, 6, 3);
  EXPECT_EQ(picture(0, 0, 8, 5, kBlack),
            "........\n"
            ".##.....\n"
            "...##...\n"
            ".....#..\n"
            "........\n");
  // The current position after LineTo is its end point, packed as MAKELONG(x, y): x in the low
  // word, y in the high word.
  EXPECT_EQ(MoveTo(canvasDc, 0, 0), static_cast<DWORD>(MAKELONG(6, 3)));
}

TEST_F(GdiTest, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  HBRUSH red = CreateSolidBrush(kRed);
  HGDIOBJ old = SelectObject(canvasDc, red);
  // The default black pen draws the outline over columns 1 to 5 and rows 1 to 4. The red brush
  // fills only the inside, columns 2 to 4 and rows 2 to 3.
  Rectangle(canvasDc, 1, 1, 6, 5);
  EXPECT_EQ(picture(0, 0, 7, 6, kBlack),
            ".......\n"
            ".#####.\n"
            ".#...#.\n"
            ".#...#.\n"
            ".#####.\n"
            ".......\n");
  EXPECT_EQ(picture(0, 0, 7, 6, kRed),
            ".......\n"
            ".......\n"
            "..###..\n"
            "..###..\n"
            ".......\n"
            ".......\n");
  SelectObject(canvasDc, old);
  DeleteObject(red);
}

TEST_F(GdiTest, FrameRectIsOnePixelAndInvertRectIsSelfInverse) {
  RECT r{1, 1, 5, 4};
  FrameRect(canvasDc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(picture(0, 0, 6, 5, kBlack),
            "......\n"
            ".####.\n"
            ".#..#.\n"
            ".####.\n"
            "......\n");
  // The black frame turns white and the white inside, column 2 to 3 on row 2, turns black.
  InvertRect(canvasDc, &r);
  EXPECT_EQ(picture(0, 0, 6, 5, kBlack),
            "......\n"
            "......\n"
            "..##..\n"
            "......\n"
            "......\n");
  InvertRect(canvasDc, &r);
  EXPECT_EQ(at(1, 1), kBlack);
  EXPECT_EQ(at(2, 2), kWhite);
}

TEST_F(GdiTest, DrawFocusRectTwiceRestoresWhatWasThere) {
  RECT r{3, 3, 20, 12};
  RECT line{0, 7, 30, 8};
  // A gray stripe of 30 pixels across row 7, so 64 * 48 - 30 pixels stay white; the focus
  // rectangle crosses it.
  FillRect(canvasDc, &line, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  DrawFocusRect(canvasDc, &r);
  EXPECT_GT(64 * 48 - countPixels(kWhite) - 30, 10);
  DrawFocusRect(canvasDc, &r);
  // Drawing the same focus rectangle again restores every pixel, over the gray stripe as well as
  // the white.
  EXPECT_EQ(countPixels(kWhite), 64 * 48 - 30);
}

TEST_F(GdiTest, PolygonFillsAlternateAndOutlines) {
  HGDIOBJ oldBrush = SelectObject(canvasDc, GetStockObject(GRAY_BRUSH));
  const POINT square[] = {{2, 2}, {10, 2}, {10, 10}, {2, 10}};
  Polygon(canvasDc, square, 4);
  EXPECT_EQ(at(2, 2), kBlack);
  // Unlike Rectangle, the outline reaches the last vertex (10,10).
  EXPECT_EQ(at(10, 10), kBlack);
  EXPECT_EQ(at(6, 6), RGB(128, 128, 128));
  EXPECT_EQ(at(11, 6), kWhite);
  SelectObject(canvasDc, oldBrush);
}

TEST_F(GdiTest, EllipseStaysInsideItsBoxAndFillsItsCentre) {
  HBRUSH red = CreateSolidBrush(kRed);
  HGDIOBJ old = SelectObject(canvasDc, red);
  Ellipse(canvasDc, 10, 10, 30, 24);
  EXPECT_EQ(at(20, 17), kRed);
  EXPECT_EQ(at(10, 10), kWhite);
  EXPECT_EQ(at(29, 23), kWhite);
  // (10,17) is the middle of the box's left side, where the outline touches it.
  EXPECT_EQ(at(10, 17), kBlack);
  // No pixel outside the box, columns 10 to 29 and rows 10 to 23, may change.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (at(x, y) != kWhite) {
        EXPECT_TRUE(x >= 10 && x < 30 && y >= 10 && y < 24) << x << "," << y;
      }
  SelectObject(canvasDc, old);
  DeleteObject(red);
}

TEST_F(GdiTest, DashedPenLeavesGapsInBackgroundColourWhenOpaque) {
  HPEN dot = CreatePen(PS_DOT, 1, kBlack);
  HGDIOBJ old = SelectObject(canvasDc, dot);
  SetBkColor(canvasDc, kRed);
  MoveTo(canvasDc, 0, 0);
  LineTo(canvasDc, 12, 0);
  // PS_DOT here runs three pixels on and three off. In the default OPAQUE mode the gaps take the
  // background colour.
  EXPECT_EQ(picture(0, 0, 12, 1, kBlack), "###...###...\n");
  EXPECT_EQ(picture(0, 0, 12, 1, kRed), "...###...###\n");
  SetBkMode(canvasDc, TRANSPARENT);
  MoveTo(canvasDc, 0, 2);
  LineTo(canvasDc, 12, 2);
  // With TRANSPARENT mode the gaps leave the white canvas untouched.
  EXPECT_EQ(picture(0, 2, 12, 3, kWhite), "...###...###\n");
  SelectObject(canvasDc, old);
  DeleteObject(dot);
}

TEST_F(GdiTest, WidePenCentresItsSquareOnTheLine) {
  HPEN wide = CreatePen(PS_SOLID, 3, kBlack);
  HGDIOBJ old = SelectObject(canvasDc, wide);
  MoveTo(canvasDc, 2, 3);
  LineTo(canvasDc, 6, 3);
  // The square pen, three wide, is centred on each plotted point, columns 2 to 5 of row 3. That
  // gives columns 1 to 6 and rows 2 to 4.
  EXPECT_EQ(picture(0, 1, 8, 6, kBlack),
            "........\n"
            ".######.\n"
            ".######.\n"
            ".######.\n"
            "........\n");
  SelectObject(canvasDc, old);
  DeleteObject(wide);
}

TEST_F(GdiTest, XorPenDrawnTwiceLeavesNothing) {
  SetROP2(canvasDc, R2_XORPEN);
  HPEN white = static_cast<HPEN>(GetStockObject(WHITE_PEN));
  SelectObject(canvasDc, white);
  MoveTo(canvasDc, 0, 5);
  LineTo(canvasDc, 20, 9);
  // White XOR white gives black, so each pixel of the line turns black.
  EXPECT_EQ(at(0, 5), kBlack);
  MoveTo(canvasDc, 0, 5);
  LineTo(canvasDc, 20, 9);
  // The second pass turns each pixel back, so the whole canvas is white again.
  EXPECT_EQ(countPixels(kWhite), kWidth * kHeight);
}

TEST_F(GdiTest, DrawingIsClippedToTheSelectedRegion) {
  // Covers columns 2 to 4 and rows 2 to 3.
  HRGN clip = CreateRectRgn(2, 2, 5, 4);
  EXPECT_EQ(SelectClipRgn(canvasDc, clip), SIMPLEREGION);
  RECT all{0, 0, 8, 6};
  FillRect(canvasDc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(picture(0, 0, 8, 6, kBlack),
            "........\n"
            "........\n"
            "..###...\n"
            "..###...\n"
            "........\n"
            "........\n");
  RECT box{};
  EXPECT_EQ(GetClipBox(canvasDc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.bottom, 4);
  // Taking column 3 out leaves two pieces, so the clip is no longer one rectangle.
  EXPECT_EQ(ExcludeClipRect(canvasDc, 3, 2, 4, 4), COMPLEXREGION);
  // Outside the clip GetPixel and SetPixel both give CLR_INVALID.
  EXPECT_EQ(GetPixel(canvasDc, 3, 2), CLR_INVALID);
  EXPECT_EQ(SetPixel(canvasDc, 3, 3, kRed), CLR_INVALID);
  SelectClipRgn(canvasDc, 0);
  // With the clip removed, the pixel filled earlier reads back black.
  EXPECT_EQ(GetPixel(canvasDc, 3, 2), kBlack);
  DeleteObject(clip);
}

// The rectangle fills take only the part of the clip their rectangle covers: with a clip of two
// pieces and a mapping that turns the y axis over, each fills the same pixels.
TEST_F(GdiTest, RectangleFillsKeepToAClipOfManyPiecesUnderAFlippedMapping) {
  // Each case fills the same logical rectangle with a different call.
  struct Case {
    const char* name;
    std::function<void(const RECT&)> fill;
  };
  const Case cases[] = {
      {"FillRect", [&](const RECT& r) { FillRect(canvasDc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))); }},
      {"InvertRect", [&](const RECT& r) { InvertRect(canvasDc, &r); }},
      {"PatBlt", [&](const RECT& r) { PatBlt(canvasDc, r.left, r.bottom, r.right - r.left, r.top - r.bottom, BLACKNESS); }},
  };
  for (const Case& c : cases) {
    RECT all{0, 0, kWidth, kHeight};
    // Each case starts from white, since InvertRect's result depends on what is underneath.
    FillRect(canvasDc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Device columns 2 to 3 and 6 to 7, rows 1 to 4. The clip stays in device pixels whatever the
    // mapping.
    HRGN clip = CreateRectRgn(2, 1, 4, 5);
    HRGN second = CreateRectRgn(6, 1, 8, 5);
    CombineRgn(clip, clip, second, RGN_OR);
    SelectClipRgn(canvasDc, clip);
    SetMapMode(canvasDc, MM_ANISOTROPIC);
    SetWindowExt(canvasDc, 1, 1);
    SetViewportExt(canvasDc, 1, -1);
    SetViewportOrg(canvasDc, 0, 6);  // logical y 4 is surface row 2
    // Logical y 4 and 2 map to rows 2 and 4, so the fill covers columns 3 to 6 on rows 2 and 3.
    // The clip keeps only columns 3 and 6.
    c.fill(RECT{3, 4, 7, 2});
    // The mapping is put back before reading, so `picture` reads plain device pixels.
    SetMapMode(canvasDc, MM_TEXT);
    SetViewportOrg(canvasDc, 0, 0);
    SelectClipRgn(canvasDc, 0);
    EXPECT_EQ(picture(0, 0, 9, 6, kBlack),
              ".........\n"
              ".........\n"
              "...#..#..\n"
              "...#..#..\n"
              ".........\n"
              ".........\n")
        << c.name;
    DeleteObject(second);
    DeleteObject(clip);
  }
}

TEST_F(GdiTest, WindowOriginShiftsDrawingAndReturnsThePackedOldOrigin) {
  // The first window origin is (0,0), packed as 0.
  EXPECT_EQ(SetWindowOrg(canvasDc, 10, 5), 0u);
  SetPixel(canvasDc, 12, 7, kRed);
  // Logical (12,7) less the window origin (10,5) lands on device (2,2). `at` reads through the
  // same origin.
  EXPECT_EQ(at(12, 7), kRed);
  EXPECT_EQ(SetWindowOrg(canvasDc, 0, 0), static_cast<DWORD>(MAKELONG(10, 5)));
  EXPECT_EQ(at(2, 2), kRed);
  SetViewportOrg(canvasDc, 3, 3);
  // Logical (0,0) plus the viewport origin (3,3) is device (3,3).
  SetPixel(canvasDc, 0, 0, kBlack);
  EXPECT_EQ(SetViewportOrg(canvasDc, 0, 0), static_cast<DWORD>(MAKELONG(3, 3)));
  EXPECT_EQ(at(3, 3), kBlack);
}

TEST_F(GdiTest, SaveDcAndRestoreDcBringBackColoursObjectsAndClip) {
  const int level = SaveDC(canvasDc);
  EXPECT_EQ(level, 1);
  SetTextColor(canvasDc, kRed);
  IntersectClipRect(canvasDc, 0, 0, 1, 1);
  HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(canvasDc, red);
  // A brush still selected into a DC cannot be deleted.
  EXPECT_FALSE(DeleteObject(red));
  EXPECT_TRUE(RestoreDC(canvasDc, -1));
  EXPECT_EQ(GetTextColor(canvasDc), kBlack);
  // The one-pixel clip is gone, so (5,5) can be read again.
  EXPECT_EQ(GetPixel(canvasDc, 5, 5), kWhite);
  EXPECT_TRUE(DeleteObject(red));
  // No saved state is left to restore.
  EXPECT_FALSE(RestoreDC(canvasDc, -1));
}

TEST_F(GdiTest, HimetricMappingTurns32PixelsInto1040Units) {
  SetMapMode(canvasDc, MM_HIMETRIC);
  POINT p{32, 32};
  DPtoLP(canvasDc, &p, 1);
  EXPECT_EQ(p.x, 1040);
  // MM_HIMETRIC's y axis points up, so the same distance comes back negative.
  EXPECT_EQ(p.y, -1040);
}

TEST_F(GdiTest, MonochromeBitmapHoldsOnlyBlackAndWhite) {
  HDC mono = CreateCompatibleDC(0);
  HBITMAP bits = CreateBitmap(8, 8, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mono, bits);
  // SetPixel returns the colour actually stored: a light colour becomes white and a dark one
  // black.
  EXPECT_EQ(SetPixel(mono, 1, 1, RGB(250, 240, 230)), kWhite);
  EXPECT_EQ(SetPixel(mono, 2, 1, RGB(100, 0, 0)), kBlack);
  EXPECT_EQ(GetNearestColor(mono, RGB(200, 200, 200)), kWhite);
  // The colour canvas keeps the exact colour asked for.
  EXPECT_EQ(GetNearestColor(canvasDc, RGB(1, 2, 3)), RGB(1, 2, 3));
  BITMAP bm;
  EXPECT_EQ(GetObject(bits, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // Eight pixels need one byte, but rows are padded to a 16-bit word.
  EXPECT_EQ(bm.bmWidthBytes, 2);
  SelectObject(mono, old);
  DeleteObject(bits);
  DeleteDC(mono);
}

TEST_F(GdiTest, BitmapBitsRoundTripInWordAlignedRows) {
  // Two rows of one byte each, each followed by a padding byte.
  const BYTE monoRows[] = {0xA5, 0x00, 0x0F, 0x00};
  HBITMAP mono = CreateBitmap(8, 2, 1, 1, monoRows);
  BYTE back[4] = {};
  EXPECT_EQ(GetBitmapBits(mono, sizeof back, back), 4);
  EXPECT_EQ(std::vector<BYTE>(back, back + 4), std::vector<BYTE>(monoRows, monoRows + 4));
  DeleteObject(mono);

  const BYTE colourRow[] = {1, 2, 3, 4, 5, 6};  // two pixels, blue first
  HBITMAP colour = CreateBitmap(2, 1, 1, 24, colourRow);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, colour);
  // The second pixel's bytes 4, 5, 6 are in blue, green, red order.
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(6, 5, 4));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(colour);
}

TEST_F(GdiTest, ScreenStartsWithTheDesktopColour) {
  EXPECT_EQ(screenPixel(0, 0), kDefaultDesktopColor);
  // The screen is 640 wide, so x 640 lies outside it.
  EXPECT_EQ(screenPixel(640, 0), CLR_INVALID);
  setDesktopColor(RGB(0, 128, 128));
  // clearScreen repaints with the colour just set.
  clearScreen();
  EXPECT_EQ(GetPixel(screenDc, 639, 479), RGB(0, 128, 128));
  EXPECT_EQ(GetDeviceCaps(screenDc, HORZRES), 640);
  EXPECT_EQ(GetDeviceCaps(screenDc, BITSPIXEL), 24);
}

}  // namespace
}  // namespace px::gdi::testing
