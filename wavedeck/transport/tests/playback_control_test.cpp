/*
 * Tests of play controls beyond a plain Play: a selected range, pause and resume, an exit that
 * waits for the device, refill failures, a stop at shutdown, preview playback inside an embedding,
 * and the edit view's position line. Each test starts the recorder and drives it by command
 * numbers or by calling playback functions directly. Program state is read and written inside
 * inRecorder lambdas that copy values into locals the test then checks. The two fixture probes,
 * playing() and blocksUnlocked(), let a test check afterwards that playback ended and released its
 * transfer blocks.
 */
#include "wavedeck/transport/tests/transport_fixture.h"

#include "platform/core/failures.h"
#include "platform/kernel/memory.h"
#include "platform/user/winuser.h"
#include "wavedeck/commands/command_table.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/timeformat/time_format.h"
#include "wavedeck/transport/playback.h"
#include "wavedeck/transport/transfer_blocks.h"

namespace wavedeck::testing {
namespace {

// Adds two read-only probes to TransportTest; both copy recorder state out through an inRecorder
// lambda.
class PlaybackControlTest : public TransportTest {
 protected:
  // g_exits is shared by every test that counts exits, so it is zeroed before the base teardown to
  // keep one test's count out of the next.
  void TearDown() override {
    g_exits = 0;
    TransportTest::TearDown();
  }
  bool playing() {
    bool busy = false;
    inRecorder([&] { busy = program().playing; });
    return busy;
  }
  // Walks every transfer block and checks its data, header and owner handles; any handle with a
  // nonzero lock count makes the result false. With no blocks at all the result stays true.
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
    // With 4 bytes a frame, selecting frames 100 to 599 should play bytes 400 up to 2396, so frame
    // 599 itself is left out.
    document(doc).selEnd = 599;
    started = PlayRange(program().mainWindow, document(doc).buffer);
    // PlayRange is called directly rather than through a command, so the playing flag is set here
    // by hand from its result.
    program().playing = started;
  });
  ASSERT_TRUE(started);
  ASSERT_TRUE(runUntilQuiet());
  // The end iterator sits at frame 599, so the expected bytes cover frames 100 to 598 only.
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
  // After 500 ms of Play, command 103 is sent; the byte count must then stay fixed for 3000 ms
  // while playing() still reports true.
  command(101);
  advance(500);
  command(103);
  const std::size_t atPause = playedBytes().size();
  advance(3000);
  EXPECT_EQ(playedBytes().size(), atPause);
  EXPECT_TRUE(playing());
  command(101);  // Play while paused resumes
  ASSERT_TRUE(runUntilQuiet());
  // Mono 8-bit is one byte a frame, so the whole play is every byte but the last, the final frame
  // never played.
  EXPECT_TRUE(playedBytes() == std::vector<std::uint8_t>(data.begin(), data.end() - 1));
}

TEST_F(PlaybackControlTest, AnExitWaitingForTheDeviceIsPostedAgainWhenItCloses) {
  startRecorder();
  // CountExit now answers command 1060, so each exit that reaches the main window raises g_exits
  // by one.
  inRecorder([] { SetCommandHandler(1060, CountExit); });
  memoryDocument(PcmFormat(11025, 1, 8), PatternBytes(11025 * 3));
  command(101);
  advance(300);
  // The exit is marked pending while the device is still open; after the Stop (102) closes the
  // device, runUntilIdle lets the reposted command run, and exactly one exit must be counted.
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
    // With the play list on, a normal end would move to the next document; the check below shows a
    // failed refill does not.
    program().settings.playList = 1;
    SetCurrentDocument(first);
  });
  // The four first headers prepare; the fifth preparation is the first refill's.
  px::failures().arm("mm.waveout.prepare", px::FailureRule::nth(5));
  px::testing::ModalScript script;
  // Answering the box with OK lets the play go on to its stop instead of waiting on the box.
  script.answerBox("Unable to prepare wave header", IDOK);
  command(101);
  ASSERT_TRUE(runUntilQuiet());
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  // The single box reports the failure's place as 7 and its detail as 2.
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
  // At least the first block of 65530 bytes reached the device, but not two whole blocks.
  EXPECT_LT(playedBytes().size(), 2u * 65530);
}

// Every refill fails, and the box stays up while the other blocks come back (a person reads
// it): they are not refilled, so one box is shown, then the play stops.
TEST_F(PlaybackControlTest, ARefillFailureThatPersistsShowsOneBoxThenStops) {
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(44100, 2, 16);
  writeWave("C:\\SOUNDS\\A.WAV", format, PatternBytes(65530 * 8));
  openDocument("C:\\SOUNDS\\A.WAV");
  // fromNth(5) fails the fifth preparation and every one after it, unlike the nth(5) rule above,
  // which fails only the fifth.
  px::failures().arm("mm.waveout.prepare", px::FailureRule::fromNth(5));
  px::testing::ModalScript script;
  px::user::scripting::ModalHandler leaveOpen;
  leaveOpen.kind = px::user::scripting::ModalKind::MessageBox;
  leaveOpen.matches = px::user::scripting::boxShowing("Unable to prepare wave header");
  // The handler matches the prepare-failure box so it can stay up while the clock runs; the loop
  // below answers it.
  leaveOpen.uses = -1;
  px::user::scripting::addModalHandler(std::move(leaveOpen));
  command(101);
  advance(3000);  // the three other blocks come back while the box is up
  int answered = 0;
  // Answers whichever message box is on top, at most eight times so a box that keeps coming back
  // cannot hang the test; the count must end at exactly one.
  while (px::user::scripting::topModalUi(px::user::scripting::ModalKind::MessageBox) && answered < 8) {
    px::user::scripting::answer(IDOK);
    ++answered;
    runUntilIdle();
  }
  ASSERT_TRUE(runUntilQuiet());
  // Disarmed once playback is quiet, so no later preparation in teardown fails.
  px::failures().disarm("mm.waveout.prepare");
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(boxesWithText(2011), 1);
  EXPECT_FALSE(playing());
  EXPECT_TRUE(blocksUnlocked());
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
    // The synchronous stop must return with nothing left open: the wave device, the program flag
    // and the document's buffer are all checked together.
    StopPlaybackSynchronously();
    open = IsWavePlaying() || program().playing || WaveBufferAt(document(doc).buffer)->isOpen;
  });
  EXPECT_FALSE(open);
  EXPECT_TRUE(blocksUnlocked());
  advance(5000);  // the device's late messages change nothing
  EXPECT_FALSE(playing());
  // Every close call the wave log recorded must have returned 0.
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
    // The buffer is filled and closed before the preview starts, so the preview opens it itself;
    // 3000 frames of mono 8-bit are 3000 bytes.
    program().embedding = TRUE;
    const UINT buffer = CreateWaveBuffer(format, 3000, FALSE);
    OpenWaveBuffer(buffer);
    WriteFramesAt(buffer, 0, 3000, data.data());
    CloseWaveBuffer(buffer);
    started = StartPreviewPlayback(program().mainWindow, static_cast<WORD>(buffer));
  });
  ASSERT_TRUE(started);
  advance(2000);
  // The main window still existing shows that the preview's end did not close the embedded
  // program.
  EXPECT_TRUE(IsWindow(mainWindow()));
  // Unlike Play, which stops before the last frame, the preview's full 3000 bytes are expected.
  EXPECT_EQ(playedBytes().size(), 3000u);  // the preview plays the whole buffer
}

TEST_F(PlaybackControlTest, WithTheEditViewOpenItsPositionLineFollowsPlayback) {
  startRecorder();
  inRecorder([] { SetAnimationRingPause(0); });
  const int doc = memoryDocument(PcmFormat(11025, 1, 8), PatternBytes(3000));
  click(30 + 367, 291 + 140);  // the panel's edit-view button
  bool open = false;
  // Waits up to 2000 ms for the view to be open and finished sliding before any Play is tried.
  ASSERT_TRUE(runUntil([&] {
    inRecorder([&] { open = EditViewIsOpen() && !EditViewIsSliding(); });
    return open;
  }, 2000));
  HWND view = 0;
  inRecorder([&] {
    view = EditViewWindow();
    document(doc).position = 500;
  });
  // Sliding, or without its picture: Play is ignored.
  inRecorder([] { editView().animation = 1; });
  command(101);
  EXPECT_FALSE(playing());
  inRecorder([] {
    editView().animation = 0;
    editView().stale = TRUE;
  });
  command(101);
  EXPECT_FALSE(playing());
  // A mark begun at the play position follows the playback and ends with it.
  inRecorder([&] {
    editView().stale = FALSE;
    editView().marking = TRUE;
    document(doc).selStart = 500;
    document(doc).selEnd = 500;
  });
  // Remembers where the log ends now, so only entries written during this play are scanned for
  // readouts.
  const std::size_t from = log().entries().size();
  command(101);
  ASSERT_TRUE(runUntilQuiet());
  // The line is drawn at the start and back at 0 at the end; its readout says where.
  std::vector<std::string> readouts;
  const auto& entries = log().entries();
  // Keeps the text of each entry drawn on the edit view's own window, in the order it was drawn.
  for (std::size_t i = from; i < entries.size(); ++i)
    if (entries[i].kind == "text" && static_cast<HWND>(entries[i].number("window")) == view) readouts.push_back(entries[i]["text"]);
  std::string atStart, atEnd;
  inRecorder([&] {
    // The expected readouts are formatted inside the recorder so they match the program's own
    // formatting of positions 500 and 0.
    atStart = FormatSamplePosition(500, 11025);
    atEnd = FormatSamplePosition(0, 11025);
  });
  ASSERT_FALSE(readouts.empty());
  EXPECT_EQ(readouts.front(), atStart);
  EXPECT_EQ(readouts.back(), atEnd);
  inRecorder([&] {
    EXPECT_FALSE(EditViewIsMarking());
    EXPECT_EQ(document(doc).selStart, 500);
    // The mark's end has followed playback past frame 2000 but cannot pass 2999, the last frame
    // index.
    EXPECT_GT(document(doc).selEnd, 2000);
    EXPECT_LE(document(doc).selEnd, 2999);
  });
  // From frame 500 to frame 2998 inclusive is 3000 − 500 − 1 = 2499 bytes of mono 8-bit.
  EXPECT_EQ(playedBytes().size(), 3000u - 500 - 1);
}

}  // namespace
}  // namespace wavedeck::testing
