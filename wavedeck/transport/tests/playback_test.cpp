#include "wavedeck/transport/tests/transport_fixture.h"

#include "platform/core/scheduler.h"
#include "platform/user/winuser.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/transport/playback.h"
#include "wavedeck/transport/transfer_blocks.h"

namespace wavedeck::testing {
namespace {

constexpr std::size_t kBlock = 65530;

class PlaybackTest : public TransportTest {
 protected:
  LONG positionOf(int index) {
    LONG position = -1;
    inRecorder([&] { position = document(index).position; });
    return position;
  }
  void setPosition(int index, LONG position) {
    inRecorder([&] { document(index).position = position; });
  }
  StorageKind storageOf(int index) {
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
  const LONG p = 1000;
  setPosition(doc, p);
  command(101);
  ASSERT_TRUE(runUntilQuiet());
  const std::size_t frames = data.size() / 4;
  const std::vector<std::uint8_t> expected(data.begin() + p * 4, data.begin() + static_cast<long>((frames - 1) * 4));
  EXPECT_EQ(writtenLengths(), (std::vector<long long>{static_cast<long long>(expected.size())}));
  EXPECT_TRUE(playedBytes() == expected);
  EXPECT_EQ(positionOf(doc), 0);  // the end of play takes the position back to the start
}

TEST_F(PlaybackTest, AFileBufferStreamsThroughRefilledBlocks) {
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(22050, 2, 16);
  // Two and a half blocks from the position on (whole frames), then the last frame.
  const std::size_t p = 100;
  const std::size_t played = 2 * kBlock + 32764;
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
  EXPECT_EQ(writtenLengths(), (std::vector<long long>{65530, 65530, static_cast<long long>(expected.size() - 2 * kBlock)}));
  EXPECT_TRUE(playedBytes() == expected);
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
  const PCMWAVEFORMAT format = PcmFormat(44100, 1, 16);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playBytes);
    log().clear();
    sink_->bytes();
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

}  // namespace
}  // namespace wavedeck::testing
