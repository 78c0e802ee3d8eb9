// The Open dialog's preview in the running recorder: the typed names played in turn, and OK,
// Stop or a new name while a device plays, each acting only once the device has closed.
#include "wavedeck/testsupport/recorder_fixture.h"

#include "platform/kernel/dospath.h"
#include "platform/testing/filedialog.h"
#include "platform/user/winuser.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"

#include <string>

namespace wavedeck::testing {
namespace {

using px::testing::FileDialog;

// The size of one preview block; the long files are ten blocks so the preview outlasts the checks.
constexpr DWORD kBlockBytes = 65530;

class PreviewTest : public RecorderEditTest {
 protected:
  // Starts the recorder and its Open dialog in C:\SOUNDS with `names` typed and Play pressed.
  void previewInOpenDialog(const std::string& names) {
    // The handler saves the dialog, types the names and presses Play, then returns with the dialog
    // still up so the test can drive it later.
    script_.onDialog("WDFILEOPEN", [this, names](HWND dialog) {
      dialog_ = dialog;
      FileDialog files(dialog);
      files.type(names);
      files.press(101);
    });
    startRecorder();
    inRecorder([] { px::changeDirectory("C:\\SOUNDS"); });
    // The Open is posted, not called, so the dialog runs inside the task; runUntilIdle returns
    // once it waits for input.
    PostMessage(mainWindow(), WM_COMMAND, CMD_OPEN, 0);
    runUntilIdle();
    ASSERT_NE(dialog_, 0);
  }

  std::string playText() const {
    char text[32] = {};
    GetDlgItemText(dialog_, 101, text, sizeof text);
    return text;
  }
  int waveCalls(const std::string& call) {
    int n = 0;
    for (const auto& e : log().ofKind("wave"))
      if (e["direction"] == "out" && e["call"] == call) ++n;
    return n;
  }
  int mciCommands(const std::string& command) {
    int n = 0;
    for (const auto& e : log().ofKind("mci"))
      if (e["command"] == command) ++n;
    return n;
  }
  // Once the dialog has ended, its handle no longer names a window.
  bool dialogOpen() const { return IsWindow(dialog_) != FALSE; }

  px::testing::ModalScript script_;
  HWND dialog_ = 0;
};

TEST_F(PreviewTest, AWaveAndAMidiFilePlayInTurn) {
  writeWave("C:\\SOUNDS\\A.WAV", PcmFormat(11025, 1, 8), Bytes(5000, 128));
  writeBytes(hostFile("C:\\SOUNDS\\B.MID"), SmfFile(500000, 480, 480));
  previewInOpenDialog("a.wav b.mid");
  // The Play button reads "&Stop" while a file plays.
  EXPECT_EQ(playText(), "&Stop");
  EXPECT_EQ(waveCalls("open"), 1);
  EXPECT_EQ(mciCommands("play"), 0);
  // The wave's device closes, then the sequencer plays the MIDI file.
  ASSERT_TRUE(runUntil([&] { return mciCommands("play") == 1; }, 5'000));
  EXPECT_EQ(waveCalls("close"), 1);
  EXPECT_EQ(playText(), "&Stop");
  ASSERT_TRUE(runUntil([&] { return playText() == "&Play"; }, 5'000));
  // Every MCI device opened for the preview was closed again.
  EXPECT_EQ(mciCommands("close"), mciCommands("open"));
  FileDialog(dialog_).cancel();
  runUntilIdle();
  EXPECT_FALSE(dialogOpen());
  // Previewing opens no document.
  inRecorder([] { EXPECT_EQ(openDocumentCount(), 0); });
  EXPECT_EQ(script_.unscripted(), 0);
}

TEST_F(PreviewTest, APreviewEndingInAnEmbeddingStartWithNoDocumentLeavesTheProgramRunning) {
  writeWave("C:\\SOUNDS\\A.WAV", PcmFormat(11025, 1, 8), Bytes(3000, 128));
  startRecorder();
  // Embedding is set before the Open, so the preview ends with no document while embedding. The
  // main window must survive that.
  inRecorder([] { program().embedding = TRUE; });
  script_.onDialog("WDFILEOPEN", [this](HWND dialog) {
    dialog_ = dialog;
    FileDialog files(dialog);
    files.type("a.wav");
    files.press(101);
  });
  inRecorder([] { px::changeDirectory("C:\\SOUNDS"); });
  PostMessage(mainWindow(), WM_COMMAND, CMD_OPEN, 0);
  runUntilIdle();
  ASSERT_TRUE(runUntil([&] { return waveCalls("close") == 1; }, 5'000));
  runUntilIdle();
  EXPECT_TRUE(IsWindow(mainWindow()));
  EXPECT_TRUE(dialogOpen());
  EXPECT_EQ(playText(), "&Play");
  FileDialog(dialog_).cancel();
  runUntilIdle();
  EXPECT_TRUE(IsWindow(mainWindow()));
  inRecorder([] { program().embedding = FALSE; });
  EXPECT_EQ(script_.unscripted(), 0);
}

TEST_F(PreviewTest, OkDuringALongPreviewStopsTheDeviceAndOpensTheFileOnceItHasClosed) {
  writeWave("C:\\SOUNDS\\LONG.WAV", PcmFormat(11025, 1, 8), Bytes(10 * kBlockBytes, 100));
  previewInOpenDialog("long.wav");
  advance(200);
  // OK is pressed 200 ms into the preview, with more blocks still unplayed.
  FileDialog(dialog_).ok();
  runUntilIdle();
  // OK resets the device once, and the dialog ends only after the device has closed.
  EXPECT_EQ(waveCalls("reset"), 1);
  ASSERT_TRUE(runUntil([&] { return !dialogOpen(); }, 5'000));
  // Only the blocks queued before OK were written: nothing was refilled after the reset.
  EXPECT_LE(waveCalls("write"), 5);
  EXPECT_EQ(waveCalls("close"), 1);
  // Every block header that was prepared was unprepared again.
  EXPECT_EQ(waveCalls("prepare"), waveCalls("unprepare"));
  inRecorder([] {
    ASSERT_EQ(openDocumentCount(), 1);
    EXPECT_STREQ(currentDocument()->path, "C:\\SOUNDS\\LONG.WAV");
    EXPECT_FALSE(program().fileDialogBusy);
  });
  EXPECT_EQ(script_.unscripted(), 0);
}

TEST_F(PreviewTest, ANewNameDuringAPreviewClosesTheDeviceAndEndsThePreview) {
  writeWave("C:\\SOUNDS\\LONG.WAV", PcmFormat(11025, 1, 8), Bytes(10 * kBlockBytes, 100));
  writeWave("C:\\SOUNDS\\B.WAV", PcmFormat(11025, 1, 8), Bytes(100, 100));
  previewInOpenDialog("long.wav b.wav");
  advance(200);
  FileDialog files(dialog_);
  files.type("b.wav");
  // Typing a new name turns the button back to Play at once, before the device has closed.
  EXPECT_EQ(playText(), "&Play");
  ASSERT_TRUE(runUntil([&] { return waveCalls("close") == 1; }, 5'000));
  runUntilIdle();
  EXPECT_EQ(waveCalls("prepare"), waveCalls("unprepare"));
  EXPECT_EQ(waveCalls("open"), 1);  // the preview did not go on to b.wav
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, 101)));
  files.cancel();
  runUntilIdle();
  EXPECT_FALSE(dialogOpen());
  EXPECT_EQ(script_.unscripted(), 0);
}

}  // namespace
}  // namespace wavedeck::testing
