// The drive poll on the clock: its cadence, the tray, a removal under a dialog, failing
// tables of contents and media requests, odd track counts, and a loop that sleeps.
#include "discdeck/tests/player_fixture.h"

#include "discdeck/app/messages.h"
#include "discdeck/app/window.h"
#include "discdeck/player_state.h"

#include "platform/core/failures.h"
#include "platform/core/scheduler.h"
#include "platform/hw/cdrom.h"
#include "platform/mmsystem/mci.h"
#include "platform/outside/outside.h"
#include "platform/testing/modal.h"
#include "platform/user/menus/menus.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/scripting.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>

namespace discdeck::testing {
namespace {

class PollingTest : public PlayerTest {
 protected:
  std::vector<int> trayFrames() {
    std::vector<int> frames;
    for (const auto& e : log().ofKind("discdeck.tray")) frames.push_back(static_cast<int>(e.number("frame")));
    return frames;
  }
};

TEST_F(PollingTest, ChangeIsActedOnAtEverySecondPoll) {
  startPlayer();
  const std::string disc = writeDisc("LATE", {minutes(0, 20), minutes(0, 30)});
  advance(1000);  // an odd poll: its counter is 1
  insertDisc(disc);
  advance(1000);  // the second poll acts: table read, tray in, lookup
  EXPECT_EQ(player().TrackCount, 2);
  EXPECT_EQ(trayFrames(), (std::vector<int>{12, 8, 7, 6, 5, 9}));
  EXPECT_EQ(player().NoDisc, 0);

  // Out and in again between two checks: unnoticed.
  advance(1000);
  ejectDisc();
  advance(500);
  insertDisc(disc);
  log().clear();
  advance(2000);
  EXPECT_TRUE(trayFrames().empty());
  EXPECT_EQ(player().DiscPresent, 1);
}

// Another disc put in while one plays, with no empty moment between (the drive never reports
// "no disc"): the poll tells it by its track count or its length, takes it as the old disc
// going and, at the next check, the new one coming, so the player shows and plays the new one.
TEST_F(PollingTest, ADiscSwappedWithoutAnEmptyMomentIsSeen) {
  struct Case {
    const char* name;
    const char* disc;
    std::vector<TrackSpec> tracks;
  };
  const Case swaps[] = {
      {"another track count", "SECOND", {minutes(0, 10), minutes(0, 15), minutes(0, 5)}},
      {"as many tracks, another length", "THIRD", {minutes(0, 10), minutes(0, 15), minutes(0, 6)}},
  };
  insertDisc(writeDisc("FIRST", {minutes(0, 20), minutes(0, 30)}));
  startPlayer();
  command(CMD_PLAY);
  ASSERT_EQ(player().Playing, 1);
  for (const Case& c : swaps) {
    SCOPED_TRACE(c.name);
    advance(3000);
    insertDisc(writeDisc(c.disc, c.tracks));
    ASSERT_TRUE(runUntil([] { return player().DiscPresent == 0; }, 5000));
    ASSERT_TRUE(runUntil([] { return player().DiscPresent == 1; }, 5000));
    EXPECT_EQ(player().TrackCount, static_cast<int>(c.tracks.size()));
    command(CMD_PLAY);
    advance(1000);
    EXPECT_EQ(player().Playing, 1);
    EXPECT_EQ(px::hw::cdromDrive().mode(), px::hw::CdMode::Playing);
  }
}

// The poll runs about once a second; whichever phase its counter has when the host changes the
// divisor, a change is noticed within `polls` polls, and after a check that acted the next
// check comes exactly `polls` polls later.
TEST_F(PollingTest, SuspendedActivityChecksEveryFifthPoll) {
  struct Case {
    const char* name;
    WPARAM hostCode;
    int polls;
  };
  const Case cases[] = {
      {"suspended", IAC_SUSPENDACTIVITY, 5},
      {"resumed", IAC_RESUMEACTIVITY, 2},
  };
  startPlayer();
  const std::string disc = writeDisc("SLOW", {minutes(0, 20)});
  advance(1500);   // the counter away from its start
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    post(playerWindow(), iacMessage(), c.hostCode, 0);
    EXPECT_EQ(player().PollDivisor, c.polls);
    log().clear();
    const auto inserted = px::clock().now();
    insertDisc(disc);
    ASSERT_TRUE(runUntil([] { return player().DiscPresent == 1; }, c.polls * 1000 + 1000));
    ejectDisc();
    ASSERT_TRUE(runUntil([] { return player().DiscPresent == 0; }, c.polls * 1000 + 1000));
    // The tray's first frame in (12, ... 9) and first frame out (5, ... 13) mark the two polls
    // that acted.
    std::optional<std::uint64_t> in, out;
    bool trayInEnded = false;
    for (const auto& e : log().ofKind("discdeck.tray")) {
      const auto frame = e.number("frame");
      if (!in && frame == 12) in = e.time_ms;
      if (in && frame == 9) trayInEnded = true;
      if (trayInEnded && !out && frame == 5) out = e.time_ms;
    }
    ASSERT_TRUE(in && out);
    EXPECT_LE(*in - inserted, static_cast<std::uint64_t>(c.polls) * 1000 + 100);
    const auto between = *out - *in;
    EXPECT_GT(between, static_cast<std::uint64_t>(c.polls) * 1000 - 500) << between << " ms";
    EXPECT_LT(between, static_cast<std::uint64_t>(c.polls) * 1000 + 500) << between << " ms";
  }
}

// The disc leaves while the About box runs (hosted, so the host hears the modal state): the
// poll running under the box cancels it, the player shows no disc, and the host hears one
// "dialog open" and one "dialog closed" for the whole sequence.
TEST_F(PollingTest, RemovalCancelsTheAboutBoxAndResetsThePlayer) {
  insertDisc(writeDisc("GONE", {minutes(0, 20), minutes(0, 30)}));
  const HWND host = startHost();
  startPlayer();
  ASSERT_NE(host, 0);
  adoptPlayer();
  ASSERT_EQ(player().Hosted, 1);
  command(CMD_PLAY);
  ASSERT_EQ(player().Playing, 1);
  log().clear();

  px::testing::ModalScript script;
  HWND about = 0;
  script.onDialog("ABOUTBOX1", [&](HWND dialog) {
    about = dialog;
    ejectDisc();   // the box stays open; the poll under it finds the drive empty
  });
  postCommand(CMD_ABOUT);
  ASSERT_NE(about, 0);
  advance(3000);

  EXPECT_FALSE(IsWindow(about));
  EXPECT_EQ(player().OpenDialog, 0);
  EXPECT_EQ(player().NoDisc, 1);
  EXPECT_EQ(player().Playing, 0);
  EXPECT_EQ(player().ModalOpen, 0);
  EXPECT_EQ(player().PlayMode, MODE_NORMAL);   // the posted 205
  const HMENU menu = PanelPopupMenu();
  for (UINT item : {CMD_EDIT_TITLES, CMD_EDIT_PROGRAM})
    EXPECT_TRUE(GetMenuState(menu, item, MF_BYCOMMAND) & MF_GRAYED) << item;
  // The tray slides out; repaints after the box closed draw the empty tray (13) again.
  const std::vector<int> frames = trayFrames();
  ASSERT_GE(frames.size(), 6u);
  EXPECT_EQ(std::vector<int>(frames.begin(), frames.begin() + 6), (std::vector<int>{5, 6, 7, 8, 12, 13}));
  EXPECT_TRUE(std::all_of(frames.begin() + 6, frames.end(), [](int f) { return f == 13; }));
  std::vector<HostReceived> modal;
  for (const HostReceived& r : hostReceived())
    if (r.code == IAC_DIALOGOPEN || r.code == IAC_DIALOGCLOSED) modal.push_back(r);
  EXPECT_EQ(modal, (std::vector<HostReceived>{{IAC_DIALOGOPEN, 1}, {IAC_DIALOGCLOSED, 1}}));
}

// Unhosted, the caption tells the drive is empty.
TEST_F(PollingTest, RemovalShowsNoDiscInTheCaption) {
  insertDisc(writeDisc("GONE", {minutes(0, 20)}));
  startPlayer();
  ejectDisc();
  advance(2500);   // two polls
  EXPECT_EQ(player().NoDisc, 1);
  char caption[32] = {};
  GetWindowText(playerWindow(), caption, sizeof caption);
  EXPECT_STREQ(caption, "No Disc");
  insertDisc(writeDisc("BACK", {minutes(0, 20)}));
  advance(2500);
  GetWindowText(playerWindow(), caption, sizeof caption);
  EXPECT_STREQ(caption, "PX-4100 CD Player");
}

TEST_F(PollingTest, FailingTrackLengthKeepsCountAndTableTogether) {
  startPlayer();
  px::testing::ModalScript script;
  script.allowUnscripted();
  px::failures().arm("mm.mci.cdaudio.track3", px::FailureRule::always(1));
  insertDisc(writeDisc("TOC", {minutes(0, 20), minutes(0, 20), minutes(0, 20), minutes(0, 20)}));
  advance(2000);
  px::failures().disarm("mm.mci.cdaudio.track3");
  EXPECT_EQ(player().TrackCount, 0);
  EXPECT_EQ(player().TrackTable, 0);
  command(CMD_NEXT);   // nothing to navigate: no crash, no play
  EXPECT_TRUE(plays().empty() || player().TrackCount == 0);
}

// A drive may report a table no CUE sheet can hold. 120 tracks are taken as 99 (the orders
// hold 99 entries); with 0 tracks the transport, the modes and the keypad do nothing.
TEST_F(PollingTest, TrackCountsOfZeroAndAboveNinetyNine) {
  px::testing::ModalScript script;
  script.allowUnscripted();
  std::vector<TrackSpec> tracks(99, minutes(0, 2));
  insertDisc(writeDisc("MANY", tracks));
  px::mm::mciSettings().cdReportedTrackCount = 120;
  startPlayer();
  EXPECT_EQ(player().TrackCount, 99);
  command(MODE_SHUFFLE);
  EXPECT_EQ(player().PlayMode, MODE_SHUFFLE);
  std::vector<int> order(player().ShuffleOrder.begin(), player().ShuffleOrder.end());
  std::sort(order.begin(), order.end());
  std::vector<int> everyTrack(99);
  std::iota(everyTrack.begin(), everyTrack.end(), 1);
  EXPECT_EQ(order, everyTrack);
  command(CMD_NEXT);
  EXPECT_GE(player().CurrentTrack, 1);
  EXPECT_LE(player().CurrentTrack, 99);
  command(CMD_STOP);
  command(CMD_EJECT);
  advance(2000);

  px::mm::mciSettings().cdReportedTrackCount = 0;
  insertDisc(writeDisc("NONE", {minutes(0, 20)}));
  advance(2000);
  ASSERT_EQ(player().DiscPresent, 1);
  EXPECT_EQ(player().TrackCount, 0);
  clearMci();
  for (WORD id : {CMD_PLAY, CMD_NEXT, CMD_PREVIOUS, CMD_FAST_FORWARD, CMD_REWIND, CMD_PAUSE, MODE_SHUFFLE, MODE_INTRO,
                  MODE_PROGRAM, WORD{103}, WORD{110}, WORD{111}})
    command(id);
  advance(1000);
  EXPECT_TRUE(plays().empty());
  EXPECT_EQ(player().PlayMode, MODE_NORMAL);
  EXPECT_EQ(player().Playing, 0);
  EXPECT_EQ(player().ProgramEntry, 0);
  px::mm::mciSettings().cdReportedTrackCount.reset();
}

TEST_F(PollingTest, FailingMediaRequestsShowOneBox) {
  startPlayer();
  px::testing::ModalScript script;
  script.allowUnscripted();
  px::failures().arm("mm.mci.cdaudio.status", px::FailureRule::always(1));
  advance(5000);
  EXPECT_EQ(boxCount("common.mci"), 1u);
  px::failures().disarm("mm.mci.cdaudio.status");
  advance(1000);
  px::failures().arm("mm.mci.cdaudio.status", px::FailureRule::always(1));
  advance(3000);
  px::failures().disarm("mm.mci.cdaudio.status");
  EXPECT_EQ(boxCount("common.mci"), 2u);
}

TEST_F(PollingTest, IdlePlayerSleepsBetweenPolls) {
  insertDisc(writeDisc("IDLE", {minutes(0, 20)}));
  startPlayer();
  const auto blocks = px::scheduler().blockCount();
  const auto reads = px::clock().readSerial();
  advance(10000);   // a spinning loop would never go idle here
  // About one wait per poll second, and a handful of clock reads each.
  EXPECT_GE(px::scheduler().blockCount() - blocks, 10u);
  EXPECT_LT(px::clock().readSerial() - reads, 400u);
}

TEST_F(PollingTest, HostMessagesTable) {
  startPlayer();
  const HWND window = playerWindow();
  const UINT iac = iacMessage();
  post(window, iac, 7, 0);
  EXPECT_EQ(player().Hidden, 1);
  EXPECT_FALSE(IsWindowVisible(window));
  post(window, iac, 9, 0);
  EXPECT_EQ(player().Hidden, 0);
  EXPECT_TRUE(IsWindowVisible(window));
  post(window, iac, 3, MAKELONG(50, 100));
  RECT r{};
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right - r.left, 577);
  EXPECT_EQ(r.bottom - r.top, 149);
  post(window, iac, 14, 0);
  EXPECT_FALSE(IsWindowEnabled(window));
  post(window, iac, 13, 0);
  EXPECT_TRUE(IsWindowEnabled(window));
  post(window, iac, 20, 0);
  EXPECT_EQ(player().PollDivisor, 5);
  EXPECT_EQ(player().PollShowsTime, 0);
  post(window, iac, 19, 0);
  EXPECT_EQ(player().PollDivisor, 2);
  EXPECT_EQ(player().PollShowsTime, 1);
  post(window, iac, 99, 0);   // no such code: nothing changes
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(player().Hosted, 0);
  post(window, iac, 22, 0);
  EXPECT_EQ(player().Hosted, 1);
  char caption[32] = {};
  GetWindowText(window, caption, sizeof caption);
  EXPECT_STREQ(caption, "");

  // 23 opens the hosted panel menu, but only while the window is visible.
  px::testing::ModalScript script;
  bool hostedMenu = false;
  script.chooseMenuItem(0, [&](HMENU menu) {
    char text[32] = {};
    GetMenuString(menu, CMD_ABOUT, text, sizeof text, MF_BYCOMMAND);
    hostedMenu = std::string(text) == "&About PX-4100...";
  });
  post(window, iac, 23, 0);
  EXPECT_TRUE(hostedMenu);
  post(window, iac, 7, 0);
  post(window, iac, 23, 0);   // hidden: no menu (it would be unscripted)
  EXPECT_EQ(script.unscripted(), 0);
}

}  // namespace
}  // namespace discdeck::testing

namespace discdeck::testing {
namespace {

// What the player answers the host: a connect with 1 (its program code), or with 21 while
// the About box runs; a close query always with 18 and 1.
TEST_F(PollingTest, HostQueriesAreAnswered) {
  const HWND host = startHost();
  ASSERT_NE(host, 0);
  startPlayer();
  const HWND window = playerWindow();
  log().clear();
  hostSends(IAC_CONNECT, MAKELONG(0, host));   // the player learns the host's window
  hostSends(IAC_QUERYCLOSE);
  px::testing::ModalScript script;
  script.onDialog("ABOUTBOX", [&](HWND) {
    px::outside::hostSend(window, px::outside::Iac::Connect, MAKELONG(0, host));
    px::user::scripting::dialogClick(IDOK);
  });
  postCommand(CMD_ABOUT);
  std::vector<HostReceived> answers;
  for (const HostReceived& r : hostReceived())
    if (r.code == IAC_CLOSEREPLY || r.code == IAC_CONNECTED || r.code == IAC_BUSY) answers.push_back(r);
  EXPECT_EQ(answers, (std::vector<HostReceived>{{IAC_CONNECTED, 1}, {IAC_CLOSEREPLY, 1}, {IAC_BUSY, 0}}));
  EXPECT_TRUE(IsWindow(window));
}

TEST_F(PollingTest, DriveAvailableLaterIsOpenedAndLookedUpAtOnce) {
  px::mm::mciSettings().cdDrivePresent = false;
  insertDisc(writeDisc("LATER", {minutes(0, 20), minutes(0, 30)}));
  startPlayer();
  EXPECT_EQ(player().DeviceId, 0);
  px::mm::mciSettings().cdDrivePresent = true;
  advance(1100);
  EXPECT_NE(player().DeviceId, 0);
  EXPECT_EQ(player().TrackCount, 2);
  EXPECT_EQ(player().FirstAudioTrack, 1);   // the lookup ran its first-track probe
  EXPECT_FALSE(plays().empty());
}

// The host closes the player while its About box runs: the box is cancelled, the window is
// destroyed only after the dialog's loop has returned, and the program ends with 0.
TEST_F(PollingTest, HostCloseUnderTheAboutBoxCancelsItFirst) {
  insertDisc(writeDisc("CLOSE", {minutes(0, 20)}));
  startPlayer();
  const HWND window = playerWindow();
  px::testing::ModalScript script;
  bool aliveAfterClose = false;
  HWND about = 0;
  script.onDialog("ABOUTBOX", [&](HWND dialog) {
    about = dialog;
    SendMessage(window, iacMessage(), IAC_CLOSE, 0);
    aliveAfterClose = IsWindow(window) && IsWindow(dialog);
  });
  postCommand(CMD_ABOUT);
  advance(100);
  ASSERT_NE(about, 0);
  EXPECT_TRUE(aliveAfterClose);
  EXPECT_FALSE(IsWindow(about));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(playerExitCodes(), std::vector<long long>{0});
}

}  // namespace
}  // namespace discdeck::testing
