#include "platform/hw/audiomixer.h"
#include "platform/hw/cdrom.h"

#include "platform/hw/tests/audio_test_util.h"
#include "platform/testing/fixture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace px::hw {
namespace {

using px::hw::testing::readBytes;
using px::hw::testing::run;
using px::hw::testing::writeBytes;
using px::hw::testing::writeText;

class CdromTest : public px::testing::MachineTest {
 protected:
  std::filesystem::path dir() const { return machineDir(); }
  std::filesystem::path cue(const std::string& text, const std::string& name = "disc.cue") {
    writeText(dir() / name, text);
    return dir() / name;
  }
  // Two audio tracks from sox tones: 2 s of 440 Hz then 1 s of 880 Hz, raw CD audio.
  std::vector<std::uint8_t> soxBin() {
    run("sox -R -r 44100 -n -b 16 -e signed-integer -c 2 -t raw '" + (dir() / "t1.raw").string() + "' synth 2 sine 440");
    run("sox -R -r 44100 -n -b 16 -e signed-integer -c 2 -t raw '" + (dir() / "t2.raw").string() + "' synth 1 sine 880");
    auto bin = readBytes(dir() / "t1.raw");
    const auto t2 = readBytes(dir() / "t2.raw");
    bin.insert(bin.end(), t2.begin(), t2.end());
    writeBytes(dir() / "disc.bin", bin);
    return bin;
  }
  static std::string twoTrackSheet() {
    return "REM made by hand\r\nFILE \"disc.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
           "  TRACK 02 AUDIO\r\n    INDEX 00 00:01:70\r\n    INDEX 01 00:02:00\r\n";
  }
};

TEST_F(CdromTest, SoxToneBinGivesTheTableOfContents) {
  if (!px::testing::requireTool("sox")) return;
  ASSERT_EQ(soxBin().size(), 225u * 2352u);
  const CueDisc disc = CueDisc::open(cue(twoTrackSheet()));
  ASSERT_EQ(disc.tracks().size(), 2u);
  EXPECT_EQ(disc.tracks()[0].number, 1);
  EXPECT_EQ(disc.tracks()[0].start(), (Msf{0, 2, 0}));
  EXPECT_EQ(disc.tracks()[0].length(), (Msf{0, 2, 0}));
  EXPECT_EQ(disc.tracks()[1].start(), (Msf{0, 4, 0}));
  EXPECT_EQ(disc.tracks()[1].length_frames, 75u);
  EXPECT_TRUE(disc.tracks()[1].audio);
  EXPECT_EQ(disc.end_frames(), 375u);
}

TEST_F(CdromTest, PlayFromAnMsfDeliversThoseSamplesAtSeventyFiveFramesASecond) {
  if (!px::testing::requireTool("sox")) return;
  const auto bin = soxBin();
  MemorySink sink;
  CdromDrive& drive = cdromDrive();
  drive.setSink(&sink);
  drive.insert(cue(twoTrackSheet()));
  std::vector<std::pair<TimeMs, CdPlayEnd>> ends;
  const std::uint32_t from = fromMsf({0, 4, 10}), to = fromMsf({0, 4, 40});  // 30 frames: 400 ms
  drive.play(from, to, [&](CdPlayEnd how) { ends.emplace_back(clock().now(), how); });
  EXPECT_EQ(drive.mode(), CdMode::Playing);
  advance(200);
  EXPECT_EQ(drive.position_frames(), from + 15);
  EXPECT_TRUE(ends.empty());
  advance(200);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0], (std::pair<TimeMs, CdPlayEnd>{400, CdPlayEnd::Completed}));
  EXPECT_EQ(drive.mode(), CdMode::Stopped);
  EXPECT_EQ(drive.position_frames(), to);
  const std::size_t first = (from - 150) * 2352, bytes = 30 * 2352;
  const std::vector<std::uint8_t> expected(bin.begin() + first, bin.begin() + first + bytes);
  EXPECT_EQ(drive.capture().bytes, expected);
  EXPECT_EQ(sink.bytes(), expected);
  EXPECT_EQ(sink.format(), kCdAudioFormat);
}

TEST_F(CdromTest, WaveFilesAndPregapsLayOutTheDiscWithSilenceInTheGap) {
  if (!px::testing::requireTool("sox")) return;
  run("sox -R -r 44100 -n -b 16 -c 2 '" + (dir() / "a.wav").string() + "' synth 1 sine 440");
  run("sox -R -r 44100 -n -b 16 -c 2 '" + (dir() / "b.wav").string() + "' synth 1 sine 660");
  run("sox '" + (dir() / "b.wav").string() + "' -t raw '" + (dir() / "b.raw").string() + "'");
  const CueDisc disc = CueDisc::open(cue("FILE \"a.wav\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
                                         "FILE \"b.wav\" WAVE\n TRACK 02 AUDIO\n  PREGAP 00:02:00\n  INDEX 01 00:00:00\n"));
  ASSERT_EQ(disc.tracks().size(), 2u);
  EXPECT_EQ(disc.tracks()[0].length_frames, 75u + 150u);  // the gap counts to track 1
  EXPECT_EQ(disc.tracks()[1].start(), (Msf{0, 5, 0}));
  EXPECT_EQ(disc.end_frames(), 150u + 75u + 150u + 75u);
  std::vector<std::uint8_t> gap(2352, 0xAA), track2(2352);
  disc.readAudio(150 + 75 + 10, 0, gap);
  EXPECT_EQ(gap, std::vector<std::uint8_t>(2352, 0));
  disc.readAudio(disc.tracks()[1].start_frames, 100, track2);
  const auto b = readBytes(dir() / "b.raw");
  EXPECT_TRUE(std::equal(track2.begin(), track2.end(), b.begin() + 100));
}

// A POSTGAP is silence after its track's data: it lengthens that track and moves every later
// track, as a PREGAP does before its own track. The BIN's sector k holds the byte k + 1, so a
// read shows which sector (or silence) lies at an address.
TEST_F(CdromTest, PostgapsAreSilenceAfterTheirTrackAndMoveTheTracksBehind) {
  std::vector<std::uint8_t> bin;
  for (int sector = 0; sector < 300; ++sector) bin.insert(bin.end(), 2352, static_cast<std::uint8_t>(sector + 1));
  writeBytes(dir() / "disc.bin", bin);
  writeBytes(dir() / "more.bin", std::vector<std::uint8_t>(75 * 2352, 0xEE));
  const std::string file = "FILE \"disc.bin\" BINARY\n";
  struct Case {
    const char* name;
    std::string sheet;
    std::vector<std::uint32_t> starts;   // track start addresses
    std::vector<std::uint32_t> lengths;
    std::uint32_t end;
    std::vector<std::pair<std::uint32_t, int>> reads;  // address -> sector + 1, or 0 for silence
  };
  const Case cases[] = {
      {"a postgap between two tracks",
       file + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nPOSTGAP 00:01:00\nTRACK 02 AUDIO\nINDEX 01 00:02:00\n",
       {150, 375}, {225, 150}, 525, {{299, 150}, {300, 0}, {374, 0}, {375, 151}}},
      {"the gap comes before the next track's INDEX 00",
       file + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nPOSTGAP 00:00:10\nTRACK 02 AUDIO\nINDEX 00 00:01:70\nINDEX 01 00:02:00\n",
       {150, 310}, {160, 150}, 460, {{294, 145}, {295, 0}, {304, 0}, {305, 146}, {310, 151}}},
      {"a postgap and a pregap add up",
       file + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nPOSTGAP 00:00:20\nTRACK 02 AUDIO\nPREGAP 00:00:30\nINDEX 01 00:02:00\n",
       {150, 350}, {200, 150}, 500, {{299, 150}, {300, 0}, {349, 0}, {350, 151}}},
      {"the last track's postgap ends the disc",
       file + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:02:00\nPOSTGAP 00:02:00\n",
       {150, 300}, {150, 300}, 600, {{449, 300}, {450, 0}, {599, 0}}},
      {"a postgap at the end of a file, before the next file",
       file + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nPOSTGAP 00:01:00\nFILE \"more.bin\" BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n",
       {150, 525}, {375, 75}, 600, {{449, 300}, {450, 0}, {524, 0}, {525, 0xEE}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CueDisc disc = CueDisc::open(cue(c.sheet));
    std::vector<std::uint32_t> starts, lengths;
    for (const CdTrack& track : disc.tracks()) {
      starts.push_back(track.start_frames);
      lengths.push_back(track.length_frames);
    }
    EXPECT_EQ(starts, c.starts);
    EXPECT_EQ(lengths, c.lengths);
    EXPECT_EQ(disc.end_frames(), c.end);
    for (const auto& [address, expected] : c.reads) {
      std::vector<std::uint8_t> sector(2352, 0x55);
      disc.readAudio(address, 0, sector);
      EXPECT_EQ(sector, std::vector<std::uint8_t>(2352, static_cast<std::uint8_t>(expected))) << "at " << address;
    }
  }
  try {
    CueDisc::open(cue("POSTGAP 00:01:00\n" + file + "TRACK 01 AUDIO\nINDEX 01 00:00:00\n"));
    ADD_FAILURE() << "a POSTGAP outside a track was accepted";
  } catch (const MediaError& e) {
    EXPECT_NE(std::string(e.what()).find("POSTGAP"), std::string::npos) << e.what();
  }
}

TEST_F(CdromTest, PauseHoldsThePositionAndStopOrEjectEndThePlay) {
  writeBytes(dir() / "disc.bin", std::vector<std::uint8_t>(225 * 2352, 1));
  CdromDrive& drive = cdromDrive();
  EXPECT_EQ(drive.mode(), CdMode::NoDisc);
  drive.insert(cue(twoTrackSheet()));
  std::vector<CdPlayEnd> ends;
  auto record = [&](CdPlayEnd how) { ends.push_back(how); };
  drive.play(150, 375, record);
  advance(1000);
  drive.pause();
  EXPECT_EQ(drive.mode(), CdMode::Paused);
  advance(5000);
  EXPECT_EQ(drive.position_frames(), 225u);
  drive.resume();
  advance(1000);
  EXPECT_EQ(drive.position_frames(), 300u);
  drive.play(300, 375, record);  // a new play ends the old one
  EXPECT_EQ(ends, std::vector<CdPlayEnd>{CdPlayEnd::Stopped});
  advance(500);
  drive.eject();
  EXPECT_EQ(ends, (std::vector<CdPlayEnd>{CdPlayEnd::Stopped, CdPlayEnd::Ejected}));
  EXPECT_EQ(drive.mode(), CdMode::Open);
  EXPECT_THROW(drive.play(150, 200), CdError);
  EXPECT_FALSE(clock().nextDue().has_value());
}

// Cuts at times that are not multiples of 10 ms fall inside a stereo frame (176.4 bytes a
// millisecond). Each play must hand the sink whole frames only, so that the next play's bytes
// start on a frame of their own: every stretch the sink got is the disc's, from its start.
TEST_F(CdromTest, CutsAtOddTimesLeaveWholeFramesAndTheNextPlayStartsOnItsOwn) {
  if (!px::testing::requireTool("sox")) return;
  ASSERT_EQ(run("sox -R -r 44100 -n -b 16 -e signed-integer -c 2 -t raw '" + (dir() / "disc.bin").string() +
                "' synth 3 whitenoise vol 0.5"),
            0);
  const auto bin = readBytes(dir() / "disc.bin");
  ASSERT_EQ(bin.size(), 225u * 2352u);
  // Each play begins a stream: where it began in the bytes the sink got.
  struct StreamSink : MemorySink {
    std::vector<std::size_t> starts;
    void begin(const AudioFormat& format) override {
      starts.push_back(bytes().size());
      MemorySink::begin(format);
    }
  } sink;
  CdromDrive& drive = cdromDrive();
  drive.setSink(&sink);
  drive.insert(cue(twoTrackSheet()));
  enum class Cut { Stop, PauseResumeStop, NewPlay, EjectInsert, PlayToEnd };
  struct Case {
    std::uint32_t from;
    Cut cut;
    TimeMs first_ms;   // until the cut (or the pause)
    TimeMs second_ms;  // after the resume, until the stop
  };
  const Case cases[] = {
      {150, Cut::Stop, 333, 0},         {160, Cut::PauseResumeStop, 101, 257}, {170, Cut::NewPlay, 77, 0},
      {220, Cut::EjectInsert, 143, 0},  {301, Cut::Stop, 1, 0},               {155, Cut::Stop, 9, 0},
      {365, Cut::PlayToEnd, 0, 0},
  };
  for (const Case& c : cases) {
    drive.play(c.from, 375);
    advance(c.first_ms);
    switch (c.cut) {
      case Cut::Stop: drive.stop(); break;
      case Cut::PauseResumeStop:
        drive.pause();
        advance(500);
        drive.resume();
        advance(c.second_ms);
        drive.stop();
        break;
      case Cut::NewPlay: break;  // the next case's play ends this one
      case Cut::EjectInsert:
        drive.eject();
        drive.insert(cue(twoTrackSheet()));
        break;
      case Cut::PlayToEnd: advance(2000); break;
    }
    EXPECT_EQ(sink.bytes().size() % 4, 0u) << "after the play from frame " << c.from;
  }
  ASSERT_EQ(sink.starts.size(), std::size(cases));
  sink.starts.push_back(sink.bytes().size());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::size_t length = sink.starts[i + 1] - sink.starts[i];
    const std::size_t disc = (cases[i].from - 150) * 2352;
    ASSERT_LE(disc + length, bin.size());
    EXPECT_GT(length, 0u) << "the play from frame " << cases[i].from << " gave nothing";
    EXPECT_TRUE(std::equal(bin.begin() + static_cast<std::ptrdiff_t>(disc),
                           bin.begin() + static_cast<std::ptrdiff_t>(disc + length),
                           sink.bytes().begin() + static_cast<std::ptrdiff_t>(sink.starts[i])))
        << "the play from frame " << cases[i].from << " is not the disc's bytes";
  }
  EXPECT_EQ(sink.bytes(), drive.capture().bytes);
}

TEST_F(CdromTest, SeekMovesThePositionAndPlaysRefuseDataTracksAndAddressesOffTheDisc) {
  writeBytes(dir() / "mixed.bin", std::vector<std::uint8_t>(100 * 2352, 0));
  CdromDrive& drive = cdromDrive();
  drive.insert(cue("FILE \"mixed.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:00:50\n"));
  EXPECT_FALSE(drive.disc()->tracks()[0].audio);
  EXPECT_THROW(drive.play(150, 160), CdError);       // data track
  EXPECT_THROW(drive.play(200, 251), CdError);       // past the end (250)
  EXPECT_THROW(drive.play(100, 210), CdError);       // in the lead-in
  EXPECT_THROW(drive.play(220, 220), CdError);       // empty
  EXPECT_NO_THROW(drive.play(200, 250));
  drive.seek(210);
  EXPECT_EQ(drive.mode(), CdMode::Stopped);
  EXPECT_EQ(drive.position_frames(), 210u);
  EXPECT_THROW(drive.seek(251), CdError);
}

// The drive never outputs data sectors: a play that reaches a data track ends, completed,
// where that track begins, and a read of the disc's audio gives silence for data sectors.
// The BIN's sector k holds the byte k + 1.
TEST_F(CdromTest, AudioPlayEndsWhereADataTrackBegins) {
  std::vector<std::uint8_t> bin;
  for (int sector = 0; sector < 30; ++sector) bin.insert(bin.end(), 2352, static_cast<std::uint8_t>(sector + 1));
  writeBytes(dir() / "mixed.bin", bin);
  MemorySink sink;
  CdromDrive& drive = cdromDrive();
  drive.setSink(&sink);
  // Audio 150-159, data 160-169, audio 170-179.
  drive.insert(cue("FILE \"mixed.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 MODE1/2352\n"
                   "INDEX 01 00:00:10\nTRACK 03 AUDIO\nINDEX 01 00:00:20\n"));
  std::vector<CdPlayEnd> ends;
  drive.play(155, 180, [&](CdPlayEnd how) { ends.push_back(how); });
  advance(1000);
  EXPECT_EQ(ends, std::vector<CdPlayEnd>{CdPlayEnd::Completed});
  EXPECT_EQ(drive.position_frames(), 160u);
  const std::vector<std::uint8_t> track1(bin.begin() + 5 * 2352, bin.begin() + 10 * 2352);
  EXPECT_EQ(drive.capture().bytes, track1);
  EXPECT_EQ(sink.bytes(), track1);
  EXPECT_THROW(drive.playFromPosition(180), CdError);   // the position is in the data track
  std::vector<std::uint8_t> read(12 * 2352, 0x55);
  drive.disc()->readAudio(159, 0, read);
  EXPECT_EQ(std::count(read.begin(), read.begin() + 2352, 10), 2352);
  EXPECT_EQ(std::count(read.begin() + 2352, read.begin() + 11 * 2352, 0), 10 * 2352);
  EXPECT_EQ(std::count(read.begin() + 11 * 2352, read.end(), 21), 2352);
}

// A mixed-mode rip keeps a data track's pregap in the BIN between its INDEX 00 and INDEX 01:
// those sectors are data too. The audio track before it ends at the INDEX 00, a play never
// reaches them and a read of the disc's audio gives silence there. Sector k holds k + 1.
TEST_F(CdromTest, ADataTracksPregapInTheBinIsNeverPlayed) {
  std::vector<std::uint8_t> bin;
  for (int sector = 0; sector < 40; ++sector) bin.insert(bin.end(), 2352, static_cast<std::uint8_t>(sector + 1));
  writeBytes(dir() / "mixed.bin", bin);
  MemorySink sink;
  CdromDrive& drive = cdromDrive();
  drive.setSink(&sink);
  // Audio 150-159, the data track's pregap 160-164, data 165-174, audio 175-189.
  drive.insert(cue("FILE \"mixed.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 MODE1/2352\n"
                   "INDEX 00 00:00:10\nINDEX 01 00:00:15\nTRACK 03 AUDIO\nINDEX 01 00:00:25\n"));
  const auto& tracks = drive.disc()->tracks();
  EXPECT_EQ(tracks[0].length_frames, 10u);
  EXPECT_EQ(tracks[1].pregap_frames, 160u);
  EXPECT_EQ(tracks[1].start_frames, 165u);
  EXPECT_EQ(drive.disc()->trackAt(162), nullptr);
  EXPECT_EQ(drive.disc()->dataTrackAt(162), &tracks[1]);

  std::vector<CdPlayEnd> ends;
  drive.play(150, 190, [&](CdPlayEnd how) { ends.push_back(how); });
  advance(1000);
  EXPECT_EQ(ends, std::vector<CdPlayEnd>{CdPlayEnd::Completed});
  EXPECT_EQ(drive.position_frames(), 160u);
  const std::vector<std::uint8_t> track1(bin.begin(), bin.begin() + 10 * 2352);
  EXPECT_EQ(sink.bytes(), track1);
  EXPECT_THROW(drive.play(162, 170), CdError);  // inside the pregap

  std::vector<std::uint8_t> read(40 * 2352, 0x55);
  drive.disc()->readAudio(150, 0, read);
  for (int sector = 10; sector < 25; ++sector)
    EXPECT_EQ(std::count(read.begin() + sector * 2352, read.begin() + (sector + 1) * 2352, 0), 2352) << sector;
  EXPECT_EQ(std::count(read.begin() + 25 * 2352, read.begin() + 26 * 2352, 26), 2352);
}

// A sheet's lines end in CR, LF or CR LF, also mixed in one sheet: each reads the same disc,
// and a line error names the same line.
TEST_F(CdromTest, SheetsReadAlikeWhateverTheirLineEnds) {
  writeBytes(dir() / "disc.bin", std::vector<std::uint8_t>(100 * 2352, 0));
  const std::vector<std::string> lines = {"REM a sheet",      "FILE \"disc.bin\" BINARY", "  TRACK 01 AUDIO",
                                          "    INDEX 01 00:00:00", "  TRACK 02 AUDIO",       "    INDEX 01 00:00:50"};
  for (const std::string ends : {"\n", "\r", "\r\n", "mixed"}) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string end = ends == "mixed" ? std::vector<std::string>{"\r", "\n", "\r\n"}[i % 3] : ends;
      text += lines[i] + end;
    }
    const CueDisc disc = CueDisc::open(cue(text));
    ASSERT_EQ(disc.tracks().size(), 2u) << ends;
    EXPECT_EQ(disc.tracks()[1].start_frames, 200u) << ends;
    try {
      CueDisc::open(cue(text + "TRACK 03 AUDIO" + (ends == "mixed" ? "\r" : ends) + "INDEX 01 00:00:90" + ends));
      ADD_FAILURE() << "a bad INDEX was taken";
    } catch (const MediaError& e) {
      EXPECT_NE(std::string(e.what()).find("line 8"), std::string::npos) << ends << ": " << e.what();
    }
  }
}

// A play from the current position goes on at the exact byte where the last play stopped,
// also inside a CD frame (an odd millisecond): what the sink gets is one unbroken run of the
// disc's bytes, nothing heard twice and nothing skipped. After a seek it starts at the frame.
TEST_F(CdromTest, PlayFromThePositionGoesOnAtTheExactByte) {
  std::vector<std::uint8_t> bin(225 * 2352);
  for (std::size_t i = 0; i < bin.size(); ++i) bin[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  writeBytes(dir() / "disc.bin", bin);
  MemorySink sink;
  CdromDrive& drive = cdromDrive();
  drive.setSink(&sink);
  drive.insert(cue(twoTrackSheet()));
  enum class Cut { Pause, Stop, WhilePlaying };
  const std::pair<Cut, TimeMs> cuts[] = {{Cut::Pause, 567}, {Cut::Stop, 13}, {Cut::WhilePlaying, 333}, {Cut::Pause, 1}};
  drive.play(150, 375);
  for (const auto& [cut, ms] : cuts) {
    advance(ms);
    if (cut == Cut::Pause) drive.pause();
    if (cut == Cut::Stop) drive.stop();
    advance(cut == Cut::WhilePlaying ? 0 : 250);
    drive.playFromPosition(375);
  }
  advance(101);
  drive.stop();
  const std::vector<std::uint8_t> expected(bin.begin(), bin.begin() + static_cast<std::ptrdiff_t>(sink.bytes().size()));
  EXPECT_EQ(sink.bytes(), expected);
  EXPECT_GT(sink.bytes().size(), 176u * (567 + 13 + 333 + 1 + 101));
  EXPECT_NE(sink.bytes().size() % 2352, 0u);   // the last cut too fell inside a frame
  drive.seek(200);
  const auto afterSeek = static_cast<std::ptrdiff_t>(sink.bytes().size());
  drive.playFromPosition(375);
  advance(100);
  drive.stop();
  ASSERT_GE(sink.bytes().size(), static_cast<std::size_t>(afterSeek) + 2352);
  EXPECT_TRUE(std::equal(sink.bytes().begin() + afterSeek, sink.bytes().end(), bin.begin() + 50 * 2352));
}

// No disc passes 99:59:74: a sheet laid out past it is refused naming the line that brings
// the frames too many (its FILE, PREGAP or POSTGAP line), at any size of the files.
TEST_F(CdromTest, DiscsLongerThanACdAreRefusedNamingTheLine) {
  const auto sparseBin = [&](const std::string& name, std::uint64_t frames) {
    { std::ofstream(dir() / name, std::ios::binary); }
    std::filesystem::resize_file(dir() / name, frames * 2352);
  };
  constexpr std::uint64_t kMostFrames = kCdDiscEndFrames - kCdLeadInFrames;  // 99:57:75 of audio
  sparseBin("full.bin", kMostFrames);
  sparseBin("over.bin", kMostFrames + 1);
  sparseBin("hundred.bin", 100 * 60 * 75);
  sparseBin("two.bin", 2 * 60 * 75);
  sparseBin("huge.bin", (std::uint64_t{1} << 32) + 10);   // more frames than 32 bits count
  const std::string track = "TRACK 01 AUDIO\nINDEX 01 00:00:00\n";
  std::string ninetyNine;
  for (int i = 1; i <= 99; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "FILE \"two.bin\" BINARY\nTRACK %02d AUDIO\nINDEX 01 00:00:00\n", i);
    ninetyNine += line;
  }
  struct Case {
    const char* name;
    std::string sheet;
    const char* error;   // nullptr: accepted
  };
  const Case cases[] = {
      {"a disc ending at 99:59:74", "FILE \"full.bin\" BINARY\n" + track, nullptr},
      {"one frame more", "FILE \"over.bin\" BINARY\n" + track, "line 1: the disc would pass 99:59:74"},
      {"a BIN of 100 minutes", "REM long\nFILE \"hundred.bin\" BINARY\n" + track, "line 2: the disc would pass"},
      {"a BIN of 2^32 frames", "FILE \"huge.bin\" BINARY\n" + track, "line 1: the disc would pass"},
      {"99 FILE lines of 2 minutes", ninetyNine, "line 148: the disc would pass"},   // the 50th FILE
      {"a PREGAP", "FILE \"two.bin\" BINARY\n" + track + "FILE \"two.bin\" BINARY\nTRACK 02 AUDIO\n"
                   "PREGAP 99:00:00\nINDEX 01 00:00:00\n", "line 6: the disc would pass"},
      {"a POSTGAP", "FILE \"two.bin\" BINARY\n" + track + "POSTGAP 98:00:00\n", "line 4: the disc would pass"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      const CueDisc disc = CueDisc::open(cue(c.sheet));
      EXPECT_EQ(c.error, nullptr) << "accepted";
      EXPECT_EQ(disc.end_frames(), kCdDiscEndFrames);
      EXPECT_EQ(toMsf(disc.end_frames() - 1), (Msf{99, 59, 74}));
    } catch (const MediaError& e) {
      ASSERT_NE(c.error, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

TEST_F(CdromTest, CdAudioPassesThroughTheCdLine) {
  writeBytes(dir() / "disc.bin", std::vector<std::uint8_t>(225 * 2352, 0x10));
  MemorySink sink;
  CdromDrive& drive = cdromDrive();
  drive.setSink(&sink);
  drive.insert(cue(twoTrackSheet()));
  audioMixer().setMuted(MixerLine::Cd, true);
  drive.play(150, 151);
  advance(100);
  EXPECT_EQ(sink.bytes(), std::vector<std::uint8_t>(2352, 0));
  EXPECT_EQ(drive.capture().bytes, std::vector<std::uint8_t>(2352, 0x10));
}

TEST_F(CdromTest, BadSheetsAreRefusedWithTheReason) {
  writeBytes(dir() / "disc.bin", std::vector<std::uint8_t>(10 * 2352, 0));
  writeBytes(dir() / "odd.bin", std::vector<std::uint8_t>(10 * 2352 + 100, 0));
  const std::string ok = "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
  struct Case {
    std::string sheet;
    const char* error;
  };
  const Case cases[] = {
      {"FILE \"gone.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "gone.bin is missing"},
      {"TRACK 01 AUDIO\nINDEX 01 00:00:00\n", "TRACK before any FILE"},
      {"INDEX 01 00:00:00\n", "outside a TRACK"},
      {"FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:75\n", "frames above 74"},
      {"FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:60:00\n", "seconds above 59"},
      {"FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 0:0\n", "not mm:ss:ff"},
      {"FILE \"disc.bin\" BINARY\n", "no TRACK"},
      {"", "no TRACK"},
      {"FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\n", "no INDEX 01"},
      {ok + "TRACK 01 AUDIO\nINDEX 01 00:00:05\n", "rise"},
      {"FILE \"disc.bin\" BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n", "MODE1/2048"},
      {"FILE \"disc.bin\" MP3\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "MP3"},
      {ok + "TRACK 02 AUDIO\nINDEX 01 00:00:11\n", "past the end"},
      {ok + "TRACK 02 AUDIO\nINDEX 01 00:00:05\nTRACK 03 AUDIO\nINDEX 01 00:00:04\n", "before the track"},
      {"FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nPREGAP 00:02:00\n", "PREGAP after INDEX 01"},
      {"FILE \"disc.bin\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "not a RIFF WAVE"},
      {"FILE \"disc.bin\"\n", "needs a name and a type"},
      // Names the host cannot resolve get the reader's own message, not the host's exception.
      {"FILE \"" + std::string(300, 'n') + ".bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
       "line 1: the file nnnn"},
      {"FILE \"" + std::string(300, 'n') + ".bin\" BINARY\n", "cannot be reached: File name too long"},
      {"FILE \"loop.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "loop.bin cannot be reached"},
  };
  std::filesystem::create_symlink("loop.bin", dir() / "loop.bin");
  for (const auto& c : cases) {
    try {
      CueDisc::open(cue(c.sheet));
      ADD_FAILURE() << c.sheet << " was accepted";
    } catch (const MediaError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.sheet << ": " << e.what();
    }
  }
  EXPECT_THROW(CueDisc::open(dir() / "absent.cue"), MediaError);
  // A BIN whose size is not whole sectors keeps its whole sectors.
  const CueDisc odd = CueDisc::open(cue("FILE \"odd.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"));
  EXPECT_EQ(odd.tracks()[0].length_frames, 10u);
}

TEST_F(CdromTest, WaveFilesMustHoldCdAudio) {
  if (!px::testing::requireTool("sox")) return;
  run("sox -R -r 22050 -n -b 16 -c 2 '" + (dir() / "low.wav").string() + "' synth 1 sine 440");
  try {
    CueDisc::open(cue("FILE \"low.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"));
    ADD_FAILURE() << "22050 Hz accepted";
  } catch (const MediaError& e) {
    EXPECT_NE(std::string(e.what()).find("44100"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace px::hw
