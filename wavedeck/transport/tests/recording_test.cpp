/*
 * Tests of recording: how a take becomes or enters a document, what full disks, partial writes,
 * piled-up blocks and refused formats do, which document a take lands in, and what happens when
 * the take cannot be merged. Command 106 starts a recording and 107 stops it; the wave input is
 * fed either from a WAV file or from a RampSource whose bytes can be predicted, so each take can
 * be checked byte by byte. After each run the tests compare the document's samples, the boxes
 * shown, the temporary files on C:, host messages and disk-cache calls. The fixture's helpers read
 * a whole buffer, set a position, record for a span of time, fill the drive, and count temporary
 * files.
 */
#include "wavedeck/transport/tests/transport_fixture.h"

#include "platform/core/clock.h"
#include "platform/core/scheduler.h"
#include "platform/dos/diskcache.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/modules.h"
#include "platform/outside/outside.h"
#include "platform/user/scripting.h"
#include "platform/user/winuser.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/commands/command_table.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/transport/recording.h"
#include "wavedeck/undo/undo.h"

#include <filesystem>

namespace wavedeck::testing {
namespace {

class RecordingTest : public TransportTest {
 protected:
  // Reads every frame of the document's buffer; with zero frames it returns right away, without
  // opening the buffer.
  std::vector<std::uint8_t> samplesOf(int index) {
    std::vector<std::uint8_t> out;
    inRecorder([&] {
      const UINT buffer = document(index).buffer;
      const DWORD frames = WaveBufferFrames(buffer);
      out.resize(static_cast<std::size_t>(FrameBytes(WaveBufferFormat(buffer), frames)));
      if (frames == 0) return;
      OpenWaveBuffer(buffer);
      ReadFramesAt(buffer, 0, frames, out.data());
      CloseWaveBuffer(buffer);
    });
    return out;
  }
  void setPosition(int index, LONG position) {
    inRecorder([&] { document(index).position = position; });
  }
  // Records from the source for `ms` of virtual time, then stops and waits for the merge.
  void record(px::TimeMs ms) {
    // 106 starts the recording, the clock runs for the given span, then 107 stops it;
    // runUntilQuiet lets the merge finish.
    command(106);
    advance(ms);
    command(107);
    ASSERT_TRUE(runUntilQuiet());
  }
  // Records onto drive C: failing after `bytes`; the script answers the disk-full box with OK.
  void recordUntilTheDiskIsFull(px::testing::ModalScript& script, std::uint64_t bytes) {
    script.answerBox("disk maybe full", IDOK);
    // Writes to C: fail once `bytes` have been written, so the recording ends by itself without a
    // stop command.
    px::setDriveWriteFailAfter('C', bytes);
    command(106);
    ASSERT_TRUE(runUntilQuiet(20'000));
    // The limit is lifted afterwards so later writes, such as the merge, can go through.
    px::setDriveWriteFailAfter('C', std::nullopt);
  }
  // Counts every entry in C:\TEMP, where takes are written.
  std::size_t tempFiles() {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(hostPath("C/TEMP"))) {
      (void)entry;
      ++n;
    }
    return n;
  }
};

TEST_F(RecordingTest, ATakeIntoAnEmptyDocumentIsTheDocumentsWholeBuffer) {
  const PCMWAVEFORMAT format = PcmFormat(11025, 2, 16);
  // Three seconds of stereo 16-bit at 11025 Hz, 4 bytes a frame.
  const auto source = PatternBytes(11025 * 4 * 3);
  writeWave("C:\\SOUNDS\\VOICE.WAV", format, source);
  px::mm::setWaveInFromFile(hostFile("C:\\SOUNDS\\VOICE.WAV"));
  startRecorder();
  const int doc = newDocument(format);
  ASSERT_GE(doc, 0);
  record(2000);
  const auto got = samplesOf(doc);
  // Two seconds at 44100 bytes a second is 88200 bytes; up to one frame less is allowed.
  ASSERT_GE(got.size(), 11025u * 4 * 2 - 4);
  EXPECT_EQ(got.size() % 4, 0u);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), source.begin()));
  bool modified = false;
  inRecorder([&] { modified = document(doc).modified; });
  EXPECT_TRUE(modified);
  EXPECT_TRUE(boxes().empty());
  // Only the take's file remains, since it is now the document's buffer.
  EXPECT_EQ(tempFiles(), 1u);  // the take's file is the document's buffer now
}

TEST_F(RecordingTest, ATakeInTheMiddleIsInsertedAtThePosition) {
  px::mm::setWaveInSource(std::make_unique<px::hw::RampSource>());
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(8000, 1, 8);
  // Seed 9 keeps the old bytes apart from the ramp's values.
  const auto old = PatternBytes(5000, 9);
  const int doc = memoryDocument(format, old);
  ASSERT_GE(doc, 0);
  // Mono 8-bit, so position 1234 is both the frame and the byte where the take goes.
  setPosition(doc, 1234);
  record(700);
  const auto got = samplesOf(doc);
  ASSERT_GT(got.size(), old.size());
  const std::size_t take = got.size() - old.size();
  // 700 ms at 8000 one-byte frames a second is 5600 bytes.
  EXPECT_NEAR(static_cast<double>(take), 5600.0, 10.0);
  EXPECT_TRUE(std::equal(old.begin(), old.begin() + 1234, got.begin()));
  // The ramp gives byte i the value i & 0xFF, starting at 0 at the take's start.
  for (std::size_t i = 0; i < take; ++i) ASSERT_EQ(got[1234 + i], static_cast<std::uint8_t>(i & 0xFF)) << i;
  EXPECT_TRUE(std::equal(old.begin() + 1234, old.end(), got.begin() + static_cast<long>(1234 + take)));
}

TEST_F(RecordingTest, AFullDiskStopsTheRecordingOnceAndKeepsWhatWasWritten) {
  px::mm::setWaveInSource(std::make_unique<px::hw::RampSource>());
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(44100, 2, 16);
  const int doc = newDocument(format);
  ASSERT_GE(doc, 0);
  px::testing::ModalScript script;
  // The drive fills after two blocks.
  ASSERT_NO_FATAL_FAILURE(recordUntilTheDiskIsFull(script, 2 * kBlock));
  EXPECT_EQ(boxesWithText(2017), 1);
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  // The single box reports area 6006, place 5 and detail 1.
  EXPECT_EQ(shown[0].number("area"), 6006);
  EXPECT_EQ(shown[0].number("place"), 5);
  EXPECT_EQ(shown[0].number("detail"), 1);
  const auto got = samplesOf(doc);
  // The take keeps what was written, rounded down to whole 4-byte frames.
  ASSERT_EQ(got.size(), 2 * kBlock - (2 * kBlock) % 4);
  px::hw::AudioFormat audio;
  audio.rate_hz = 44100;
  audio.channels = 2;
  audio.bits = 16;
  // Every kept byte must match what the ramp produced at that offset for this format.
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], px::hw::RampSource::byteAt(audio, i)) << i;
}

// A block write that lands in part, on a drive that then stays full or on one whose next
// write goes through: one box, and the take is the sound recorded from its start, in whole
// frames, with nothing of the broken write in it.
TEST_F(RecordingTest, ABlockWriteThatLandsInPartKeepsAWholeTake) {
  struct Row {
    const char* what;
    std::function<void()> arm;
    // The least number of bytes the take must keep; it is rounded down to whole frames when
    // checked.
    std::size_t atLeast;  // bytes the take keeps at least
  };
  // One row lets the drive fill half-way into block 3; the others make one block's write land only
  // in part.
  const Row rows[] = {
      {"drive full half-way into block 3", [] { px::setDriveWriteFailAfter('C', 2 * kBlock + kBlock / 2); },
       2 * kBlock},
      {"write of block 1 lands half", [] { px::failures().arm("kernel.file.write.part", px::FailureRule::nth(1)); }, 0},
      {"write of block 2 lands half", [] { px::failures().arm("kernel.file.write.part", px::FailureRule::nth(2)); },
       kBlock},
      {"write of block 3 lands half", [] { px::failures().arm("kernel.file.write.part", px::FailureRule::nth(3)); },
       2 * kBlock},
  };
  px::hw::AudioFormat audio;
  audio.rate_hz = 44100;
  audio.channels = 2;
  audio.bits = 16;
  startRecorder();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new ramp for each row so the expected bytes start again at offset 0.
    px::mm::setWaveInSource(std::make_unique<px::hw::RampSource>());
    const int doc = newDocument(PcmFormat(44100, 2, 16));
    ASSERT_GE(doc, 0);
    const std::size_t boxesBefore = boxes().size();
    {
      px::testing::ModalScript script;
      script.answerBox("disk maybe full", IDOK);
      row.arm();
      command(106);
      ASSERT_TRUE(runUntilQuiet(20'000));
      // Clears every armed failure and the drive limit before the next row runs.
      px::failures().clear();
      px::setDriveWriteFailAfter('C', std::nullopt);
    }
    ASSERT_EQ(boxes().size(), boxesBefore + 1);
    EXPECT_EQ(boxes().back().number("text"), 2017);
    const auto got = samplesOf(doc);
    EXPECT_GE(got.size(), row.atLeast - row.atLeast % 4);
    // Even after a partial write, the take ends on a whole frame.
    EXPECT_EQ(got.size() % 4, 0u);
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], px::hw::RampSource::byteAt(audio, i)) << i;
  }
}

// A drive full from the first block: the take is empty, so the document stays unmodified,
// its frames untouched and the Undo state as it was (none).
TEST_F(RecordingTest, ATakeThatCapturedNothingChangesNothing) {
  px::mm::setWaveInSource(std::make_unique<px::hw::RampSource>());
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(44100, 2, 16);
  const auto old = PatternBytes(4000, 5);
  const int doc = memoryDocument(format, old);
  ASSERT_GE(doc, 0);
  px::testing::ModalScript script;
  // With a limit of 0 bytes the very first block write fails.
  ASSERT_NO_FATAL_FAILURE(recordUntilTheDiskIsFull(script, 0));
  EXPECT_EQ(boxesWithText(2017), 1);
  EXPECT_EQ(samplesOf(doc), old);
  BOOL modified = TRUE;
  WORD undoCommand = 1;
  inRecorder([&] {
    modified = document(doc).modified;
    // lastCommand 0 means no Undo state was recorded.
    undoCommand = CurrentUndoState().lastCommand;
  });
  EXPECT_FALSE(modified);
  EXPECT_EQ(undoCommand, 0);
  EXPECT_EQ(tempFiles(), 0u);  // the empty take's file went with it
}

TEST_F(RecordingTest, BlocksPilingUpStopTheRecordingWithOneCatchUpBox) {
  px::mm::setWaveInSource(std::make_unique<px::hw::RampSource>());
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(44100, 2, 16);
  const int doc = newDocument(format);
  ASSERT_GE(doc, 0);
  px::testing::ModalScript script;
  script.answerBox("cannot catch up", IDOK);
  command(106);
  // Three blocks fill while the recorder does not run.
  const double blockMs = 1000.0 * kBlock / (44100 * 4);
  // Moves the clock straight past three blocks (plus 2 ms) without letting the recorder run, so
  // the blocks pile up.
  px::clock().advanceTo(px::clock().now() + static_cast<px::TimeMs>(3 * blockMs) + 2);
  ASSERT_TRUE(runUntilQuiet(20'000));
  EXPECT_EQ(boxesWithText(2061), 1);
  EXPECT_EQ(boxes().size(), 1u);
  const auto got = samplesOf(doc);
  // The three blocks that filled are kept, less at most one frame.
  EXPECT_GE(got.size(), 3 * kBlock - 4);
}

TEST_F(RecordingTest, AFormatTheDeviceCannotRecordLeavesNoTemporaryFile) {
  startRecorder();
  const int doc = newDocument(PcmFormat(11025, 1, 8));
  ASSERT_GE(doc, 0);
  const std::size_t before = tempFiles();
  // Every format is refused, so the recording never starts.
  px::mm::waveSettings().refusal = [](const px::hw::WaveFormatBlock&) { return std::string("no"); };
  px::testing::ModalScript script;
  script.answerBox("Cannot record this format", IDOK);
  command(106);
  runUntilIdle();
  EXPECT_EQ(boxesWithText(2016), 1);
  // The temporary file count is unchanged after the refusal.
  EXPECT_EQ(tempFiles(), before);
  bool busy = true;
  // Both the program flag and the recording's device handle must be clear.
  inRecorder([&] { busy = program().recording || recording().device != 0; });
  EXPECT_FALSE(busy);
}

TEST_F(RecordingTest, TheTakeGoesToTheDocumentItWasRecordedFor) {
  px::mm::setWaveInSource(std::make_unique<px::hw::RampSource>());
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(8000, 1, 8);
  const int first = newDocument(format);
  const int second = newDocument(format);
  ASSERT_GE(second, 0);
  inRecorder([&] { SetCurrentDocument(first); });
  command(106);
  advance(500);
  // Another document becomes current before the recording has stopped.
  inRecorder([&] {
    SetCurrentDocument(second);
    // StopRecordingAndWait runs right after the other document becomes current, in the same
    // recorder call.
    StopRecordingAndWait();
  });
  // 500 ms at 8000 bytes a second is 4000 bytes, and they land in the first document, for which
  // the recording was started.
  EXPECT_NEAR(static_cast<double>(samplesOf(first).size()), 4000.0, 10.0);
  EXPECT_TRUE(samplesOf(second).empty());
}

// Switch Document while recording: the recording stops and its take lands in the document it
// was recorded for before the dialog makes another document current.
TEST_F(RecordingTest, SwitchDocumentWhileRecordingPutsTheTakeIntoTheRecordedDocument) {
  px::mm::setWaveInSource(std::make_unique<px::hw::RampSource>());
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(8000, 1, 8);
  const int first = newDocument(format);
  const int second = newDocument(format);
  ASSERT_GE(second, 0);
  inRecorder([&] { SetCurrentDocument(second); });
  px::testing::ModalScript script;
  // The script picks list entry 0 in the dialog and presses OK.
  script.onDialog("DOCMANAGER", [](HWND dialog) {
    SendDlgItemMessage(dialog, 102, LB_SETCURSEL, 0, 0);  // the first document opened
    px::user::scripting::dialogClick(IDOK);
  });
  command(106);
  advance(500);
  // Command 1072 brings up the dialog the script answers while the recording is still running.
  command(1072);
  int current = -1;
  inRecorder([&] { current = currentDocumentIndex(); });
  EXPECT_EQ(current, first);
  // The take went to the second document, the one current when recording began, before the first
  // became current.
  EXPECT_NEAR(static_cast<double>(samplesOf(second).size()), 4000.0, 10.0);
  EXPECT_TRUE(samplesOf(first).empty());
  EXPECT_EQ(script.unscripted(), 0);
}

TEST_F(RecordingTest, ATakeThatCannotBeInsertedIsKeptAsANewDocument) {
  px::mm::setWaveInSource(std::make_unique<px::hw::RampSource>());
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(8000, 1, 8);
  const auto old = PatternBytes(3000);
  writeWave("C:\\SOUNDS\\OLD.WAV", format, old);
  const int doc = openDocument("C:\\SOUNDS\\OLD.WAV");
  ASSERT_GE(doc, 0);
  setPosition(doc, 100);
  command(106);
  advance(500);
  // The old samples cannot be read any more when the take is merged.
  std::filesystem::remove(hostFile("C:\\SOUNDS\\OLD.WAV"));
  px::testing::ModalScript script;
  script.answerBox("Failed to open", IDOK);
  // Two boxes in order: the failed open of the old file, then the notice that the take was kept as
  // a new document.
  script.answerBox("kept as a new document", IDOK);
  command(107);
  ASSERT_TRUE(runUntilQuiet());
  EXPECT_EQ(boxesWithText(2064), 1);
  int current = -1;
  WORD oldBuffer = 0;
  std::string title;
  inRecorder([&] {
    current = currentDocumentIndex();
    oldBuffer = document(doc).buffer;
    title = document(current).path;
  });
  EXPECT_NE(current, doc);
  // The old document still holds a buffer.
  EXPECT_NE(oldBuffer, 0);
  // The new document's path starts with "Untitled - ".
  EXPECT_EQ(title.rfind("Untitled - ", 0), 0u);
  const auto take = samplesOf(current);
  EXPECT_NEAR(static_cast<double>(take.size()), 4000.0, 10.0);
  for (std::size_t i = 0; i < take.size(); ++i) ASSERT_EQ(take[i], static_cast<std::uint8_t>(i & 0xFF));
}

TEST_F(RecordingTest, WithEveryDocumentSlotTakenTheTakeIsDiscarded) {
  px::mm::setWaveInSource(std::make_unique<px::hw::RampSource>());
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(8000, 1, 8);
  writeWave("C:\\SOUNDS\\OLD.WAV", format, PatternBytes(3000));
  const int doc = openDocument("C:\\SOUNDS\\OLD.WAV");
  ASSERT_GE(doc, 0);
  inRecorder([&] {
    // Fills every remaining document slot, so no new document can be made for the take.
    for (int i = 1; i < MAX_DOCUMENTS; ++i) NewWaveDocument(format);
    SetCurrentDocument(doc);
  });
  setPosition(doc, 100);
  const std::size_t before = tempFiles();
  command(106);
  advance(500);
  std::filesystem::remove(hostFile("C:\\SOUNDS\\OLD.WAV"));
  px::testing::ModalScript script;
  script.answerBox("Failed to open", IDOK);
  script.answerBox("was discarded", IDOK);
  command(107);
  ASSERT_TRUE(runUntilQuiet());
  EXPECT_EQ(boxesWithText(2065), 1);
  // Box 2024 must not be shown.
  EXPECT_EQ(boxesWithText(2024), 0);
  int count = 0;
  inRecorder([&] { count = openDocumentCount(); });
  EXPECT_EQ(count, MAX_DOCUMENTS);
  // The discarded take leaves no temporary file behind.
  EXPECT_EQ(tempFiles(), before);
}

TEST_F(RecordingTest, TheOtherProgramsAreToldToResumeWhateverEndsTheRecording) {
  px::outside::registerOutsidePrograms();
  ASSERT_NE(px::startProgram("ZVASM"), 0);
  runUntilIdle();
  px::mm::setWaveInSource(std::make_unique<px::hw::RampSource>());
  startRecorder();
  inRecorder([] { program().settings.disableAnimation = 1; });
  // Collects only the messages 19 and 20 received from the other program, in the order they came.
  auto hostSubs = [&] {
    std::vector<long long> subs;
    for (const auto& e : log().ofKind("host"))
      if (e["direction"] == "in" && (e.number("sub") == 19 || e.number("sub") == 20)) subs.push_back(e.number("sub"));
    return subs;
  };
  const int doc = newDocument(PcmFormat(8000, 1, 8));
  ASSERT_GE(doc, 0);
  record(300);
  EXPECT_EQ(hostSubs(), (std::vector<long long>{20, 19}));

  // A start that fails after 20 was sent.
  log().clear();
  px::mm::waveSettings().refusal = [](const px::hw::WaveFormatBlock&) { return std::string("no"); };
  px::testing::ModalScript script;
  script.answerBox("Cannot record this format", IDOK);
  command(106);
  runUntilIdle();
  // A start that fails still sends 19 after 20.
  EXPECT_EQ(hostSubs(), (std::vector<long long>{20, 19}));
}

TEST_F(RecordingTest, AStopAtShutdownMergesTheTakeAtOnce) {
  px::mm::setWaveInSource(std::make_unique<px::hw::RampSource>());
  startRecorder();
  const int doc = newDocument(PcmFormat(8000, 1, 8));
  command(106);
  advance(1500);
  BOOL busy = TRUE;
  inRecorder([&] {
    StopRecordingSynchronously();
    // After the synchronous stop, the program flag and device handle are clear and the recording
    // reports closed.
    busy = program().recording || recording().device != 0 || !recording().closed;
  });
  EXPECT_FALSE(busy);
  const auto got = samplesOf(doc);
  // 1500 ms at 8000 bytes a second is 12000 bytes, each following the ramp's i & 0xFF.
  EXPECT_NEAR(static_cast<double>(got.size()), 12000.0, 10.0);
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], static_cast<std::uint8_t>(i & 0xFF));
  advance(2000);  // the device's late close message changes nothing
  EXPECT_EQ(samplesOf(doc).size(), got.size());
}

TEST_F(RecordingTest, WriteCachingOfTheTakesDriveIsOffWhileRecording) {
  px::dos::installDiskCache(px::dos::DiskCacheKind::Multiplex, true);
  px::mm::setWaveInSource(std::make_unique<px::hw::RampSource>());
  startRecorder();
  newDocument(PcmFormat(8000, 1, 8));
  command(106);
  advance(200);
  EXPECT_FALSE(px::dos::diskCache().writeOn[2]);  // C:, where the take's file lies
  command(107);
  ASSERT_TRUE(runUntilQuiet());
  EXPECT_TRUE(px::dos::diskCache().writeOn[2]);
  std::vector<std::string> commands;
  for (const auto& e : log().ofKind("diskcache"))
    if (e["command"] != "installed") commands.push_back(e["command"] + " " + e["drive"]);
  EXPECT_EQ(commands, (std::vector<std::string>{"get 2", "write-off 2", "write-on 2"}));
}

TEST_F(RecordingTest, AnExitWaitingForTheRecordingComesBackAfterTheMerge) {
  px::mm::setWaveInSource(std::make_unique<px::hw::RampSource>());
  startRecorder();
  inRecorder([] { SetCommandHandler(1060, CountExit); });
  const int doc = newDocument(PcmFormat(8000, 1, 8));
  command(106);
  advance(500);
  inRecorder([] { program().exitPending = TRUE; });
  int exitsBeforeMerge = -1;
  inRecorder([&] {
    // SendMessage runs the stop synchronously, so g_exits can be read before the merge has
    // happened.
    SendMessage(program().mainWindow, WM_COMMAND, 107, 0);
    exitsBeforeMerge = g_exits;
  });
  ASSERT_TRUE(runUntilQuiet());
  runUntilIdle();
  EXPECT_EQ(exitsBeforeMerge, 0);
  EXPECT_EQ(g_exits, 1);
  EXPECT_NEAR(static_cast<double>(samplesOf(doc).size()), 4000.0, 10.0);
  // Reset here as well as in teardown, since the count lives in a global.
  g_exits = 0;
}

}  // namespace
}  // namespace wavedeck::testing
