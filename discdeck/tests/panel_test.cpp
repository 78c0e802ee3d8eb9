// The front panel played with the mouse: pressed and released pictures at the buttons'
// places, the commands they give, the drawer, the volume steps and the drag rules.
#include "discdeck/tests/player_fixture.h"

#include "discdeck/art/player_art.h"
#include "discdeck/panel/panel_elements.h"
#include "discdeck/panel/panel_mouse.h"
#include "discdeck/player_state.h"

#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

namespace discdeck::testing {
namespace {

constexpr int kPanelX = 30;
constexpr int kPanelY = 142;

class PanelTest : public PlayerTest {
 protected:
  COLORREF screenPixel(int x, int y) {
    COLORREF colour = 0;
    runInTask([&] {
      const HDC dc = GetDC(0);
      colour = GetPixel(dc, x, y);
      ReleaseDC(0, dc);
    });
    return colour;
  }
  // The element's picture at its centre, as the screen shows it there.
  bool showsElement(int element) {
    const PanelElement& e = panelElement(element);
    const auto picture = art::elementPicture(element);
    const int cx = e.width / 2;
    const int cy = e.height / 2;
    const auto pixel = picture.at(cx, cy);
    const COLORREF expected = RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    return screenPixel(kPanelX + e.x + cx, kPanelY + e.y + cy) == expected;
  }
  void mouseDown(int x, int y) {
    runInTask([=] { px::user::injectMouseButton(px::user::MouseButton::Left, true, POINT{kPanelX + x, kPanelY + y}); });
    runUntilIdle();
  }
  void mouseUp(int x, int y) {
    runInTask([=] { px::user::injectMouseButton(px::user::MouseButton::Left, false, POINT{kPanelX + x, kPanelY + y}); });
    runUntilIdle();
  }
};

TEST_F(PanelTest, ButtonsPressAndReleaseWithTheirPictures) {
  insertDisc(writeDisc("PANEL", {minutes(0, 30), minutes(0, 30), minutes(0, 30)}));
  startPlayer();
  advance(2100);  // past the start-up drag guard
  struct Case {
    const char* name;
    int x, y;
    int pressedElement, releasedElement;
  };
  const Case cases[] = {
      {"next", 385, 115, 12, 11},
      {"previous", 348, 115, 14, 13},
      {"stop", 434, 108, 6, 5},
      {"pause", 471, 108, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mouseDown(c.x, c.y);
    EXPECT_TRUE(showsElement(c.pressedElement));
    mouseUp(c.x, c.y);
    EXPECT_TRUE(showsElement(c.releasedElement));
  }
}

TEST_F(PanelTest, WithoutDiscTheTransportDoesNothing) {
  startPlayer();
  advance(2100);
  clearMci();
  mouseDown(520, 108);   // play
  mouseUp(520, 108);
  mouseDown(530, 20);    // eject
  mouseUp(530, 20);
  EXPECT_TRUE(plays().empty());
  // The drawer still opens.
  mouseDown(283, 105);
  mouseUp(283, 105);
  EXPECT_EQ(player().DrawerOpen, 1);
}

TEST(VolumeStepTest, StepsByTheBothHalvesRule) {
  struct Case {
    DWORD left, right;
    bool up;
    DWORD expectLeft, expectRight;
  };
  const Case cases[] = {
      {5000, 2000, false, 5000, 0},
      {4000, 2000, false, 0, 0},
      {10000, 65000, true, 10000, 65535},
      {10000, 20000, true, 14681, 24681},
      {10000, 20000, false, 5319, 15319},
  };
  for (const Case& c : cases) {
    const DWORD result = VolumeStep((c.left << 16) | c.right, c.up);
    EXPECT_EQ(result >> 16, c.expectLeft) << c.left << "/" << c.right;
    EXPECT_EQ(result & 0xFFFF, c.expectRight) << c.left << "/" << c.right;
  }
}

TEST(HelpContextTest, AreasOfThePanel) {
  player() = PlayerState{};
  EXPECT_EQ(GetPanelHelpContext(POINT{180, 78}), 1027);
  EXPECT_EQ(GetPanelHelpContext(POINT{180, 40}), 1041);
  EXPECT_EQ(GetPanelHelpContext(POINT{280, 112}), 1013);
  EXPECT_EQ(GetPanelHelpContext(POINT{520, 108}), 1006);
  player().DrawerOpen = 1;
  EXPECT_EQ(GetPanelHelpContext(POINT{280, 112}), 1022);
  EXPECT_EQ(GetPanelHelpContext(POINT{5, 5}), 0);
}

}  // namespace
}  // namespace discdeck::testing
