// The panel's pictures drawn by code: sizes, the digit geometry, the meter cells and the
// places the program relies on (black display fields, plain surface, uniform side columns).
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/panel/panel_art.h"

#include "platform/gdi/dib.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace wavedeck {
namespace {

using px::gdi::Pixel;
using px::gdi::Surface;

SIZE sizeOf(const RECT& r) { return SIZE{r.right - r.left + 1, r.bottom - r.top + 1}; }

TEST(PanelArt, EveryBitmapHasItsSizeAndReadsBackAsDrawn) {
  std::vector<std::pair<int, SIZE>> expected;
  for (int button = 0; button < kPressableButtonCount; ++button)
    expected.push_back({1000 + button, sizeOf(kPanelButtonRects[button])});
  for (int digit = 0; digit < 10; ++digit) expected.push_back({1011 + digit, SIZE{16, 26}});
  expected.push_back({1021, sizeOf(kPanelButtonRects[BTN_PLAY])});
  expected.push_back({1022, sizeOf(kPanelButtonRects[BTN_RECORD])});
  expected.push_back({1023, SIZE{577, 183}});
  expected.push_back({1024, SIZE{324, 173}});
  expected.push_back({1025, SIZE{29, 28}});
  expected.push_back({1026, SIZE{29, 28}});
  for (int lamp = 1027; lamp <= 1029; ++lamp) expected.push_back({lamp, SIZE{13, 13}});
  expected.push_back({1030, SIZE{144, 13}});
  expected.push_back({1031, SIZE{11, 30}});
  expected.push_back({1032, SIZE{144, 13}});
  expected.push_back({1033, SIZE{11, 17}});
  expected.push_back({1100, SIZE{8, 8}});
  for (const auto& [id, size] : expected) {
    SCOPED_TRACE(id);
    const Surface picture = panelPicture(id);
    EXPECT_EQ(picture.width(), size.cx);
    EXPECT_EQ(picture.height(), size.cy);
    // The resource is a packed DIB of 4 or 8 bits whose pixels are exactly the picture's.
    const auto resource = panelBitmapResource(id);
    const auto dib = px::gdi::parsePackedDib(resource);
    ASSERT_TRUE(dib.has_value());
    EXPECT_TRUE(dib->format.bitCount == 4 || dib->format.bitCount == 8);
    const Surface decoded = px::gdi::decodeDib(dib->format, dib->bits);
    int differing = 0;
    for (int y = 0; y < size.cy; ++y)
      for (int x = 0; x < size.cx; ++x) differing += decoded.at(x, y) != picture.at(x, y);
    EXPECT_EQ(differing, 0);
  }
  px::ResourceTable table;
  addPanelBitmaps(table);
  for (int id = 1000; id <= 1033; ++id) EXPECT_NE(table.find(px::ResourceType::Bitmap, id), nullptr) << id;
  EXPECT_NE(table.find(px::ResourceType::Bitmap, 1100), nullptr);
}

TEST(PanelArt, DigitsDifferInTheirSegmentProbes) {
  constexpr POINT kProbes[7] = {{8, 2}, {13, 7}, {13, 18}, {8, 23}, {2, 18}, {2, 7}, {8, 12}};
  std::set<std::string> patterns;
  for (int digit = 0; digit < 10; ++digit) {
    const Surface picture = panelPicture(1011 + digit);
    std::string pattern;
    for (const POINT& p : kProbes) {
      const Pixel at = picture.at(p.x, p.y);
      EXPECT_TRUE(at == 0x00FF00 || at == 0x004000) << digit;  // lit or unlit, never background
      pattern += at == 0x00FF00 ? '1' : '0';
    }
    patterns.insert(pattern);
  }
  EXPECT_EQ(patterns.size(), 10u);
  EXPECT_EQ(panelPicture(1019).at(0, 0), 0x000000u);  // black around the segments
}

TEST(PanelArt, MeterStripsLineUpCellForCell) {
  const Surface unlit = panelPicture(1030);
  const Surface lit = panelPicture(1032);
  for (int x = 0; x < kMeterStripWidth; ++x) {
    const bool gap = x % 6 == 5;
    EXPECT_EQ(lit.at(x, 6) == 0, gap) << x;
    EXPECT_EQ(unlit.at(x, 6) == 0, gap) << x;
    if (!gap) {
      EXPECT_NE(lit.at(x, 6), unlit.at(x, 6)) << x;
    }
  }
  EXPECT_EQ(lit.at(0, 6), 0x00FF00u);    // green cells first
  EXPECT_EQ(lit.at(100, 6), 0xFFFF00u);  // yellow from cell 16
  EXPECT_EQ(lit.at(140, 6), 0xFF0000u);  // red from cell 20
}

TEST(PanelArt, TheBackgroundKeepsThePlacesTheProgramDrawsOn) {
  const Surface bg = panelPicture(1023);
  // Black under the title, information, meters, scale and MIDI bar.
  const RECT black[] = {{124, 78, 385, 94}, {124, 96, 385, 110}, {134, 32, 278, 61}, {120, 32, 131, 62}, {122, 38, 244, 52}};
  for (const RECT& r : black)
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x) ASSERT_EQ(bg.at(x, y), 0u) << x << "," << y;
  // Plain panel surface where the hosted panel takes its cover for the system button.
  std::set<Pixel> plain;
  for (int y = 50; y <= 89; ++y)
    for (int x = 13; x <= 62; ++x) plain.insert(bg.at(x, y));
  for (Pixel p : plain) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    EXPECT_TRUE(r == g && g == b && r >= 56 && r <= 72) << std::hex << p;
  }
  // The edit view's side columns are uniform from y 7 to 149.
  for (int x : {70, 71, 72, 390, 391, 392, 393})
    for (int y = 7; y <= 149; ++y) ASSERT_EQ(bg.at(x, y), bg.at(x, 7)) << x << "," << y;
  // The lit Play button shows its symbol green.
  const Surface playLit = panelPicture(1021);
  bool green = false;
  for (int y = 0; y < playLit.height(); ++y)
    for (int x = 0; x < playLit.width(); ++x) green = green || playLit.at(x, y) == 0x00FF00;
  EXPECT_TRUE(green);
}

}  // namespace
}  // namespace wavedeck
