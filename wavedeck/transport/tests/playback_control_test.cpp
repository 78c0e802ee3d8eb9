#include "wavedeck/transport/tests/transport_fixture.h"

#include "platform/core/failures.h"
#include "platform/kernel/memory.h"
#include "platform/user/winuser.h"
#include "wavedeck/commands/command_table.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/transport/edit_view_calls.h"
#include "wavedeck/transport/playback.h"
#include "wavedeck/transport/transfer_blocks.h"

namespace wavedeck::testing {
namespace {

// An edit view that only records what it is asked.
struct ViewSpy {
  BOOL sliding = FALSE;
  BOOL computed = TRUE;
  std::vector<LONG> lines;
  int markingEnded = 0;
};
ViewSpy g_view;
const TransportEditViewCalls kSpyCalls = {
    [] { return BOOL{TRUE}; },
    [] { return g_view.sliding; },
    [] { return g_view.computed; },
    [](LONG position) { g_view.lines.push_back(position); },
    [] { ++g_view.markingEnded; },
    nullptr,
    nullptr,
};

class PlaybackControlTest : public TransportTest {
 protected:
  void TearDown() override {
    g_exits = 0;
    g_view = ViewSpy{};
    TransportTest::TearDown();
  }
  bool playing() {
    bool busy = false;
    inRecorder([&] { busy = program().playing; });
    return busy;
  }
  bool blocksUnlocked() {
    bool unlocked = true;
    inRecorder([&] {
      for (const TransferBlock& b : transferBlocks())
        for (HGLOBAL h : {b.data, b.header, b.owner})
          if (GlobalFlags(h) & GMEM_LOCKCOUNT) unlocked = false;
    });
    return unlocked;
  }
};

TEST_F(PlaybackControlTest, APlayedRangeStopsBeforeItsLastSelectedFrame) {
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(11025, 2, 16);
  const auto data = PatternBytes(4000 * 4);
  const int doc = memoryDocument(format, data);
  BOOL started = FALSE;
  inRecorder([&] {
    document(doc).selStart = 100;
    document(doc).selEnd = 599;
    started = PlayRange(program().mainWindow, document(doc).buffer);
    program().playing = started;
  });
  ASSERT_TRUE(started);
  ASSERT_TRUE(runUntilQuiet());
  const std::vector<std::uint8_t> expected(data.begin() + 100 * 4, data.begin() + 599 * 4);
  EXPECT_TRUE(playedBytes() == expected);
  EXPECT_TRUE(blocksUnlocked());
}

TEST_F(PlaybackControlTest, PauseHoldsTheDeviceAndResumeFinishesThePlay) {
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(11025, 1, 8);
  const auto data = PatternBytes(11025 * 2);
  writeWave("C:\\SOUNDS\\P.WAV", format, data);
  openDocument("C:\\SOUNDS\\P.WAV");
  command(101);
  advance(500);
  command(103);
  const std::size_t atPause = playedBytes().size();
  advance(3000);
  EXPECT_EQ(playedBytes().size(), atPause);
  EXPECT_TRUE(playing());
  command(101);  // Play while paused resumes
  ASSERT_TRUE(runUntilQuiet());
  EXPECT_TRUE(playedBytes() == std::vector<std::uint8_t>(data.begin(), data.end() - 1));
}

TEST_F(PlaybackControlTest, AnExitWaitingForTheDeviceIsPostedAgainWhenItCloses) {
  startRecorder();
  inRecorder([] { SetCommandHandler(1060, CountExit); });
  memoryDocument(PcmFormat(11025, 1, 8), PatternBytes(11025 * 3));
  command(101);
  advance(300);
  inRecorder([] { program().exitPending = TRUE; });
  command(102);
  ASSERT_TRUE(runUntilQuiet());
  runUntilIdle();
  EXPECT_EQ(g_exits, 1);
}

TEST_F(PlaybackControlTest, AFailedRefillStopsThePlayAndTheListDoesNotAdvance) {
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(44100, 2, 16);
  writeWave("C:\\SOUNDS\\A.WAV", format, PatternBytes(65530 * 6));
  writeWave("C:\\SOUNDS\\B.WAV", format, PatternBytes(4000));
  const int first = openDocument("C:\\SOUNDS\\A.WAV");
  openDocument("C:\\SOUNDS\\B.WAV");
  inRecorder([&] {
    program().settings.playList = 1;
    SetCurrentDocument(first);
  });
  // The four first headers prepare; the fifth preparation is the first refill's.
  px::failures().arm("mm.waveout.prepare", px::FailureRule::nth(5));
  px::testing::ModalScript script;
  script.answerBox("Unable to prepare wave header", IDOK);
  command(101);
  ASSERT_TRUE(runUntilQuiet());
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].number("place"), 7);
  EXPECT_EQ(shown[0].number("detail"), 2);
  advance(3000);
  int current = -1;
  inRecorder([&] { current = currentDocumentIndex(); });
  EXPECT_EQ(current, first);
  EXPECT_FALSE(playing());
  EXPECT_TRUE(blocksUnlocked());
  // The Stop it sends resets the device: the blocks still queued are dropped.
  EXPECT_GE(playedBytes().size(), 65530u);
  EXPECT_LT(playedBytes().size(), 2u * 65530);
}

TEST_F(PlaybackControlTest, AStopAtShutdownTakesEveryHeaderBackAtOnce) {
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(44100, 2, 16);
  writeWave("C:\\SOUNDS\\A.WAV", format, PatternBytes(65530 * 6));
  const int doc = openDocument("C:\\SOUNDS\\A.WAV");
  command(101);
  advance(400);
  BOOL open = TRUE;
  inRecorder([&] {
    StopPlaybackSynchronously();
    open = IsWavePlaying() || program().playing || WaveBufferAt(document(doc).buffer)->isOpen;
  });
  EXPECT_FALSE(open);
  EXPECT_TRUE(blocksUnlocked());
  advance(5000);  // the device's late messages change nothing
  EXPECT_FALSE(playing());
  for (const auto& e : log().ofKind("wave")) {
    if (e["call"] == "close") {
      EXPECT_EQ(e.number("result"), 0);
    }
  }
}

TEST_F(PlaybackControlTest, TheEndOfAPreviewNeverEndsAnEmbeddedProgram) {
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(11025, 1, 8);
  const auto data = PatternBytes(3000);
  BOOL started = FALSE;
  inRecorder([&] {
    program().embedding = TRUE;
    const UINT buffer = CreateWaveBuffer(format, 3000, FALSE);
    OpenWaveBuffer(buffer);
    WriteFramesAt(buffer, 0, 3000, data.data());
    CloseWaveBuffer(buffer);
    started = StartPreviewPlayback(program().mainWindow, static_cast<WORD>(buffer));
  });
  ASSERT_TRUE(started);
  advance(2000);
  EXPECT_TRUE(IsWindow(mainWindow()));
  EXPECT_EQ(playedBytes().size(), 3000u);  // the preview plays the whole buffer
}

TEST_F(PlaybackControlTest, WithTheEditViewOpenItsPositionLineFollowsPlayback) {
  startRecorder();
  const int doc = memoryDocument(PcmFormat(11025, 1, 8), PatternBytes(3000));
  inRecorder([&] {
    SetTransportEditViewCalls(kSpyCalls);
    document(doc).position = 500;
  });
  // Sliding, or without its picture: Play is ignored.
  g_view.sliding = TRUE;
  command(101);
  EXPECT_FALSE(playing());
  g_view.sliding = FALSE;
  g_view.computed = FALSE;
  command(101);
  EXPECT_FALSE(playing());
  g_view.computed = TRUE;
  command(101);
  ASSERT_TRUE(runUntilQuiet());
  EXPECT_EQ(g_view.lines, (std::vector<LONG>{500, 0}));  // drawn at the start, back at 0 at the end
  EXPECT_EQ(g_view.markingEnded, 1);
  EXPECT_EQ(playedBytes().size(), 3000u - 500 - 1);
}

}  // namespace
}  // namespace wavedeck::testing
