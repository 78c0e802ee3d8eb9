// Installations from the built medium where the user's typing or the medium itself would send
// the copy somewhere it must not go: a folder typed without its drive, and the disk's files
// compared before and after so that nothing is written onto the installation disks.
#include "install/shell/tests/medium_fixture.h"

#include <functional>
#include <map>

namespace install::shell::testing {
namespace {

// Every file below a folder with its size and a hash of its bytes, by its path inside the folder.
std::map<std::string, std::string> filesBelow(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    if (!entry.is_regular_file()) {
      files[name] = "<folder>";
      continue;
    }
    const std::string bytes = readHostFile(entry.path()).value_or("");
    files[name] = std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
  }
  return files;
}

class MediumHostileTest : public MediumTest {
 protected:
  void SetUp() override {
    MediumTest::SetUp();
    if (IsSkipped()) return;
    // Disk 2 is a copy of the test's own, so a fault that writes onto it spoils no other test.
    disk_two_ = hostPath("DISK2");
    fs::copy(medium_ / "DISK2", disk_two_, fs::copy_options::recursive);
    disk_one_before_ = filesBelow(hostPath("A"));
    disk_two_before_ = filesBelow(disk_two_);
  }

  // Tools and Samples chosen; `in_options` runs in each directories dialog before its OK;
  // `options_first` opens the directories dialog from the selection before its OK.
  void install(const std::function<void(HWND, int)>& in_options, bool options_first) {
    onDialog(kPackageList, [options_first](HWND dialog) {
      const HWND list = GetDlgItem(dialog, kPackageList);
      SendMessage(list, LB_SETSEL, FALSE, 0);
      SendMessage(list, LB_SETSEL, TRUE, 2);
      SendMessage(dialog, WM_COMMAND, kPackageList, MAKELPARAM(list, LBN_SELCHANGE));
      if (options_first) scripting::dialogClick(kSelectOptions);
      scripting::dialogClick(kSelectOk);
    });
    options_shown_ = 0;
    onDialog(kOptionPath, [this, in_options](HWND dialog) {
      in_options(dialog, options_shown_++);
      scripting::dialogClick(kOptionsOk);
    }, options_first ? 2 : 1);
    onDialog(kDiskPath, [this](HWND) {
      px::mapDrive('A', disk_two_, DRIVE_REMOVABLE);
      scripting::dialogClick(kDiskOk);
    });
    start();
    clickControl(startDialog(), kInstallButton);
    runUntilIdle();
  }

  void expectTheDisksUnchanged() {
    EXPECT_EQ(filesBelow(hostPath("A")), disk_one_before_);
    EXPECT_EQ(filesBelow(disk_two_), disk_two_before_);
  }
  // The installed file holds the payload the medium was made from (compared here, so that a
  // difference does not print two megabytes).
  bool installedAsOnTheMedium(const std::string& installed, const std::string& payload_name) const {
    return readHostFile(hostPath(installed)) == readHostFile(medium_ / "payload" / payload_name);
  }

  fs::path disk_two_;
  std::map<std::string, std::string> disk_one_before_;
  std::map<std::string, std::string> disk_two_before_;
  int options_shown_ = 0;
};

TEST_F(MediumHostileTest, SampleFolderTypedWithoutItsDriveGoesOnDriveC) {
  answerBox("Installation Ok", IDOK);
  install([](HWND, int) { scripting::dialogSet(kOptionPath, "SAMPLES"); }, false);
  ASSERT_EQ(exit_codes_, std::vector<int>{0});
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Installation Ok"});
  expectTheDisksUnchanged();
  EXPECT_TRUE(installedAsOnTheMedium("C/SAMPLES/SAMPLES.DAT", "SAMPLES.DAT"));
  EXPECT_EQ(logValue("Samples", "C:\\SAMPLES\\SAMPLES.DAT"), "replace, 00000000");
}

TEST_F(MediumHostileTest, ProgramFolderTypedWithoutItsDriveGoesOnDriveC) {
  answerBox("Installation Ok", IDOK);
  install([](HWND dialog, int shown) {
    if (shown != 0) return;   // the second time: the sample directory, kept
    scripting::dialogSelect(kOptionList, "Program directory");
    EXPECT_EQ(controlText(dialog, kOptionPath), "C:\\PX4100");
    scripting::dialogSet(kOptionPath, "PX4100");
  }, true);
  ASSERT_EQ(exit_codes_, std::vector<int>{0});
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Installation Ok"});
  expectTheDisksUnchanged();
  EXPECT_TRUE(installedAsOnTheMedium("C/PX4100/RECORDER.EXE", "RECORDER.EXE"));
  EXPECT_TRUE(installedAsOnTheMedium("C/PX4100/HELP.TXT", "HELP.TXT"));
  // The ini line written from the folder names it in full too.
  char recorder[128] = {};
  GetPrivateProfileString("Tools", "Recorder", "", recorder, sizeof recorder, "C:\\PX4100\\PX4100.INI");
  EXPECT_STREQ(recorder, "C:\\PX4100\\RECORDER.EXE");
  EXPECT_EQ(logValue("Tools", "C:\\PX4100\\RECORDER.EXE"), "new");
}

}  // namespace
}  // namespace install::shell::testing
