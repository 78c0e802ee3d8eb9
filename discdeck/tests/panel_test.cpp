// The front panel played with the mouse: pressed and released pictures at the buttons'
// places, the commands they give, the drawer, the volume steps and the drag rules.
#include "discdeck/tests/player_fixture.h"

#include "discdeck/art/player_art.h"
#include "discdeck/displays/displays.h"
#include "discdeck/panel/panel_elements.h"
#include "discdeck/panel/panel_mouse.h"
#include "discdeck/player_state.h"

#include "faderlib/faderlib.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/mmsystem/auxaudio.h"
#include "platform/testing/modal.h"
#include "platform/user/menus/menus.h"
#include "platform/outside/outside.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdint>
#include <utility>
#include <string>
#include <vector>

namespace discdeck::testing {
namespace {

constexpr int kPanelX = 30;
constexpr int kPanelY = 142;

class PanelTest : public PlayerTest {
 protected:
  // How many of the element's pixels the screen shows otherwise than its picture.
  int pixelsUnlike(int element) {
    const PanelElement& e = panelElement(element);
    return pixelsUnlike(art::elementPicture(element), 0, 0, e.width, e.height, e.x, e.y);
  }
  // How many pixels of the panel's `width` x `height` area at (atX, atY) the screen shows
  // otherwise than the picture's area at (fromX, fromY).
  int pixelsUnlike(const px::gdi::Surface& picture, int fromX, int fromY, int width, int height, int atX, int atY) {
    int unlike = 0;
    runInTask([&] {
      const HDC dc = GetDC(0);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const auto pixel = picture.at(fromX + x, fromY + y);
          const COLORREF expected = RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
          if (GetPixel(dc, kPanelX + atX + x, kPanelY + atY + y) != expected) ++unlike;
        }
      }
      ReleaseDC(0, dc);
    });
    return unlike;
  }
  // The six LED digits as the screen shows them, read at the segment probe points (lit
  // segments are bright green); '?' for a pattern that is no digit.
  std::string leds() {
    constexpr int kPlaces[] = {158, 176, 215, 233, 260, 278};
    constexpr POINT kProbes[] = {{8, 2}, {13, 7}, {13, 18}, {8, 23}, {2, 18}, {2, 7}, {8, 12}};   // a to g
    static const std::pair<const char*, char> kDigits[] = {
        {"abcdef", '0'}, {"bc", '1'},     {"abdeg", '2'}, {"abcdg", '3'},   {"bcfg", '4'},
        {"acdfg", '5'},  {"acdefg", '6'}, {"abc", '7'},   {"abcdefg", '8'}, {"abcdfg", '9'},
    };
    std::string shown;
    runInTask([&] {
      const HDC dc = GetDC(0);
      for (int x : kPlaces) {
        std::string lit;
        for (int segment = 0; segment < 7; ++segment) {
          const COLORREF c = GetPixel(dc, kPanelX + x + kProbes[segment].x, kPanelY + 33 + kProbes[segment].y);
          if (GetGValue(c) > 200 && GetRValue(c) < 100 && GetBValue(c) < 100) lit += static_cast<char>('a' + segment);
        }
        char digit = '?';
        for (const auto& [segments, d] : kDigits)
          if (lit == segments) digit = d;
        shown += digit;
      }
      ReleaseDC(0, dc);
    });
    return shown;
  }
  void mouseDown(int x, int y) {
    runInTask([=] { px::user::injectMouseButton(px::user::MouseButton::Left, true, POINT{kPanelX + x, kPanelY + y}); });
    runUntilIdle();
  }
  void mouseUp(int x, int y) {
    runInTask([=] { px::user::injectMouseButton(px::user::MouseButton::Left, false, POINT{kPanelX + x, kPanelY + y}); });
    runUntilIdle();
  }
  // Moves through the panel points, from where the panel was when the test began.
  void mouseMove(int x, int y) {
    runInTask([=] { px::user::injectMouseMove(POINT{kPanelX + x, kPanelY + y}); });
    runUntilIdle();
  }
  POINT windowAt() {
    RECT r{};
    GetWindowRect(playerWindow(), &r);
    return {r.left, r.top};
  }
};

// A free spot of the panel surface: no control lies under it.
constexpr POINT kSurface{440, 40};

// A screen point as the player tells it to the host: x in the high word, y in the low.
long long hostPoint(int x, int y) { return static_cast<long long>(MAKELONG(static_cast<WORD>(y), static_cast<WORD>(x))); }

// Each control pressed and released at its centre: the command it gives the player (none for
// the volume buttons, which step the CD line themselves) and its pressed, then released,
// picture. The disc plays from the play button on; eject comes last.
TEST_F(PanelTest, ButtonsPressAndReleaseWithTheirPictures) {
  insertDisc(writeDisc("PANEL", {minutes(0, 30), minutes(0, 30), minutes(0, 30)}));
  startPlayer();
  advance(2100);  // past the start-up drag guard
  constexpr int kNoPicture = -1;
  struct Case {
    const char* name;
    int x, y;
    int command;   // the first command the player gets, 0 = none
    int pressedElement, releasedElement;
  };
  const Case cases[] = {
      {"next", 385, 115, CMD_NEXT, 12, 11},
      {"previous", 348, 115, CMD_PREVIOUS, 14, 13},
      {"stop", 434, 108, CMD_STOP, 6, 5},
      {"pause", 471, 108, CMD_PAUSE, 4, 3},
      {"volume up", 541, 65, 0, 18, 17},
      {"volume down", 489, 65, 0, 20, 19},
      {"play", 520, 108, CMD_PLAY, 2, 21},   // released, the button is lit: the disc plays
      {"fast forward", 385, 98, CMD_FAST_FORWARD, 8, 7},
      {"rewind", 348, 98, CMD_REWIND, 10, 9},
      {"eject", 530, 23, CMD_EJECT, kNoPicture, kNoPicture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recordCommands();
    const bool pictured = c.pressedElement != kNoPicture;
    if (pictured) {
      // The probe only tells the two pictures apart where they differ.
      ASSERT_GT(pixelsUnlike(c.pressedElement), 0);
    }
    mouseDown(c.x, c.y);
    if (pictured) {
      EXPECT_EQ(pixelsUnlike(c.pressedElement), 0);
    }
    mouseUp(c.x, c.y);
    if (pictured) {
      EXPECT_EQ(pixelsUnlike(c.releasedElement), 0);
    }
    const std::vector<int> given = recordedCommands();
    if (c.command == 0) {
      EXPECT_TRUE(given.empty()) << given.size() << " commands, the first " << given.front();
    } else {
      ASSERT_FALSE(given.empty());
      EXPECT_EQ(given.front(), c.command);
    }
  }
  EXPECT_EQ(player().Playing, 0);   // ejected
}

// Without a disc the transport and eject do nothing, while the drawer, the panel menu and the
// power button (which closes the player) still work. A drive found empty at the start is
// not yet "no disc" to the panel: its buttons give their commands and the transport, with
// no disc present, ignores them. After a disc was taken out the panel itself ignores them
// and the menu greys the disc's edits.
TEST_F(PanelTest, WithoutDiscTheTransportDoesNothing) {
  for (const bool takenOut : {false, true}) {
    SCOPED_TRACE(takenOut ? "disc taken out" : "empty from the start");
    if (takenOut) insertDisc(writeDisc("GONE", {minutes(0, 30)}));
    startPlayer();
    advance(2100);
    if (takenOut) {
      ejectDisc();
      advance(2100);
      ASSERT_EQ(player().NoDisc, 1);
    }
    clearMci();
    recordCommands();
    for (const POINT transport : {POINT{520, 108}, POINT{434, 108}, POINT{471, 108}, POINT{385, 115},
                                  POINT{348, 115}, POINT{385, 98}, POINT{348, 98}, POINT{530, 23}}) {
      mouseDown(transport.x, transport.y);
      mouseUp(transport.x, transport.y);
    }
    for (const auto& call : mciCalls()) EXPECT_EQ(call.command, "status");   // the polls only
    EXPECT_EQ(boxCount(), 0u);
    if (takenOut) {
      EXPECT_TRUE(recordedCommands().empty()) << recordedCommands().front();
    }
    // The drawer still opens.
    mouseDown(283, 105);
    mouseUp(283, 105);
    EXPECT_EQ(player().DrawerOpen, 1);

    // The panel menu: pressed picture, then the menu at the release.
    px::testing::ModalScript script;
    int menus = 0;
    script.chooseMenuItem(0, [&](HMENU menu) {
      ++menus;
      const bool greyed = takenOut;
      EXPECT_EQ((GetMenuState(menu, CMD_EDIT_TITLES, MF_BYCOMMAND) & MF_GRAYED) != 0, greyed);
      EXPECT_EQ((GetMenuState(menu, CMD_EDIT_PROGRAM, MF_BYCOMMAND) & MF_GRAYED) != 0, greyed);
      EXPECT_EQ(GetMenuState(menu, CMD_EDIT_DATABASE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    });
    ASSERT_GT(pixelsUnlike(51), 0);
    mouseDown(39, 23);
    EXPECT_EQ(pixelsUnlike(51), 0);
    EXPECT_EQ(menus, 0);
    mouseUp(39, 23);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(pixelsUnlike(50), 0);
    EXPECT_EQ(script.unscripted(), 0);

    // Power: pressed picture, and the release closes the player.
    ASSERT_GT(pixelsUnlike(16), 0);
    mouseDown(38, 107);
    EXPECT_EQ(pixelsUnlike(16), 0);
    mouseUp(38, 107);
    EXPECT_EQ(playerWindow(), 0);
    EXPECT_EQ(playerExitCodes(), std::vector<long long>{0});   // the log was cleared after the start
  }
}

// The drag: nothing in the first two seconds, a move under 5 pixels never drags, and a drag
// ends with the window at the cursor minus the press point. Hosted, the host is told instead
// (x high, y low, screen points).
TEST_F(PanelTest, DragMovesThePanelOrAsksTheHost) {
  startPlayer();
  ASSERT_FALSE(IsPointOnControl(kSurface, FALSE));
  const POINT start = windowAt();
  mouseDown(kSurface.x, kSurface.y);   // within the start-up guard
  mouseMove(kSurface.x + 40, kSurface.y + 20);
  mouseMove(kSurface.x + 60, kSurface.y + 30);
  mouseUp(kSurface.x + 60, kSurface.y + 30);
  EXPECT_EQ(windowAt().x, start.x);
  EXPECT_EQ(windowAt().y, start.y);

  advance(2100);   // also keeps the presses apart: no double click
  mouseDown(kSurface.x, kSurface.y);
  mouseMove(kSurface.x + 4, kSurface.y + 4);
  mouseMove(kSurface.x + 4, kSurface.y - 4);
  mouseUp(kSurface.x + 4, kSurface.y - 4);
  EXPECT_EQ(windowAt().x, start.x);
  EXPECT_EQ(player().Dragging, 0);

  advance(1000);
  mouseDown(kSurface.x, kSurface.y);
  mouseMove(kSurface.x + 10, kSurface.y + 5);   // past the threshold: this first move is ignored
  mouseMove(kSurface.x + 20, kSurface.y + 10);
  EXPECT_EQ(player().Dragging, 1);
  mouseMove(kSurface.x + 25, kSurface.y - 15);
  mouseUp(kSurface.x + 25, kSurface.y - 15);
  EXPECT_EQ(windowAt().x, start.x + 25);
  EXPECT_EQ(windowAt().y, start.y - 15);
  EXPECT_EQ(GetCapture(), 0);

  const HWND host = startHost();
  ASSERT_NE(host, 0);
  adoptPlayer();
  const POINT hosted = windowAt();
  advance(1000);
  log().clear();
  const int dx = hosted.x - kPanelX;
  const int dy = hosted.y - kPanelY;
  mouseDown(kSurface.x + dx, kSurface.y + dy);
  mouseMove(kSurface.x + dx + 10, kSurface.y + dy);
  mouseMove(kSurface.x + dx + 20, kSurface.y + dy);
  mouseMove(kSurface.x + dx + 30, kSurface.y + dy + 5);
  mouseUp(kSurface.x + dx + 30, kSurface.y + dy + 5);
  std::vector<HostReceived> drag;
  for (const HostReceived& r : hostReceived())
    if (r.code >= 4 && r.code <= 6) drag.push_back(r);
  const int pressX = hosted.x + kSurface.x;
  const int pressY = hosted.y + kSurface.y;
  EXPECT_EQ(drag, (std::vector<HostReceived>{{4, hostPoint(pressX, pressY)},
                                             {5, hostPoint(pressX + 30, pressY + 5)},
                                             {6, hostPoint(pressX + 30, pressY + 5)}}));
}

// The press a disc removal posts at (0xFFF0, 0xFFF0) lies outside the panel: no capture is
// left. A double click on the panel surface minimises the player, or asks the host to.
TEST_F(PanelTest, SyntheticPressAndDoubleClick) {
  startPlayer();
  advance(2100);
  post(playerWindow(), WM_LBUTTONDOWN, 0, MAKELONG(0xFFF0, 0xFFF0));
  EXPECT_EQ(GetCapture(), 0);
  EXPECT_EQ(panelMouse().LeftButtonDown, 0);

  const HWND host = startHost();
  ASSERT_NE(host, 0);
  adoptPlayer();
  log().clear();
  post(playerWindow(), WM_LBUTTONDBLCLK, 0, MAKELONG(kSurface.x, kSurface.y));
  std::vector<int> codes;
  for (const HostReceived& r : hostReceived()) codes.push_back(r.code);
  EXPECT_NE(std::find(codes.begin(), codes.end(), 8), codes.end());
  EXPECT_FALSE(IsIconic(playerWindow()));
}

TEST_F(PanelTest, DoubleClickOnTheSurfaceMinimises) {
  startPlayer();
  advance(2100);
  post(playerWindow(), WM_LBUTTONDBLCLK, 0, MAKELONG(kSurface.x, kSurface.y));
  EXPECT_TRUE(IsIconic(playerWindow()));
}

// The LEDs show two digits per value, a track number of 105 as 05; while iconic the values go
// to the caption instead.
TEST_F(PanelTest, TrackAndTimeOnTheLedsOrInTheCaption) {
  insertDisc(writeDisc("LEDS", {minutes(0, 30)}));
  startPlayer();
  const HWND window = playerWindow();
  runInTask([window] { ShowTrackTime(window, 105, 4, 25); });
  runUntilIdle();
  EXPECT_EQ(leds(), "050425");
  runInTask([window] { ShowTrackTime(window, 12, 59, 7); });
  runUntilIdle();
  EXPECT_EQ(leds(), "125907");
  post(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(IsIconic(window));
  runInTask([window] { ShowTrackTime(window, 3, 4, 25); });
  runUntilIdle();
  char caption[64] = {};
  GetWindowText(window, caption, sizeof caption);
  EXPECT_STREQ(caption, "PX-4100 CD Player -  3: 4:25");
}

// Holding volume down steps the CD line every 250 ms, each step repainting the mixer; the
// release ends the steps. Without a CD line the buttons are covered by plain panel surface
// and do nothing.
TEST_F(PanelTest, VolumeButtonsStepTheCdLine) {
  runInTask([] { px::startProgram("PXMIXER"); });
  runUntilIdle();
  startPlayer();
  advance(2100);
  ASSERT_EQ(player().NoVolumeControl, 0);
  runInTask([] { MIXSETVOLUME(MIXCH_CD, MAKELONG(40000, 40000)); });
  runUntilIdle();
  const int paints = px::outside::mixerPaints();
  mouseDown(489, 65);
  advance(1100);   // four repeats
  mouseUp(489, 65);
  advance(1000);   // released: no more steps
  DWORD volume = 0;
  runInTask([&] { MIXGETVOLUME(MIXCH_CD, &volume); });
  runUntilIdle();
  EXPECT_EQ(LOWORD(volume), 40000 - 4 * 4681);
  EXPECT_EQ(HIWORD(volume), 40000 - 4 * 4681);
  EXPECT_GE(px::outside::mixerPaints() - paints, 4);
}

TEST_F(PanelTest, WithoutACdLineTheVolumeButtonsAreCovered) {
  px::mm::auxSettings().devices = 0;
  runInTask([] { px::startProgram("PXMIXER"); });
  runUntilIdle();
  startPlayer();
  advance(2100);
  ASSERT_EQ(player().NoVolumeControl, 1);
  // The surface piece at (350, 55) of the panel picture lies over the buttons at (474, 55).
  EXPECT_EQ(pixelsUnlike(art::elementPicture(ELEM_BACKGROUND), 350, 55, 84, 22, 474, 55), 0);
  const int paints = px::outside::mixerPaints();
  mouseDown(489, 65);
  advance(600);
  mouseUp(489, 65);
  EXPECT_EQ(px::outside::mixerPaints(), paints);
  EXPECT_EQ(panelMouse().VolumeRepeatActive, 0);
}

// Hosted, Move starts a keyboard move: the host hears where it begins, each arrow moves the
// cursor by 10 (across) or 5 (down) pixels, Enter ends it.
TEST_F(PanelTest, KeyboardMoveTellsTheHost) {
  const HWND host = startHost();
  ASSERT_NE(host, 0);
  startPlayer();
  adoptPlayer();
  const HWND window = playerWindow();
  runInTask([window] { SetFocus(window); });
  runUntilIdle();
  log().clear();
  command(CMD_MOVE);
  ASSERT_EQ(player().KeyboardMove, 1);
  POINT cursor{};
  GetCursorPos(&cursor);
  for (int key : {VK_RIGHT, VK_DOWN, VK_RETURN}) {
    runInTask([key] { px::user::pressKey(key); });
    runUntilIdle();
  }
  // The cursor's own move repeats a position: the host hears each place at least once.
  std::vector<HostReceived> move;
  for (const HostReceived& r : hostReceived())
    if (r.code >= 4 && r.code <= 6 && (move.empty() || !(move.back() == r))) move.push_back(r);
  ASSERT_EQ(move.size(), 4u);
  EXPECT_EQ(move[0].code, 4);
  EXPECT_EQ(move[1], (HostReceived{5, hostPoint(cursor.x + 10, cursor.y)}));
  EXPECT_EQ(move[2], (HostReceived{5, hostPoint(cursor.x + 10, cursor.y + 5)}));
  EXPECT_EQ(move[3], (HostReceived{6, hostPoint(cursor.x + 10, cursor.y + 5)}));
  EXPECT_EQ(player().KeyboardMove, 0);
  EXPECT_EQ(GetCapture(), 0);
}

// The drawer door slides in frames 55 ms apart (the door elements, then the tray frames
// 11, 3, 4 open; 4, 3, 11, 2 back before the door elements on closing); its keys act only
// while it is open.
TEST_F(PanelTest, DrawerDoorFramesAndItsKeys) {
  insertDisc(writeDisc("DOOR", std::vector<TrackSpec>(12, minutes(0, 30))));
  startPlayer();
  advance(2100);
  const auto frames = [this] {
    std::vector<std::pair<int, std::uint64_t>> out;
    for (const auto& e : log().ofKind("discdeck.tray")) out.push_back({static_cast<int>(e.number("frame")), e.time_ms});
    return out;
  };
  const auto gapsOf = [](const std::vector<std::pair<int, std::uint64_t>>& f) {
    std::vector<std::uint64_t> gaps;
    for (std::size_t i = 1; i < f.size(); ++i) gaps.push_back(f[i].second - f[i - 1].second);
    return gaps;
  };
  mouseDown(128, 101);   // key 3 with the drawer closed: the door is there, nothing is typed
  mouseUp(128, 101);
  EXPECT_EQ(player().CurrentTrack, 1);

  log().clear();
  mouseDown(283, 100);
  mouseUp(283, 100);
  ASSERT_EQ(player().DrawerOpen, 1);
  auto opened = frames();
  std::vector<int> order;
  for (const auto& f : opened) order.push_back(f.first);
  EXPECT_EQ(order, (std::vector<int>{11, 3, 4}));
  // Each wait is 55 ms; drawing a frame costs the busy wait a clock step or two.
  const auto waits55 = [](const std::vector<std::uint64_t>& gaps) {
    return std::all_of(gaps.begin(), gaps.end(), [](std::uint64_t g) { return g >= 55 && g < 60; });
  };
  EXPECT_TRUE(waits55(gapsOf(opened)));

  advance(1000);
  mouseDown(128, 101);   // key 3 in the open drawer
  mouseUp(128, 101);
  EXPECT_EQ(player().CurrentTrack, 3);

  advance(1000);
  log().clear();
  mouseDown(286, 107);   // close drawer
  mouseUp(286, 107);
  EXPECT_EQ(player().DrawerOpen, 0);
  auto closed = frames();
  order.clear();
  for (const auto& f : closed) order.push_back(f.first);
  EXPECT_EQ(order, (std::vector<int>{4, 3, 11, 2}));
  EXPECT_TRUE(waits55(gapsOf(closed)));
}

// The drawer's keys pressed at their centres while the disc plays: the command each gives and
// the sign it lights (the keypad's keys light none).
TEST_F(PanelTest, DrawerKeysGiveTheirCommandsAndLightTheirSigns) {
  insertDisc(writeDisc("KEYS", std::vector<TrackSpec>(12, minutes(0, 30))));
  startPlayer();
  advance(2100);
  command(CMD_PLAY);
  mouseDown(283, 100);   // open the drawer
  mouseUp(283, 100);
  ASSERT_EQ(player().DrawerOpen, 1);
  player().Program[0] = 3;
  player().Program[1] = 1;
  player().ProgramLength = 2;
  constexpr int kNoSign = -1;
  struct Case {
    const char* name;
    int x, y;
    int command;
    int sign;   // the element lit afterwards
  };
  const Case cases[] = {
      {"time", 255, 107, TIME_TRACK_ELAPSED + 1, kNoSign},
      {"repeat track", 255, 129, CMD_REPEAT_TRACK, 27},
      {"repeat all", 286, 129, CMD_REPEAT_ALL, 26},
      {"intro scan", 215, 129, MODE_INTRO, 38},
      {"shuffle", 215, 107, MODE_SHUFFLE, 39},
      {"program play", 167, 107, MODE_PROGRAM, 24},
      {"key 2", 110, 101, 102, kNoSign},
      {"+10", 119, 135, 110, kNoSign},
      {"key 0", 92, 135, 100, kNoSign},
      {"PGM", 167, 129, 111, 40},
      {"key 1 in the entry", 92, 101, 101, kNoSign},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    advance(600);   // presses apart: no double click
    recordCommands();
    mouseDown(c.x, c.y);
    mouseUp(c.x, c.y);
    const std::vector<int> given = recordedCommands();
    ASSERT_FALSE(given.empty());
    EXPECT_EQ(given.front(), c.command);
    if (c.sign != kNoSign) {
      EXPECT_EQ(pixelsUnlike(c.sign), 0);
    }
  }
  EXPECT_EQ(player().CurrentTrack, 1);   // the track entered last is also the current one
  EXPECT_EQ(player().ProgramEntry, 1);
  EXPECT_EQ(player().KeypadCount, 1);
  EXPECT_EQ(player().KeypadProgram[0], 1);
}

// Fast forward held on the panel repeats every 500 ms; when the cursor leaves the button the
// next tick ends the repeat: released picture, step back to 3, play resumed.
TEST_F(PanelTest, SeekRepeatEndsWhenTheCursorLeaves) {
  insertDisc(writeDisc("SEEK", {minutes(1, 0), minutes(1, 0)}));
  startPlayer();
  command(CMD_PLAY);
  advance(2100);
  mouseDown(385, 98);
  EXPECT_EQ(pixelsUnlike(8), 0);   // pressed
  clearMci();
  advance(1100);                   // two repeats
  std::size_t seeks = 0;
  for (const MciCall& call : mciCalls())
    if (call.command == "seek" || call.command == "play") ++seeks;
  EXPECT_GE(seeks, 2u);
  EXPECT_EQ(panelMouse().SeekRepeatActive, 1);
  mouseMove(385, 60);
  advance(500);
  EXPECT_EQ(panelMouse().SeekRepeatActive, 0);
  EXPECT_EQ(player().FastForwardHeld, 0);
  EXPECT_EQ(player().SeekStep, 3);
  EXPECT_EQ(pixelsUnlike(7), 0);   // released
  clearMci();
  advance(1000);
  EXPECT_TRUE(plays().empty());    // no more steps after the end
  mouseUp(385, 60);
  EXPECT_EQ(player().Playing, 1);
}

// In the remaining-time mode the track's last, partial second has no time left to show
// (frames do not count): the LEDs keep what they showed.
TEST_F(PanelTest, RemainingTimeAtTheVeryEndOfATrackLeavesTheLeds) {
  insertDisc(writeDisc("LAST", {minutes(0, 30), minutes(0, 50, 40), minutes(0, 30)}));
  startPlayer();
  command(CMD_NEXT);
  command(CMD_PLAY);
  ASSERT_EQ(player().CurrentTrack, 2);
  constexpr WORD kRemaining = TIME_TRACK_ELAPSED + 2;
  advance(48000);
  std::string inLastWholeSecond;
  for (int step = 0; step < 40; ++step) {
    command(kRemaining);
    inLastWholeSecond = leds();
    advance(100);
    command(TIME_TRACK_ELAPSED);
    if (leds() == "020050") break;
  }
  ASSERT_EQ(leds(), "020050");   // 0:50 of the 0:50 (and 40 frames) track
  EXPECT_EQ(inLastWholeSecond, "020001");
  command(kRemaining);
  EXPECT_EQ(leds(), "020050");
  EXPECT_EQ(player().TimeMode, kRemaining);
  EXPECT_EQ(player().CurrentTrack, 2);
}

// The five time modes on the LEDs while track 2 plays 4 s in, in normal, program and shuffle
// order; the lengths (0:58, 0:50, 1:40, 0:35) make the sums carry into the minutes.
TEST_F(PanelTest, TimeModesInEveryOrder) {
  if (!px::testing::requireTool("python3")) return;
  const int lengths[] = {0, 58, 50, 100, 35};   // seconds, by track
  const auto mmss = [](int seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d", seconds / 60, seconds % 60);
    return std::string(text);
  };
  const auto two = [](int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return std::string(text);
  };
  const std::vector<TrackSpec> disc = {minutes(0, 58), minutes(0, 50), minutes(1, 40), minutes(0, 35)};
  struct Case {
    const char* name;
    const char* database;   // "" for none
    WORD mode;              // the order chosen after the start (0: as the start left it)
  };
  const Case cases[] = {
      {"normal", "", MODE_NORMAL},
      {"program 3, 2", R"({"records": [{"title": "P", "program": [3, 2], "tracks": [[0, 58, 0, ""], [0, 50, 0, ""], [1, 40, 0, ""], [0, 35, 0, ""]]}]})", 0},
      {"shuffle", "", MODE_SHUFFLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(hostPath("C/WINDOWS/CD.DB"));
    if (*c.database) writeDatabase(c.database);
    insertDisc(writeDisc("MODES", disc));
    startPlayer();
    if (c.mode == MODE_NORMAL) {
      command(CMD_NEXT);
      command(CMD_PLAY);
    } else if (c.mode == MODE_SHUFFLE) {
      command(MODE_SHUFFLE);
      while (player().CurrentTrack != 2) command(CMD_NEXT);
    } else {
      command(CMD_NEXT);   // from the program's 3 to its 2
    }
    ASSERT_EQ(player().CurrentTrack, 2);
    ASSERT_EQ(player().Playing, 1);
    advance(4000);
    command(TIME_TRACK_ELAPSED);
    const std::string elapsedLeds = leds();
    ASSERT_EQ(elapsedLeds.substr(0, 4), "0200");
    const int e = std::stoi(elapsedLeds.substr(4));
    EXPECT_GE(e, 3);
    EXPECT_LE(e, 5);
    // The order and the place in it.
    std::vector<int> order;
    int index = player().CurrentTrack - 1;
    if (player().PlayMode == MODE_PROGRAM) {
      order.assign(player().Program.begin(), player().Program.begin() + player().ProgramLength);
      index = player().OrderIndex;
    } else if (player().PlayMode == MODE_SHUFFLE) {
      order.assign(player().ShuffleOrder.begin(), player().ShuffleOrder.begin() + 4);
      index = player().OrderIndex;
    } else {
      order = {1, 2, 3, 4};
    }
    int before = 0, after = 0, all = 0;
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
      all += lengths[order[static_cast<std::size_t>(i)]];
      if (i < index) before += lengths[order[static_cast<std::size_t>(i)]];
      if (i > index) after += lengths[order[static_cast<std::size_t>(i)]];
    }
    const int count = static_cast<int>(order.size());
    command(TIME_TRACK_ELAPSED + 1);
    EXPECT_EQ(leds(), two(index + 1) + mmss(before + e));
    command(TIME_TRACK_ELAPSED + 2);
    EXPECT_EQ(leds(), "02" + mmss(50 - e));
    command(TIME_TRACK_ELAPSED + 3);
    EXPECT_EQ(leds(), two(count - index) + mmss(50 - e + after));
    command(TIME_TRACK_ELAPSED + 4);
    EXPECT_EQ(leds(), two(count) + mmss(all));
    post(playerWindow(), iacMessage(), 2, 0);
    ejectDisc();
  }
}

// The drawer's TIME key steps through the modes, each label drawn cyan in "Arial" with two
// blanks between words; the title line of an untitled disc shows the page of track numbers
// holding the current track (cells twice the widest digit of the window's default font, as
// many as fit 198 pixels), the current one red, the others olive.
TEST_F(PanelTest, LabelsAndTheTrackNumberRow) {
  int widths[10] = {};
  runInTask([&] {
    const HDC dc = GetDC(0);
    GetCharWidth(dc, '0', '9', widths);
    ReleaseDC(0, dc);
  });
  const int perPage = 198 / (2 * *std::max_element(widths, widths + 10));
  ASSERT_GT(perPage, 0);
  const int tracks = 2 * perPage + 3;
  const int current = 2 * perPage + 2;   // on the third page, with two more after it
  insertDisc(writeDisc("ROW", std::vector<TrackSpec>(static_cast<std::size_t>(tracks), minutes(0, 20))));
  startPlayer();
  advance(2100);
  mouseDown(283, 100);   // open the drawer
  mouseUp(283, 100);
  advance(1000);
  log().clear();
  for (int press = 0; press < 5; ++press) {
    mouseDown(255, 107);
    mouseUp(255, 107);
    advance(1000);
  }
  std::vector<std::string> labels;
  for (const auto& e : log().ofKind("text")) {
    if (e["face"] != "Arial") continue;
    labels.push_back(e["text"]);
    EXPECT_EQ(e.number("color"), static_cast<long long>(RGB(0, 255, 255))) << e["text"];
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"TOTAL  TIME", "REMAINING  TIME", "TOTAL  REMAINING  TIME", "TOTAL", "TIME"}));

  for (int n = 1; n < current; ++n) command(CMD_NEXT);
  ASSERT_EQ(player().CurrentTrack, current);
  log().clear();
  runInTask([] { DrawTitleLine(player().MainWindow, 0); });
  runUntilIdle();
  std::vector<std::string> cells;
  std::vector<long long> colours;
  for (const auto& e : log().ofKind("text")) {
    if (e["face"] != "Helv") continue;
    cells.push_back(e["text"]);
    colours.push_back(e.number("color"));
  }
  const auto cell = [](int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%2d", n);
    return std::string(text);
  };
  EXPECT_EQ(cells, (std::vector<std::string>{cell(current - 1), cell(current), cell(current + 1)}));
  EXPECT_EQ(colours, (std::vector<long long>{RGB(128, 128, 0), RGB(255, 0, 0), RGB(128, 128, 0)}));
}

// A sign stays lit only while its play runs: after the panel's Stop, or when a program or
// an intro scan ends by itself, the mode sign and the play sign are dark again, however the
// play was started (the keypad, the drawer's buttons).
TEST_F(PanelTest, ModeAndPlaySignsGoWhenTheirPlayEnds) {
  const auto lit = [this](int x, int y, int width, int height) {
    int count = 0;
    runInTask([&] {
      const HDC dc = GetDC(0);
      for (int dy = 0; dy < height; ++dy)
        for (int dx = 0; dx < width; ++dx) count += GetPixel(dc, kPanelX + x + dx, kPanelY + y + dy) != RGB(0, 0, 0);
      ReleaseDC(0, dc);
    });
    return count;
  };
  const auto modeSign = [&] { return lit(92, 20, 41, 10); };
  const auto playSign = [&] { return lit(92, 38, 15, 15); };
  enum class Start { KeypadProgram, IntroButton, ProgramButton };
  enum class End { StopButton, ByItself };
  struct Case {
    const char* name;
    Start start;
    End end;
  };
  const Case cases[] = {
      {"program from the keypad, then Stop", Start::KeypadProgram, End::StopButton},
      {"program from the keypad, played to its end", Start::KeypadProgram, End::ByItself},
      {"intro from its button, then Stop", Start::IntroButton, End::StopButton},
      {"intro from its button, scanned to the end", Start::IntroButton, End::ByItself},
      {"program from its button, then Stop", Start::ProgramButton, End::StopButton},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    insertDisc(writeDisc("SIGNS", {minutes(0, 12), minutes(0, 12)}));
    startPlayer();
    advance(2100);
    mouseDown(283, 100);   // open the drawer
    mouseUp(283, 100);
    advance(600);
    switch (c.start) {
      case Start::KeypadProgram:
        command(111);
        command(102);
        command(111);
        break;
      case Start::IntroButton:
        mouseDown(215, 129);
        mouseUp(215, 129);
        break;
      case Start::ProgramButton:
        player().Program[0] = 2;
        player().ProgramLength = 1;
        mouseDown(167, 107);
        mouseUp(167, 107);
        break;
    }
    advance(600);
    ASSERT_EQ(player().Playing, 1);
    ASSERT_GT(modeSign(), 0);
    ASSERT_GT(playSign(), 0);
    if (c.end == End::StopButton) {
      mouseDown(434, 108);
      mouseUp(434, 108);
    } else {
      ASSERT_TRUE(runUntil([] { return player().Playing == 0; }, 40000));
    }
    advance(600);
    EXPECT_EQ(modeSign(), 0);
    EXPECT_EQ(playSign(), 0);
    post(playerWindow(), iacMessage(), 2, 0);
    ejectDisc();
  }
}

// What the panel shows where the drive or the entry changes it: an empty drive at the start
// shows OPEN on the LEDs and "No Disc" in the caption; program entry keeps the label
// "TOTAL  TIME" over its count and time, and ending it brings the mode's label back; after the
// disc is taken out the title line no longer shows its track numbers.
TEST_F(PanelTest, EmptyDriveEntryLabelAndTheTitleLineAfterAnEject) {
  const auto titleLine = [this] {
    int count = 0;
    runInTask([&] {
      const HDC dc = GetDC(0);
      for (int y = 71; y < 86; ++y)
        for (int x = 92; x < 289; ++x) count += GetPixel(dc, kPanelX + x, kPanelY + y) != RGB(0, 0, 0);
      ReleaseDC(0, dc);
    });
    return count;
  };
  const auto caption = [this] {
    char text[64] = {};
    runInTask([&] { GetWindowText(playerWindow(), text, sizeof text); });
    return std::string(text);
  };
  const auto labels = [this] {
    std::vector<std::string> drawn;
    for (const auto& e : log().ofKind("text"))
      if (e["face"] == "Arial") drawn.push_back(e["text"]);
    return drawn;
  };
  startPlayer();
  advance(2100);
  EXPECT_EQ(caption(), "No Disc");
  for (int e = ELEM_LED_O; e < ELEM_LED_O + 4; ++e) EXPECT_EQ(pixelsUnlike(e), 0) << "LED " << e;

  insertDisc(writeDisc("LABEL", {minutes(0, 20), minutes(0, 30), minutes(0, 40)}));
  advance(2100);
  EXPECT_EQ(caption(), "PX-4100 CD Player");
  EXPECT_GT(titleLine(), 0);   // an untitled disc: its track numbers
  log().clear();
  command(111);
  command(102);
  command(103);
  EXPECT_EQ(labels(), std::vector<std::string>{"TOTAL  TIME"});
  log().clear();
  command(111);   // stores the program and plays it: the mode's label again
  ASSERT_FALSE(labels().empty());
  EXPECT_EQ(labels().front(), "TIME");
  command(CMD_STOP);

  ejectDisc();
  advance(2100);
  ASSERT_EQ(player().NoDisc, 1);
  EXPECT_EQ(titleLine(), 0);
  runInTask([] { InvalidateRect(player().MainWindow, nullptr, TRUE); });
  runUntilIdle();
  EXPECT_EQ(titleLine(), 0);   // nor after a repaint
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
