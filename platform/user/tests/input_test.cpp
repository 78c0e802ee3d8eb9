/*
 * Drives the simulated mouse and keyboard through user::click, injectMouseMove, typeText,
 * pressKey, pressChord and the other injectors, then checks which window each message reached and
 * with what parameters. Every test registers the recorder class and creates its windows inside a
 * task through startLoop, startTask or runInTask. It then runs the loop until idle and, in most
 * tests, clears received() before acting, so only that action's messages are checked.
 * InputTest::mouse() narrows the recording to one window's client and non-client mouse messages
 * with their lParam. override() lets a test answer chosen messages in place of the recorder.
 */
#include "recorder.h"

#include "platform/user/input.h"

namespace px::testing {
namespace {

class InputTest : public UserTest {
 protected:
  // Keeps the messages sent to hwnd in WM_MOUSEFIRST..WM_MOUSELAST and in
  // WM_NCMOUSEMOVE..WM_NCMBUTTONDBLCLK, in arrival order, as (message, lParam) pairs.
  std::vector<std::pair<UINT, LPARAM>> mouse(HWND hwnd) {
    std::vector<std::pair<UINT, LPARAM>> out;
    for (const auto& r : received())
      if (r.hwnd == hwnd && ((r.message >= WM_MOUSEFIRST && r.message <= WM_MOUSELAST) ||
                             (r.message >= WM_NCMOUSEMOVE && r.message <= WM_NCMBUTTONDBLCLK)))
        out.push_back({r.message, r.lParam});
    return out;
  }
};

TEST_F(InputTest, ClicksGoToTheChildUnderThePointInClientCoordinates) {
  registerRecorder();
  HWND top = 0, child = 0;
  startLoop("T", [&] {
    top = makeWindow(WS_POPUP | WS_VISIBLE, 100, 100, 200, 200);
    child = makeWindow(WS_CHILD | WS_VISIBLE, 20, 30, 50, 50, top, 1);
  });
  runUntilIdle();
  received().clear();
  // The child sits at (20,30) inside a borderless top at (100,100), so its client origin is
  // (120,130) on screen. The screen point (125,135) therefore arrives as client point (5,5).
  user::click(POINT{125, 135});
  runUntilIdle();
  EXPECT_EQ(mouse(child), (std::vector<std::pair<UINT, LPARAM>>{
                              {WM_MOUSEMOVE, MAKELONG(5, 5)}, {WM_LBUTTONDOWN, MAKELONG(5, 5)}, {WM_LBUTTONUP, MAKELONG(5, 5)}}));
  // WM_SETCURSOR carries the hit-test code in the low word of lParam.
  auto cursors = only(WM_SETCURSOR);
  ASSERT_FALSE(cursors.empty());
  EXPECT_EQ(LOWORD(cursors[0].lParam), HTCLIENT);
}

TEST_F(InputTest, DoubleClicksOnlyForClassesThatAskForThem) {
  for (UINT style : {UINT(0), UINT(CS_DBLCLKS)}) {
    // Each pass resets the machine and registers the recorder class again with that pass's style.
    machine().reset(machine().config());
    received().clear();
    registerRecorder(style);
    HWND w = 0;
    startLoop("T", [&] { w = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100); });
    runUntilIdle();
    received().clear();
    user::click(POINT{10, 10});
    // The two clicks are 100 ms apart and one pixel off, which is close enough to count as a
    // double click for a CS_DBLCLKS class.
    advance(100);
    user::click(POINT{11, 11});
    runUntilIdle();
    std::vector<UINT> buttons;
    // Mouse moves are dropped, so only button messages are compared.
    for (const auto& [m, lp] : mouse(w))
      if (m != WM_MOUSEMOVE) buttons.push_back(m);
    if (style & CS_DBLCLKS)
      EXPECT_EQ(buttons, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    else
      EXPECT_EQ(buttons, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  }
}

TEST_F(InputTest, SlowSecondClickIsNoDoubleClick) {
  registerRecorder(CS_DBLCLKS);
  HWND w = 0;
  startLoop("T", [&] { w = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100); });
  runUntilIdle();
  user::click(POINT{10, 10});
  // At 501 ms apart, the second click arrives as a plain button down even for a CS_DBLCLKS class.
  advance(501);
  user::click(POINT{10, 10});
  runUntilIdle();
  EXPECT_TRUE(only(WM_LBUTTONDBLCLK).empty());
}

TEST_F(InputTest, CaptureTakesEveryMouseMessageWithNegativeCoordinates) {
  registerRecorder();
  HWND a = 0, b = 0;
  startLoop("T", [&] {
    a = makeWindow(WS_POPUP | WS_VISIBLE, 100, 100, 50, 50);
    b = makeWindow(WS_POPUP | WS_VISIBLE, 300, 300, 50, 50);
    // a takes the capture, so mouse moves anywhere on screen go to a.
    SetCapture(a);
  });
  runUntilIdle();
  received().clear();
  // (90,95) is left of and above a's origin at (100,100), which gives client coordinates (-10,-5).
  // The casts to int16_t read the packed words as signed values.
  user::injectMouseMove(POINT{90, 95});
  runUntilIdle();
  auto got = mouse(a);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(static_cast<std::int16_t>(LOWORD(got[0].second)), -10);
  EXPECT_EQ(static_cast<std::int16_t>(HIWORD(got[0].second)), -5);
  // Even over b the move goes to a: b records nothing, and a now holds its second message.
  user::injectMouseMove(POINT{310, 310});
  runUntilIdle();
  EXPECT_TRUE(mouse(b).empty());
  EXPECT_EQ(mouse(a).size(), 2u);
}

TEST_F(InputTest, TransparentWindowPassesTheClickBelow) {
  registerRecorder();
  HWND below = 0, above = 0;
  startLoop("T", [&] {
    below = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    above = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  });
  runUntilIdle();
  // The two windows overlap exactly. above answers WM_NCHITTEST with HTTRANSPARENT, so the click
  // goes to below at the same point.
  override() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* result) {
    if (hwnd != above || msg != WM_NCHITTEST) return false;
    *result = HTTRANSPARENT;
    return true;
  };
  received().clear();
  user::click(POINT{50, 50});
  runUntilIdle();
  EXPECT_FALSE(mouse(below).empty());
  EXPECT_TRUE(mouse(above).empty());
}

TEST_F(InputTest, KeysGoToTheFocusAndTranslateToCharacters) {
  registerRecorder();
  HWND w = 0;
  startLoop("T", [&] {
    w = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    SetFocus(w);
  });
  runUntilIdle();
  received().clear();
  // Each character becomes a WM_KEYDOWN carrying the virtual key ('A' for 'a') and a WM_CHAR
  // carrying the character itself.
  user::typeText("a!");
  runUntilIdle();
  std::vector<int> chars;
  for (const auto& r : only(WM_CHAR)) chars.push_back(r.wParam);
  EXPECT_EQ(chars, (std::vector<int>{'a', '!'}));
  auto downs = only(WM_KEYDOWN);
  ASSERT_FALSE(downs.empty());
  EXPECT_EQ(downs[0].wParam, 'A');
  // Bits 16 to 23 of a key message's lParam hold the scan code.
  EXPECT_EQ((static_cast<DWORD>(downs[0].lParam) >> 16) & 0xFF, 0x1Eu);  // scan code of A
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
  // GetAsyncKeyState follows the keyboard at once; GetKeyState follows the messages read.
  user::injectKey(VK_SHIFT, true);
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
  runUntilIdle();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  // Releases Shift again so the key state ends clear.
  user::injectKey(VK_SHIFT, false);
}

TEST_F(InputTest, AKeyGoesToTheWindowWithTheFocusWhenItIsTakenFromTheQueue) {
  // The first window moves the focus on a key down; the key up queued with it reaches the
  // window that has the focus by then, in whichever task that window lives.
  registerRecorder();
  HWND first = 0, second = 0, other = 0;
  startLoop("A", [&] {
    first = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    second = makeWindow(WS_POPUP | WS_VISIBLE, 120, 0, 100, 100);
    SetFocus(first);
  });
  startLoop("B", [&] { other = makeWindow(WS_POPUP | WS_VISIBLE, 240, 0, 100, 100); });
  runUntilIdle();
  HWND moveTo = second;
  // Every window except moveTo moves the focus to moveTo on its WM_KEYDOWN and swallows the key.
  override() = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT* result) {
    if (message != WM_KEYDOWN || hwnd == moveTo) return false;
    SetFocus(moveTo);
    *result = 0;
    return true;
  };
  // second lives in task A together with first; other lives in task B, so in the second pass the
  // key up must cross tasks.
  for (HWND target : {second, other}) {
    moveTo = target;
    received().clear();
    user::pressKey(VK_DOWN);  // down and up queued together, as a person's press arrives
    runUntilIdle();
    const auto downs = only(WM_KEYDOWN);
    const auto ups = only(WM_KEYUP);
    ASSERT_EQ(downs.size(), 1u);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_NE(downs[0].hwnd, target);
    EXPECT_EQ(ups[0].hwnd, target) << "the key up follows the focus";
    // Once the key up has been delivered to target, VK_DOWN reads as released.
    EXPECT_EQ(GetKeyState(VK_DOWN) & 0x8000, 0);
  }
}

TEST_F(InputTest, AltF4ClosesTheWindowThroughTheSystemCommand) {
  registerRecorder();
  HWND w = 0;
  startLoop("T", [&] {
    w = makeWindow(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 100, 100);
    SetFocus(w);
  });
  runUntilIdle();
  // pressChord returns true for a known chord and false for an unknown key name, as the last check
  // shows.
  ASSERT_TRUE(user::pressChord("alt+f4"));
  runUntilIdle();
  EXPECT_FALSE(IsWindow(w));
  auto commands = only(WM_SYSCOMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, SC_CLOSE);
  EXPECT_FALSE(user::pressChord("ctrl+nosuchkey"));
}

TEST_F(InputTest, SetFocusTellsBothWindowsAboutEachOther) {
  registerRecorder();
  runInTask([&] {
    HWND top = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND a = makeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, 1);
    HWND b = makeWindow(WS_CHILD | WS_VISIBLE, 20, 0, 10, 10, top, 2);
    SetFocus(a);
    received().clear();
    // SetFocus returns the window that had the focus. The WM_KILLFOCUS sent to a names b in
    // wParam, and the WM_SETFOCUS sent to b names a.
    EXPECT_EQ(SetFocus(b), a);
    auto kill = only(WM_KILLFOCUS);
    auto set = only(WM_SETFOCUS);
    ASSERT_EQ(kill.size(), 1u);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(kill[0].hwnd, a);
    EXPECT_EQ(kill[0].wParam, b);
    EXPECT_EQ(set[0].hwnd, b);
    EXPECT_EQ(set[0].wParam, a);
    // A WM_SETFOCUS a control sends itself does not move the real focus.
    SendMessage(a, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(GetFocus(), b);
  });
}

TEST_F(InputTest, ClickOnADisabledOwnerBeepsAndDeliversNothing) {
  registerRecorder();
  HWND owner = 0;
  startLoop("T", [&] {
    owner = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    // The window is disabled, so the click below must produce no mouse message for it and must log
    // a beep.
    EnableWindow(owner, FALSE);
  });
  runUntilIdle();
  received().clear();
  user::click(POINT{50, 50});
  runUntilIdle();
  std::vector<UINT> buttons;
  for (const auto& [m, lp] : mouse(owner)) buttons.push_back(m);
  EXPECT_TRUE(buttons.empty());
  EXPECT_GE(log().count("beep"), 1u);
}

TEST_F(InputTest, ScheduledInputArrivesDuringABusyWait) {
  registerRecorder();
  bool sawButton = false;
  HWND w = 0;
  startTask("T", [&] {
    w = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    const DWORD start = GetTickCount();
    // Spins for up to 200 ticks, only peeking at WM_LBUTTONDOWN without removing it or yielding.
    while (GetTickCount() - start < 200) {
      if (PeekMessage(&m, 0, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE | PM_NOYIELD)) {
        sawButton = true;
        break;
      }
    }
    return 0;
  });
  // Schedules a left button down at (5,5) for clock time 50. The task sees it during its wait and
  // stops, so the clock stays below 100.
  user::injectAt(50, [] { user::injectMouseButton(user::MouseButton::Left, true, POINT{5, 5}); });
  runUntilIdle();
  EXPECT_TRUE(sawButton);
  EXPECT_LT(px::clock().now(), 100u);
}

}  // namespace
}  // namespace px::testing
