// Installations from the medium that make-medium.sh builds (real arj archives and an
// mscompress stage file), the installer started from its first disk in A:.
#pragma once

#include "install/shell/tests/shell_test_support.h"

#include "platform/kernel/drives.h"
#include "platform/kernel/profile.h"
#include "platform/testing/fixture.h"

#include <cstdlib>

#include <unistd.h>

namespace install::shell::testing {

inline fs::path sourceFile(const std::string& relative) { return px::testing::sourcePath(relative); }

// The medium is built once for the suite (into a folder of its own).
class MediumTest : public ShellTest {
 protected:
  static void SetUpTestSuite() {
    medium_ = fs::temp_directory_path() / ("pxmedium-" + std::to_string(::getpid()));
    const std::string command =
        "bash '" + sourceFile("install/shell/tests/make-medium.sh").string() + "' '" + medium_.string() + "' >/dev/null 2>&1";
    built_ = std::system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(medium_, ignored);
  }

  void SetUp() override {
    ShellTest::SetUp();
    if (!px::testing::requireTool("arj") || !px::testing::requireTool("mscompress")) GTEST_SKIP();
    ASSERT_TRUE(built_) << "the medium could not be built";
    fs::copy(medium_ / "DISK1", hostPath("A"), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    writeHostFile(hostPath("C/SAMPLES/SAMPLES.DAT"), "old samples");
  }

  // Install with Tools and Samples chosen (Drivers off), the sample directory kept, disk 2
  // given when asked; `at_disk_two` runs in the disk prompt before its OK.
  void installToolsAndSamples(const std::function<void(HWND)>& at_disk_two, const std::function<void()>& after_ok = {}) {
    onDialog(kPackageList, [](HWND dialog) {
      const HWND list = GetDlgItem(dialog, kPackageList);
      SendMessage(list, LB_SETSEL, FALSE, 0);
      SendMessage(list, LB_SETSEL, TRUE, 2);
      SendMessage(dialog, WM_COMMAND, kPackageList, MAKELPARAM(list, LBN_SELCHANGE));
      scripting::dialogClick(kSelectOk);
    });
    onDialog(kOptionPath, [](HWND) { scripting::dialogClick(kOptionsOk); });
    onDialog(kDiskPath, [this, at_disk_two, after_ok](HWND dialog) {
      px::mapDrive('A', medium_ / "DISK2", DRIVE_REMOVABLE);
      at_disk_two(dialog);
      scripting::dialogClick(kDiskOk);
      if (after_ok) after_ok();
    });
    answerBox("Installation Error", IDOK);
    start();
    clickControl(startDialog(), kInstallButton);
    runUntilIdle();
  }

  // Yes to the question whether the step ends, OK to every other box.
  static void answerEveryBox() {
    scripting::ModalHandler handler;
    handler.kind = scripting::ModalKind::MessageBox;
    handler.matches = [](const scripting::ModalUi&) { return true; };
    handler.onIdle = [](const scripting::ModalUi& ui) { scripting::answer(GetDlgItem(ui.window, IDYES) ? IDYES : IDOK); };
    handler.uses = -1;
    scripting::addModalHandler(std::move(handler));
  }

  void expectFailedCleanly() {
    ASSERT_EQ(exit_codes_, std::vector<int>{0});
    EXPECT_EQ(px::eventLog().last("msgbox")->get("text"), "Installation Error");
    EXPECT_EQ(hostText("C/SAMPLES/SAMPLES.DAT"), "old samples");
    for (const auto& entry : fs::recursive_directory_iterator(hostPath("C"))) {
      EXPECT_NE(entry.path().filename().string().rfind("~INS", 0), 0u) << entry.path();
    }
    EXPECT_FALSE(fs::exists(hostPath("C/PX4100/PX4100.INI")));   // no post-copy step ran
    EXPECT_FALSE(fs::exists(hostPath("C/WINDOWS/TARVOINS.INI")));
  }
  std::string logValue(const std::string& section, const std::string& key) {
    char value[128] = {};
    GetPrivateProfileString(section.c_str(), key.c_str(), "", value, sizeof value, "C:\\TARVO\\TARVO.LOG");
    return value;
  }

  static inline fs::path medium_;
  static inline bool built_ = false;
};

}  // namespace install::shell::testing
