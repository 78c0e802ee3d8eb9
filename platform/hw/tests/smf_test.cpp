/*
 * Tests the standard MIDI file reader, the song's tick-to-time conversions and the player. Files
 * are built byte by byte from small helpers that encode delta numbers, big-endian fields, tempo
 * and end-of-track meta events, and the MThd and MTrk chunks. The reader tests cover tempo maps,
 * SMPTE divisions, saturation past 64 bits, a single walk over many tempo changes, the event
 * limit, the RMID wrapper and error messages. The player tests run against the machine clock and
 * check when each message reaches a MidiCaptureSink.
 */
#include "platform/hw/smf.h"

#include "platform/hw/tests/audio_test_util.h"
#include "platform/testing/fixture.h"

#include <limits>

namespace px::hw {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Emits 7-bit groups, most significant first, with 0x80 set on every byte but the last. For 960 =
// 7 × 128 + 64 this gives {0x87, 0x40}; 0 gives {0x00}.
Bytes vlq(std::uint32_t n) {
  Bytes out{static_cast<std::uint8_t>(n & 0x7F)};
  for (n >>= 7; n; n >>= 7) out.insert(out.begin(), static_cast<std::uint8_t>((n & 0x7F) | 0x80));
  return out;
}
// Writes the low `bytes` bytes of v, most significant first, so be(6, 4) is {0, 0, 0, 6}.
Bytes be(std::uint32_t v, int bytes) {
  Bytes out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return out;
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Tempo is meta FF 51 with three bytes of microseconds per quarter; 500000 is 120 bpm.
Bytes tempo(std::uint32_t delta, std::uint32_t us) { return cat({vlq(delta), {0xFF, 0x51, 0x03}, be(us, 3)}); }
Bytes endOfTrack(std::uint32_t delta = 0) { return cat({vlq(delta), {0xFF, 0x2F, 0x00}}); }
// The chunk length counts only the event bytes after the 8-byte MTrk header.
Bytes track(const Bytes& events) { return cat({{'M', 'T', 'r', 'k'}, be(static_cast<std::uint32_t>(events.size()), 4), events}); }
Bytes header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division) {
  return cat({{'M', 'T', 'h', 'd'}, be(6, 4), be(format, 2), be(tracks, 2), be(division, 2)});
}

// Copies the song's message view into a vector so that EXPECT_EQ can compare bytes.
Bytes messageOf(const MidiSong& song, std::size_t event) {
  const auto bytes = song.message(event);
  return Bytes(bytes.begin(), bytes.end());
}

// The 960-tick note at 480 per quarter and 120 bpm: 1000 ms.
Bytes oneNote() {
  // The whole file is 42 bytes: 14 of header, 8 of track header and 20 of events.
  const Bytes ev = cat({tempo(0, 500000), {0x00, 0x90, 0x3C, 0x40}, vlq(960), {0x80, 0x3C, 0x00}, endOfTrack()});
  return cat({header(0, 1, 480), track(ev)});
}

TEST(SmfReader, OneNoteFileLastsOneSecond) {
  const MidiSong song = parseMidiFile(oneNote());
  // 960 ticks at 480 a quarter is two quarters, and 2 × 500 ms is 1000 ms. The tempo and
  // end-of-track metas are not among the two events.
  EXPECT_EQ(song.length_ticks, 960u);
  EXPECT_EQ(song.length_ms(), 1000u);
  EXPECT_EQ(song.tempoBpmAt(0), 120u);
  ASSERT_EQ(song.events.size(), 2u);
  EXPECT_EQ(song.events[1].tick, 960u);
  EXPECT_EQ(messageOf(song, 1), (Bytes{0x80, 0x3C, 0x00}));
}

TEST(SmfReader, TempoChangesShapeTheTickToTimeMap) {
  // Format 1: a tempo track (120 bpm, then 60 bpm from tick 480) and a note track with
  // running status; 96 ticks a quarter... here 480.
  const Bytes tempoTrack = cat({tempo(0, 500000), tempo(480, 1000000), endOfTrack()});
  // After the first note-on, {0x3E, 0x40} reuses status 0x90 by running status, and the note-offs
  // are 0x90 with velocity 0. That puts events at ticks 0, 480, 960 and 960, and the end at 1440.
  const Bytes notes = cat({{0x00, 0x90, 0x3C, 0x40}, vlq(480), {0x3E, 0x40}, vlq(480), {0x3C, 0x00, 0x00, 0x3E, 0x00},
                           endOfTrack(480)});
  const MidiSong song = parseMidiFile(cat({header(1, 2, 480), track(tempoTrack), track(notes)}));
  EXPECT_EQ(song.format, 1);
  EXPECT_EQ(song.length_ticks, 1440u);
  struct Case {
    std::uint64_t tick, ms;
  };
  // Up to tick 480 a quarter is 500 ms, so tick 240 is 250 ms. After that a quarter is 1000 ms, so
  // 720 is 500 + 500 = 1000 ms and 1440 is 500 + 2000 = 2500 ms; each case must also convert back
  // exactly.
  for (const Case c : {Case{0, 0}, Case{240, 250}, Case{480, 500}, Case{720, 1000}, Case{960, 1500}, Case{1440, 2500}}) {
    EXPECT_EQ(song.ticksToMs(c.tick), c.ms) << c.tick;
    EXPECT_EQ(song.msToTicks(c.ms), c.tick) << c.ms;
  }
  EXPECT_EQ(song.length_ms(), 2500u);
  EXPECT_EQ(song.tempoBpmAt(479), 120u);
  EXPECT_EQ(song.tempoBpmAt(480), 60u);
  ASSERT_EQ(song.events.size(), 4u);
  EXPECT_EQ(messageOf(song, 1), (Bytes{0x90, 0x3E, 0x40}));  // running status restored
  EXPECT_EQ(song.events[3].tick, 960u);
}

TEST(SmfReader, SmpteDivisionCountsTicksInRealTime) {
  // 25 frames a second x 40 ticks a frame = 1 ms a tick; tempo events do not matter.
  const std::uint16_t division = static_cast<std::uint16_t>((0x100 - 25) << 8 | 40);
  const Bytes ev = cat({tempo(0, 1000000), {0x00, 0x90, 0x3C, 0x40}, vlq(1500), {0x80, 0x3C, 0x00}, endOfTrack()});
  const MidiSong song = parseMidiFile(cat({header(0, 1, division), track(ev)}));
  EXPECT_TRUE(song.smpte());
  EXPECT_EQ(song.length_ms(), 1500u);
  EXPECT_EQ(song.msToTicks(700), 700u);
}

// Absurd files (the slowest tempo, one tick a quarter, the longest deltas) run past 64 bits of
// microseconds: their times stop at the largest value instead of wrapping round to short ones.
TEST(SmfReader, TimesPast64BitsSaturateAndNeverGoBack) {
  constexpr std::uint64_t kLongest = std::numeric_limits<std::uint64_t>::max();
  // 0xFFFFFF is the largest tempo three bytes can hold, and a division of 1 is one tick a quarter.
  Bytes events = tempo(0, 0xFFFFFF);
  const Bytes longRest = cat({vlq(0x0FFFFFFF), {0xFF, 0x01, 0x00}});  // an empty text event
  for (int i = 0; i < 5000; ++i) events.insert(events.end(), longRest.begin(), longRest.end());
  events = cat({events, endOfTrack()});
  const MidiSong slow = parseMidiFile(cat({header(0, 1, 1), track(events)}));
  // 5000 × 0x0FFFFFFF ticks × 0xFFFFFF µs is about 5000 × 2^52, or 2^64.3 µs, which is past what a
  // uint64 can hold.
  EXPECT_EQ(slow.length_ticks, 5000ull * 0x0FFFFFFF);
  EXPECT_EQ(slow.ticksToUs(slow.length_ticks), kLongest);
  EXPECT_EQ(slow.length_ms(), kLongest / 1000);
  std::uint64_t previous = 0;
  // Seventeen sample points from 0 to the end must never give an earlier time than the one before.
  for (std::uint64_t tick = 0; tick <= slow.length_ticks; tick += slow.length_ticks / 16) {
    EXPECT_GE(slow.ticksToUs(tick), previous) << tick;
    previous = slow.ticksToUs(tick);
  }
  // Real-time divisions saturate too.
  const std::uint16_t dropFrame = static_cast<std::uint16_t>((0x100 - 29) << 8 | 1);
  Bytes smpteEvents;
  // 70000 rests of 0x0FFFFFFF ticks each, at one tick a frame.
  for (int i = 0; i < 70000; ++i) smpteEvents.insert(smpteEvents.end(), longRest.begin(), longRest.end());
  const MidiSong fast = parseMidiFile(cat({header(0, 1, dropFrame), track(cat({smpteEvents, endOfTrack()}))}));
  EXPECT_EQ(fast.ticksToUs(fast.length_ticks), kLongest / 30'000);
  // A point a 4000th of the way in still lies below the cap, so the end value is not simply every
  // time pinned at the cap.
  EXPECT_LT(fast.ticksToUs(fast.length_ticks / 4000), kLongest / 30'000);
}

// A song of tens of thousands of tempo changes, one before each note: every event's time is
// found in one walk over the map, and agrees with the time of the tick asked for on its own
// and with the sum of ticks x tempo over every earlier change.
TEST(SmfReader, ManyTempoChangesAreWalkedOnceForAllEventTimes) {
  constexpr int kChanges = 40000;
  Bytes events;
  for (int i = 0; i < kChanges; ++i) {
    // The first change comes at tick 0 and each later one 7 ticks on, cycling through 97 tempos
    // from 400000 to 496000 µs.
    const Bytes change = tempo(i == 0 ? 0 : 7, 400000 + static_cast<std::uint32_t>(i % 97) * 1000);
    events.insert(events.end(), change.begin(), change.end());
    // The note-on at delta 0 after each change puts event i at tick 7i, under tempo i.
    events.insert(events.end(), {0x00, 0x90, 0x3C, 0x40});
  }
  events = cat({events, endOfTrack(7)});
  const MidiSong song = parseMidiFile(cat({header(0, 1, 96), track(events)}));
  ASSERT_EQ(song.tempoMap().size(), static_cast<std::size_t>(kChanges));
  ASSERT_EQ(song.events.size(), static_cast<std::size_t>(kChanges));

  TempoCursor cursor(song);
  std::uint64_t scaled = 0;  // the plain sum, kept along the way
  for (std::size_t i = 0; i < song.events.size(); ++i) {
    const std::uint64_t tick = song.events[i].tick;
    // Each 7-tick span is scaled by the tempo in force before this change; dividing the running
    // sum by the division of 96 gives microseconds.
    if (i > 0) scaled += 7ull * song.tempoMap()[i - 1].usPerQuarter;
    const std::uint64_t us = cursor.ticksToUs(tick);
    ASSERT_EQ(us, scaled / 96) << i;
    ASSERT_EQ(song.ticksToUs(tick), us) << i;
  }
  // A step count no larger than the number of changes shows that the cursor walked the map only
  // once across all 40000 lookups.
  EXPECT_LE(cursor.steps(), song.tempoMap().size());
  // The last 7 ticks, up to end-of-track, run at the last tempo.
  EXPECT_EQ(song.length_ms(), (scaled + 7ull * song.tempoMap().back().usPerQuarter) / 96 / 1000);
  // Event 100 runs under 400000 + (100 % 97) × 1000 = 403000 µs a quarter; 60000000 / 403000
  // rounds to 149 bpm.
  EXPECT_EQ(song.tempoBpmAt(song.events[100].tick), (60'000'000u + 403000u / 2) / 403000u);
}

// A file with more events than a song may hold is refused as too large, not read until
// memory runs out.
TEST(SmfReader, FileOfTooManyEventsIsRefusedAsTooLarge) {
  // A program change, then its running-status repeats: two bytes an event.
  auto programChanges = [](std::size_t count) {
    // The first event takes 3 bytes: a delta, 0xC0 and the program. Each repeat takes 2 bytes, a
    // delta of 0 and program 5, and vector initialisation leaves the deltas zero.
    Bytes events(3 + 2 * (count - 1));
    events[0] = 0x00, events[1] = 0xC0, events[2] = 0x05;
    for (std::size_t i = 3; i < events.size(); i += 2) events[i + 1] = 0x05;
    return cat({header(0, 1, 96), track(cat({events, endOfTrack()}))});
  };
  EXPECT_THROW(parseMidiFile(programChanges(kMaxSongEvents + 1)), MidiFileTooLarge);
}

TEST(SmfReader, RmiWrapperHoldsTheSameSong) {
  const Bytes smf = oneNote();
  // RIFF size is left zero. The 3-byte LIST body is padded to 4, and the data chunk's
  // little-endian length fits in its low byte because oneNote is 42 bytes.
  Bytes riff = cat({{'R', 'I', 'F', 'F'}, Bytes(4, 0), {'R', 'M', 'I', 'D'}, {'L', 'I', 'S', 'T'}, {3, 0, 0, 0}, {1, 2, 3, 0},
                    {'d', 'a', 't', 'a'}, {static_cast<std::uint8_t>(smf.size()), 0, 0, 0}, smf});
  EXPECT_EQ(parseMidiFile(riff).length_ms(), 1000u);
  const Bytes noData = cat({{'R', 'I', 'F', 'F'}, Bytes(4, 0), {'R', 'M', 'I', 'D'}});
  // An RMID header with no data chunk has no song to read.
  EXPECT_THROW(parseMidiFile(noData), MidiFileError);
}

TEST(SmfReader, MalformedFilesAreRefusedWithTheReason) {
  const Bytes good = oneNote();
  Bytes truncatedTrack = good;
  truncatedTrack.resize(good.size() - 3);
  Bytes lyingLength = good;
  // Bytes 18 to 21 hold the track length, so this changes the low byte and the 20 event bytes are
  // claimed as 64.
  lyingLength[21] = 0x40;  // track length far past the end
  Bytes shortTrackBody = cat({header(0, 1, 480), track({0x00, 0x90, 0x3C})});
  struct Case {
    const char* name;
    Bytes bytes;
    const char* error;
  };
  // The five-byte number sets the continuation bit on four bytes; the short tempo gives length 2
  // instead of 3; SMPTE 31 encodes a frame rate of 31 frames a second.
  const Case cases[] = {
      {"empty", {}, "MThd"},
      {"truncated header", Bytes(good.begin(), good.begin() + 10), "MThd"},
      {"short header length", cat({{'M', 'T', 'h', 'd'}, be(4, 4), be(0, 2), be(1, 2), be(480, 2)}), "shorter than 6"},
      {"format 2", cat({header(2, 1, 480), track(endOfTrack())}), "format 2"},
      {"no tracks", header(1, 0, 480), "no tracks"},
      {"division 0", cat({header(0, 1, 0), track(endOfTrack())}), "division"},
      {"missing track", cat({header(1, 2, 480), track(endOfTrack())}), "ends before track 1"},
      {"track past end", truncatedTrack, "past the end of the file"},
      {"lying track length", lyingLength, "past the end of the file"},
      {"event cut short", shortTrackBody, "ends inside an event"},
      {"running status first", cat({header(0, 1, 480), track(cat({{0x00, 0x3C, 0x40}, endOfTrack()}))}), "running status"},
      {"five-byte number", cat({header(0, 1, 480), track(cat({{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3C, 0x40}, endOfTrack()}))}),
       "longer than four"},
      {"meta past track", cat({header(0, 1, 480), track({0x00, 0xFF, 0x01, 0x20, 'a'})}), "past the end of the track"},
      {"short tempo", cat({header(0, 1, 480), track(cat({{0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}, endOfTrack()}))}), "tempo"},
      {"SMPTE 31", cat({header(0, 1, static_cast<std::uint16_t>((0x100 - 31) << 8 | 4)), track(endOfTrack())}), "SMPTE"},
      {"not RMID", cat({{'R', 'I', 'F', 'F'}, Bytes(4, 0), {'W', 'A', 'V', 'E'}}), "not RMID"},
  };
  // Each case must throw a MidiFileError whose message contains the expected fragment; returning
  // normally is a failure.
  for (const auto& c : cases) {
    try {
      parseMidiFile(c.bytes);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const MidiFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

TEST(SmfReader, TrackWithoutEndOfTrackEndsAtItsLastByteAndUnknownChunksAreSkipped) {
  const Bytes ev = {0x00, 0x90, 0x3C, 0x40, 0x83, 0x60, 0x80, 0x3C, 0x00};  // 480 ticks, no FF 2F
  // The unknown XYZW chunk of 2 bytes is skipped by its length. 0x83 0x60 is 3 × 128 + 96 = 480
  // ticks, which comes to 500 ms with no tempo event.
  const Bytes song = cat({header(0, 1, 480), {'X', 'Y', 'Z', 'W'}, be(2, 4), {9, 9}, track(ev)});
  EXPECT_EQ(parseMidiFile(song).length_ms(), 500u);
}

class SmfPlayerTest : public px::testing::MachineTest {};

TEST_F(SmfPlayerTest, EventsReachTheSinkAtTheirTimesAndPlayEndsAtTheRangeEnd) {
  const Bytes tempoTrack = cat({tempo(0, 500000), tempo(480, 1000000), endOfTrack()});
  const Bytes notes = cat({{0x00, 0x90, 0x3C, 0x40}, vlq(480), {0x3E, 0x40}, vlq(480), {0x3C, 0x00, 0x00, 0x3E, 0x00},
                           endOfTrack(480)});
  const MidiSong song = parseMidiFile(cat({header(1, 2, 480), track(tempoTrack), track(notes)}));
  MidiCaptureSink sink;
  SmfPlayer player(song, sink);
  TimeMs doneAt = 0;
  // Plays from 0 ms to the song's end; the callback records the clock time at which play finishes.
  player.play(0, song.length_ms(), [&] { doneAt = clock().now(); });
  advance(750);
  EXPECT_EQ(player.position_ms(), 750u);
  // By 750 ms the note-on at tick 0 and the one at tick 480 (500 ms) have been sent.
  ASSERT_EQ(sink.sent().size(), 2u);
  EXPECT_EQ(sink.sent()[1].at_ms, 500u);
  advance(2000);
  ASSERT_EQ(sink.sent().size(), 4u);
  // Both tick-960 events are due at 1500 ms, and play ends at 2500 ms, where the clock-driven
  // position stops.
  EXPECT_EQ(sink.sent()[2].at_ms, 1500u);
  EXPECT_EQ(sink.sent()[3].bytes, (Bytes{0x90, 0x3E, 0x00}));
  EXPECT_EQ(doneAt, 2500u);
  EXPECT_FALSE(player.playing());
  EXPECT_EQ(player.position_ms(), 2500u);
}

TEST_F(SmfPlayerTest, PlayFromAMiddleTimeAndPauseShiftTheEventsInTime) {
  const MidiSong song = parseMidiFile(oneNote());
  MidiCaptureSink sink;
  SmfPlayer player(song, sink);
  player.play(200, 999);  // the note-on at 0 is before the range, the note-off after it
  advance(300);
  player.pause();
  // Position starts at 200 ms and has advanced 300 ms when paused; the 1000 ms of pause does not
  // count.
  EXPECT_EQ(player.position_ms(), 500u);
  advance(1000);
  player.resume();
  advance(498);
  EXPECT_TRUE(player.playing());
  // 500 + 498 is 998, still short of the range end of 999; one more millisecond ends play with no
  // event sent.
  advance(1);
  EXPECT_FALSE(player.playing());
  EXPECT_TRUE(sink.sent().empty());
  player.play(0, 2000);  // to the song's end: its last note-off is sent too
  advance(1000);
  ASSERT_EQ(sink.sent().size(), 2u);
  // at_ms is the machine clock: 300 + 1000 + 498 + 1 = 1799 ms when play restarted, and the
  // note-off follows 1000 ms later.
  EXPECT_EQ(sink.sent()[0].at_ms, 1799u);
  EXPECT_EQ(sink.sent()[1].at_ms, 2799u);
  player.stop();
  // Stopping cancels the player's pending clock event.
  EXPECT_FALSE(clock().nextDue().has_value());
}

TEST_F(SmfPlayerTest, FileWrittenToDiskReadsTheSame) {
  const auto path = machineDir() / "one.mid";
  px::hw::testing::writeBytes(path, oneNote());
  EXPECT_EQ(readMidiFile(path).length_ms(), 1000u);
  // A missing file is reported as a MidiFileError as well.
  EXPECT_THROW(readMidiFile(machineDir() / "none.mid"), MidiFileError);
}

}  // namespace
}  // namespace px::hw
