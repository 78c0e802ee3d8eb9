// The transport on real discs: position arithmetic, held seeking, the data-track rules and
// the chaining at the end of a play.
#include "discdeck/tests/player_fixture.h"

#include "discdeck/player_state.h"
#include "discdeck/transport/positions.h"

#include <algorithm>

namespace discdeck::testing {
namespace {

TEST(PositionsTest, ArithmeticCarriesBorrowsAndStopsAtTheTrackStart) {
  struct Case {
    const char* name;
    DWORD got;
    DWORD expected;
  };
  const Case cases[] = {
      {"2:59 + 3 s", TmsfAddSeconds(makeTmsf(4, 2, 59, 10), 3), makeTmsf(4, 3, 2, 10)},
      {"frame 70 + 10", TmsfAddFrames(makeTmsf(2, 0, 7, 70), 10), makeTmsf(2, 0, 8, 5)},
      {"1:00 - 3 s", TmsfSubSeconds(makeTmsf(3, 1, 0, 0), 3), makeTmsf(3, 0, 57, 0)},
      {"0:01:00 - 12 frames", TmsfSubFrames(makeTmsf(3, 0, 1, 0), 12), makeTmsf(3, 0, 0, 63)},
      {"0:00:05 - 12 frames stops at 0", TmsfSubFrames(makeTmsf(3, 0, 0, 5), 12), makeTmsf(3, 0, 0, 0)},
      {"10 s before the end of 0:04", MsfSubSeconds(5, 0 | (4 << 8), 10), makeTmsf(5, 0, 0, 0)},
      {"3:01 - 2 s", MsfSubSeconds(7, 3 | (1 << 8), 2), makeTmsf(7, 2, 59, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
  EXPECT_EQ(MsfDifference(3 | (10 << 8), makeTmsf(1, 3, 20, 0)), 0);
  EXPECT_EQ(MsfDifference(3 | (10 << 8), makeTmsf(1, 1, 20, 0)), makeMs(1, 50));
  EXPECT_EQ(MsAdd(makeMs(1, 50), makeMs(0, 20)), makeMs(2, 10));
}

class TransportTest : public PlayerTest {
 protected:
  // The step of every held fast-forward press after the first, in seconds: each snippet
  // plays 35 frames from the previous position plus the step.
  std::vector<int> heldSteps() {
    std::vector<long> starts;
    for (const auto& call : plays()) {
      if (call.range.rfind("from ", 0) != 0) continue;
      const DWORD from = static_cast<DWORD>(std::stoul(call.range.substr(5)));
      const DWORD to = static_cast<DWORD>(std::stoul(call.range.substr(call.range.find(" to ") + 4)));
      if (TmsfAddFrames(from, 35) != to) continue;
      starts.push_back((tmsfMinutes(from) * 60L + tmsfSeconds(from)) * 75 + tmsfFrames(from));
    }
    std::vector<int> steps;
    for (std::size_t i = 1; i < starts.size(); ++i) steps.push_back(static_cast<int>((starts[i] - starts[i - 1] - 35) / 75));
    return steps;
  }
};

TEST_F(TransportTest, HeldFastForwardGrowsItsStepToFifteen) {
  insertDisc(writeDisc("SEEK", {minutes(5, 0), minutes(5, 0)}));
  startPlayer();
  command(CMD_PLAY);
  player().FastForwardHeld = 1;
  for (int i = 0; i < 16; ++i) command(CMD_FAST_FORWARD);
  const std::vector<int> steps = heldSteps();
  const std::vector<int> expected = {3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15, 15, 15};
  EXPECT_EQ(steps, expected);
}

TEST_F(TransportTest, FastForwardNearTheEndMovesToTheNextTrackButNeverWraps) {
  insertDisc(writeDisc("ENDS", {minutes(0, 30), minutes(0, 30)}));
  startPlayer();
  command(CMD_PLAY);
  // Track 1 at 0:21: a 3-second step reaches the last 10 seconds, so the next track comes.
  for (int i = 0; i < 7; ++i) command(CMD_FAST_FORWARD);
  EXPECT_EQ(player().CurrentTrack, 2);
  // On the last track the steps end at its end: no wrap to track 1, no error box.
  clearMci();
  player().FastForwardHeld = 1;
  for (int i = 0; i < 20; ++i) command(CMD_FAST_FORWARD);
  EXPECT_EQ(player().CurrentTrack, 2);
  EXPECT_EQ(boxCount("common.mci"), 0u);
  for (const auto& call : plays()) {
    const DWORD from = static_cast<DWORD>(std::stoul(call.range.substr(5)));
    EXPECT_EQ(tmsfTrack(from), 2) << call.range;
  }
}

TEST_F(TransportTest, DataTrackOneIsNeverPlayedOutsideProbes) {
  insertDisc(writeDisc("DATA", {minutes(0, 20, 0, false), minutes(0, 30), minutes(0, 30), minutes(0, 30)}));
  startPlayer();
  EXPECT_EQ(player().FirstAudioTrack, 2);
  command(CMD_PLAY);
  EXPECT_EQ(player().CurrentTrack, 2);
  command(CMD_PREVIOUS);
  EXPECT_EQ(player().CurrentTrack, 4);  // previous from 2 goes to the last track
  command(CMD_NEXT);
  EXPECT_EQ(player().CurrentTrack, 2);  // after the last, the first audio track
  command(MODE_SHUFFLE);
  EXPECT_NE(player().ShuffleOrder[0], 1);
  command(CMD_STOP);
  command(MODE_INTRO);
  EXPECT_EQ(player().CurrentTrack, 2);
  // Track 1 appears only in the short waited probes (from frame 10 on), never played on.
  for (const auto& call : plays()) {
    if (call.range.empty()) continue;
    const std::size_t to = call.range.find(" to ");
    const DWORD end = static_cast<DWORD>(std::stoul(call.range.substr(to + 4)));
    if (tmsfTrack(end) != 1) continue;
    EXPECT_EQ(call.flags & 1u, 0u) << call.range;          // waited, never notified
    EXPECT_EQ(tmsfSeconds(end) + tmsfMinutes(end), 0) << call.range;  // within the first second
  }
}

TEST_F(TransportTest, PlayEndChainsPerModeAndRepeatPlaysOnceMore) {
  insertDisc(writeDisc("CHAIN", {minutes(0, 3), minutes(0, 3), minutes(0, 3)}));
  startPlayer();
  command(CMD_PLAY);
  player().RepeatTrack = 1;
  advance(3500);  // track 1 ends: repeated once
  EXPECT_EQ(player().CurrentTrack, 1);
  EXPECT_EQ(player().RepeatTrack, 0);
  advance(3500);  // then the order goes on
  EXPECT_EQ(player().CurrentTrack, 2);
  advance(6500);  // tracks 2 and 3 end: the player stops
  EXPECT_EQ(player().Playing, 0);
}

}  // namespace
}  // namespace discdeck::testing
