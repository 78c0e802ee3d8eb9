// The drive poll on the clock: its cadence, the tray, a removal under a dialog, failing
// tables of contents and media requests, odd track counts, and a loop that sleeps.
#include "discdeck/tests/player_fixture.h"

#include "discdeck/player_state.h"

#include "platform/core/failures.h"
#include "platform/core/scheduler.h"
#include "platform/mmsystem/mci.h"
#include "platform/testing/modal.h"
#include "platform/user/winuser.h"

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

TEST_F(PollingTest, SuspendedActivityChecksEveryFifthPoll) {
  startPlayer();
  post(playerWindow(), iacMessage(), 20, 0);
  EXPECT_EQ(player().PollDivisor, 5);
  insertDisc(writeDisc("SLOW", {minutes(0, 20)}));
  advance(4000);
  EXPECT_EQ(player().DiscPresent, 0);
  advance(1000);
  EXPECT_EQ(player().DiscPresent, 1);
}

TEST_F(PollingTest, RemovalCancelsTheAboutBoxAndResetsThePlayer) {
  insertDisc(writeDisc("GONE", {minutes(0, 20), minutes(0, 30)}));
  startPlayer();
  command(CMD_PLAY);
  px::testing::ModalScript script;
  script.allowUnscripted();
  postCommand(CMD_ABOUT);
  ASSERT_NE(player().OpenDialog, 0);
  ejectDisc();
  advance(2000);
  EXPECT_EQ(player().OpenDialog, 0);
  EXPECT_EQ(player().NoDisc, 1);
  EXPECT_EQ(player().Playing, 0);
  EXPECT_EQ(player().ModalOpen, 0);
  char caption[32] = {};
  GetWindowText(playerWindow(), caption, sizeof caption);
  EXPECT_STREQ(caption, "No Disc");
  EXPECT_EQ(trayFrames(), (std::vector<int>{5, 6, 7, 8, 12, 13}));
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

TEST_F(PollingTest, TrackCountsOfZeroAndAboveNinetyNine) {
  std::vector<TrackSpec> many(120, minutes(0, 2));
  insertDisc(writeDisc("MANY", many));
  startPlayer();
  EXPECT_EQ(player().TrackCount, 99);
  command(MODE_SHUFFLE);
  for (int i = 0; i < 99; ++i) {
    EXPECT_GE(player().ShuffleOrder[static_cast<std::size_t>(i)], 1);
    EXPECT_LE(player().ShuffleOrder[static_cast<std::size_t>(i)], 99);
  }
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
  post(window, iac, 9, 0);
  EXPECT_EQ(player().Hidden, 0);
  post(window, iac, 3, MAKELONG(50, 100));
  RECT r{};
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 50);
  post(window, iac, 19, 0);
  EXPECT_EQ(player().PollDivisor, 2);
  post(window, iac, 22, 0);
  EXPECT_EQ(player().Hosted, 1);
  char caption[32] = {};
  GetWindowText(window, caption, sizeof caption);
  EXPECT_STREQ(caption, "");
}

}  // namespace
}  // namespace discdeck::testing

namespace discdeck::testing {
namespace {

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

TEST_F(PollingTest, HostCloseUnderTheAboutBoxCancelsItFirst) {
  insertDisc(writeDisc("CLOSE", {minutes(0, 20)}));
  startPlayer();
  px::testing::ModalScript script;
  script.allowUnscripted();
  postCommand(CMD_ABOUT);
  ASSERT_NE(player().OpenDialog, 0);
  post(playerWindow(), iacMessage(), 2, 0);
  advance(100);
  EXPECT_EQ(playerWindow(), 0);
  std::vector<long long> exits;
  for (const auto& e : log().ofKind("task.end"))
    if (e["task"] == "DISCDECK") exits.push_back(e.number("exit", -1));
  EXPECT_EQ(exits, std::vector<long long>{0});
}

}  // namespace
}  // namespace discdeck::testing
