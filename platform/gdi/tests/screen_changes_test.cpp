// The screen as the window and screenshots take it: its change count, by which the window
// knows whether there is anything new to show, and the screenshot file.
#include "platform/gdi/tests/gdi_fixture.h"

#include "platform/gdi/screen.h"
#include "platform/testing/filesizelimit.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace px::gdi::testing {
namespace {

TEST_F(GdiTest, EveryDrawingOnTheScreenMovesItsChangeCountAndReadingDoesNot) {
  struct Case {
    const char* name;
    std::function<void(HDC)> draw;
  };
  const RECT box{10, 10, 40, 30};
  const std::vector<Case> cases = {
      {"FillRect", [&](HDC dc) { FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))); }},
      {"SetPixel", [](HDC dc) { SetPixel(dc, 5, 5, RGB(1, 2, 3)); }},
      {"LineTo", [](HDC dc) { MoveToEx(dc, 0, 0, nullptr); LineTo(dc, 50, 50); }},
      {"Rectangle", [](HDC dc) { Rectangle(dc, 60, 60, 90, 90); }},
      {"PatBlt", [](HDC dc) { PatBlt(dc, 0, 0, 20, 20, DSTINVERT); }},
      {"TextOut", [](HDC dc) { TextOut(dc, 100, 100, "Play", 4); }},
      {"BitBlt from a bitmap", [this](HDC dc) { BitBlt(dc, 200, 200, 30, 30, canvasDc, 0, 0, SRCCOPY); }},
      {"BitBlt within the screen", [](HDC dc) { BitBlt(dc, 300, 300, 30, 30, dc, 0, 0, SRCCOPY); }},
      {"clearScreen", [](HDC) { clearScreen(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t before = screen().changes();
    c.draw(screenDc);
    EXPECT_NE(screen().changes(), before);
  }
  const std::uint64_t settled = screen().changes();
  GetPixel(screenDc, 5, 5);
  screenPixel(10, 10);
  screenPng();
  BitBlt(canvasDc, 0, 0, 30, 30, screenDc, 0, 0, SRCCOPY);  // the screen as a source only
  EXPECT_EQ(screen().changes(), settled);
}

// A screenshot on a full disk fails and leaves no cut file; an older shot stays as it was.
TEST_F(GdiTest, AScreenshotIsWrittenWholeOrNotAtAll) {
  const auto file = hostPath("shot.png");
  {
    const px::testing::FileSizeLimit fullDisk(64);
    EXPECT_FALSE(writeScreenPng(file));
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_TRUE(writeScreenPng(file));
  const auto size = std::filesystem::file_size(file);
  EXPECT_EQ(size, screenPng().size());
  clearScreen();
  SetPixel(screenDc, 1, 1, RGB(255, 0, 0));
  {
    const px::testing::FileSizeLimit fullDisk(64);
    EXPECT_FALSE(writeScreenPng(file));
  }
  EXPECT_EQ(std::filesystem::file_size(file), size);
}

}  // namespace
}  // namespace px::gdi::testing
