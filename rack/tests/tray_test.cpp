// The CD tray: opening and closing by click and by message, its height and place, and what
// each tray paints.
#include "rack/tests/rack_fixture.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/screen.h"
#include "platform/user/paint.h"

#include <gtest/gtest.h>

#include <vector>

namespace rack::testing {
namespace {

// Each test starts with a running rack and a spare client joined. startRack must answer nonzero,
// or the test stops in SetUp.
class TrayTest : public RackTest {
 protected:
  void SetUp() override {
    RackTest::SetUp();
    ASSERT_NE(startRack(), 0);
    joinSpareClient();
  }
  // The height comes from the window rectangle, so it includes any frame: a tray made 40 high
  // measures 40 closed and 70 open.
  static int height(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return r.bottom - r.top;
  }
  // The top-left corner in screen coordinates lets placement be compared apart from size.
  static POINT corner(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return POINT{r.left, r.top};
  }
};

TEST_F(TrayTest, AClickOpensItThirtyPixelsDownAndTheNextClosesIt) {
  HWND tray = 0;
  // RKS_NOTIFY makes the tray report to its parent under id 1, which codesFrom(1) reads.
  openPanel([&] { tray = control("XRK_TRAY", "", RKS_NOTIFY, 20, 20, 200, 40, 1); });
  clickAt(at(tray, 100, 20));
  EXPECT_EQ(SendMessage(tray, RKM_GETVALUE, 0, 0), 1);
  // Opening adds 30 pixels below the original bottom: 40 + 30 = 70.
  EXPECT_EQ(height(tray), 70);
  EXPECT_EQ(codesFrom(1), std::vector<WORD>{RKN_RELEASED});
  advance(1000);  // apart, so the second click is no double click
  clickAt(at(tray, 100, 20));
  EXPECT_EQ(SendMessage(tray, RKM_GETVALUE, 0, 0), 0);
  EXPECT_EQ(height(tray), 40);
  // A press on the tray released elsewhere changes nothing.
  advance(1000);
  // Pressed on the tray and released at a point outside it, so neither toggle nor height may
  // change.
  press(at(tray, 100, 20));
  release(at(tray, 400, 250));
  EXPECT_EQ(SendMessage(tray, RKM_GETVALUE, 0, 0), 0);
  EXPECT_EQ(height(tray), 40);
  // That press stays pending: a later press elsewhere released on the tray opens it.
  advance(1000);
  press(at(tray, 400, 250));
  release(at(tray, 100, 20));
  EXPECT_EQ(SendMessage(tray, RKM_GETVALUE, 0, 0), 1);
  EXPECT_EQ(height(tray), 70);
  // Three RELEASED codes and no double-click code, because every click here is 1000 apart.
  EXPECT_EQ(codesFrom(1), (std::vector<WORD>{RKN_RELEASED, RKN_RELEASED, RKN_RELEASED}));
}

// Without advance between them, the second click counts as a double click: the value toggles only
// once, so it ends at 1, and RKN_DBLCLK follows the first RKN_RELEASED.
TEST_F(TrayTest, ADoubleClickTogglesOnceAndReportsTheDoubleClick) {
  HWND tray = 0;
  openPanel([&] { tray = control("XRK_TRAY", "", RKS_NOTIFY, 20, 20, 200, 40, 1); });
  clickAt(at(tray, 100, 20));
  clickAt(at(tray, 100, 20));
  EXPECT_EQ(SendMessage(tray, RKM_GETVALUE, 0, 0), 1);
  EXPECT_EQ(codesFrom(1), (std::vector<WORD>{RKN_RELEASED, RKN_DBLCLK}));
}

// A solid brush of a unique colour lets frontPixels find the drawer front. Value 2 opens the tray
// without the front, 1 after 2 keeps the height and adds the front, and a click closes it.
TEST_F(TrayTest, SettingTheValueAnimatesOnlyBetweenClosedAndOpen) {
  const COLORREF front = RGB(9, 99, 9);
  skin().PAT_FRAME4 = CreateSolidBrush(front);
  HWND tray = 0;
  openPanel([&] { tray = control("XRK_TRAY", "", 0, 20, 20, 200, 40, 1); });
  // Counts the front-coloured pixels in the top 16 rows across the whole 200-pixel width of the
  // tray.
  const auto frontPixels = [&] {
    int n = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 200; ++x) {
        const POINT p = at(tray, x, y);
        n += pixel(p.x, p.y) == front ? 1 : 0;
      }
    return n;
  };
  SendMessage(tray, RKM_SETVALUE, 0, 0);
  EXPECT_EQ(height(tray), 40);
  SendMessage(tray, RKM_SETVALUE, 0, 2);
  EXPECT_EQ(SendMessage(tray, RKM_GETVALUE, 0, 0), 2);
  EXPECT_EQ(height(tray), 70);
  EXPECT_EQ(frontPixels(), 0) << "the drawer front is drawn for 1 only";
  SendMessage(tray, RKM_SETVALUE, 0, 1);
  EXPECT_EQ(height(tray), 70) << "1 after 2 keeps the height";
  // Invalidated without erase and pumped to idle, so the paint for value 1 has happened before
  // counting.
  InvalidateRect(tray, nullptr, FALSE);
  runUntilIdle();
  EXPECT_GT(frontPixels(), 0);
  // y 30 lies inside the top 40 of the tray.
  clickAt(at(tray, 100, 30));
  EXPECT_EQ(SendMessage(tray, RKM_GETVALUE, 0, 0), 0);
  EXPECT_EQ(height(tray), 40);
}

// Tray b's closed image is taken before a opens. b is then repainted with erase and must match
// that image, so a's open state may not show in b.
TEST_F(TrayTest, EachTrayPaintsItsOwnState) {
  HWND a = 0;
  HWND b = 0;
  openPanel([&] {
    a = control("XRK_TRAY", "", 0, 10, 10, 200, 40, 1);
    b = control("XRK_TRAY", "", 0, 10, 120, 200, 40, 2);
  });
  const std::vector<COLORREF> closed = clientPixels(b);
  clickAt(at(a, 100, 20));
  ASSERT_EQ(height(a), 70);
  InvalidateRect(b, nullptr, TRUE);
  runUntilIdle();
  EXPECT_TRUE(clientPixels(b) == closed);
}

TEST_F(TrayTest, ATrayKeepsItsPlaceInACaptionedParent) {
  HWND tray = 0;
  // A caption and border offset the client area from the window, so opening or closing must not
  // move the tray's top-left corner.
  openPanel([&] { tray = control("XRK_TRAY", "", 0, 20, 20, 200, 40, 1); }, 300, 200,
            WS_POPUP | WS_CAPTION | WS_BORDER);
  const POINT before = corner(tray);
  SendMessage(tray, RKM_SETVALUE, 0, 1);
  EXPECT_EQ(corner(tray).x, before.x);
  EXPECT_EQ(corner(tray).y, before.y);
  SendMessage(tray, RKM_SETVALUE, 0, 0);
  EXPECT_EQ(corner(tray).x, before.x);
  EXPECT_EQ(corner(tray).y, before.y);
  EXPECT_EQ(height(tray), 40);
}

// What reaches a tray, counted by a subclass in front of its procedure.
struct TrayMessages {
  static inline WNDPROC original = nullptr;
  static inline int erases = 0;
  static inline int paints = 0;
  // Counts erase and paint messages, then forwards every message to the saved procedure.
  static LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ERASEBKGND) ++erases;
    if (msg == WM_PAINT) ++paints;
    return CallWindowProc(original, hwnd, msg, wParam, lParam);
  }
};

TEST_F(TrayTest, MovingAndSizingRepaintTheTrayWithoutErasingIt) {
  const COLORREF shadow = RGB(7, 77, 7);
  // The shadow brush gets its own colour so that the slot's bottom edge can be found.
  skin().PAT_SHADOW = CreateSolidBrush(shadow);
  HWND tray = 0;
  openPanel([&] { tray = control("XRK_TRAY", "", 0, 20, 20, 200, 40, 1); });
  const std::vector<COLORREF> closed = clientPixels(tray);
  inClient([&] { TrayMessages::original = SetWindowProc(tray, TrayMessages::proc); });
  // Reset after subclassing, so the counts cover only the move and the resize.
  TrayMessages::erases = 0;
  TrayMessages::paints = 0;

  // MAKELONG(60, 100) puts x 60 in the low word and y 100 in the high word; the message answers 1
  // on success.
  EXPECT_EQ(SendMessage(tray, RKM_SETPOS, 0, MAKELONG(60, 100)), 1);
  EXPECT_EQ(SendMessage(tray, RKM_GETPOS, 0, 0), MAKELONG(60, 100));
  const POINT moved = corner(tray);
  EXPECT_EQ(moved.x, at(panel, 60, 100).x);
  EXPECT_EQ(moved.y, at(panel, 60, 100).y);
  EXPECT_TRUE(clientPixels(tray) == closed) << "painted whole at its new place";
  // The move causes exactly one paint.
  EXPECT_EQ(TrayMessages::paints, 1);

  EXPECT_EQ(SendMessage(tray, RKM_SETSIZE, 0, MAKELONG(240, 50)), 1);
  EXPECT_EQ(SendMessage(tray, RKM_GETSIZE, 0, 0), MAKELONG(240, 50));
  EXPECT_EQ(SendMessage(tray, RKM_GETPOS, 0, 0), MAKELONG(60, 100)) << "sizing keeps the place";
  // The slot's bottom shadow lies along the new bottom edge.
  const POINT bottom = at(tray, 236, 48);
  EXPECT_EQ(pixel(bottom.x, bottom.y), shadow);
  // The resize adds exactly one more paint.
  EXPECT_EQ(TrayMessages::paints, 2);
  EXPECT_EQ(TrayMessages::erases, 0) << "no background erase reaches the tray";
}

}  // namespace
}  // namespace rack::testing
