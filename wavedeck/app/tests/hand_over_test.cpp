// Files handed over by a second start while the first copy is busy with a dialog, and a
// handed-over file that cannot be opened.
#include "app_fixture.h"

#include "wavedeck/testsupport/riff_builder.h"

#include "platform/kernel/modules.h"
#include "platform/user/scripting.h"

#include <filesystem>
#include <fstream>

namespace wavedeck::testing {
namespace {

class HandOverTest : public RecorderTest {
 protected:
  std::vector<BYTE> samplesOf(const std::string& relative) {
    std::ifstream file(hostPath(relative), std::ios::binary);
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    constexpr std::size_t kHeaderBytes = 44;  // RIFF, fmt (16) and data headers
    return bytes.size() > kHeaderBytes ? std::vector<BYTE>(bytes.begin() + kHeaderBytes, bytes.end())
                                       : std::vector<BYTE>{};
  }
  std::string caption() {
    char text[128] = {};
    GetWindowText(mainWindow(), text, sizeof text);
    return text;
  }
  // A second copy started from inside the first one's modal loop; returns once it has ended
  // (its hand-over answered).
  void secondStartFromInside(const std::string& args) {
    const std::size_t ended = recorderExitCodes().size();
    px::startProgram("WAVEDECK", args, SW_SHOWNORMAL);
    for (int i = 0; i < 100 && recorderExitCodes().size() == ended; ++i) Yield();
    secondCopyEnded = recorderExitCodes().size() > ended;
  }
  bool secondCopyEnded = false;
};

// Amplify opened on A while a second start hands over B: OK amplifies A, and B opens after the
// dialog, untouched.
TEST_F(HandOverTest, ADialogActsOnItsOwnDocumentAndTheHandedOverFileWaits) {
  writeWave("C:\\A.WAV");
  writeWave("C:\\B.WAV");
  const auto originalA = samplesOf("C/A.WAV");
  startRecorder("C:\\A.WAV");
  const HWND window = mainWindow();
  std::string captionInDialog;
  px::testing::ModalScript script;
  script.onDialog("AMPLIFIER", [&](HWND dialog) {
    secondStartFromInside("C:\\B.WAV");
    captionInDialog = caption();
    SetDlgItemText(dialog, 102, "200");
    px::user::scripting::dialogClick(IDOK);
  });
  post(window, WM_COMMAND, 3020, 0);
  EXPECT_TRUE(secondCopyEnded);
  EXPECT_EQ(captionInDialog, "PX-4100 Recorder - A.WAV");
  EXPECT_EQ(caption(), "PX-4100 Recorder - B.WAV");  // opened once the dialog was done
  // A (first in the window list) is the amplified one: its square wave doubled about 128.
  post(window, WM_COMMAND, 5101, 0);
  post(window, WM_COMMAND, 1040, 0);
  const auto savedA = samplesOf("C/A.WAV");
  ASSERT_EQ(savedA.size(), originalA.size());
  for (std::size_t i = 0; i < savedA.size(); ++i)
    ASSERT_EQ(savedA[i] - 128, 2 * (originalA[i] - 128)) << "frame " << i;
  // B is not modified: the exit asks nothing.
  post(window, WM_COMMAND, 1060, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(log().count("common.box"), 0u);
}

// A handed-over file that cannot be opened: while its error box is up the panel does not show
// it as a document of 0.000 kHz, and afterwards the document current before (not the nearest
// slot below the failed one) is current again and shown.
TEST_F(HandOverTest, AFailedHandOverLeavesTheCurrentDocumentAndThePanelAsTheyWere) {
  writeWave("C:\\A.WAV");
  writeWave("C:\\B.WAV");
  writeWave("C:\\C.WAV");
  writeBytes(hostPath("C/D.WAV"), std::vector<BYTE>{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '});
  startRecorder("C:\\A.WAV C:\\B.WAV C:\\C.WAV");
  const HWND window = mainWindow();
  post(window, WM_COMMAND, 5101, 0);  // A current (slot 1); D will take slot 4, above C
  ASSERT_EQ(caption(), "PX-4100 Recorder - A.WAV");
  log().clear();
  px::testing::ModalScript script;
  px::user::scripting::ModalHandler handler;
  handler.kind = px::user::scripting::ModalKind::MessageBox;
  handler.matches = px::user::scripting::boxShowing("PX-4100 Recorder");
  handler.onIdle = [&](const px::user::scripting::ModalUi&) {
    InvalidateRect(window, nullptr, TRUE);  // the panel painted again under the box
    UpdateWindow(window);
    px::user::scripting::answer(IDOK);
  };
  px::user::scripting::addModalHandler(std::move(handler));
  startRecorder("C:\\D.WAV");
  EXPECT_EQ(log().count("common.box"), 1u);
  EXPECT_FALSE(textDrawn("0.000 kHz"));
  EXPECT_EQ(caption(), "PX-4100 Recorder - A.WAV");
  // The panel was drawn again for A after the box.
  const auto box = log().ofKind("common.box");
  ASSERT_FALSE(box.empty());
  const auto titles = log().matching("text", [&](const px::LogEntry& e) {
    return e["text"] == "A.WAV" && e.sequence > box.front().sequence;
  });
  EXPECT_FALSE(titles.empty());
}

}  // namespace
}  // namespace wavedeck::testing
