// The transport on real discs: position arithmetic, held seeking, the data-track rules and
// the chaining at the end of a play.
#include "discdeck/tests/player_fixture.h"

#include "discdeck/player_state.h"
#include "discdeck/transport/positions.h"

#include "platform/core/failures.h"
#include "platform/mmsystem/mci.h"
#include "platform/testing/modal.h"

#include "platform/hw/cdrom.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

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

// Normal order with repeat all: after the last track the disc stops and starts again from
// the first audio track.
TEST_F(TransportTest, RepeatAllStartsTheDiscAgainAfterItsLastTrack) {
  insertDisc(writeDisc("AGAIN", {minutes(0, 3), minutes(0, 3), minutes(0, 3)}));
  startPlayer();
  command(CMD_REPEAT_ALL);
  ASSERT_EQ(player().RepeatAll, 1);
  command(CMD_PLAY);
  advance(3500);
  advance(3500);
  EXPECT_EQ(player().CurrentTrack, 3);
  clearMci();
  recordCommands();
  advance(2500);  // the last track ends (a second before its length)
  EXPECT_EQ(recordedCommands(), (std::vector<int>{CMD_STOP, CMD_PLAY}));
  EXPECT_EQ(player().CurrentTrack, 1);
  EXPECT_EQ(player().Playing, 1);
  const auto played = plays();
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(played.back().range, rangeTo(tmsf(2, 0, 0, 0)));
  EXPECT_NE(played.back().flags & 1u, 0u);
}

// A program plays its entries in order; at its end it stops and leaves program mode, or, with
// repeat all, goes on from its first entry.
TEST_F(TransportTest, ProgramEndsOrStartsAgainWithRepeatAll) {
  insertDisc(writeDisc("PROGEND", {minutes(0, 3), minutes(0, 3), minutes(0, 3)}));
  startPlayer();
  for (const bool repeatAll : {false, true}) {
    SCOPED_TRACE(repeatAll ? "repeat all" : "once");
    if (repeatAll) command(CMD_REPEAT_ALL);
    player().Program[0] = 3;
    player().Program[1] = 1;
    player().ProgramLength = 2;
    command(MODE_PROGRAM);
    ASSERT_EQ(player().CurrentTrack, 3);
    advance(2500);  // track 3, the disc's last, ends a second early
    EXPECT_EQ(player().CurrentTrack, 1);
    EXPECT_EQ(player().OrderIndex, 1);
    clearMci();
    advance(3500);  // track 1 ends: the program's last entry
    if (repeatAll) {
      EXPECT_EQ(player().CurrentTrack, 3);
      EXPECT_EQ(player().OrderIndex, 0);
      EXPECT_EQ(player().Playing, 1);
      ASSERT_FALSE(plays().empty());
      EXPECT_EQ(plays().back().range, rangeOf(tmsf(3, 0, 0, 12), tmsf(3, 0, 2, 0)));
      command(CMD_STOP);
    } else {
      EXPECT_EQ(player().Playing, 0);
      EXPECT_EQ(player().PlayMode, MODE_NORMAL);
      for (const auto& call : plays()) EXPECT_EQ(call.flags & 1u, 0u) << call.range;  // nothing played on
    }
  }
}

// Shuffle plays every track once, then stops; with repeat all a new order starts.
TEST_F(TransportTest, ShuffleEndsOrMakesANewOrderWithRepeatAll) {
  insertDisc(writeDisc("SHUFEND", {minutes(0, 3), minutes(0, 3), minutes(0, 3)}));
  startPlayer();
  for (const bool repeatAll : {false, true}) {
    SCOPED_TRACE(repeatAll ? "repeat all" : "once");
    if (repeatAll) command(CMD_REPEAT_ALL);
    command(MODE_SHUFFLE);
    ASSERT_EQ(player().PlayMode, MODE_SHUFFLE);
    std::vector<int> tracks = {player().CurrentTrack};
    for (int ended = 1; ended <= 2; ++ended) {
      ASSERT_TRUE(runUntil([&] { return player().OrderIndex == ended; }, 4000));
      tracks.push_back(player().CurrentTrack);
    }
    std::sort(tracks.begin(), tracks.end());
    EXPECT_EQ(tracks, (std::vector<int>{1, 2, 3}));  // each track once
    recordCommands();
    ASSERT_TRUE(runUntil([&] { return !recordedCommands().empty(); }, 4000));  // the last entry ends
    advance(2000);  // a new order, if any, is under way
    const std::vector<int> ending = recordedCommands();
    ASSERT_GE(ending.size(), 1u);
    EXPECT_EQ(ending.front(), CMD_STOP);
    if (repeatAll) {
      EXPECT_NE(std::find(ending.begin(), ending.end(), MODE_SHUFFLE), ending.end());
      EXPECT_EQ(player().PlayMode, MODE_SHUFFLE);
      EXPECT_EQ(player().Playing, 1);
      EXPECT_EQ(player().OrderIndex, 0);
      command(CMD_STOP);
    } else {
      EXPECT_EQ(std::find(ending.begin(), ending.end(), MODE_SHUFFLE), ending.end());
      EXPECT_EQ(player().PlayMode, MODE_NORMAL);
      EXPECT_EQ(player().Playing, 0);
    }
  }
}

// Intro scan plays ten seconds of each track; after the last it stops in normal order, or,
// with repeat all, scans the disc again.
TEST_F(TransportTest, IntroScanEndsOrScansAgainWithRepeatAll) {
  insertDisc(writeDisc("INTROEND", {minutes(0, 12), minutes(0, 12), minutes(0, 12)}));
  startPlayer();
  for (const bool repeatAll : {false, true}) {
    SCOPED_TRACE(repeatAll ? "repeat all" : "once");
    if (repeatAll) command(CMD_REPEAT_ALL);
    command(MODE_INTRO);
    ASSERT_EQ(player().PlayMode, MODE_INTRO);
    EXPECT_EQ(player().CurrentTrack, 1);
    advance(10200);
    EXPECT_EQ(player().CurrentTrack, 2);
    EXPECT_EQ(plays().back().range, rangeOf(tmsf(2, 0, 0, 12), tmsf(2, 0, 10, 0)));
    advance(10200);
    EXPECT_EQ(player().CurrentTrack, 3);
    clearMci();
    advance(10200);  // the last track's ten seconds end
    if (repeatAll) {
      EXPECT_EQ(player().PlayMode, MODE_INTRO);
      EXPECT_EQ(player().CurrentTrack, 1);
      EXPECT_EQ(player().Playing, 1);
      ASSERT_FALSE(plays().empty());
      EXPECT_EQ(plays().back().range, rangeOf(tmsf(1, 0, 0, 12), tmsf(1, 0, 10, 0)));
      command(CMD_STOP);
    } else {
      EXPECT_EQ(player().PlayMode, MODE_NORMAL);
      EXPECT_EQ(player().Playing, 0);
      for (const auto& call : plays()) EXPECT_EQ(call.flags & 1u, 0u) << call.range;
    }
  }
}

// Only a play that ran to its end moves the order on: a play cut by a pause (aborted) or by a
// new play (superseded) reports so, and the player does not chain.
TEST_F(TransportTest, SupersededOrAbortedPlaysNeverChain) {
  insertDisc(writeDisc("CUT", {minutes(0, 30), minutes(0, 30), minutes(0, 30)}));
  startPlayer();
  command(CMD_PLAY);
  const auto notified = [this](WPARAM code) {
    std::size_t n = 0;
    for (const auto& e : log().ofKind("mci"))
      if (e.number("notification", -1) == static_cast<long long>(code) && e["delivered"] == "true") ++n;
    return n;
  };
  struct Step {
    const char* name;
    WORD command;
    WPARAM cut;      // the notification the cut play sends
    int track;       // the current track afterwards
  };
  const Step steps[] = {
      {"play again while playing", CMD_PLAY, MCI_NOTIFY_SUPERSEDED, 1},
      {"pause", CMD_PAUSE, MCI_NOTIFY_ABORTED, 1},
      {"play on", CMD_PLAY, 0, 1},
      {"next while playing", CMD_NEXT, MCI_NOTIFY_ABORTED, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    clearMci();
    command(step.command);
    advance(1000);
    if (step.cut != 0) {
      EXPECT_EQ(notified(step.cut), 1u);
    }
    EXPECT_EQ(notified(MCI_NOTIFY_SUCCESSFUL), 0u);
    EXPECT_EQ(player().CurrentTrack, step.track);
    std::size_t notifiedPlays = 0;
    for (const auto& call : plays()) notifiedPlays += (call.flags & 1u) != 0;
    EXPECT_LE(notifiedPlays, 1u);  // only the command's own play, none chained
  }
}

// Discs whose end is unusual, each played as a user would, must end their order without an
// error box: a last track shorter than two seconds (no second to spare before its end), a
// last track that is data, an intro on a last track shorter than ten seconds.
TEST_F(TransportTest, UnusualLastTracksPlayAndEndQuietly) {
  constexpr WORD kKeyTwo = 102;
  struct Case {
    const char* name;
    std::vector<TrackSpec> disc;
    std::vector<WORD> commands;   // after the start, 200 ms apart
    std::string lastPlay;         // the range of the last notified play
  };
  const TrackSpec shortLast = minutes(0, 1, 37);   // 1.5 s
  const Case cases[] = {
      {"1.5 s last track at the end of normal play", {minutes(0, 3), shortLast}, {CMD_PLAY},
       rangeTo(tmsf(2, 0, 1, 37))},
      {"1.5 s last track with Play", {minutes(0, 3), shortLast}, {CMD_NEXT, CMD_PLAY}, rangeTo(tmsf(2, 0, 1, 37))},
      {"1.5 s last track from the keypad", {minutes(0, 3), shortLast}, {CMD_PLAY, kKeyTwo},
       rangeTo(tmsf(2, 0, 1, 37))},
      {"a data track last", {minutes(0, 3), minutes(0, 3), minutes(0, 3, 0, false)}, {CMD_PLAY},
       rangeTo(tmsf(3, 0, 0, 0))},
      {"intro on a 4 s last track", {minutes(0, 12), minutes(0, 4)}, {MODE_INTRO},
       rangeOf(tmsf(2, 0, 0, 12), tmsf(2, 0, 3, 0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    insertDisc(writeDisc("ENDING", c.disc));
    startPlayer();
    clearMci();
    for (WORD id : c.commands) {
      command(id);
      advance(200);
    }
    ASSERT_TRUE(runUntil([] { return player().Playing == 0 && player().Paused == 0; }, 20000));
    std::string lastNotified;
    for (const auto& call : plays())
      if (call.flags & 1u) lastNotified = call.range;
    EXPECT_EQ(lastNotified, c.lastPlay);
    EXPECT_EQ(player().PlayMode, MODE_NORMAL);
    EXPECT_EQ(boxCount("common.mci"), 0u);
    post(playerWindow(), iacMessage(), 2, 0);
    ejectDisc();
    log().clear();
  }
}

// Shuffle on a disc whose track 1 is data passes over that entry; wherever it lies in the
// order, the shuffle stops after the last audio entry (repeat all off) instead of waiting
// for an index it never reaches.
TEST_F(TransportTest, ShuffleOnADataFirstDiscStopsAfterItsLastAudioEntry) {
  insertDisc(writeDisc("SHUFDATA", {minutes(0, 10, 0, false), minutes(0, 3), minutes(0, 3), minutes(0, 3)}));
  startPlayer();
  ASSERT_EQ(player().FirstAudioTrack, 2);
  struct Case {
    const char* name;
    std::vector<BYTE> order;   // the first entry is the track the shuffle started with
  };
  const Case cases[] = {
      {"data track last in the order", {2, 3, 4, 1}},
      {"data track in the middle", {3, 1, 4, 2}},
      {"data track second", {4, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    command(MODE_SHUFFLE);
    ASSERT_EQ(player().PlayMode, MODE_SHUFFLE);
    // The order is the player's own random one; this case's order takes its place, starting
    // with the track already under way.
    std::vector<BYTE> order = c.order;
    std::swap(*std::find(order.begin(), order.end(), static_cast<BYTE>(player().CurrentTrack)), order[0]);
    std::copy(order.begin(), order.end(), player().ShuffleOrder.begin());
    std::vector<int> played = {player().CurrentTrack};
    const bool ended = runUntil([&] {
      if (player().Playing == 0) return true;
      if (played.back() != player().CurrentTrack) played.push_back(player().CurrentTrack);
      return false;
    }, 15000);
    ASSERT_TRUE(ended) << "the shuffle never stopped";
    std::vector<int> audio;
    for (BYTE t : order)
      if (t != 1) audio.push_back(t);
    EXPECT_EQ(played, audio);
    EXPECT_EQ(player().PlayMode, MODE_NORMAL);
    EXPECT_EQ(boxCount("common.mci"), 0u);
  }
}

// Data tracks wherever they stand: every order plays each audio track once and none of the
// data tracks, and ends without a box. The program holds every track of the disc.
TEST_F(TransportTest, DataTracksAnywhereArePassedOverInEveryOrder) {
  const TrackSpec a = minutes(0, 3);
  const TrackSpec data = minutes(0, 3, 0, false);
  struct Disc {
    const char* name;
    std::vector<TrackSpec> tracks;
  };
  const Disc discs[] = {
      {"data track 3 of 4", {a, a, data, a}},
      {"data track 4 of 5", {a, a, a, data, a}},
      {"data tracks 1 and 3", {data, a, data, a}},
  };
  const WORD modes[] = {MODE_NORMAL, MODE_SHUFFLE, MODE_INTRO, MODE_PROGRAM};
  for (const Disc& disc : discs) {
    std::vector<int> audio;
    for (std::size_t i = 0; i < disc.tracks.size(); ++i)
      if (disc.tracks[i].audio) audio.push_back(static_cast<int>(i) + 1);
    for (WORD mode : modes) {
      SCOPED_TRACE(std::string(disc.name) + ", mode " + std::to_string(mode));
      insertDisc(writeDisc("MIDDATA", disc.tracks));
      startPlayer();
      clearMci();
      if (mode == MODE_PROGRAM) {
        player().ProgramLength = static_cast<int>(disc.tracks.size());
        for (int t = 1; t <= player().ProgramLength; ++t) player().Program[static_cast<std::size_t>(t - 1)] = static_cast<BYTE>(t);
      }
      command(mode == MODE_NORMAL ? CMD_PLAY : mode);
      std::vector<int> played = {player().CurrentTrack};
      const bool ended = runUntil([&] {
        if (player().Playing == 0) return true;
        if (played.back() != player().CurrentTrack) played.push_back(player().CurrentTrack);
        return false;
      }, 30000);
      ASSERT_TRUE(ended) << "the order never ended";
      if (mode == MODE_SHUFFLE) std::sort(played.begin(), played.end());
      EXPECT_EQ(played, audio);
      EXPECT_EQ(boxCount("common.mci"), 0u);
      for (const auto& call : plays()) {
        if (!(call.flags & 1u) || call.range.rfind("from ", 0) != 0) continue;
        const int from = tmsfTrack(static_cast<DWORD>(std::stoul(call.range.substr(5))));
        EXPECT_TRUE(disc.tracks[static_cast<std::size_t>(from - 1)].audio) << call.range;
      }
      post(playerWindow(), iacMessage(), 2, 0);
      ejectDisc();
      log().clear();
    }
  }
}

// Each shuffle order starts with an audio track, so the first probe never meets a data
// track; a new order comes with every start, at another time of day.
TEST_F(TransportTest, ShuffleNeverStartsOnADataTrack) {
  const TrackSpec a = minutes(0, 30);
  const TrackSpec data = minutes(0, 30, 0, false);
  insertDisc(writeDisc("SHUFMID", {a, data, a, data, a}));
  startPlayer();
  for (int start = 0; start < 8; ++start) {
    command(MODE_SHUFFLE);
    ASSERT_EQ(player().PlayMode, MODE_SHUFFLE) << "start " << start;
    EXPECT_EQ(player().ShuffleOrder[0] % 2, 1) << "start " << start;
    command(CMD_STOP);
    advance(1000);
  }
  EXPECT_EQ(boxCount("common.mci"), 0u);
}

// Intro plays ten seconds of each track, or a shorter track to its own end, never into the
// next track; a data track between them is passed over.
TEST_F(TransportTest, IntroStopsAtTheEndOfShortTracks) {
  insertDisc(writeDisc("SHORTS", {minutes(0, 4), minutes(0, 12), minutes(0, 5, 0, false), minutes(0, 6)}));
  startPlayer();
  clearMci();
  command(MODE_INTRO);
  ASSERT_TRUE(runUntil([] { return player().Playing == 0; }, 30000));
  std::vector<std::string> notified;
  for (const auto& call : plays())
    if (call.flags & 1u) notified.push_back(call.range);
  const std::vector<std::string> expected = {
      rangeOf(tmsf(1, 0, 0, 12), tmsf(2, 0, 0, 0)),    // 4 s: up to track 2's start
      rangeOf(tmsf(2, 0, 0, 12), tmsf(2, 0, 10, 0)),   // 12 s: ten seconds
      rangeOf(tmsf(4, 0, 0, 12), tmsf(4, 0, 5, 0)),    // the last track, 6 s: to its end position
  };
  EXPECT_EQ(notified, expected);
  EXPECT_EQ(boxCount("common.mci"), 0u);
}

// When play fails for good, the box names the play's own error, not the result of the stop
// that follows it.
TEST_F(TransportTest, AFailedPlayShowsItsOwnError) {
  insertDisc(writeDisc("FAILS", {minutes(0, 30)}));
  startPlayer();
  px::testing::ModalScript script;
  script.answerBox("problem with your media device", IDOK);
  px::failures().arm("mm.mci.cdaudio.track1", px::FailureRule::always(MCIERR_HARDWARE));
  command(CMD_PLAY);
  px::failures().disarm("mm.mci.cdaudio.track1");
  const auto boxes = log().ofKind("common.mci");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].number("code"), static_cast<long long>(MCIERR_HARDWARE));
  EXPECT_EQ(boxes[0]["message"], "There is a problem with your media device. Make sure it is working correctly.");
  EXPECT_EQ(player().Playing, 0);
  EXPECT_EQ(script.unscripted(), 0);
}

// The first audio track is looked for over the whole disc: data tracks ahead of it, however
// many, are passed over by Play and by Intro, and nothing fails.
TEST_F(TransportTest, DataTracksAheadOfTheAudioArePassedOverByPlayAndIntro) {
  struct Case {
    const char* name;
    std::vector<TrackSpec> disc;
    int firstAudio;
  };
  const TrackSpec data = minutes(0, 20, 0, false);
  const Case cases[] = {
      {"data, data, audio, audio", {data, data, minutes(0, 30), minutes(0, 30)}, 3},
      {"data, data, data, audio, audio", {data, data, data, minutes(0, 30), minutes(0, 30)}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log().clear();
    insertDisc(writeDisc("DATAFIRST" + std::to_string(&c - cases), c.disc));
    startPlayer();
    EXPECT_EQ(player().FirstAudioTrack, c.firstAudio);

    clearMci();
    command(CMD_PLAY);
    EXPECT_EQ(player().Playing, 1);
    EXPECT_EQ(player().CurrentTrack, c.firstAudio);
    std::vector<std::string> notified;
    for (const auto& call : plays())
      if (call.flags & 1u) notified.push_back(call.range);
    ASSERT_FALSE(notified.empty());
    EXPECT_EQ(notified.front(), rangeTo(tmsf(c.firstAudio + 1, 0, 0, 0)));   // the first audio track, to its end

    command(CMD_STOP);
    clearMci();
    command(MODE_INTRO);
    EXPECT_EQ(player().PlayMode, MODE_INTRO);
    EXPECT_EQ(player().CurrentTrack, c.firstAudio);
    notified.clear();
    for (const auto& call : plays())
      if (call.flags & 1u) notified.push_back(call.range);
    ASSERT_FALSE(notified.empty());
    EXPECT_EQ(notified.front(), rangeOf(tmsf(c.firstAudio, 0, 0, 12), tmsf(c.firstAudio, 0, 10, 0)));
    // Intro goes on to the next audio track.
    advance(10500);
    EXPECT_EQ(player().CurrentTrack, c.firstAudio + 1);
    EXPECT_EQ(boxCount("common.mci"), 0u);
    command(CMD_STOP);
    ejectDisc();
    const HWND window = playerWindow();
    post(window, iacMessage(), IAC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(window));
  }
}

// A track shorter than the frames a play leads in by (12): Intro, Shuffle and normal play
// start within it and go on to the tracks after it. The disc is made by sox as the README
// says, one BIN a track, the second of 10 frames.
TEST_F(TransportTest, AVeryShortTrackDoesNotStopTheOrders) {
  if (!px::testing::requireTool("sox")) return;
  const auto dir = hostPath("C/DISCS");
  std::filesystem::create_directories(dir);
  struct Part {
    const char* bin;
    const char* length;   // sox's synth length
    const char* tone;
  };
  const Part parts[] = {{"T01.BIN", "3", "sine 440"}, {"T02.BIN", "5880s", "sine 660"}, {"T03.BIN", "3", "sine 880"}};
  std::ofstream cue(dir / "SHORT.CUE");
  int number = 1;
  for (const Part& part : parts) {
    const std::string command = std::string("sox -R -r 44100 -c 2 -n -t raw -r 44100 -e signed-integer -b 16 -c 2 -L '") +
                                (dir / part.bin).string() + "' synth " + part.length + " " + part.tone + " vol 0.5";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    cue << "FILE \"" << part.bin << "\" BINARY\n  TRACK 0" << number++ << " AUDIO\n    INDEX 01 00:00:00\n";
  }
  cue.close();
  ASSERT_EQ(std::filesystem::file_size(dir / "T02.BIN"), 10u * 2352u);
  insertDisc((dir / "SHORT.CUE").string());
  startPlayer();
  ASSERT_EQ(player().TrackCount, 3);

  struct Run {
    const char* name;
    WORD command;
  };
  for (const Run run : {Run{"intro", MODE_INTRO}, Run{"shuffle", MODE_SHUFFLE}, Run{"normal", CMD_PLAY}}) {
    SCOPED_TRACE(run.name);
    command(CMD_STOP);
    log().clear();
    clearMci();
    command(run.command);
    ASSERT_TRUE(runUntil([] { return player().Playing == 0; }, 30000));
    // Every track was started by a notified play that lies within the disc's order.
    std::set<int> started;
    for (const auto& call : plays()) {
      if ((call.flags & 1u) == 0) continue;
      const DWORD end = static_cast<DWORD>(std::stoul(call.range.substr(call.range.rfind("to ") + 3)));
      // A play of track t ends at t's end: the next track's start or, for the last, in track 3.
      started.insert(tmsfMinutes(end) == 0 && tmsfSeconds(end) == 0 && tmsfFrames(end) == 0 ? tmsfTrack(end) - 1
                                                                                             : tmsfTrack(end));
    }
    EXPECT_EQ(started, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(boxCount("common.mci"), 0u);
  }
}

// The panel says playing only when the device took the play: Program mode after a play the
// device refused, a disc found playing whose play the player cannot take over, and an Eject
// whose door does not open (the disc plays on in its mode).
TEST_F(TransportTest, PlayingFollowsTheDevicesAnswers) {
  struct Case {
    const char* name;
    std::function<void()> act;   // with the player started on a 3-track disc
    BOOL playing;
    WORD mode;
    std::size_t boxes;           // device error boxes
  };
  // The play starts by `start`, then Eject's door-open request is refused.
  const auto ejectRefusedAfter = [&](WORD start) {
    command(start);
    px::failures().arm("mm.mci.cdaudio.set", px::FailureRule::always(MCIERR_HARDWARE));
    command(CMD_EJECT);
    px::failures().disarm("mm.mci.cdaudio.set");
  };
  const Case cases[] = {
      {"Program mode, the program's play refused",
       [&] {
         player().Program[0] = 2;
         player().Program[1] = 3;
         player().ProgramLength = 2;
         command(CMD_STOP);
         px::failures().arm("mm.mci.cdaudio.play", px::FailureRule::fromNth(2, MCIERR_HARDWARE));   // after the probe
         command(MODE_PROGRAM);
         px::failures().disarm("mm.mci.cdaudio.play");
       },
       0, MODE_NORMAL, 1},
      {"Eject in intro scan, the door does not open", [&] { ejectRefusedAfter(MODE_INTRO); }, 1, MODE_INTRO, 1},
      {"Eject while playing, the door does not open", [&] { ejectRefusedAfter(CMD_PLAY); }, 1, MODE_NORMAL, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log().clear();
    insertDisc(writeDisc("ANSWERS" + std::to_string(&c - cases), {minutes(0, 30), minutes(0, 30), minutes(0, 30)}));
    startPlayer();
    px::testing::ModalScript script;
    script.answerBox("problem with your media device", IDOK, -1);
    c.act();
    EXPECT_EQ(player().Playing, c.playing);
    EXPECT_EQ(player().PlayMode, c.mode);
    EXPECT_EQ(boxCount("common.mci"), c.boxes);
    EXPECT_EQ(px::hw::cdromDrive().mode() == px::hw::CdMode::Playing, c.playing != 0);
    command(CMD_STOP);
    const HWND window = playerWindow();
    post(window, iacMessage(), IAC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(window));
    ejectDisc();
  }
}

// A disc already playing when the player starts is followed only when the device takes the
// player's play to the track's end; otherwise the player does not say it plays.
TEST_F(TransportTest, ADiscFoundPlayingIsFollowedOnlyWhenThePlayIsTaken) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "the play refused" : "the play taken");
    log().clear();
    insertDisc(writeDisc(refused ? "FOUND1" : "FOUND0", {minutes(0, 30), minutes(0, 30)}));
    // Another program plays track 1 from 0:05.
    const std::uint32_t start = px::hw::cdromDrive().disc()->tracks().front().start_frames;
    px::hw::cdromDrive().play(start + 75 * 5, start + 75 * 25);
    if (refused) px::failures().arm("mm.mci.cdaudio.play", px::FailureRule::always(MCIERR_HARDWARE));
    startPlayer();
    px::failures().disarm("mm.mci.cdaudio.play");
    EXPECT_EQ(player().CurrentTrack, 1);
    EXPECT_EQ(player().Playing, refused ? 0 : 1);
    const HWND window = playerWindow();
    post(window, iacMessage(), IAC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(window));
    ejectDisc();
  }
}

// Rewind from a track's first seconds goes on 10 seconds before the end of the track before
// it (for a track shorter than that, at its start); that track plays to its own end and the
// order goes on with the track after it.
TEST_F(TransportTest, RewindIntoThePreviousTrackPlaysItToItsEnd) {
  struct Case {
    const char* name;
    TrackSpec previous;
    int playsForMs;   // how long track 2 plays after the rewind
  };
  const Case cases[] = {
      {"a previous track of 30 s: its last 10 s", minutes(0, 30), 10000},
      {"a previous track of 5 s: all of it", minutes(0, 5), 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log().clear();
    insertDisc(writeDisc("BACK" + std::to_string(&c - cases), {minutes(0, 30), c.previous, minutes(0, 30)}));
    startPlayer();
    command(CMD_PLAY);
    command(CMD_NEXT);
    command(CMD_NEXT);
    ASSERT_EQ(player().CurrentTrack, 3);
    advance(500);
    command(CMD_REWIND);
    EXPECT_EQ(player().CurrentTrack, 2);
    EXPECT_EQ(player().Playing, 1);
    EXPECT_EQ(px::hw::cdromDrive().mode(), px::hw::CdMode::Playing);
    advance(c.playsForMs - 1000);
    EXPECT_EQ(player().CurrentTrack, 2);
    advance(1500);
    EXPECT_EQ(player().CurrentTrack, 3);
    EXPECT_EQ(player().Playing, 1);
    EXPECT_EQ(boxCount("common.mci"), 0u);
    command(CMD_STOP);
    const HWND window = playerWindow();
    post(window, iacMessage(), IAC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(window));
    ejectDisc();
  }
}

}  // namespace
}  // namespace discdeck::testing
