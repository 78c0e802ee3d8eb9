// Push buttons, the repeat button and the power switch under the mouse: states, lamps,
// notifications, the repeat, the broadcast and painting.
#include "rack/tests/rack_fixture.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "platform/user/paint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace rack::testing {
namespace {

using ButtonTest = RackTest;

// Each case gets its own panel with the button as control 7. whileHeld is read between press and
// release, after once it is released. For example, a plain button set to 1 reads 0 while held,
// goes back to 1 and sends only RKN_RELEASED. From 0 it reads 1 while held, then 0, and sends
// RKN_PRESSED first.
TEST_F(ButtonTest, StateLampAndNotificationsFollowTheClickRules) {
  struct Case {
    const char* what;
    const char* className;
    DWORD style;
    WORD initial;         // set by RKM_SETVALUE before the click
    bool releaseInside;
    WORD whileHeld, after, lampAfter;
    // The notification codes that control 7 must have sent, in order.
    std::vector<WORD> codes;
  };
  // Both notify flags give a code at the press and at the release. The lamp flags let every case
  // that carries them check the lamp after the click.
  const DWORD notifyAll = RKS_NOTIFY | RKS_PRESSNOTIFY | RKS_LAMP | RKS_LAMPFOLLOW;
  // A latching button keeps the value it took at the press. A release outside leaves a plain
  // button at 0 with only its press code. The power switch sends RKN_POWER on a release inside,
  // whatever its style, and nothing on a release outside.
  const std::vector<Case> cases = {
      {"plain from 0", "XRK_CDIGITAL", notifyAll, 0, true, 1, 0, 0, {RKN_PRESSED, RKN_RELEASED}},
      {"plain from 1", "XRK_CDIGITAL", notifyAll, 1, true, 0, 1, 1, {RKN_RELEASED}},
      {"latching", "XRK_CDIGITAL", notifyAll | RKS_LATCH, 0, true, 1, 1, 1, {RKN_PRESSED, RKN_RELEASED}},
      {"latching, pressed", "XRK_CDIGITAL", notifyAll | RKS_LATCH, 1, true, 0, 0, 0, {RKN_RELEASED}},
      {"released outside", "XRK_CDIGITAL", notifyAll, 0, false, 1, 0, 0, {RKN_PRESSED}},
      {"power switch", "XRK_CPOWER", RKS_LAMP | RKS_LAMPFOLLOW | RKS_LATCH, 0, true, 1, 1, 1, {RKN_POWER}},
      {"power switch, style 0", "XRK_CPOWER", 0, 0, true, 1, 0, 0, {RKN_POWER}},
      {"power switch released outside", "XRK_CPOWER", RKS_LATCH, 0, false, 1, 0, 0, {}},
  };
  ASSERT_NE(startRack(), 0);
  joinSpareClient();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND button = 0;
    // The id 7 given here is the one codesFrom(7) filters by.
    openPanel([&] { button = control(c.className, "", c.style, 10, 10, 60, 40, 7); });
    // A fresh button already reads 0, so only the non-zero starting value is set.
    if (c.initial != 0) SendMessage(button, RKM_SETVALUE, 0, c.initial);
    press(at(button, 30, 20));
    EXPECT_EQ(SendMessage(button, RKM_GETVALUE, 0, 0), c.whileHeld);
    // The point (200, 200) lies outside the 60 x 40 button placed at (10, 10), so this release
    // misses it.
    release(c.releaseInside ? at(button, 30, 20) : at(button, 200, 200));
    EXPECT_EQ(SendMessage(button, RKM_GETVALUE, 0, 0), c.after);
    // Only styles with RKS_LAMP are asked for a lamp state.
    if (c.style & RKS_LAMP) {
      EXPECT_EQ(SendMessage(button, RKM_GETLAMP, 0, 0), c.lampAfter);
    }
    EXPECT_EQ(codesFrom(7), c.codes);
    // The panel is closed and its messages run out before the next case opens a panel of its own.
    PostMessage(panel, WM_CLOSE, 0, 0);
    runUntilIdle();
  }
}

// Every control here has style 0, so a code from the buttons cannot come from RKS_NOTIFY or
// RKS_PRESSNOTIFY.
TEST_F(ButtonTest, RightClicksNotifyButtonsWhateverTheStyleButNotThePowerSwitch) {
  ASSERT_NE(startRack(), 0);
  HWND plain = 0, delay = 0, power = 0;
  openPanel([&] {
    plain = control("XRK_CDIGITAL", "", 0, 10, 10, 60, 40, 1);
    delay = control("XRK_CDELAYDIGITAL", "", 0, 80, 10, 60, 40, 2);
    power = control("XRK_CPOWER", "", 0, 150, 10, 60, 40, 3);
  });
  // The second argument makes each click a right click, in the order plain, repeat, power.
  for (HWND b : {plain, delay, power}) clickAt(at(b, 30, 20), true);
  EXPECT_EQ(codesFrom(1), std::vector<WORD>{RKN_PRESSED});
  EXPECT_EQ(codesFrom(2), std::vector<WORD>{RKN_PRESSED});
  EXPECT_TRUE(codesFrom(3).empty());
}

// Without RKS_PRESSNOTIFY a press sends no code. Two quick clicks on a latching button must give
// two releases: 0 to 1, then back to 0.
TEST_F(ButtonTest, FastClicksAreTwoPressesNotADoubleClick) {
  ASSERT_NE(startRack(), 0);
  HWND button = 0;
  openPanel([&] { button = control("XRK_CDIGITAL", "", RKS_LATCH | RKS_NOTIFY, 10, 10, 60, 40, 1); });
  clickAt(at(button, 30, 20));
  clickAt(at(button, 30, 20));
  EXPECT_EQ(SendMessage(button, RKM_GETVALUE, 0, 0), 0);
  EXPECT_EQ(codesFrom(1), (std::vector<WORD>{RKN_RELEASED, RKN_RELEASED}));
}

// 1000 ms held gives the code at the press plus ten repeats at 100 ms, 11 in all. The 500 ms after
// the release must add none. With only RKS_NOTIFY, each of them is RKN_RELEASED.
TEST_F(ButtonTest, TheRepeatButtonNotifiesAtThePressAndEveryTenthOfASecond) {
  ASSERT_NE(startRack(), 0);
  HWND button = 0;
  openPanel([&] { button = control("XRK_CDELAYDIGITAL", "", RKS_NOTIFY, 10, 10, 60, 40, 1); });
  press(at(button, 30, 20));
  advance(1000);
  release(at(button, 30, 20));
  advance(500);
  EXPECT_EQ(codesFrom(1), std::vector<WORD>(11, RKN_RELEASED));
}

TEST_F(ButtonTest, TheRepeatStopsWhenTheCaptureIsTakenAway) {
  ASSERT_NE(startRack(), 0);
  HWND button = 0;
  openPanel([&] { button = control("XRK_CDELAYDIGITAL", "", RKS_NOTIFY, 10, 10, 60, 40, 1); });
  press(at(button, 30, 20));
  advance(250);
  // The panel takes the capture from the client's side while the button is still held.
  inClient([&] { SetCapture(panel); });
  const std::size_t before = codesFrom(1).size();
  advance(1000);
  EXPECT_LE(codesFrom(1).size(), before + 1) << "at most the tick that found the capture gone";
  EXPECT_EQ(SendMessage(button, RKM_GETVALUE, 0, 0), 0) << "the press was ended";
  inClient([] { ReleaseCapture(); });
}

// A second task owns three popup windows: visible, hidden and disabled. The switch's RKS_BROADCAST
// must reach all of them as well as the panel.
TEST_F(ButtonTest, TheBroadcastPowerSwitchReachesEveryTopLevelWindow) {
  ASSERT_NE(startRack(), 0);
  std::vector<HWND> reached;
  startTask("OTHERS", [&] {
    WNDCLASS wc;
    wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
      // Only the switch's message is recorded: id 9 in wParam, RKN_POWER in the low word of lParam
      // and 0 in the high word.
      if (msg == WM_COMMAND && wParam == 9 && lParam == MAKELONG(RKN_POWER, 0)) RackTest::notices().push_back({hwnd, wParam, lParam});
      return DefWindowProc(hwnd, msg, wParam, lParam);
    };
    wc.hInstance = 0x22;
    wc.lpszClassName = "Listener";
    RegisterClass(&wc);
    CreateWindow("Listener", "shown", WS_POPUP | WS_VISIBLE, 400, 0, 20, 20, 0, 0, 0x22, nullptr);
    CreateWindow("Listener", "hidden", WS_POPUP, 400, 40, 20, 20, 0, 0, 0x22, nullptr);
    CreateWindow("Listener", "disabled", WS_POPUP | WS_VISIBLE | WS_DISABLED, 400, 80, 20, 20, 0, 0, 0x22, nullptr);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
    return 0;
  });
  HWND power = 0;
  openPanel([&] { power = control("XRK_CPOWER", "", RKS_BROADCAST, 10, 10, 60, 40, 9); });
  clickAt(at(power, 30, 20));
  std::vector<std::string> titles;
  for (const Notice& n : notices()) {
    char title[32] = {};
    GetWindowText(n.to, title, sizeof title);
    titles.push_back(title);
  }
  // Sorted, so the order of delivery does not count.
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"Panel", "disabled", "hidden", "shown"}));
}

// opened counts the logged file opens whose upper-cased path contains the name. This makes the
// check independent of the path's case.
TEST_F(ButtonTest, FacesComeFromTheirFilesForTheClassesThatKnowThem) {
  ASSERT_NE(startRack(), 0);
  px::setFileLogging(true);
  const auto opened = [&](const char* file) {
    return log().matching("file", [&](const px::LogEntry& e) {
      std::string path = e["path"];
      std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::toupper(c); });
      return path.find(file) != std::string::npos;
    }).size();
  };
  openPanel([&] {
    control("XRK_CDIGITAL", "", 0x0C00, 10, 10, 60, 40, 1);
    control("XRK_CDELAYDIGITAL", "", 0x0C00, 80, 10, 60, 40, 2);
  });
  EXPECT_GT(opened("B_MUTE.BMP"), 0u);
  const std::size_t afterPlain = opened("B_MUTE.BMP");
  // A panel holding only a repeat button with the same style must open no further B_MUTE.BMP.
  openPanel([&] { control("XRK_CDELAYDIGITAL", "", 0x0C00, 80, 60, 60, 40, 3); });
  EXPECT_EQ(opened("B_MUTE.BMP"), afterPlain) << "index 12 is no face of the repeat button";
}

TEST_F(ButtonTest, PaintingShowsTheLampAndThePressedFrame) {
  ASSERT_NE(startRack(), 0);
  // Solid brushes put in place of the skin's shadow, signal-on and signal-off patterns make every
  // painted pixel an exact colour to compare.
  const HBRUSH shadow = CreateSolidBrush(RGB(1, 1, 1));
  const HBRUSH sigon = CreateSolidBrush(RGB(250, 0, 0));
  const HBRUSH sigoff = CreateSolidBrush(RGB(90, 0, 0));
  skin().PAT_SHADOW = shadow;
  skin().PAT_SIGON = sigon;
  skin().PAT_SIGOFF = sigoff;
  HWND button = 0;
  openPanel([&] { button = control("XRK_CDIGITAL", "", RKS_LAMP | RKS_LATCH | RKS_LAMPFOLLOW, 10, 10, 60, 40, 1); });
  // Lamp strip at x 12.., y 5 + 38 / 10 = 8.
  const POINT lamp = at(button, 20, 8);
  const POINT corner = at(button, 2, 2);
  // An unlatched lamp shows the signal-off colour. The corner is not yet shadowed.
  EXPECT_EQ(pixel(lamp.x, lamp.y), RGB(90, 0, 0));
  EXPECT_NE(pixel(corner.x, corner.y), RGB(1, 1, 1));
  clickAt(at(button, 30, 20));
  // Once latched, the lamp is read one pixel right and one down from the earlier point.
  const POINT pressedLamp = at(button, 21, 9);
  EXPECT_EQ(pixel(pressedLamp.x, pressedLamp.y), RGB(250, 0, 0));
  EXPECT_EQ(pixel(corner.x, corner.y), RGB(1, 1, 1));
}

}  // namespace
}  // namespace rack::testing
