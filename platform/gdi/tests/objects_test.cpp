/*
 * Checks the rules objects and DCs follow. It covers the defaults in a fresh DC and which
 * DeleteObject and SelectObject calls are refused. It also covers the bitmap held in one DC at a
 * time, and that live handle counts return to where they began. Icons are drawn with an AND and an
 * XOR mask. A window DC draws at its target's origin inside its clip and keeps or drops state
 * across updates and resets. The screen's PNG encoding must be deterministic and decode to the
 * same pixels with external tools when they are installed.
 */
#include "platform/gdi/dc.h"
#include "platform/gdi/png.h"
#include "platform/gdi/screen.h"
#include "platform/gdi/tests/gdi_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace px::gdi::testing {
namespace {

using ObjectRules = GdiTest;

// Adds up the live handles of seven kinds, DCs and icons included, so a leak of any of them shows
// up as an unequal count.
std::size_t gdiObjects() {
  std::size_t n = 0;
  for (HandleType t : {HandleType::Bitmap, HandleType::Brush, HandleType::Pen, HandleType::Font, HandleType::Region,
                       HandleType::Dc, HandleType::Icon})
    n += handles().liveCount(t);
  return n;
}

TEST_F(ObjectRules, FreshDcHoldsTheDefaultObjectsAndColours) {
  HDC dc = CreateCompatibleDC(0);
  // SelectObject returns what was selected before, so each swap reveals the fresh DC's default
  // object.
  EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_BRUSH)), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_PEN)), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(dc, GetStockObject(ANSI_VAR_FONT)), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);
  LOGBRUSH lb;
  GetObject(GetStockObject(LTGRAY_BRUSH), sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, RGB(192, 192, 192));
  DeleteDC(dc);
}

TEST_F(ObjectRules, SelectedObjectsCannotBeDeletedAndStockObjectsSurviveDeletion) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HGDIOBJ old = SelectObject(canvasDc, pen);
  EXPECT_FALSE(DeleteObject(pen));
  SelectObject(canvasDc, old);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen));            // dead handles fail quietly
  // Selecting the dead pen or a zero handle returns 0, the failure value, and leaves the DC's pen
  // as it was.
  EXPECT_EQ(SelectObject(canvasDc, pen), 0);  // and change nothing
  EXPECT_EQ(SelectObject(canvasDc, 0), 0);
  HPEN next = CreatePen(PS_SOLID, 1, 0);
  // The freed value is not given straight back to the next create.
  EXPECT_NE(next, pen);  // not handed out again at once
  DeleteObject(next);

  HGDIOBJ black = GetStockObject(BLACK_BRUSH);
  // A stock object outlives DeleteObject, so GetObject still fills a whole LOGBRUSH from it
  // afterwards.
  DeleteObject(black);
  LOGBRUSH lb;
  EXPECT_EQ(GetObject(black, sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(GetObject(0, sizeof lb, &lb), 0);
}

TEST_F(ObjectRules, ABitmapIsSelectedIntoOneMemoryDcAtATime) {
  HDC other = CreateCompatibleDC(0);
  // The fixture's SetUp already selected `canvas` into canvasDc, which makes both selects and the
  // DeleteObject fail.
  EXPECT_EQ(SelectObject(other, canvas), 0);
  EXPECT_EQ(SelectObject(screenDc, canvas), 0);  // not into a screen DC either
  EXPECT_FALSE(DeleteObject(canvas));
  DeleteDC(other);
}

TEST_F(ObjectRules, LiveCountersComeBackToWhereTheyStarted) {
  const std::size_t before = gdiObjects();
  HDC dc = CreateCompatibleDC(screenDc);
  HBITMAP bitmap = CreateCompatibleBitmap(screenDc, 8, 8);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HBRUSH brush = CreatePatternBrush(bitmap);
  HFONT font = CreateFont(-9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Small Fonts");
  HGDIOBJ oldFont = SelectObject(dc, font);
  HRGN region = CreateEllipticRgn(0, 0, 8, 8);
  SelectClipRgn(dc, region);
  const BYTE mask[4 * 2] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  HICON icon = CreateIcon(0, 2, 2, 1, 1, mask, mask);
  // SaveDC and RestoreDC(dc, 1) must not leave saved copies of objects behind, or the final count
  // would stay above `before`.
  SaveDC(dc);
  TextOut(dc, 0, 0, "x", 1);
  RestoreDC(dc, 1);
  EXPECT_GT(gdiObjects(), before);
  // The font and bitmap are deselected before DeleteDC, since a selected object refuses deletion.
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_TRUE(DeleteObject(region));
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_EQ(gdiObjects(), before);
}

TEST_F(ObjectRules, DrawIconKeepsTheScreenWhereTheMaskIsSetAndXorsTheImage) {
  // 2 x 1: the left pixel is masked out (AND 0) and painted black via XOR 0; the right
  // pixel keeps the screen (AND 1) and is inverted by XOR 1.
  const BYTE andBits[2] = {0x40, 0x00};
  // The 2-byte row holds 0x40, which sets only the second bit from the top, the right-hand pixel.
  const BYTE xorBits[2] = {0x40, 0x00};
  HICON icon = CreateIcon(0, 2, 1, 1, 1, andBits, xorBits);
  ASSERT_NE(icon, 0);
  SetPixel(canvasDc, 10, 10, RGB(10, 20, 30));
  SetPixel(canvasDc, 11, 10, RGB(10, 20, 30));
  EXPECT_TRUE(DrawIcon(canvasDc, 10, 10, icon));
  EXPECT_EQ(at(10, 10), RGB(0, 0, 0));
  // Inverting RGB(10, 20, 30) gives 255 - 10, 255 - 20 and 255 - 30.
  EXPECT_EQ(at(11, 10), RGB(245, 235, 225));
  DestroyIcon(icon);
  // A destroyed icon handle makes DrawIcon fail.
  EXPECT_FALSE(DrawIcon(canvasDc, 0, 0, icon));
}

TEST_F(ObjectRules, WindowDcDrawsAtItsOriginInsideItsClipAndResetsAtEachUse) {
  clearScreen();
  DcTarget target{POINT{100, 50}, Region::fromRect(100, 50, 140, 70), 0x0345};
  HDC dc = createDeviceContext(target);
  ASSERT_NE(dc, 0);
  EXPECT_EQ(deviceContextWindow(dc), 0x0345);
  EXPECT_EQ(GetDCOrg(dc), static_cast<DWORD>(MAKELONG(100, 50)));
  RECT all{-10, -10, 100, 100};
  // The fill is clipped to the target's region, so surface columns 100 to 139 and rows 50 to 69
  // turn black and the pixels just outside keep the desktop colour.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(screenPixel(100, 50), RGB(0, 0, 0));
  EXPECT_EQ(screenPixel(139, 69), RGB(0, 0, 0));
  EXPECT_EQ(screenPixel(140, 69), kDefaultDesktopColor);
  EXPECT_EQ(screenPixel(99, 50), kDefaultDesktopColor);
  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  // GetClipBox answers in the DC's own coordinates, so the 40-pixel-wide region ends at 40, not
  // 140.
  EXPECT_EQ(box.right, 40);
  EXPECT_FALSE(DeleteDC(dc));  // the window manager owns it

  // A class or own DC keeps its objects and colours, but not the program's clip.
  SetTextColor(dc, RGB(255, 0, 0));
  IntersectClipRect(dc, 0, 0, 1, 1);
  ASSERT_TRUE(updateDeviceContext(dc, DcTarget{POINT{200, 200}, Region::fromRect(200, 200, 210, 210), 0x0345}));
  EXPECT_EQ(GetTextColor(dc), RGB(255, 0, 0));
  // The one-pixel clip set before the update is dropped, so (5, 5) draws at the new origin plus 5,
  // screen pixel (205, 205).
  EXPECT_EQ(SetPixel(dc, 5, 5, RGB(0, 0, 255)), RGB(0, 0, 255));
  EXPECT_EQ(screenPixel(205, 205), RGB(0, 0, 255));
  TextOut(dc, 0, 0, "w", 1);
  EXPECT_EQ(log().last("text")->number("window"), 0x0345);
  // The text is logged at surface coordinates: origin 200 plus x 0.
  EXPECT_EQ(log().last("text")->number("left"), 200);
  ASSERT_TRUE(resetDeviceContext(dc));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  EXPECT_TRUE(destroyDeviceContext(dc));
  // A second destroy of the same DC fails.
  EXPECT_FALSE(destroyDeviceContext(dc));
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ObjectRules, ScreenPngIsDeterministicAndReadsBackWithTheSamePixels) {
  RECT r{3, 2, 9, 6};
  HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
  FillRect(screenDc, &r, brush);
  DeleteObject(brush);
  SetPixel(screenDc, 4, 3, RGB(255, 0, 0));
  const RECT area{2, 1, 10, 7};
  const auto png = screenPng(area);
  ASSERT_FALSE(png.empty());
  EXPECT_EQ(png, screenPng(area));
  // A rectangle of zero width encodes to no bytes at all.
  EXPECT_TRUE(encodePng(screen(), RECT{5, 5, 5, 9}).empty());
  // Without both tools the test ends early, after checking only determinism.
  if (!px::testing::requireTool("convert") || !px::testing::requireTool("pngtopnm")) return;
  const auto file = machineDir() / "shot.png";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  std::vector<std::uint8_t> expected;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      const COLORREF c = screenPixel(x, y);
      expected.insert(expected.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
    }
  const auto rgb = machineDir() / "shot.rgb";
  // convert writes raw 8-bit RGB with no header, so it must match the screen pixels row by row.
  ASSERT_EQ(std::system(("convert " + file.string() + " -depth 8 rgb:" + rgb.string()).c_str()), 0);
  EXPECT_EQ(readFile(rgb), expected);
  const auto ppm = machineDir() / "shot.ppm";
  ASSERT_EQ(std::system(("pngtopnm " + file.string() + " > " + ppm.string()).c_str()), 0);
  const auto netpbm = readFile(ppm);
  ASSERT_GE(netpbm.size(), expected.size());
  // pngtopnm's PPM starts with a text header of varying length, so only the trailing pixel bytes
  // are compared.
  EXPECT_EQ(std::vector<std::uint8_t>(netpbm.end() - static_cast<std::ptrdiff_t>(expected.size()), netpbm.end()), expected);
}

}  // namespace
}  // namespace px::gdi::testing
