#include "mmtest.h"

#include "platform/hw/audiomixer.h"
#include "platform/mmsystem/mci.h"
#include "platform/mmsystem/midisynth.h"

#include <cstdlib>
#include <functional>

namespace px::testing {
namespace {

// Standard MIDI Files built byte by byte for the tests.
void put32be(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::vector<std::uint8_t> track(const std::vector<std::uint8_t>& events) {
  std::vector<std::uint8_t> out = {'M', 'T', 'r', 'k'};
  put32be(out, static_cast<std::uint32_t>(events.size()));
  out.insert(out.end(), events.begin(), events.end());
  return out;
}

std::vector<std::uint8_t> smf(std::uint16_t format, std::uint16_t division,
                              const std::vector<std::vector<std::uint8_t>>& tracks) {
  std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<std::uint8_t>(format), 0,
                                   static_cast<std::uint8_t>(tracks.size()), static_cast<std::uint8_t>(division >> 8),
                                   static_cast<std::uint8_t>(division & 0xFF)};
  for (const auto& t : tracks) {
    const auto bytes = track(t);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

// Format 0, 480 ticks a quarter, 120 bpm, a note and the end at tick 1920: 2000 ms.
std::vector<std::uint8_t> formatZero() {
  return smf(0, 480, {{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // tempo 500000
                       0x00, 0x90, 60, 100,                       // note on
                       0x8F, 0x00, 0x80, 60, 0,                   // 1920 ticks later: off
                       0x00, 0xFF, 0x2F, 0x00}});
}

// Format 1, 96 ticks a quarter: 120 bpm for 192 ticks (1000 ms), then 240 bpm for 192 (500 ms).
std::vector<std::uint8_t> formatOne() {
  return smf(1, 96,
             {{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x81, 0x40, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90, 0x00, 0xFF,
               0x2F, 0x00},
              {0x00, 0x90, 64, 90, 0x83, 0x00, 0x80, 64, 0, 0x00, 0xFF, 0x2F, 0x00}});
}

std::vector<std::uint8_t> rmid(const std::vector<std::uint8_t>& song) {
  auto le = [](std::vector<std::uint8_t>& o, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) o.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F'};
  le(out, static_cast<std::uint32_t>(4 + 8 + song.size() + (song.size() & 1)));
  out.insert(out.end(), {'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'});
  le(out, static_cast<std::uint32_t>(song.size()));
  out.insert(out.end(), song.begin(), song.end());
  if (song.size() & 1) out.push_back(0);
  return out;
}

class SequencerTest : public MciTest {
 protected:
  void write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(hostPath("C/TEMP/" + name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  MCIERROR open(const std::string& name, MCIDEVICEID& id) {
    const std::string path = "C:\\TEMP\\" + name;
    MCI_OPEN_PARMS p;
    p.lpstrDeviceType = "sequencer";
    p.lpstrElementName = path.c_str();
    const MCIERROR e = mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, reinterpret_cast<LPARAM>(&p));
    id = p.wDeviceID;
    return e;
  }
  DWORD status(MCIDEVICEID id, DWORD item) {
    MCI_STATUS_PARMS s;
    s.dwItem = item;
    EXPECT_EQ(mciSendCommand(id, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<LPARAM>(&s)), 0u);
    return s.dwReturn;
  }
};

TEST_F(SequencerTest, LengthAndTempoComeFromTheTempoMap) {
  write("ZERO.MID", formatZero());
  write("ONE.MID", formatOne());
  write("WRAP.RMI", rmid(formatOne()));
  struct Case {
    const char* name;
    DWORD length_ms;
    DWORD tempo_bpm;
  };
  for (const Case& c : {Case{"ZERO.MID", 2000, 120}, Case{"ONE.MID", 1500, 120}, Case{"WRAP.RMI", 1500, 120}}) {
    MCIDEVICEID id = 0;
    ASSERT_EQ(open(c.name, id), 0u) << c.name;
    EXPECT_NE(id, 0u);
    MCI_SET_PARMS ms;
    ms.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
    EXPECT_EQ(mciSendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<LPARAM>(&ms)), 0u);
    EXPECT_EQ(status(id, MCI_STATUS_LENGTH), c.length_ms) << c.name;
    EXPECT_EQ(status(id, MCI_SEQ_STATUS_TEMPO), c.tempo_bpm) << c.name;
    EXPECT_EQ(status(id, MCI_SEQ_STATUS_PORT), DWORD{MIDI_MAPPER});
    EXPECT_EQ(status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(mciSendCommand(id, MCI_CLOSE, 0, 0), 0u);
  }
  // Past the tempo change the file runs at 240 beats a minute.
  MCIDEVICEID id = 0;
  ASSERT_EQ(open("ONE.MID", id), 0u);
  MCI_SEEK_PARMS seek;
  seek.dwTo = 1200;
  ASSERT_EQ(mciSendCommand(id, MCI_SEEK, MCI_TO, reinterpret_cast<LPARAM>(&seek)), 0u);
  EXPECT_EQ(status(id, MCI_STATUS_POSITION), 1200u);
  EXPECT_EQ(status(id, MCI_SEQ_STATUS_TEMPO), 240u);
  mciSendCommand(id, MCI_CLOSE, 0, 0);
  EXPECT_EQ(handles().liveCount(HandleType::MciDevice), 0u);
}

// A song longer than 32 bits of milliseconds reports the longest length there is, not the low
// 32 bits of its own (which can be any short time).
TEST_F(SequencerTest, LengthsPast32BitsOfMillisecondsSaturate) {
  struct Case {
    const char* name;
    std::uint32_t delta;
    DWORD length_ms;
  };
  // One tick a quarter at 16.78 s a quarter: 256 ticks are 4295 s, 0x0FFFFFFF ticks 142 years.
  for (const Case& c : {Case{"SHORT.MID", 256, 4294967}, Case{"LONG.MID", 0x0FFFFFFF, 0xFFFFFFFF}}) {
    std::vector<std::uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF};
    std::vector<std::uint8_t> delta;
    for (std::uint32_t n = c.delta; ; n >>= 7) {
      delta.insert(delta.begin(), static_cast<std::uint8_t>((n & 0x7F) | (delta.empty() ? 0 : 0x80)));
      if (n < 0x80) break;
    }
    track.insert(track.end(), delta.begin(), delta.end());
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 1, 'M', 'T', 'r', 'k', 0, 0, 0,
                                      static_cast<std::uint8_t>(track.size())};
    file.insert(file.end(), track.begin(), track.end());
    write(c.name, file);
    MCIDEVICEID id = 0;
    ASSERT_EQ(open(c.name, id), 0u) << c.name;
    MCI_SET_PARMS ms;
    ms.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
    EXPECT_EQ(mciSendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<LPARAM>(&ms)), 0u);
    EXPECT_EQ(status(id, MCI_STATUS_LENGTH), c.length_ms) << c.name;
    EXPECT_EQ(mciSendCommand(id, MCI_CLOSE, 0, 0), 0u);
  }
}

TEST_F(SequencerTest, TempoChangeScalesThePlaybackRate) {
  write("ZERO.MID", formatZero());
  HWND w = startWindow();
  MCIDEVICEID id = 0;
  ASSERT_EQ(open("ZERO.MID", id), 0u);
  const TimeMs start = clock().now();
  ASSERT_EQ(play(id, MCI_NOTIFY, w), 0u);
  clock().advanceTo(start + 500);
  EXPECT_EQ(status(id, MCI_STATUS_POSITION), 500u);
  EXPECT_EQ(status(id, MCI_STATUS_MODE), MCI_MODE_PLAY);
  // Three times the tempo, as the recorder's fast forward does, then back.
  MCI_SEQ_SET_PARMS tempo;
  tempo.dwTempo = 3 * status(id, MCI_SEQ_STATUS_TEMPO);
  ASSERT_EQ(mciSendCommand(id, MCI_SET, MCI_SEQ_SET_TEMPO, reinterpret_cast<LPARAM>(&tempo)), 0u);
  clock().advanceTo(start + 700);
  EXPECT_EQ(status(id, MCI_STATUS_POSITION), 1100u);
  tempo.dwTempo = status(id, MCI_SEQ_STATUS_TEMPO) / 3;
  ASSERT_EQ(mciSendCommand(id, MCI_SET, MCI_SEQ_SET_TEMPO, reinterpret_cast<LPARAM>(&tempo)), 0u);
  clock().advanceTo(start + 1599);
  EXPECT_TRUE(notifications().empty());
  runUntil([&] { return !notifications().empty(); });
  EXPECT_EQ(clock().now(), start + 1600);
  EXPECT_EQ(notifications(), std::vector<WPARAM>{MCI_NOTIFY_SUCCESSFUL});
  EXPECT_EQ(only(MM_MCINOTIFY)[0].lParam, static_cast<LPARAM>(id));
  EXPECT_EQ(status(id, MCI_STATUS_POSITION), 2000u);
  mciSendCommand(id, MCI_CLOSE, 0, 0);
}

TEST_F(SequencerTest, NotificationsForSupersedingAbortingAndWaiting) {
  write("ZERO.MID", formatZero());
  HWND w = startWindow();
  MCIDEVICEID id = 0;
  ASSERT_EQ(open("ZERO.MID", id), 0u);
  ASSERT_EQ(play(id, MCI_NOTIFY, w), 0u);
  ASSERT_EQ(play(id, MCI_NOTIFY | MCI_FROM, w, 1000), 0u);  // supersedes the first
  advance(100);
  ASSERT_EQ(play(id, MCI_FROM, w, 0), 0u);  // no notify: aborts the pending one
  advance(100);
  EXPECT_EQ(notifications(), (std::vector<WPARAM>{MCI_NOTIFY_SUPERSEDED, MCI_NOTIFY_ABORTED}));
  received().clear();

  ASSERT_EQ(play(id, MCI_NOTIFY, w), 0u);
  MCI_GENERIC_PARMS g;
  g.dwCallback = w;
  ASSERT_EQ(mciSendCommand(id, MCI_STOP, MCI_NOTIFY, reinterpret_cast<LPARAM>(&g)), 0u);
  runUntilIdle();
  EXPECT_EQ(notifications(), (std::vector<WPARAM>{MCI_NOTIFY_SUPERSEDED, MCI_NOTIFY_SUCCESSFUL}));
  received().clear();

  // A waited play returns at its end, the clock moved on by its length.
  const TimeMs before = clock().now();
  ASSERT_EQ(play(id, MCI_WAIT | MCI_FROM | MCI_TO, w, 300, 550), 0u);
  EXPECT_EQ(clock().now(), before + 250);
  EXPECT_EQ(status(id, MCI_STATUS_POSITION), 550u);
  EXPECT_EQ(status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
  // Pause and play on from there.
  ASSERT_EQ(play(id, MCI_NOTIFY, w), 0u);
  advance(50);
  ASSERT_EQ(mciSendCommand(id, MCI_PAUSE, 0, 0), 0u);
  EXPECT_EQ(status(id, MCI_STATUS_MODE), MCI_MODE_PAUSE);
  advance(500);
  EXPECT_EQ(status(id, MCI_STATUS_POSITION), 600u);
  EXPECT_EQ(play(id, 0, w, 0, 5000 + 0), 0u);
  EXPECT_EQ(play(id, MCI_TO, w, 0, 5000), MCIERR_OUTOFRANGE);
  mciSendCommand(id, MCI_CLOSE, 0, 0);
  runUntilIdle();
  EXPECT_EQ(notifications(), std::vector<WPARAM>{MCI_NOTIFY_ABORTED});
  EXPECT_GE(log().count("mci"), 10u);
}

TEST_F(SequencerTest, NotificationsToADestroyedWindowAreDropped) {
  write("ZERO.MID", formatZero());
  HWND w = startWindow();
  MCIDEVICEID id = 0;
  ASSERT_EQ(open("ZERO.MID", id), 0u);
  ASSERT_EQ(play(id, MCI_NOTIFY, w), 0u);
  runInTask([&] { PostMessage(w, WM_CLOSE, 0, 0); });
  runUntilIdle();
  ASSERT_FALSE(IsWindow(w));
  advance(3000);
  EXPECT_TRUE(notifications().empty());
  const auto last = log().last("mci");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->number("notification"), MCI_NOTIFY_SUCCESSFUL);
  EXPECT_EQ((*last)["delivered"], "false");
  mciSendCommand(id, MCI_CLOSE, 0, 0);
}

TEST_F(SequencerTest, BadElementsAndPortsAreRefused) {
  write("JUNK.MID", {'M', 'T', 'h', 'd', 0, 0});
  MCIDEVICEID id = 0;
  EXPECT_EQ(open("NONE.MID", id), MCIERR_FILE_NOT_FOUND);
  EXPECT_EQ(open("JUNK.MID", id), MCIERR_INVALID_FILE);
  MCI_OPEN_PARMS p;
  p.lpstrDeviceType = "sequencer";
  EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<LPARAM>(&p)), MCIERR_FILENAME_REQUIRED);
  p.lpstrDeviceType = "videodisc";
  EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<LPARAM>(&p)), MCIERR_INVALID_DEVICE_NAME);
  EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, 0), MCIERR_NULL_PARAMETER_BLOCK);
  EXPECT_EQ(mciSendCommand(0x777, MCI_PLAY, 0, 0), MCIERR_INVALID_DEVICE_ID);

  write("ZERO.MID", formatZero());
  mm::mciSettings().sequencerPort = 2;
  ASSERT_EQ(open("ZERO.MID", id), 0u);
  EXPECT_EQ(status(id, MCI_SEQ_STATUS_PORT), 2u);
  failures().arm("mm.mci.status", FailureRule::nth(1, MCIERR_DEVICE_NOT_READY));
  MCI_STATUS_PARMS s;
  s.dwItem = MCI_STATUS_LENGTH;
  EXPECT_EQ(mciSendCommand(id, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<LPARAM>(&s)), MCIERR_DEVICE_NOT_READY);
  failures().arm("mm.mci.sequencer.play", FailureRule::nth(1));
  EXPECT_EQ(play(id, 0, 0), MCIERR_HARDWARE);
  EXPECT_EQ(mciSendCommand(id, MCI_CLOSE, 0, 0), 0u);

  char text[128];
  EXPECT_TRUE(mciGetErrorString(MCIERR_FILE_NOT_FOUND, text, sizeof text));
  EXPECT_NE(std::string(text).find("file"), std::string::npos);
  EXPECT_FALSE(mciGetErrorString(12345, text, sizeof text));
}

// A format 1 file of `tracks` tracks, each made by `events` (its end of track added), with a
// 16-bit track count.
std::vector<std::uint8_t> manyTracks(std::uint16_t tracks, const std::function<std::vector<std::uint8_t>(int)>& events) {
  std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, static_cast<std::uint8_t>(tracks >> 8),
                                   static_cast<std::uint8_t>(tracks & 0xFF), 0, 96};
  for (int t = 0; t < tracks; ++t) {
    auto body = events(t);
    body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    const auto bytes = track(body);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

// Opening a song is counted, not timed: the sequencer logs how often the song's pools moved
// while its file was read and how many tempo-map entries timing all its events looked at.
// Both stay near what the song holds, however its tracks and tempo changes are laid out.
TEST_F(SequencerTest, OpeningCostsWhatTheSongHoldsNotItsTracksTimesItsTempoChanges) {
  // One track of 40,000 tempo changes, each 7 ticks before a note.
  constexpr int kChanges = 40000;
  write("TEMPI.MID", manyTracks(1, [](int) {
          std::vector<std::uint8_t> events;
          for (int i = 0; i < kChanges; ++i) {
            const std::uint32_t us = 400000 + static_cast<std::uint32_t>(i % 97) * 1000;
            events.insert(events.end(), {static_cast<std::uint8_t>(i == 0 ? 0 : 7), 0xFF, 0x51, 0x03,
                                         static_cast<std::uint8_t>(us >> 16), static_cast<std::uint8_t>(us >> 8),
                                         static_cast<std::uint8_t>(us), 0x00, 0x90, 0x3C, 0x40});
          }
          return events;
        }));
  // 8,192 tracks of four notes each.
  constexpr int kTracks = 8192;
  write("TRACKS.MID", manyTracks(kTracks, [](int t) {
          std::vector<std::uint8_t> events;
          for (int n = 0; n < 4; ++n) {
            const auto key = static_cast<std::uint8_t>(36 + (t + n) % 48);
            events.insert(events.end(), {0x00, 0x90, key, 0x40, 0x60, 0x80, key, 0x00});
          }
          return events;
        }));
  struct Case {
    const char* name;
    long long events;
    long long mostTempoSteps;  // one walk: each entry passed once
    long long mostPoolMoves;   // doubling: a few dozen at most
  };
  for (const Case& c : {Case{"TEMPI.MID", kChanges, kChanges, 64}, Case{"TRACKS.MID", 8LL * kTracks, 1, 64}}) {
    log().clear();
    MCIDEVICEID id = 0;
    ASSERT_EQ(open(c.name, id), 0u) << c.name;
    const auto opened = log().last("midi");
    ASSERT_TRUE(opened) << c.name;
    EXPECT_EQ((*opened)["call"], "open") << c.name;
    EXPECT_EQ(opened->number("events"), c.events) << c.name;
    EXPECT_LE(opened->number("tempo steps", -1), c.mostTempoSteps) << c.name;
    EXPECT_GE(opened->number("tempo steps", -1), 0) << c.name;
    EXPECT_LE(opened->number("pool moves", -1), c.mostPoolMoves) << c.name;
    EXPECT_GE(opened->number("pool moves", -1), 1) << c.name;
    EXPECT_EQ(mciSendCommand(id, MCI_CLOSE, 0, 0), 0u);
  }
}


// Format 1, 96 ticks a quarter: 120 bpm up to tick 192 (1000 ms), 240 bpm after it. A piano
// note sounds from 250 to 750 ms, a second one from 1250 to 1375 ms; the song ends at 1500 ms.
std::vector<std::uint8_t> twoNotes() {
  return smf(1, 96,
             {{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,        // 500000 us a quarter
               0x81, 0x40, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,  // tick 192: 250000
               0x81, 0x40, 0xFF, 0x2F, 0x00},                   // tick 384: end
              {0x00, 0xC0, 0x00,                                // piano
               0x30, 0x90, 60, 110,                             // tick 48: on
               0x60, 0x80, 60, 0,                               // tick 144: off
               0x81, 0x10, 0x90, 64, 110,                       // tick 288: on
               0x30, 0x80, 64, 0,                               // tick 336: off
               0x30, 0xFF, 0x2F, 0x00}});                       // tick 384: end
}

// The sequencer's sound in the wave output, kept in memory.
class SequencerSoundTest : public SequencerTest {
 protected:
  void SetUp() override {
    SequencerTest::SetUp();
    auto sink = std::make_unique<hw::MemorySink>();
    sink_ = sink.get();
    mm::setWaveOutSink(std::move(sink));
    write("TWO.MID", twoNotes());
  }

  // False (skipped, or failed under CI) when the host has no General MIDI bank.
  static bool haveBank() {
    std::string why;
    mm::MidiSynth* synth = mm::borrowMidiSynth(why);
    if (synth) {
      mm::returnMidiSynth(synth);
      return true;
    }
    const char* ci = std::getenv("CI");
    if (ci && std::string(ci) == "true") ADD_FAILURE() << why;
    return false;
  }

  std::size_t frames() const { return sink_->bytes().size() / 4; }
  // Length of the output in milliseconds of the render rate.
  double length_ms() const { return static_cast<double>(frames()) * 1000.0 / mm::kMidiRenderFormat.rate_hz; }
  // The loudest sample in [from_ms, to_ms) of the output, either channel.
  int peak(double from_ms, double to_ms) const {
    const auto& b = sink_->bytes();
    const auto first = static_cast<std::size_t>(from_ms * mm::kMidiRenderFormat.rate_hz / 1000) * 2;
    const auto last = std::min(static_cast<std::size_t>(to_ms * mm::kMidiRenderFormat.rate_hz / 1000) * 2, b.size() / 2);
    int loudest = 0;
    for (std::size_t i = first; i < last; ++i) {
      const auto v = static_cast<std::int16_t>(b[2 * i] | b[2 * i + 1] << 8);
      loudest = std::max(loudest, std::abs(static_cast<int>(v)));
    }
    return loudest;
  }
  // Where the output first rises above a whisper, in milliseconds from `from_ms`.
  double onset_ms(double from_ms) const {
    const auto& b = sink_->bytes();
    for (auto i = static_cast<std::size_t>(from_ms * mm::kMidiRenderFormat.rate_hz / 1000) * 2; i < b.size() / 2; ++i) {
      const auto v = static_cast<std::int16_t>(b[2 * i] | b[2 * i + 1] << 8);
      if (std::abs(static_cast<int>(v)) > kWhisper) return static_cast<double>(i / 2) * 1000.0 / mm::kMidiRenderFormat.rate_hz;
    }
    return -1;
  }
  void playToEnd(MCIDEVICEID id, HWND w) {
    ASSERT_EQ(play(id, MCI_NOTIFY, w), 0u);
    runUntil([&] { return !notifications().empty(); });
  }

  static constexpr int kWhisper = 64;   // above FluidSynth's dither, far below a note
  static constexpr double kBlock_ms = 20;  // the output is fed in blocks of this much clock time
  hw::MemorySink* sink_ = nullptr;
};

TEST_F(SequencerSoundTest, ASongIsHeardForItsLengthWithItsNotesWhereTheTempoMapPutsThem) {
  if (!haveBank()) GTEST_SKIP() << "no General MIDI instrument bank on this host";
  HWND w = startWindow();
  MCIDEVICEID id = 0;
  ASSERT_EQ(open("TWO.MID", id), 0u);
  playToEnd(id, w);
  EXPECT_EQ(sink_->format(), mm::kMidiRenderFormat);
  EXPECT_EQ(sink_->streamsBegun(), 1);
  EXPECT_EQ(sink_->streamsEnded(), 1);
  EXPECT_NEAR(length_ms(), 1500, kBlock_ms);
  EXPECT_LE(peak(0, 249), kWhisper);
  EXPECT_GT(peak(260, 700), 1000);
  EXPECT_NEAR(onset_ms(0), 250, 5);
  // The second note sits at 1250 ms only when the change to 240 bpm is followed.
  EXPECT_LE(peak(1200, 1249), kWhisper);
  EXPECT_NEAR(onset_ms(1200), 1250, 5);
  mciSendCommand(id, MCI_CLOSE, 0, 0);
}

TEST_F(SequencerSoundTest, PauseIsASilentGapAndTempoScalesTheOutput) {
  if (!haveBank()) GTEST_SKIP() << "no General MIDI instrument bank on this host";
  HWND w = startWindow();
  MCIDEVICEID id = 0;
  ASSERT_EQ(open("TWO.MID", id), 0u);
  const TimeMs start = clock().now();
  ASSERT_EQ(play(id, MCI_NOTIFY, w), 0u);
  clock().advanceTo(start + 400);
  ASSERT_EQ(mciSendCommand(id, MCI_PAUSE, 0, 0), 0u);
  clock().advanceTo(start + 700);
  // The recorder goes on with a play without a range, as a pause aborted the notification.
  ASSERT_EQ(play(id, MCI_NOTIFY, w), 0u);
  // From song time 1000 ms on at twice the file's opening tempo: the last 500 ms take 250.
  clock().advanceTo(start + 1300);
  MCI_SEQ_SET_PARMS tempo;
  tempo.dwTempo = 240;
  ASSERT_EQ(mciSendCommand(id, MCI_SET, MCI_SEQ_SET_TEMPO, reinterpret_cast<LPARAM>(&tempo)), 0u);
  runUntil([&] { return notifications().size() == 2; });
  EXPECT_EQ(notifications(), (std::vector<WPARAM>{MCI_NOTIFY_ABORTED, MCI_NOTIFY_SUCCESSFUL}));
  EXPECT_EQ(clock().now(), start + 1550);
  EXPECT_NEAR(length_ms(), 1550, kBlock_ms);
  EXPECT_GT(peak(300, 400), 1000);
  EXPECT_LE(peak(402, 700), kWhisper);
  // The second note: song 1250 ms is 250 ms of the song after 1300 on the clock, at twice the pace.
  EXPECT_LE(peak(1300, 1420), kWhisper);
  EXPECT_NEAR(onset_ms(1300), 1425, 5);
  mciSendCommand(id, MCI_CLOSE, 0, 0);
}

TEST_F(SequencerSoundTest, TheMidiLineAndStopShapeWhatIsHeard) {
  if (!haveBank()) GTEST_SKIP() << "no General MIDI instrument bank on this host";
  HWND w = startWindow();
  MCIDEVICEID id = 0;
  ASSERT_EQ(open("TWO.MID", id), 0u);
  hw::audioMixer().setMuted(hw::MixerLine::Midi, true);
  playToEnd(id, w);
  EXPECT_NEAR(length_ms(), 1500, kBlock_ms);
  EXPECT_EQ(peak(0, 1500), 0);
  hw::audioMixer().setMuted(hw::MixerLine::Midi, false);

  // A stop ends the stream at once; the next play is a stream of its own.
  received().clear();
  const std::size_t before = frames();
  ASSERT_EQ(play(id, MCI_NOTIFY | MCI_FROM, w, 200), 0u);
  advance(300);
  ASSERT_EQ(mciSendCommand(id, MCI_STOP, 0, 0), 0u);
  EXPECT_EQ(sink_->streamsEnded(), 2);
  EXPECT_NEAR(static_cast<double>(frames() - before) * 1000 / mm::kMidiRenderFormat.rate_hz, 300, kBlock_ms);
  advance(1000);
  EXPECT_EQ(sink_->streamsBegun(), 2);
  mciSendCommand(id, MCI_CLOSE, 0, 0);
}


// A wave played before a song, both into one capture file: the song follows the wave in the
// wave's format (22050 Hz mono 8-bit), so neither session replaces the other.
TEST_F(SequencerSoundTest, AWaveThenASongBothStandInTheCaptureFile) {
  if (!haveBank()) GTEST_SKIP() << "no General MIDI instrument bank on this host";
  const auto capture = hostPath("capture.wav");
  mm::setWaveOutToFile(capture.string());
  HWND w = startWindow();

  std::vector<std::uint8_t> tone(11025);  // half a second
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::uint8_t>(i % 50 < 25 ? 200 : 56);
  PCMWAVEFORMAT fmt = pcmFormat(22050, 1, 8);
  HWAVEOUT h = 0;
  ASSERT_EQ(waveOutOpen(&h, 0, &fmt.wf, w, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
  WAVEHDR hdr{};
  hdr.lpData = reinterpret_cast<LPSTR>(tone.data());
  hdr.dwBufferLength = static_cast<DWORD>(tone.size());
  ASSERT_EQ(waveOutPrepareHeader(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
  advance(600);
  waveOutUnprepareHeader(h, &hdr, sizeof hdr);
  ASSERT_EQ(waveOutClose(h), MMSYSERR_NOERROR);

  MCIDEVICEID id = 0;
  ASSERT_EQ(open("TWO.MID", id), 0u);
  playToEnd(id, w);
  mciSendCommand(id, MCI_CLOSE, 0, 0);
  mm::setWaveOutSink(nullptr);  // closes the file

  const hw::WavInfo info = hw::readWavInfo(capture);
  EXPECT_EQ(hw::toAudioFormat(info.format), (hw::AudioFormat{22050, 1, 8}));
  const auto data = wavData(capture);
  ASSERT_GE(data.size(), tone.size());
  EXPECT_TRUE(std::equal(tone.begin(), tone.end(), data.begin()));
  // The song's 1500 ms after the tone, its first note (from 250 ms) heard.
  EXPECT_NEAR(static_cast<double>(data.size() - tone.size()) * 1000 / 22050, 1500, kBlock_ms);
  auto loudest = [&](double from_ms, double to_ms) {
    int peak = 0;
    for (auto i = tone.size() + static_cast<std::size_t>(from_ms * 22.05); i < tone.size() + static_cast<std::size_t>(to_ms * 22.05); ++i)
      peak = std::max(peak, std::abs(static_cast<int>(data[i]) - 128));
    return peak;
  };
  EXPECT_GT(loudest(260, 700), 4);
}

}  // namespace
}  // namespace px::testing
