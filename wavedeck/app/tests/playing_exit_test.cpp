// Ending the program while a file plays: the question, the device stopped and waited for
// before anything it uses is freed, and the hosted exit that waits for the device.
#include "app_fixture.h"

#include "platform/common/common.h"
#include "zvui/library_state.h"

#include <filesystem>
#include <fstream>

namespace wavedeck::testing {
namespace {

constexpr int kLongFrames = 11025 * 20;  // 20 seconds: still playing when the exit comes

class PlayingExitTest : public RecorderTest {
 protected:
  void startPlaying() {
    writeWave("C:\\A.WAV", kLongFrames);
    startRecorder("C:\\A.WAV");
    window = mainWindow();
    ASSERT_NE(window, 0);
    post(window, WM_COMMAND, 101, 0);
    ASSERT_FALSE(waveCalls("out", "open").empty());
  }
  // Records a short take into the open document, which leaves it modified.
  void recordATake() {
    post(window, WM_COMMAND, 106, 0);
    advance(300);
    post(window, WM_COMMAND, 107, 0);
    runUntil([&] { return !waveCalls("in", "close").empty(); }, 5000);
    runUntilIdle();
  }
  std::vector<px::LogEntry> waveCalls(const char* direction, const char* call) {
    return log().matching("wave", [&](const px::LogEntry& e) { return e["direction"] == direction && e["call"] == call; });
  }
  std::uint64_t stopStep(const char* step) {
    const auto steps = log().matching("wavedeck.stop", [&](const px::LogEntry& e) { return e["step"] == step; });
    return steps.empty() ? 0 : steps.front().sequence;
  }
  void endSessionWhilePlaying(bool midiPlays);
  HWND window = 0;
};

TEST_F(PlayingExitTest, YesStopsTheDeviceThenTheProgramClosesOnceItHasClosed) {
  startPlaying();
  px::testing::ModalScript script;
  script.answerBox("There is a file playing or recording, do you really want to quit?", IDYES);
  post(window, WM_COMMAND, 1060, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(recorderExitCodes(), std::vector<long long>{0});
  const auto resets = waveCalls("out", "reset");
  const auto closes = waveCalls("out", "close");
  ASSERT_FALSE(resets.empty());
  ASSERT_FALSE(closes.empty());
  // The device was stopped and closed before the shutdown freed the blocks and the store.
  ASSERT_NE(stopStep("blocks"), 0u);
  EXPECT_LT(resets.front().sequence, stopStep("blocks"));
  EXPECT_LT(closes.back().sequence, stopStep("blocks"));
  for (const auto& unprepare : waveCalls("out", "unprepare")) EXPECT_LT(unprepare.sequence, stopStep("blocks"));
  EXPECT_EQ(zvui::library().clientCount, 0);
  EXPECT_EQ(px::common::clientCount(), 0);
}

TEST_F(PlayingExitTest, NoKeepsPlayingAndTheProgramRunning) {
  startPlaying();
  px::testing::ModalScript script;
  script.answerBox("There is a file playing or recording", IDNO);
  post(window, WM_COMMAND, 1060, 0);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(waveCalls("out", "reset").empty());
  // Nothing waits for the device: its end does not close the program.
  post(window, WM_COMMAND, 102, 0);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(recorderExitCodes().empty());
}

// Hosted: the host's close query while playing is answered "not now"; when the device has
// closed the save questions run and only then is the host asked to close the program.
TEST_F(PlayingExitTest, AHostedExitThatWaitedForTheDeviceAsksTheHostAfterwards) {
  startPlaying();
  const HWND host = startHost();
  hostSends(window, 0, MAKELONG(0, host));
  log().clear();
  px::testing::ModalScript script;
  script.answerBox("There is a file playing or recording", IDYES);
  hostSends(window, 17);
  auto received = hostReceived();
  std::erase(received, HostReceived{11, 3});  // focus reports
  ASSERT_GE(received.size(), 3u);
  EXPECT_EQ(received[0], (HostReceived{18, 0}));
  EXPECT_EQ(received[1], (HostReceived{2, 0}));
  EXPECT_EQ(received[2], (HostReceived{18, 1}));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(recorderExitCodes(), std::vector<long long>{0});
}

TEST_F(PlayingExitTest, TheSessionEndingWhilePlayingStopsWritesTheSettingsAndFreesTheStore) {
  startPlaying();
  px::testing::ModalScript script;
  script.answerBox("There is a file playing or recording", IDYES);
  EXPECT_TRUE(endSession());
  EXPECT_FALSE(waveCalls("out", "reset").empty());
  EXPECT_TRUE(std::filesystem::exists(hostPath("C/WINDOWS/PX-4100.INI")));
}

TEST_F(PlayingExitTest, NoToTheSessionEndingKeepsTheProgramAndTheDevice) {
  startPlaying();
  px::testing::ModalScript script;
  script.answerBox("There is a file playing or recording", IDNO);
  EXPECT_FALSE(endSession());
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(waveCalls("out", "reset").empty());
  post(window, WM_COMMAND, 102, 0);
}

std::size_t filesIn(const std::filesystem::path& directory) {
  if (!std::filesystem::exists(directory)) return 0;
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(directory), {}));
}

// The take is merged before the save question, so Yes writes it into the file on disk.
TEST_F(PlayingExitTest, TheSessionEndingWhileRecordingKeepsTheTakeAndLeavesNoTemporaryFile) {
  writeWave("C:\\A.WAV");
  const auto originalBytes = std::filesystem::file_size(hostPath("C/A.WAV"));
  startRecorder("C:\\A.WAV");
  window = mainWindow();
  const std::size_t tempFilesBefore = filesIn(hostPath("C/TEMP"));
  post(window, WM_COMMAND, 106, 0);
  ASSERT_FALSE(waveCalls("in", "open").empty());
  advance(500);
  EXPECT_GT(filesIn(hostPath("C/TEMP")), tempFilesBefore);  // the take's file
  px::testing::ModalScript script;
  script.answerBox("There is a file playing or recording", IDYES);
  script.answerBox("Save current editing (C:\\A.WAV)", IDYES);
  EXPECT_TRUE(endSession());
  EXPECT_FALSE(waveCalls("in", "reset").empty());
  EXPECT_FALSE(waveCalls("in", "close").empty());
  const auto boxes = log().matching("common.box", [](const px::LogEntry&) { return true; });
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_LT(waveCalls("in", "close").back().sequence, boxes[1].sequence);  // merged, then asked
  // About half a second of 11025 Hz 8-bit mono went into the file.
  const auto savedBytes = std::filesystem::file_size(hostPath("C/A.WAV"));
  EXPECT_NEAR(static_cast<double>(savedBytes - originalBytes), 11025 * 0.5, 11025 * 0.1);
  EXPECT_TRUE(std::filesystem::exists(hostPath("C/WINDOWS/PX-4100.INI")));
  EXPECT_EQ(filesIn(hostPath("C/TEMP")), tempFilesBefore);
}

// An edit not saved: Yes to the quit question stops the device first; the save question for
// the modified document comes only after every header came back and the device closed, and
// the program then ends with its settings written and no temporary file left.
TEST_F(PlayingExitTest, YesWithAnEditNotSavedAsksToSaveOnlyAfterTheDeviceClosed) {
  writeWave("C:\\A.WAV", kLongFrames);
  startRecorder("C:\\A.WAV");
  window = mainWindow();
  const std::size_t tempFilesBefore = filesIn(hostPath("C/TEMP"));
  recordATake();
  post(window, WM_COMMAND, 101, 0);
  ASSERT_FALSE(waveCalls("out", "open").empty());
  log().clear();
  px::testing::ModalScript script;
  script.answerBox("There is a file playing or recording", IDYES);
  script.answerBox("Save current editing", IDNO);
  post(window, WM_COMMAND, 1060, 0);

  const auto boxes = log().matching("common.box", [](const px::LogEntry&) { return true; });
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].number("text"), 1045);
  EXPECT_EQ(boxes[1].number("text"), 1040);
  const auto closes = waveCalls("out", "close");
  ASSERT_FALSE(closes.empty());
  EXPECT_LT(closes.back().sequence, boxes[1].sequence);
  for (const auto& unprepare : waveCalls("out", "unprepare")) EXPECT_LT(unprepare.sequence, boxes[1].sequence);
  ASSERT_NE(stopStep("blocks"), 0u);
  EXPECT_LT(closes.back().sequence, stopStep("blocks"));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(recorderExitCodes(), std::vector<long long>{0});
  EXPECT_TRUE(std::filesystem::exists(hostPath("C/WINDOWS/PX-4100.INI")));
  EXPECT_EQ(filesIn(hostPath("C/TEMP")), tempFilesBefore);
}

// A 20-second MIDI song: one note at 480 ticks a beat and 120 beats a minute.
void writeLongSong(const std::filesystem::path& path) {
  const std::vector<BYTE> song = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,   // format 0, 480
                                  'M', 'T', 'r', 'k', 0, 0, 0, 14,                          //
                                  0x00, 0x90, 60, 100,                                      // note on
                                  0x81, 0x96, 0x00, 0x80, 60, 0,                            // 19,200 ticks later: off
                                  0x00, 0xFF, 0x2F, 0x00};
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(song.data()),
                                              static_cast<std::streamsize>(song.size()));
}

// The session ends while something plays and a document holds an edit not saved: one save
// question for it, whether the document itself plays (wave) or a MIDI song does; Yes saves it
// and the session ends. The device's end, which comes while the question is up, asks nothing.
void PlayingExitTest::endSessionWhilePlaying(bool midiPlays) {
  writeWave("C:\\A.WAV", kLongFrames);
  writeLongSong(hostPath("C/B.MID"));
  const auto originalBytes = std::filesystem::file_size(hostPath("C/A.WAV"));
  startRecorder("C:\\A.WAV");
  window = mainWindow();
  recordATake();
  if (midiPlays) startRecorder("C:\\B.MID");  // handed to the running copy: B.MID is current
  log().clear();
  post(window, WM_COMMAND, 101, 0);
  if (midiPlays) {
    ASSERT_FALSE(log().matching("mci", [](const px::LogEntry& e) { return e["command"] == "play"; }).empty());
  } else {
    ASSERT_FALSE(waveCalls("out", "open").empty());
  }
  px::testing::ModalScript script;
  script.answerBox("There is a file playing or recording", IDYES);
  script.answerBox("Save current editing", IDYES);
  EXPECT_TRUE(endSession());
  EXPECT_EQ(script.unscripted(), 0);
  const auto saveQuestions = log().matching("common.box", [](const px::LogEntry& e) { return e.number("text") == 1040; });
  EXPECT_EQ(saveQuestions.size(), 1u);
  EXPECT_GT(std::filesystem::file_size(hostPath("C/A.WAV")), originalBytes);  // the take was saved
}

TEST_F(PlayingExitTest, TheSessionEndingWhileAWaveWithAnEditPlaysAsksToSaveItOnce) { endSessionWhilePlaying(false); }

TEST_F(PlayingExitTest, TheSessionEndingWhileASongPlaysAsksToSaveTheEditedWaveOnce) { endSessionWhilePlaying(true); }

// Hosted, with an edit not saved: the exit that waited for the device asks the save question
// before any close request; Cancel sends nothing and leaves no exit waiting.
TEST_F(PlayingExitTest, AHostedExitThatWaitedAsksToSaveAndCancelSendsNothing) {
  writeWave("C:\\A.WAV", kLongFrames);
  startRecorder("C:\\A.WAV");
  window = mainWindow();
  recordATake();
  const HWND host = startHost();
  hostSends(window, 0, MAKELONG(0, host));
  post(window, WM_COMMAND, 101, 0);
  ASSERT_FALSE(waveCalls("out", "open").empty());
  log().clear();
  px::testing::ModalScript script;
  script.answerBox("There is a file playing or recording", IDYES);
  script.answerBox("Save current editing", IDCANCEL);
  hostSends(window, 17);
  auto received = hostReceived();
  std::erase(received, HostReceived{11, 3});
  EXPECT_EQ(received, (std::vector<HostReceived>{{18, 0}}));
  EXPECT_EQ(log().count("common.box"), 2u);  // 1045, then 1040
  EXPECT_TRUE(IsWindow(window));
  // A later playback that ends finds no exit waiting.
  log().clear();
  post(window, WM_COMMAND, 101, 0);
  post(window, WM_COMMAND, 102, 0);
  runUntilIdle();
  received = hostReceived();
  std::erase(received, HostReceived{11, 3});
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(log().count("common.box"), 0u);
  EXPECT_TRUE(IsWindow(window));
}

}  // namespace
}  // namespace wavedeck::testing
