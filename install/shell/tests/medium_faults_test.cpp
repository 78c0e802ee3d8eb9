// Installations from the built medium that go wrong mid-way: drive C: fills up inside the
// 2 MB samples member, or Esc is pressed while disk 2's first member is extracted. The file
// being replaced stays as it was, nothing half-written or temporary is left, the post-copy
// steps do not run and the program ends with "Installation Error".
#include "install/shell/tests/shell_test_support.h"

#include "platform/kernel/drives.h"
#include "platform/kernel/profile.h"
#include "platform/testing/fixture.h"

#include <cstdlib>

namespace install::shell::testing {
namespace {

fs::path sourceFile(const std::string& relative) { return px::testing::sourcePath(relative); }

// The medium is built once for the suite (into a folder of its own).
class MediumFaultTest : public ShellTest {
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

TEST_F(MediumFaultTest, DriveFullInsideTheSamplesMemberKeepsTheOldFile) {
  // The stage archive expands into C:\WINDOWS first; C: fills 1 MB into the samples member.
  const std::string stage = readHostFile(medium_ / "DISK2" / "DATA.ARJ").value_or("");
  ASSERT_GE(stage.size(), 14u);
  std::uint32_t expanded = 0;
  for (int i = 3; i >= 0; --i) expanded = expanded << 8 | static_cast<unsigned char>(stage[10 + i]);
  answerBox("Install Error:", IDOK);
  answerBox("Install Abort:", IDYES);
  installToolsAndSamples([expanded](HWND) {
    px::setDriveWriteFailAfter('C', std::uint64_t{expanded} + 60000 + 50000 + 1'000'000);
  });
  px::setDriveWriteFailAfter('C', std::nullopt);
  expectFailedCleanly();
  EXPECT_EQ(hostText("C/PX4100/HELP.TXT"), readHostFile(medium_ / "payload" / "HELP.TXT").value_or("?"));
  EXPECT_EQ(logValue("Tools", "C:\\PX4100\\HELP.TXT"), "new");
}

TEST_F(MediumFaultTest, EscWhileDiskTwoIsExtractedFinishesTheMemberAndStops) {
  installToolsAndSamples([](HWND) {}, [] {
    // Pressed once the prompt has gone: the next progress call takes it.
    PostMessage(Installer().progress_dialog, WM_KEYDOWN, 27, 0);
  });
  expectFailedCleanly();
  // The member being extracted is finished; nothing after it is started.
  EXPECT_EQ(hostText("C/PX4100/HELP.TXT"), readHostFile(medium_ / "payload" / "HELP.TXT").value_or("?"));
  EXPECT_FALSE(fs::exists(hostPath("C/WINDOWS/DATA.ARJ")));
  EXPECT_EQ(logValue("Tools", "C:\\PX4100\\RECORDER.EXE"), "new");
  EXPECT_EQ(logValue("Samples", "C:\\SAMPLES\\SAMPLES.DAT"), "");
}

}  // namespace
}  // namespace install::shell::testing
