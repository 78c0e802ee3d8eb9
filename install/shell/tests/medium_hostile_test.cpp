// Installations from the built medium where the user's typing or the medium itself would send
// the copy somewhere it must not go: a folder typed without its drive, and the disk's files
// compared before and after so that nothing is written onto the installation disks.
#include "install/shell/tests/medium_fixture.h"

#include "install/arj/crc32.h"

#include "platform/kernel/fileio.h"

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

// An ARJ archive whose first member's header claims `original_bytes`, its header CRC made
// right again so that only the size lies. ARJ headers: 60 EA, the basic header's size (2
// bytes), the basic header (original size at its offset 16), its CRC-32 (4 bytes), then
// extended headers, each a size (2 bytes) and, when not 0, the header and its CRC.
std::string withFirstMemberClaiming(std::string archive, std::uint32_t original_bytes) {
  const auto u16 = [&archive](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(archive[at]) | static_cast<unsigned char>(archive[at + 1]) << 8);
  };
  const auto headerEnd = [&](std::size_t at) {   // from a header's 60 EA to what follows it
    std::size_t next = at + 4 + u16(at + 2) + 4;
    while (const std::size_t extended = u16(next)) next += 2 + extended + 4;
    return next + 2;
  };
  const std::size_t member = headerEnd(0);
  const std::size_t basic = member + 4;
  const std::size_t basic_bytes = u16(member + 2);
  for (int i = 0; i < 4; ++i) archive[basic + 16 + i] = static_cast<char>(original_bytes >> (8 * i));
  const auto* header = reinterpret_cast<const BYTE*>(archive.data() + basic);
  const DWORD crc = install::arj::crc32Of(std::span<const BYTE>(header, basic_bytes));
  for (int i = 0; i < 4; ++i) archive[basic + basic_bytes + i] = static_cast<char>(crc >> (8 * i));
  return archive;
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

  void expectNoTemporaryFile() {
    for (const auto& entry : fs::recursive_directory_iterator(machineDir())) {
      EXPECT_NE(entry.path().filename().string().rfind("~INS", 0), 0u) << entry.path();
    }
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

// The script's own settings folder "PX4100", written without its drive, and a disk 2 that holds
// a PX4100 folder of its own: after the disk swap the settings would land on the installation
// disk, with "Installation Ok". The line is a path error instead; Yes ends the installation.
TEST_F(MediumHostileTest, AScriptsOwnFolderWithoutItsDriveIsAPathErrorInTheSettingsSteps) {
  const fs::path script = hostPath("A/install.ini");
  std::string text = readHostFile(script).value_or("");
  const std::string query_option = "0xFFFF=data,Sample directory,query,C:\\PX4100\\SAMPLES\r\n";
  const std::string recorder_line = "Tools,Recorder,$PATH.main$\\RECORDER.EXE,main,PX4100.INI";
  ASSERT_NE(text.find(query_option), std::string::npos);
  ASSERT_NE(text.find(recorder_line), std::string::npos);
  text.insert(text.find(query_option) + query_option.size(), "0xFFFF=conf,Settings directory,default,PX4100\r\n");
  text.replace(text.find(recorder_line), recorder_line.size(), "Tools,Recorder,$PATH.main$\\RECORDER.EXE,conf,PX4100.INI");
  writeHostFile(script, text);
  fs::create_directories(disk_two_ / "PX4100");
  disk_one_before_ = filesBelow(hostPath("A"));
  disk_two_before_ = filesBelow(disk_two_);
  answerBox("Install path error with: PX4100\\PX4100.INI", IDOK);
  answerBox("Install Abort:", IDYES);
  answerBox("Installation Error", IDOK);
  install([](HWND, int) {}, false);
  ASSERT_EQ(exit_codes_, std::vector<int>{0});
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Install path error with: PX4100\\PX4100.INI", "Install Abort:",
                                                  "Installation Error"}));
  expectTheDisksUnchanged();
  EXPECT_TRUE(installedAsOnTheMedium("C/PX4100/RECORDER.EXE", "RECORDER.EXE"));
  EXPECT_FALSE(fs::exists(hostPath("C/PX4100/PX4100.INI")));
  expectNoTemporaryFile();
}

// HELP.ARJ's member is declared 50,000 bytes in [Archive], but its own header says 1 GiB: the
// room check counts the header's size and refuses the member before any byte is written.
TEST_F(MediumHostileTest, AMemberWhoseHeaderClaimsMoreThanTheDriveHoldsIsRefusedUnwritten) {
  const fs::path help = disk_two_ / "HELP.ARJ";
  const std::string archive = readHostFile(help).value_or("");
  ASSERT_LT(archive.size(), 10'000u);
  writeHostFile(help, withFirstMemberClaiming(archive, 1u << 30));
  ASSERT_EQ(std::system(("arj l '" + help.string() + "' | grep -q 1073741824").c_str()), 0)
      << "arj does not read the patched header";
  disk_two_before_ = filesBelow(disk_two_);
  px::setDriveFreeSpace('C', 100'000'000);
  px::fileio::setLogging(true);
  answerBox("Install Error: C:\\PX4100\\HELP.TXT", IDOK);
  answerBox("Install Abort:", IDYES);
  answerBox("Installation Error", IDOK);
  install([](HWND, int) {}, false);
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Install Error: C:\\PX4100\\HELP.TXT", "Install Abort:",
                                                  "Installation Error"}));
  EXPECT_FALSE(fs::exists(hostPath("C/PX4100/HELP.TXT")));
  expectNoTemporaryFile();
  // One file was made in C:\PX4100, RECORDER.EXE's (from disk 1); none was begun for HELP.TXT.
  std::vector<std::string> made;
  for (const px::LogEntry& entry : px::eventLog().ofKind("file")) {
    if (entry["call"] == "create" && entry["path"].rfind("C:\\PX4100\\", 0) == 0) made.push_back(entry["path"]);
  }
  EXPECT_EQ(made.size(), 1u) << ::testing::PrintToString(made);
  EXPECT_TRUE(installedAsOnTheMedium("C/PX4100/RECORDER.EXE", "RECORDER.EXE"));
  expectTheDisksUnchanged();
}

// The stage copy of DATA.ARJ into C:\WINDOWS fails for want of room or for a damaged file: one
// failure question names the file, the install stops, and no disk prompt comes back.
struct StageCase {
  const char* name;
  void (*spoil)(const fs::path& data_arj);
  const char* box;
};
const StageCase kStageCases[] = {
    {"DriveCWith300000BytesFree", [](const fs::path&) { px::setDriveFreeSpace('C', 300'000); },
     "Install copy error: C:\\WINDOWS\\DATA.ARJ"},
    {"ThirteenByteSzddHeader",
     [](const fs::path& data) { writeHostFile(data, readHostFile(data).value_or("").substr(0, 13)); },
     "Install copy error: A:\\DATA.ARJ"},
    {"SzddStreamCutInHalf",
     [](const fs::path& data) {
       const std::string bytes = readHostFile(data).value_or("");
       writeHostFile(data, bytes.substr(0, bytes.size() / 2));
     },
     "Install copy error: A:\\DATA.ARJ"},
};

void PrintTo(const StageCase& c, std::ostream* out) { *out << c.name; }

class MediumStageTest : public MediumHostileTest, public ::testing::WithParamInterface<StageCase> {};

TEST_P(MediumStageTest, AStageThatCannotBeMadeIsToldOnceAndAsksForNoDisk) {
  const StageCase& c = GetParam();
  c.spoil(disk_two_ / "DATA.ARJ");
  disk_two_before_ = filesBelow(disk_two_);
  answerBox(c.box, IDOK);
  answerBox("Install Abort:", IDYES);
  answerBox("Installation Error", IDOK);
  install([](HWND, int) {}, false);
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{c.box, "Install Abort:", "Installation Error"}));
  EXPECT_EQ(px::eventLog().ofKind("dialog").size(), 3u);   // selection, directories, one disk prompt
  EXPECT_FALSE(fs::exists(hostPath("C/WINDOWS/DATA.ARJ")));
  EXPECT_FALSE(fs::exists(hostPath("C/PX4100/SAMPLES/SAMPLES.DAT")));
  expectNoTemporaryFile();
  expectTheDisksUnchanged();
}

INSTANTIATE_TEST_SUITE_P(Stages, MediumStageTest, ::testing::ValuesIn(kStageCases),
                         [](const ::testing::TestParamInfo<StageCase>& info) { return std::string(info.param.name); });

// A stage failure answered No goes on to the line that extracts from the staged archive: that
// archive is missing from C:\WINDOWS, which no disk can mend, so the line fails instead of
// asking for a disk called TEMP.
TEST_F(MediumHostileTest, TheLineAfterASkippedStageFailsInsteadOfAskingForTemp) {
  px::setDriveFreeSpace('C', 300'000);
  answerBox("Install copy error: C:\\WINDOWS\\DATA.ARJ", IDOK);
  answerBox("Install Abort:", IDNO);
  answerBox("Install Error: C:\\PX4100\\SAMPLES\\SAMPLES.DAT", IDOK);
  answerBox("Install Abort:", IDYES);
  answerBox("Installation Error", IDOK);
  install([](HWND, int) {}, false);
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Install copy error: C:\\WINDOWS\\DATA.ARJ", "Install Abort:",
                                                  "Install Error: C:\\PX4100\\SAMPLES\\SAMPLES.DAT", "Install Abort:",
                                                  "Installation Error"}));
  EXPECT_FALSE(fs::exists(hostPath("C/PX4100/SAMPLES/SAMPLES.DAT")));
  expectNoTemporaryFile();
}

}  // namespace
}  // namespace install::shell::testing
