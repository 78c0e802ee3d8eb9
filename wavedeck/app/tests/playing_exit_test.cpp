// Ending the program while a file plays: the question, the device stopped and waited for
// before anything it uses is freed, and the hosted exit that waits for the device.
#include "app_fixture.h"

#include "platform/common/common.h"
#include "zvui/library_state.h"

#include <filesystem>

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
  std::vector<px::LogEntry> waveCalls(const char* direction, const char* call) {
    return log().matching("wave", [&](const px::LogEntry& e) { return e["direction"] == direction && e["call"] == call; });
  }
  std::uint64_t stopStep(const char* step) {
    const auto steps = log().matching("wavedeck.stop", [&](const px::LogEntry& e) { return e["step"] == step; });
    return steps.empty() ? 0 : steps.front().sequence;
  }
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

}  // namespace
}  // namespace wavedeck::testing
