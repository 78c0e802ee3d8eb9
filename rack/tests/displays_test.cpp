// Dot-matrix displays and LED meters on the screen, with solid test brushes for the dots:
// their text blocks, cells, lit columns and rows, notifications and repeats.
#include "rack/tests/rack_fixture.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/screen.h"
#include "platform/kernel/memory.h"
#include "platform/user/paint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace rack::testing {
namespace {

// These tests open dot-matrix text displays and LED meters on a rack panel and read their dots
// back from the screen. Solid skin brushes for lit, unlit and alert dots turn screen pixels into
// countable colours. The text tests check the block a display hands back after a paint, how the
// block is padded, cut and grown to its cell count, and which mouse buttons each display class
// reports. The meter tests check which columns or rows light for a value, an alert level and a
// maximum, and how a held button repeats and stops.
constexpr COLORREF kOn = RGB(0, 250, 200);
constexpr COLORREF kOff = RGB(0, 40, 40);
constexpr COLORREF kAlert = RGB(250, 40, 0);

class DisplayTest : public RackTest {
 protected:
  void SetUp() override {
    RackTest::SetUp();
    ASSERT_NE(startRack(), 0);
    // The server owns its skin objects and deletes them at its end.
    skin().PAT_DISPON = CreateSolidBrush(kOn);
    skin().PAT_DISPOFF = CreateSolidBrush(kOff);
    skin().PAT_DISPALERT = CreateSolidBrush(kAlert);
    joinSpareClient();
  }
  static std::string blockText(HGLOBAL block) {
    const char* p = static_cast<const char*>(GlobalLock(block));
    std::string text = p != nullptr ? std::string(p, strnlen(p, GlobalSize(block))) : std::string("<none>");
    GlobalUnlock(block);
    return text;
  }
  // How many 2 x 2 dots of the colour lie in the control's client area.
  static int dots(HWND hwnd, COLORREF colour) {
    const std::vector<COLORREF> pixels = clientPixels(hwnd);
    // Each dot covers 2 x 2 pixels, so the pixel count is divided by 4: 160 lit pixels are 40
    // dots.
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), colour)) / 4;
  }
};

TEST_F(DisplayTest, TheBlockHoldsWhatTheCellsShowAfterAPaint) {
  struct Case {
    const char* what;
    // The field holds one less than the cell count: 7 gives eight cells and 0 gives one.
    DWORD cells;  // style bits 8-11
    const char* handed;  // nullptr: the display's own text
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"eight cells of the own text", 7, nullptr, "INITIAL/"},
      {"one cell", 0, nullptr, "I"},
      {"short text padded", 4, "ab", "ab   "},
      {"a tab and the top codes", 4, "a\t\xFD\xFE\xFF", "a-+++"},
      {"a longer text cut", 2, "abcdef", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND display = 0;
    openPanel([&] { display = control("XRK_DALPHANUM", "", c.cells << 8, 0, 0, 300, 40, 1); });
    if (c.handed != nullptr) {
      inClient([&] { SendMessage(display, RKM_SETVALUE, textBlock(c.handed), 0); });
    }
    // After the display has painted, its block holds the characters of its cells rather than the
    // text it was handed.
    EXPECT_EQ(blockText(static_cast<HGLOBAL>(SendMessage(display, RKM_GETVALUE, 0, 0))), c.shown);
    // Every cell is five dots wide and eight high, 40 dots, and each dot is lit or unlit, so a
    // cell adds 40 to the total whatever its character.
    EXPECT_EQ(dots(display, kOn) + dots(display, kOff), static_cast<int>(c.shown.size()) * 40);
    // Each case closes its panel and lets it go, so the next case's control with the same id
    // starts on a fresh panel.
    PostMessage(panel, WM_CLOSE, 0, 0);
    runUntilIdle();
  }
}

TEST_F(DisplayTest, AnUmlautLightsEighteenDots) {
  HWND display = 0;
  openPanel([&] { display = control("XRK_DALPHANUM", "", 0, 0, 0, 40, 40, 1); });
  inClient([&] { SendMessage(display, RKM_SETVALUE, textBlock("\xC4"), 0); });
  // One cell of 40 dots: 18 lit plus 22 unlit.
  EXPECT_EQ(dots(display, kOn), 18);
  EXPECT_EQ(dots(display, kOff), 22);
}

TEST_F(DisplayTest, BlocksTooShortForTheCellsAreGrown) {
  HWND small = 0;
  HWND large = 0;
  openPanel([&] {
    // 0xFF00 asks for 256 cells, so the display's own block is 256 spaces plus a terminator, 257
    // bytes.
    small = control("XRK_DALPHANUMSM", "", 0xFF00, 0, 0, 600, 40, 1);
    large = control("XRK_DALPHANUM", "", 0x0700, 0, 50, 200, 40, 2);
  });
  const HGLOBAL own = static_cast<HGLOBAL>(SendMessage(small, RKM_GETVALUE, 0, 0));
  EXPECT_EQ(GlobalSize(own), 257u);
  EXPECT_EQ(blockText(own), std::string(256, ' '));
  HGLOBAL handed = 0;
  inClient([&] {
    handed = GlobalAlloc(GMEM_MOVEABLE, 3);
    std::memcpy(GlobalLock(handed), "xyz", 3);  // no terminator
    GlobalUnlock(handed);
    SendMessage(large, RKM_SETVALUE, handed, 0);
  });
  // The handed handle is kept and grown in place, not replaced by a copy.
  EXPECT_EQ(SendMessage(large, RKM_GETVALUE, 0, 0), handed);
  // Eight cells need eight characters plus a terminator, so the 3-byte block must grow to at least
  // 9 bytes, padded with spaces.
  EXPECT_GE(GlobalSize(handed), 9u);
  EXPECT_EQ(blockText(handed), "xyz     ");
}

TEST_F(DisplayTest, DisplaysNotifyAsTheirClassSays) {
  HWND small = 0;
  HWND large = 0;
  openPanel([&] {
    small = control("XRK_DALPHANUMSM", "", RKS_NOTIFY, 0, 0, 100, 40, 1);
    large = control("XRK_DALPHANUM", "", RKS_NOTIFY, 0, 50, 100, 40, 2);
  });
  clickAt(at(small, 10, 20), true);
  clickAt(at(large, 10, 20), true);
  press(at(large, 10, 20));
  // The release lands outside the 100 x 40 control, yet the large display still reports it.
  release(at(large, 300, 250));
  // The small display reports the right click as a press; the large one reports the left release.
  EXPECT_EQ(codesFrom(1), std::vector<WORD>{RKN_PRESSED});
  EXPECT_EQ(codesFrom(2), std::vector<WORD>{RKN_RELEASED}) << "the large one ignores the right button";
}

using MeterTest = DisplayTest;

// The dot at a meter's client point: 'A' lit, 'L' alert, 'o' unlit, `other` for none of them.
char dotAt(HWND meter, int x, int y, char other) {
  const POINT p = RackTest::at(meter, x, y);
  const COLORREF got = px::gdi::screenPixel(p.x, p.y);
  // Any colour other than the three brushes maps to `other`, so a dot off the meter shows as '?'
  // or '.'.
  return got == kOn ? 'A' : got == kAlert ? 'L' : got == kOff ? 'o' : other;
}

// The columns of a horizontal meter (five dots each, top to bottom) or the rows of a vertical
// one (bottom first), one dot each.
std::string columns(HWND meter, int n) {
  std::string out;
  // Columns sit 4 pixels apart from x 3; y 19 is the third of the five dot rows at 13, 16, 19, 22
  // and 25, the middle one.
  for (int j = 0; j < n; ++j) out += dotAt(meter, 3 + 4 * j, 13 + 3 * 2, '?');
  return out;
}
std::string rows(HWND meter, int cy, int n) {
  std::string out;
  // Rows sit 4 pixels apart upward from two pixels above the bottom edge, so for a height of 90
  // row j is at y 88 - 4j.
  for (int j = 0; j < n; ++j) out += dotAt(meter, 3, cy - 2 - 4 * j, '.');
  return out;
}

TEST_F(MeterTest, ANewMeterShowsEightyNineOfAHundredWithTheAlertColumns) {
  HWND meter = 0;
  HWND ramp = 0;
  openPanel([&] {
    meter = control("XRK_DANALOG", "", 0, 0, 0, 100, 30, 1);
    ramp = control("XRK_DANALOG", "", 0x0010, 0, 40, 100, 30, 2);
  });
  // A 100-pixel meter has 25 columns; 89 of 100 lights 89 * 25 / 100 = 22 of them, the last four
  // of those in the alert colour.
  EXPECT_EQ(columns(meter, 25), std::string(18, 'A') + "LLLL" + "ooo");
  // Style 0x0010 draws the wedge: the middle dot of the first two wedge columns stays unlit, so 18
  // lit columns show as 16 'A'.
  EXPECT_EQ(columns(ramp, 25), "oo" + std::string(16, 'A') + "LLLL" + "ooo") << "the wedge's middle dot";
  // A new alert shows at the next paint, not at once.
  SendMessage(meter, RKM_SETALERT, 0, 0);
  EXPECT_EQ(SendMessage(meter, RKM_GETALERT, 0, 0), 0);
  EXPECT_EQ(columns(meter, 25), std::string(18, 'A') + "LLLL" + "ooo");
  SendMessage(meter, RKM_SETVALUE, 0, 89);
  // Setting the value repaints the meter, so the alert of 0 now makes every lit column an alert
  // column.
  EXPECT_EQ(columns(meter, 25), std::string(22, 'L') + "ooo");
  // Above the maximum every column; a maximum of 0 counts as 1.
  SendMessage(meter, RKM_SETVALUE, 0, 500);
  EXPECT_EQ(columns(meter, 25).find('o'), std::string::npos);
  SendMessage(meter, RKM_SETMAX, 0, 0);
  SendMessage(meter, RKM_SETVALUE, 0, 1);
  // With the maximum taken as 1, a value of 1 fills the whole scale.
  EXPECT_EQ(columns(meter, 25).find('o'), std::string::npos);
}

TEST_F(MeterTest, TheZeroLineMeterLightsFromTheCentreRow) {
  HWND meter = 0;
  openPanel([&] { meter = control("XRK_DDELZLANALOG", "", 0, 0, 0, 20, 90, 1); });
  SendMessage(meter, RKM_SETVALUE, 0, 0);
  // At 0 the rows from the bottom up to the centre row 10 light, 11 in all.
  EXPECT_EQ(rows(meter, 90, 20), std::string(11, 'A') + std::string(9, 'o'));
  SendMessage(meter, RKM_SETVALUE, 0, 50);
  // At 50 only the centre row lights.
  EXPECT_EQ(rows(meter, 90, 20), std::string(10, 'o') + "A" + std::string(9, 'o'));
}

TEST_F(MeterTest, RepeatingMetersNotifyWhileHeldAndThePlainOneAtTheRelease) {
  HWND plain = 0;
  HWND repeating = 0;
  openPanel([&] {
    plain = control("XRK_DANALOG", "", RKS_NOTIFY, 0, 0, 100, 30, 1);
    repeating = control("XRK_DDELAYANALOG", "", RKS_NOTIFY, 0, 40, 100, 30, 2);
  });
  press(at(repeating, 10, 10), true);
  advance(500);
  release(at(repeating, 10, 10), true);
  advance(300);
  // Six notices in all while the right button was held for 500 ms and in the 300 ms after its
  // release.
  EXPECT_EQ(codesFrom(2), std::vector<WORD>(6, RKN_PRESSED));
  press(at(plain, 10, 10), true);
  advance(500);
  // The plain meter stays silent while held and reports once at the release.
  EXPECT_TRUE(codesFrom(1).empty());
  release(at(plain, 10, 10), true);
  EXPECT_EQ(codesFrom(1), std::vector<WORD>{RKN_PRESSED});
}

TEST_F(MeterTest, ARepeatWhoseReleaseWasLostStops) {
  HWND meter = 0;
  openPanel([&] { meter = control("XRK_DDELAYANALOG", "", RKS_NOTIFY, 0, 0, 100, 30, 1); });
  press(at(meter, 10, 10), true);
  advance(250);
  press(at(meter, 10, 10), false);
  // The meter stills holds its right-button repeat at this point, with the left press and release
  // in between.
  release(at(meter, 10, 10), false);  // the left release takes the capture from the right repeat
  // Clearing here counts only the ticks that come after the capture was lost.
  notices().clear();
  advance(1000);
  EXPECT_LE(codesFrom(1).size(), 1u) << "at most the tick that found the capture gone";
  // Releases the right button so the next test starts with no button down.
  release(at(meter, 10, 10), true);
}

}  // namespace
}  // namespace rack::testing
