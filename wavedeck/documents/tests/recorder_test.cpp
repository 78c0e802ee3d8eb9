// The documents inside the whole recorder: files named on its command line, File Close and
// Switch Document reached through the main window's commands.
#include "wavedeck/documents/tests/documents_fixture.h"

#include "platform/kernel/modules.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"

#include <string>

namespace wavedeck::testing {
namespace {

class RecorderDocumentsTest : public DocumentsTest {
 protected:
  static HWND recorderWindow() { return FindWindow("PX-4100 Recorder", nullptr); }
  static std::string captionOf(HWND window) {
    char text[300] = {};
    GetWindowText(window, text, sizeof text);
    return text;
  }
  void command(HWND window, WPARAM id) {
    runInTask([=] { PostMessage(window, WM_COMMAND, id, 0); });
    runUntilIdle();
  }
};

TEST_F(RecorderDocumentsTest, CommandLineFilesCloseAndSwitchDocument) {
  WaveContent content;
  content.data = {128, 129, 130, 131};
  for (const char* name : {"A", "B", "C"}) writeWave(std::string("C:\\SOUNDS\\") + name + ".WAV", content);
  px::testing::ModalScript script;
  script.onDialog("DOCMANAGER", [](HWND dialog) {
    SendDlgItemMessage(dialog, 102, LB_SETCURSEL, 0, 0);  // A.WAV, first opened
    px::user::scripting::dialogClick(IDOK);
  });

  runInTask([] { px::startProgram("WAVEDECK", "C:\\SOUNDS\\A.WAV C:\\SOUNDS\\B.WAV C:\\SOUNDS\\C.WAV"); });
  runUntilIdle();
  const HWND window = recorderWindow();
  ASSERT_NE(window, 0);
  EXPECT_EQ(captionOf(window), "PX-4100 Recorder - C.WAV");

  command(window, 1030);  // Close: the nearest document below becomes current
  EXPECT_EQ(captionOf(window), "PX-4100 Recorder - B.WAV");

  command(window, 1072);  // Switch Document
  EXPECT_EQ(captionOf(window), "PX-4100 Recorder - A.WAV");

  command(window, 1031);  // Close All
  EXPECT_EQ(captionOf(window), "PX-4100 Recorder");
  EXPECT_EQ(boxesWithText(1040), 0);  // nothing was modified, nothing asked
  EXPECT_EQ(script.unscripted(), 0);

  runInTask([=] { PostMessage(window, WM_CLOSE, 0, 0); });
  runUntilIdle();
  EXPECT_EQ(recorderWindow(), 0);
}

}  // namespace
}  // namespace wavedeck::testing
