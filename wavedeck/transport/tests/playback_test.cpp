/*
 * Tests of plain playback: how a memory buffer and a file buffer reach the wave device, which
 * block lengths are written, what a file truncated after opening does, where Stop leaves the
 * position, and how refusals and failures end the play. Each test starts the recorder, prepares
 * documents in memory or as files on the host drive, sends commands and runs virtual time until
 * quiet. It then compares the played bytes, the written header lengths and the logged wave, host
 * and disk-cache calls with what the case expects. The fixture reads a document's position and
 * storage kind, and writes its position, through inRecorder.
 */
#include "wavedeck/transport/tests/transport_fixture.h"

#include "platform/core/scheduler.h"
#include "platform/dos/diskcache.h"
#include "platform/kernel/modules.h"
#include "platform/outside/outside.h"
#include "platform/user/winuser.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/transport/playback.h"
#include "wavedeck/transport/transfer_blocks.h"

#include <filesystem>

namespace wavedeck::testing {
namespace {


class PlaybackTest : public TransportTest {
 protected:
  // Starts at -1 so a read that never ran is not mistaken for position 0.
  LONG positionOf(int index) {
    LONG position = -1;
    inRecorder([&] { position = document(index).position; });
    return position;
  }
  void setPosition(int index, LONG position) {
    inRecorder([&] { document(index).position = position; });
  }
  StorageKind storageOf(int index) {
    // Free is only the placeholder value; the lambda overwrites it with the buffer's real storage
    // kind.
    StorageKind kind = StorageKind::Free;
    inRecorder([&] { kind = WaveBufferStorage(document(index).buffer); });
    return kind;
  }
};

// Stereo 16-bit: four bytes a frame.
TEST_F(PlaybackTest, AMemoryBufferPlaysFromOneHeaderUpToTheLastFrameButOne) {
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(44100, 2, 16);
  const auto data = PatternBytes(5'000'000);
  const int doc = memoryDocument(format, data);
  ASSERT_GE(doc, 0);
  ASSERT_EQ(storageOf(doc), StorageKind::Memory);
  // Position 1000 at 4 bytes a frame starts the play at byte 4000.
  const LONG p = 1000;
  setPosition(doc, p);
  command(101);
  ASSERT_TRUE(runUntilQuiet());
  const std::size_t frames = data.size() / 4;
  // 5,000,000 bytes are 1,250,000 frames; the play runs from byte 4000 to byte 4,999,996, leaving
  // out the last frame, so 4,995,996 bytes are expected.
  const std::vector<std::uint8_t> expected(data.begin() + p * 4, data.begin() + static_cast<long>((frames - 1) * 4));
  // A memory buffer goes out as one header holding the whole range, not as refilled blocks.
  EXPECT_EQ(writtenLengths(), (std::vector<long long>{static_cast<long long>(expected.size())}));
  EXPECT_TRUE(playedBytes() == expected);
  EXPECT_EQ(positionOf(doc), 0);  // the end of play takes the position back to the start
}

TEST_F(PlaybackTest, AFileBufferStreamsThroughRefilledBlocks) {
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(22050, 2, 16);
  // Two and a half blocks from the position on (whole frames), then the last frame.
  const std::size_t p = 100;
  // 32764 is a multiple of 4, so the last partial block still holds whole frames of stereo 16-bit.
  const std::size_t played = 2 * kBlock + 32764;
  // 100 frames before the position, the bytes to play, and one last frame of 4 bytes that is never
  // played.
  const auto data = PatternBytes(p * 4 + played + 4);
  writeWave("C:\\SOUNDS\\LONG.WAV", format, data);
  const int doc = openDocument("C:\\SOUNDS\\LONG.WAV");
  ASSERT_GE(doc, 0);
  ASSERT_EQ(storageOf(doc), StorageKind::InPlace);
  setPosition(doc, static_cast<LONG>(p));
  command(101);
  ASSERT_TRUE(runUntilQuiet());
  const std::size_t frames = data.size() / 4;
  const std::vector<std::uint8_t> expected(data.begin() + static_cast<long>(p * 4),
                                           data.begin() + static_cast<long>((frames - 1) * 4));
  ASSERT_EQ(expected.size(), played);
  // The file is streamed as two full blocks of 65530 bytes and a third holding the remaining
  // 32764.
  EXPECT_EQ(writtenLengths(), (std::vector<long long>{65530, 65530, static_cast<long long>(expected.size() - 2 * kBlock)}));
  EXPECT_TRUE(playedBytes() == expected);
}

// A file shortened on the host after it was opened: the block that can no longer be read
// whole is a read failure ("Failed to read.") and playback stops there, at the start or at a
// refill, even when the file ends on a block's edge. What reached the device is the file's
// sound from the start, never a block holding what it held before; the document is as it was.
TEST_F(PlaybackTest, AFileShortenedOnTheHostStopsWithAReadFailureInsteadOfPlayingNoise) {
  // dataLeft is what the host file keeps after truncation; leastPlayed is the least the device
  // must have played before the read failed.
  struct Case {
    const char* what;
    std::size_t dataLeft;   // data bytes the file keeps
    std::size_t leastPlayed;  // the device had finished these when the refill failed
  };
  // 100000 bytes hold the first block but not the second, so the start fails with nothing played;
  // 4 blocks + 1000 and exactly 4 blocks both let the first four blocks load and fail on the first
  // refill.
  const Case cases[] = {
      {"the second block at the start", 100000, 0},
      {"a refill", 4 * kBlock + 1000, kBlock},
      {"a refill that finds nothing", 4 * kBlock, kBlock},
  };
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(22050, 2, 16);
  // Nine whole blocks plus one final frame, so every case truncates well inside the data.
  const auto data = PatternBytes(9 * kBlock + 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // playedBytes() keeps growing across the cases, so each case measures only what was added
    // after this point.
    const std::size_t playedBefore = playedBytes().size();
    const int boxesBefore = boxesWithText(2005);
    writeWave("C:\\SOUNDS\\CUT.WAV", format, data);
    const int doc = openDocument("C:\\SOUNDS\\CUT.WAV");
    ASSERT_GE(doc, 0);
    ASSERT_EQ(storageOf(doc), StorageKind::InPlace);
    // Cuts the host file to a 44-byte header plus dataLeft bytes while the document still believes
    // it has the full length.
    std::filesystem::resize_file(hostFile("C:\\SOUNDS\\CUT.WAV"), 44 + c.dataLeft);
    {
      px::testing::ModalScript script;
      script.answerBox("Failed to read.", IDOK);
      command(101);
      ASSERT_TRUE(runUntilQuiet());
      EXPECT_EQ(script.unscripted(), 0);
    }
    EXPECT_EQ(boxesWithText(2005) - boxesBefore, 1);
    const auto all = playedBytes();
    const std::vector<std::uint8_t> played(all.begin() + static_cast<long>(playedBefore), all.end());
    EXPECT_GE(played.size(), c.leastPlayed);
    // When the failure is at the start nothing may play; otherwise no more than the bytes the file
    // still holds.
    EXPECT_LE(played.size(), c.leastPlayed == 0 ? 0 : c.dataLeft);
    EXPECT_TRUE(std::equal(played.begin(), played.end(), data.begin())) << "the device got bytes the file never held";
    bool playing = true;
    WORD modified = 1;
    DWORD frames = 0;
    inRecorder([&] {
      playing = program().playing;
      modified = document(doc).modified;
      frames = WaveBufferFrames(document(doc).buffer);
    });
    EXPECT_FALSE(playing);
    EXPECT_EQ(modified, 0);
    // The document's frame count is still the one read at opening, nine blocks' frames plus one.
    EXPECT_EQ(frames, data.size() / 4);
    EXPECT_EQ(storageOf(doc), StorageKind::InPlace);
    // Closed so the next case can write and open the same path again.
    inRecorder([&] { CloseDocument(doc); });
  }
}

TEST_F(PlaybackTest, BlockLengthsForFileBuffersOfEveryShape) {
  struct Case {
    std::size_t playBytes;
    std::vector<long long> lengths;
  };
  // Shorter than a block; exactly one block (never a header of 0 after it); more than four
  // blocks (refills reuse the returned headers); an exact multiple of blocks.
  const std::vector<Case> cases = {
      {1000, {1000}},
      {kBlock, {65530}},
      {5 * kBlock + 8, {65530, 65530, 65530, 65530, 65530, 8}},
      {6 * kBlock, {65530, 65530, 65530, 65530, 65530, 65530}},
  };
  startRecorder();
  // Mono 16-bit is 2 bytes a frame; each case writes playBytes + 2 so the one frame that is never
  // played is the extra one.
  const PCMWAVEFORMAT format = PcmFormat(44100, 1, 16);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playBytes);
    // Clears the log so writtenLengths() sees only this case's headers.
    log().clear();
    sink_->bytes();
    // Each case gets its own pattern seed and file name, so a block left over from an earlier case
    // would not compare equal.
    const auto data = PatternBytes(c.playBytes + 2, static_cast<unsigned>(n));
    const std::string path = "C:\\SOUNDS\\S" + std::to_string(n++) + ".WAV";
    writeWave(path, format, data);
    const int doc = openDocument(path);
    ASSERT_GE(doc, 0);
    const std::size_t before = playedBytes().size();
    command(101);
    ASSERT_TRUE(runUntilQuiet());
    EXPECT_EQ(writtenLengths(), c.lengths);
    const auto all = playedBytes();
    ASSERT_EQ(all.size() - before, c.playBytes);
    EXPECT_TRUE(std::equal(all.begin() + static_cast<long>(before), all.end(), data.begin()));
  }
}

TEST_F(PlaybackTest, StopKeepsThePositionWhereTheDeviceGotTo) {
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(22050, 1, 16);
  const auto data = PatternBytes(22050 * 2 * 4);
  writeWave("C:\\SOUNDS\\STOP.WAV", format, data);
  const int doc = openDocument("C:\\SOUNDS\\STOP.WAV");
  const LONG p = 500;
  setPosition(doc, p);
  command(101);
  advance(1000);
  command(102);
  ASSERT_TRUE(runUntilQuiet());
  // Mono 16-bit is 2 bytes a frame; after about 1000 ms at 22050 Hz, close to 22050 frames are
  // expected.
  const LONG playedFrames = static_cast<LONG>(playedBytes().size() / 2);
  EXPECT_NEAR(playedFrames, 22050, 30);
  // Stop leaves the position at the start position plus the frames the device actually played,
  // e.g. 500 + 22050 = 22550.
  EXPECT_EQ(positionOf(doc), p + playedFrames);
  bool keep = true;
  inRecorder([&] { keep = program().keepPosition; });
  EXPECT_FALSE(keep);  // cleared once the device closed
  // A second Stop with nothing playing takes the position to the start.
  command(102);
  EXPECT_EQ(positionOf(doc), 0);
}

// ZVASM is started first so the host messages sent to other programs can be logged.
TEST_F(PlaybackTest, ARefusedFormatLeavesNoDeviceOpenAndResumesTheOthers) {
  px::outside::registerOutsidePrograms();
  ASSERT_NE(px::startProgram("ZVASM"), 0);
  runUntilIdle();
  startRecorder();
  inRecorder([] { program().settings.disableAnimation = 1; });
  // A refusal hook that returns a non-empty reason makes the device refuse every format.
  px::mm::waveSettings().refusal = [](const px::hw::WaveFormatBlock&) { return std::string("not this one"); };
  const int doc = memoryDocument(PcmFormat(11025, 1, 8), PatternBytes(4000));
  ASSERT_GE(doc, 0);
  px::testing::ModalScript script;
  script.answerBox("can not play this format", IDOK);
  command(101);
  runUntilIdle();
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  // The box carries text 2007, area 6005, place 4 and detail 1.
  EXPECT_EQ(shown[0].number("text"), 2007);
  EXPECT_EQ(shown[0].number("area"), 6005);
  EXPECT_EQ(shown[0].number("place"), 4);
  EXPECT_EQ(shown[0].number("detail"), 1);
  bool playing = true;
  inRecorder([&] { playing = program().playing || IsWavePlaying(); });
  EXPECT_FALSE(playing);
  // The refusal must come before any wave open call is made.
  for (const auto& e : log().ofKind("wave")) EXPECT_NE(e["call"], "open");
  std::vector<long long> host;
  for (const auto& e : log().ofKind("host"))
    if (e["direction"] == "in") host.push_back(e.number("sub"));
  // Even though Play failed, the other program gets 20 and then 19.
  EXPECT_EQ(host, (std::vector<long long>{20, 19}));
}

TEST_F(PlaybackTest, AFailedBufferOpenStillResumesTheOthers) {
  px::outside::registerOutsidePrograms();
  ASSERT_NE(px::startProgram("ZVASM"), 0);
  runUntilIdle();
  startRecorder();
  inRecorder([] { program().settings.disableAnimation = 1; });
  writeWave("C:\\SOUNDS\\GONE.WAV", PcmFormat(11025, 1, 8), PatternBytes(4000));
  const int doc = openDocument("C:\\SOUNDS\\GONE.WAV");
  ASSERT_GE(doc, 0);
  // The host file is removed after the document is open, so only the playback's own open of the
  // store fails.
  std::filesystem::remove(hostFile("C:\\SOUNDS\\GONE.WAV"));
  px::testing::ModalScript script;
  script.answerBox("Failed to open", IDOK);
  command(101);
  runUntilIdle();
  EXPECT_EQ(boxesWithText(2001), 1);  // the store could not open the file
  std::vector<long long> host;
  for (const auto& e : log().ofKind("host"))
    if (e["direction"] == "in") host.push_back(e.number("sub"));
  // Same host sequence as the refused-format case: 20 before the attempt, 19 after it fails.
  EXPECT_EQ(host, (std::vector<long long>{20, 19}));
}

TEST_F(PlaybackTest, NothingToPlayOpensNoDevice) {
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(11025, 1, 8);
  struct Case {
    std::size_t frames;
    LONG position;
  };
  // 100 frames with the position at 99 leaves only the last frame, and 1 frame from position 0 is
  // itself the last frame; the last frame is never played, so neither case has anything to play.
  for (const Case c : {Case{100, 99}, Case{1, 0}}) {
    SCOPED_TRACE(c.frames);
    const int doc = memoryDocument(format, PatternBytes(c.frames));
    ASSERT_GE(doc, 0);
    setPosition(doc, c.position);
    command(101);
    runUntilIdle();
    bool playing = true;
    inRecorder([&] { playing = program().playing; });
    EXPECT_FALSE(playing);
  }
  // Checked over both cases at once: no wave open and no box.
  for (const auto& e : log().ofKind("wave")) EXPECT_NE(e["call"], "open");
  EXPECT_TRUE(boxes().empty());
}

TEST_F(PlaybackTest, ThePlayListPlaysTheDocumentsInOrderAndStopDoesNotAdvance) {
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(11025, 1, 8);
  std::vector<std::vector<std::uint8_t>> sounds;
  std::vector<int> documents;
  for (unsigned i = 0; i < 3; ++i) {
    // Each sound has its own length (3000, 4000, 5000) and seed, so the order they played in shows
    // in the bytes.
    sounds.push_back(PatternBytes(3000 + i * 1000, i + 1));
    const std::string path = "C:\\SOUNDS\\L" + std::to_string(i) + ".WAV";
    writeWave(path, format, sounds.back());
    documents.push_back(openDocument(path));
    ASSERT_GE(documents.back(), 0);
  }
  inRecorder([] {
    program().settings.playList = 1;
    ActivateDocument(0);
  });
  command(101);
  // Each document plays in turn; after the third the list wraps to the first.
  std::vector<std::uint8_t> expected;
  // Each document plays all its bytes but the last, since mono 8-bit is one byte a frame.
  for (const auto& s : sounds) expected.insert(expected.end(), s.begin(), s.end() - 1);
  // Runs until 100 bytes past the three sounds, which can only come from the list wrapping back to
  // the first document.
  ASSERT_TRUE(runUntil([&] { return playedBytes().size() >= expected.size() + 100; }));
  const auto played = playedBytes();
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), played.begin()));
  EXPECT_TRUE(std::equal(played.begin() + static_cast<long>(expected.size()), played.end(), sounds[0].begin()));
  // Stop during the first document again: nothing further starts.
  command(102);
  ASSERT_TRUE(runUntilQuiet());
  const std::size_t afterStop = playedBytes().size();
  advance(5000);
  EXPECT_EQ(playedBytes().size(), afterStop);
  int current = -1;
  inRecorder([&] { current = currentDocumentIndex(); });
  // After the Stop, the current document is still the first one.
  EXPECT_EQ(current, documents[0]);
}

TEST_F(PlaybackTest, WriteCachingIsSwitchedOffOnlyAroundFileBuffers) {
  // Installs a multiplex-style cache with write caching on, so playback's changes to it can be
  // logged.
  px::dos::installDiskCache(px::dos::DiskCacheKind::Multiplex, true);
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(11025, 1, 8);
  memoryDocument(format, PatternBytes(3000));
  command(101);
  ASSERT_TRUE(runUntilQuiet());
  // A memory buffer causes no disk-cache calls at all.
  EXPECT_EQ(log().count("diskcache"), 0u);

  writeWave("C:\\SOUNDS\\F.WAV", format, PatternBytes(3000));
  openDocument("C:\\SOUNDS\\F.WAV");
  command(101);
  ASSERT_TRUE(runUntilQuiet());
  std::vector<std::string> commands;
  for (const auto& e : log().ofKind("diskcache"))
    if (e["command"] != "installed") commands.push_back(e["command"] + " " + e["drive"]);
  // Drive 2 is C: (see the recording test); its write state is read, switched off for the play,
  // then switched back on.
  EXPECT_EQ(commands, (std::vector<std::string>{"get 2", "write-off 2", "write-on 2"}));
  EXPECT_TRUE(px::dos::diskCache().writeOn[2]);
}

TEST_F(PlaybackTest, ACacheFoundOffStaysOffAfterPlayback) {
  for (auto kind : {px::dos::DiskCacheKind::Device, px::dos::DiskCacheKind::Multiplex}) {
    px::dos::installDiskCache(kind, false);
    log().clear();
    startRecorder();
    const PCMWAVEFORMAT format = PcmFormat(11025, 1, 8);
    writeWave("C:\\SOUNDS\\F.WAV", format, PatternBytes(3000));
    openDocument("C:\\SOUNDS\\F.WAV");
    command(101);
    ASSERT_TRUE(runUntilQuiet());
    // After playback, caching must not be on when the cache is the Device kind, and write caching
    // on C: is still off for both kinds.
    EXPECT_FALSE(px::dos::diskCache().cachingOn && kind == px::dos::DiskCacheKind::Device);
    EXPECT_FALSE(px::dos::diskCache().writeOn[2]);
    for (const auto& e : log().ofKind("diskcache")) {
      EXPECT_NE(e["command"], "enable");
      EXPECT_NE(e["command"], "write-on");
    }
    // Destroys the main window so the next pass, with the other kind of cache, starts its own
    // recorder.
    inRecorder([] { DestroyWindow(program().mainWindow); });
    runUntilIdle();
  }
}

}  // namespace
}  // namespace wavedeck::testing
