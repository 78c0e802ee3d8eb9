// Installations of the sample medium (Drivers and Tools, as chosen by default) over a machine
// that holds the user's own README.TXT, MIXER.DLL and OLDDRV.TXT and the log of an earlier
// installation whose counter write was lost (nextname names a backup already made, and a .bak
// whose lines were lost lies beside it), with writes failing in every way in turn: a read-only
// TARVO.LOG, a full drive C: at several sizes around the settings steps, and each write of the
// installation cut in half (kernel.file.write.part). Each run ends either in "Installation Ok"
// with every file, ini line, group and log line in place, or in the installer's error naming a
// file; in both the user's files are as they were or saved under a number of their own, and no
// backup is ever written over.
#include "install/shell/tests/medium_fixture.h"

#include "platform/core/failures.h"

#include <algorithm>
#include <map>
#include <set>

namespace install::shell::testing {
namespace {

const std::string kUserReadme = "my own notes\r\n";
const std::string kUserMixer = "my own mixer library";
const std::string kUserOldDriver = "old driver";
const std::string kAutoexec = "@ECHO OFF\r\nPATH C:\\DOS\r\n";
const std::string kEarlierBackup = "a backup of an earlier installation";
const std::string kStrayBackup = "a backup whose log lines were lost";
const std::string kEarlierLog = "[Backup]\r\n00000000=C:\\WINDOWS\\OLD.DRV\r\nnextname=00000000\r\n";

// The user's files and their bytes before the installation.
const std::map<std::string, std::string>& userFiles() {
  static const std::map<std::string, std::string> files{{"C:\\PX4100\\README.TXT", kUserReadme},
                                                        {"C:\\PX4100\\MIXER.DLL", kUserMixer},
                                                        {"C:\\PX4100\\OLDDRV.TXT", kUserOldDriver}};
  return files;
}

const char* const kInstalledFiles[] = {"README.TXT", "WAVECARD.DRV", "MIXER.DLL", "RECORDER.EXE", "HELP.TXT"};
const char* const kFailureLabels[] = {"Install Error: ", "Install copy error: ", "Install path error with: "};
// The box after "Installation Ok" when the log could not record a program [Run] started.
const char kRunNotRecorded[] = "Install Error: C:\\TARVO\\TARVO.LOG";

// An ini file read as text: sections in order, keys with their values.
using IniSections = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

IniSections parseIni(const std::string& text) {
  IniSections sections;
  std::string section;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = text.find_first_not_of("\r\n", end);
    if (at == std::string::npos) at = text.size();
    if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      sections[section];
    } else if (const std::size_t equals = line.find('='); equals != std::string::npos) {
      sections[section].emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
  }
  return sections;
}

std::string valueOf(const IniSections& ini, const std::string& section, const std::string& key) {
  const auto found = ini.find(section);
  if (found == ini.end()) return "(none)";
  for (const auto& [name, value] : found->second) {
    if (name == key) return value;
  }
  return "(none)";
}

class MediumWritesTest : public MediumTest {
 protected:
  void SetUp() override {
    MediumTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    exit_codes_.clear();
    disks_asked_.clear();
    leftover_working_copy_ = "<missing>";
    for (const auto& [path, bytes] : userFiles()) writeHostFile(hostOf(path), bytes);
    writeHostFile(hostPath("C/AUTOEXEC.BAT"), kAutoexec);
    writeHostFile(hostPath("C/TARVO/TARVO.LOG"), kEarlierLog);
    writeHostFile(hostPath("C/TARVO/BACKUP/00000000.BAK"), kEarlierBackup);
    writeHostFile(hostPath("C/TARVO/BACKUP/00000001.BAK"), kStrayBackup);
  }
  // A fresh machine for the next case of a table.
  void freshMachine() {
    TearDown();
    SetUp();
  }

  fs::path hostOf(const std::string& dos_path) const { return px::resolveDosPath(dos_path).host; }
  std::string dosText(const std::string& dos_path) const { return readHostFile(hostOf(dos_path)).value_or("<missing>"); }
  std::string payload(const std::string& name) const {
    return readHostFile(medium_ / "payload" / name).value_or("<no payload>");
  }

  // The default packages installed: disk 2 given when it is asked for, disk 1 put back when
  // that is asked for; the failure question answered Yes, every other box OK. `before_install`
  // runs once the start dialog is up.
  // `give_disk_one` false: the prompt for disk 1 is cancelled.
  void install(const std::function<void()>& before_install = {}, bool give_disk_one = true) {
    onDialog(kPackageList, [](HWND) { scripting::dialogClick(kSelectOk); });
    onDialog(kOptionPath, [](HWND) { scripting::dialogClick(kOptionsOk); });
    onDialog(
        kDiskPath,
        [this, give_disk_one](HWND) {
          const bool second = Installer().requested_disk_label.find("Disk 2") != std::string::npos;
          disks_asked_.push_back(second ? 2 : 1);
          if (!second && !give_disk_one) {
            scripting::dialogClick(kDiskCancel);
            return;
          }
          px::mapDrive('A', second ? medium_ / "DISK2" : hostPath("A"), DRIVE_REMOVABLE);
          scripting::dialogClick(kDiskOk);
        },
        -1);
    answerEveryBox();
    start();
    if (before_install) before_install();
    clickControl(startDialog(), kInstallButton);
    runUntilIdle();
  }

  bool endedOk() const {
    const std::vector<std::string> boxes = boxTexts();
    return std::find(boxes.begin(), boxes.end(), "Installation Ok") != boxes.end();
  }

  // "Installation Ok", or "Installation Error" after a box that names what failed (or after a
  // disk prompt the user cancelled); the user's files safe either way, and everything in place
  // after "Installation Ok".
  void expectSoundEnd(bool prompt_cancelled = false) {
    ASSERT_EQ(exit_codes_, std::vector<int>{0});
    const std::vector<std::string> boxes = boxTexts();
    ASSERT_FALSE(boxes.empty());
    if (boxes.back() == "Installation Error" && !prompt_cancelled) {
      const bool named = std::any_of(boxes.begin(), boxes.end(), [](const std::string& text) {
        return std::any_of(std::begin(kFailureLabels), std::end(kFailureLabels), [&text](const std::string& label) {
          return text.rfind(label, 0) == 0 && text.size() > label.size();
        });
      });
      EXPECT_TRUE(named) << "no box names what failed";
    } else if (boxes.back() != "Installation Error") {
      // The programs of [Run] start after "Installation Ok"; a start the log could not record
      // is told in one box after it.
      const bool run_recorded = boxes.back() != kRunNotRecorded;
      ASSERT_EQ(boxes[boxes.size() - (run_recorded ? 1 : 2)], "Installation Ok");
      expectEverythingInPlace(run_recorded);
    }
    expectUserFilesSafe();
    for (const auto& entry : fs::recursive_directory_iterator(hostPath("C"))) {
      const std::string name = entry.path().filename().string();
      EXPECT_FALSE(name.rfind("~INS", 0) == 0 || name.rfind("~INI", 0) == 0) << entry.path();
    }
  }

  // Each user file is as it was, or its old bytes lie in the backup directory under a number
  // the log gives to it alone; the backups made before are untouched.
  void expectUserFilesSafe() {
    const IniSections log = parseIni(dosText("C:\\TARVO\\TARVO.LOG"));
    EXPECT_EQ(dosText("C:\\TARVO\\BACKUP\\00000000.BAK"), kEarlierBackup);
    EXPECT_EQ(dosText("C:\\TARVO\\BACKUP\\00000001.BAK"), kStrayBackup);
    EXPECT_EQ(valueOf(log, "Backup", "00000000"), "C:\\WINDOWS\\OLD.DRV");
    // Every file entry that names a backup: a number of its own, a [Backup] line naming that
    // file and a .bak beside it.
    std::set<std::string> numbers{"00000000", "00000001"};
    std::map<std::string, std::string> saved;   // file -> its backup number
    for (const auto& [section, entries] : log) {
      if (section == "Files" || section == "Backup" || section == "Packages" || section == "Packages names") continue;
      for (const auto& [key, value] : entries) {
        if (value.rfind("replace, ", 0) != 0 && value.rfind("delete, ", 0) != 0) continue;
        if (key.find('#') != std::string::npos) continue;   // an ini value's record
        const std::string number = value.substr(value.find(", ") + 2);
        EXPECT_TRUE(numbers.insert(number).second) << "two lines name " << number;
        EXPECT_EQ(valueOf(log, "Backup", number), key);
        EXPECT_TRUE(fs::exists(hostOf("C:\\TARVO\\BACKUP\\" + number + ".BAK"))) << number << " for " << key;
        saved[key] = number;
      }
    }
    for (const auto& [path, bytes] : userFiles()) {
      const auto now = readHostFile(hostOf(path));
      if (now == bytes) continue;
      ASSERT_TRUE(saved.count(path)) << path << " changed with no backup line";
      EXPECT_EQ(dosText("C:\\TARVO\\BACKUP\\" + saved[path] + ".BAK"), bytes) << path;
    }
  }

  void expectEverythingInPlace(bool run_recorded = true) {
    for (const char* name : kInstalledFiles) {
      EXPECT_EQ(dosText(std::string("C:\\PX4100\\") + name), payload(name)) << name;
    }
    EXPECT_FALSE(fs::exists(hostOf("C:\\PX4100\\OLDDRV.TXT")));
    const IniSections settings = parseIni(dosText("C:\\PX4100\\PX4100.INI"));
    EXPECT_EQ(valueOf(settings, "Drivers", "Path"), "C:\\PX4100");
    EXPECT_EQ(valueOf(settings, "Drivers", "Language"), "English");
    EXPECT_EQ(valueOf(settings, "Tools", "Recorder"), "C:\\PX4100\\RECORDER.EXE");
    EXPECT_EQ(valueOf(parseIni(dosText("C:\\WINDOWS\\WIN.INI")), "windows", "load").rfind("C:\\PX4100\\MIXER.EXE", 0), 0u);
    EXPECT_EQ(dosText("C:\\AUTOEXEC.BAT"), "SET PX4100=C:\\PX4100\r\n" + kAutoexec);
    EXPECT_EQ(dosText("C:\\PX4100\\AUTOEXEC.OLD"), kAutoexec);
    const IniSections groups = parseIni(dosText("C:\\WINDOWS\\PXGROUPS.INI"));
    EXPECT_EQ(valueOf(groups, "PX-4100", "Item1"), "Recorder,C:\\PX4100\\RECORDER.EXE,C:\\PX4100\\RECORDER.EXE,0");
    EXPECT_EQ(valueOf(groups, "PX-4100", "Item2"), "Read me,C:\\PX4100\\README.TXT,C:\\PX4100\\README.TXT,1");
    const IniSections log = parseIni(dosText("C:\\TARVO\\TARVO.LOG"));
    for (const char* name : kInstalledFiles) {
      EXPECT_NE(valueOf(log, "Files", std::string("C:\\PX4100\\") + name), "(none)") << name;
    }
    EXPECT_EQ(valueOf(log, "Drivers", "C:\\PX4100\\README.TXT").rfind("replace, ", 0), 0u);
    EXPECT_EQ(valueOf(log, "Drivers", "C:\\PX4100\\MIXER.DLL").rfind("replace, ", 0), 0u);
    EXPECT_EQ(valueOf(log, "Drivers", "C:\\PX4100\\OLDDRV.TXT").rfind("delete, ", 0), 0u);
    EXPECT_EQ(valueOf(log, "Drivers", "C:\\PX4100\\PX4100.INI#Drivers#Path"), "new, C:\\PX4100");
    EXPECT_EQ(valueOf(log, "Drivers", "C:\\WINDOWS\\win.ini#windows#load").rfind("new, C:\\PX4100\\MIXER.EXE", 0), 0u);
    // The outside installer started before the copy is on record; so is the program started
    // after "Installation Ok", unless a box said it is not.
    EXPECT_EQ(valueOf(log, "Run", "A:\\EXTERN\\EXTINST.EXE"), "started");
    EXPECT_EQ(valueOf(log, "Run", "C:\\PX4100\\EXTINST.EXE"), run_recorded ? "started" : "(none)");
    EXPECT_EQ(dosText("C:\\WINDOWS\\TARVOINS.INI"), leftover_working_copy_);
  }

  std::vector<int> disks_asked_;
  std::string leftover_working_copy_;   // what C:\WINDOWS\TARVOINS.INI holds before and after
};

TEST_F(MediumWritesTest, ACleanInstallationSavesTheUsersFilesUnderNumbersOfTheirOwn) {
  install();
  expectSoundEnd();
  ASSERT_TRUE(endedOk());
  const IniSections log = parseIni(dosText("C:\\TARVO\\TARVO.LOG"));
  // Numbers 0 and 1 are taken (one by its line, one by its file): the first new backup is 2.
  EXPECT_EQ(valueOf(log, "Drivers", "C:\\PX4100\\README.TXT"), "replace, 00000002");
  EXPECT_EQ(valueOf(log, "Drivers", "C:\\PX4100\\MIXER.DLL"), "replace, 00000003");
  EXPECT_EQ(valueOf(log, "Drivers", "C:\\PX4100\\OLDDRV.TXT"), "delete, 00000004");
  EXPECT_EQ(valueOf(log, "Backup", "nextname"), "00000005");
}

// The log's first record, the outside installer's start, is told naming the log before any file
// is copied; No to it goes on, and the first user file is named and stays.
TEST_F(MediumWritesTest, AReadOnlyLogStopsAtTheFirstUserFileAndReplacesNothing) {
  ASSERT_TRUE(px::setFileReadOnly("C:\\TARVO\\TARVO.LOG", true));
  answerBox("Install Abort:", IDNO);   // the first question only
  install();
  expectSoundEnd();
  EXPECT_FALSE(endedOk());
  const std::vector<std::string> boxes = boxTexts();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.front(), "Install Error: C:\\TARVO\\TARVO.LOG");
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Install copy error: C:\\PX4100\\README.TXT"), boxes.end())
      << ::testing::PrintToString(boxes);
  for (const auto& [path, bytes] : userFiles()) EXPECT_EQ(readHostFile(hostOf(path)), bytes) << path;
  EXPECT_EQ(dosText("C:\\TARVO\\TARVO.LOG"), kEarlierLog);
  px::setFileReadOnly("C:\\TARVO\\TARVO.LOG", false);
}

// A read-only working copy left by another installer: the script stays on disk 1, which is
// asked for again once the copy step is done with disk 2; Cancel there ends the installation
// before any post-copy step.
TEST_F(MediumWritesTest, AWorkingCopyThatCannotBeMadeTakesThePostCopyStepsFromDiskOne) {
  for (const bool give_disk_one : {true, false}) {
    SCOPED_TRACE(give_disk_one ? "disk 1 given" : "disk 1 prompt cancelled");
    freshMachine();
    leftover_working_copy_ = "[Product Info]\r\nCompany=another installer\r\n";
    writeHostFile(hostPath("C/WINDOWS/TARVOINS.INI"), leftover_working_copy_);
    ASSERT_TRUE(px::setFileReadOnly("C:\\WINDOWS\\TARVOINS.INI", true));
    install({}, give_disk_one);
    expectSoundEnd(!give_disk_one);
    EXPECT_EQ(disks_asked_, (std::vector<int>{2, 1}));
    EXPECT_EQ(endedOk(), give_disk_one);
    EXPECT_EQ(dosText("C:\\WINDOWS\\TARVOINS.INI"), leftover_working_copy_);
    if (!give_disk_one) {
      EXPECT_FALSE(fs::exists(hostOf("C:\\PX4100\\PX4100.INI")));
      EXPECT_EQ(dosText("C:\\AUTOEXEC.BAT"), kAutoexec);
    }
    px::setFileReadOnly("C:\\WINDOWS\\TARVOINS.INI", false);
  }
}

// Drive C: with room for the copies but not for all of the settings: the room a clean
// installation takes is measured (its working copy, gone at the end, is the last thing to
// free), then the installation runs with that much and a little more, in steps across the
// settings steps; the runs fail in the last copy, in a settings file or not at all.
TEST_F(MediumWritesTest, AFullDriveAroundTheSettingsStepsEndsOkOrInTheInstallersError) {
  static constexpr std::uint64_t kRoom = 10'000'000;
  install([] { px::setDriveFreeSpace('C', kRoom); });
  ASSERT_TRUE(endedOk());
  const std::uint64_t used = kRoom - px::driveFreeBytes('C');
  std::set<std::string> failed_at;
  int ok = 0;
  for (std::uint64_t more = 4500; more <= 8700; more += 300) {
    SCOPED_TRACE("free space: " + std::to_string(more) + " bytes more than the installation leaves used");
    freshMachine();
    install([free = used + more] { px::setDriveFreeSpace('C', free); });
    expectSoundEnd();
    if (HasFailure()) return;
    if (endedOk()) ++ok;
    if (!endedOk()) failed_at.insert(boxTexts().front());
  }
  EXPECT_GT(ok, 0);
  EXPECT_TRUE(failed_at.count("Install Error: C:\\PX4100\\PX4100.INI"));
  EXPECT_TRUE(failed_at.count("Install Error: C:\\WINDOWS\\WIN.INI"));
}

// Every write of the installation in turn lands only in half and fails.
TEST_F(MediumWritesTest, EachWriteCutInHalfEndsOkOrInTheInstallersError) {
  install([] { px::failures().arm("kernel.file.write.part", px::FailureRule{}); });
  ASSERT_TRUE(endedOk());
  const std::uint64_t writes = px::failures().calls("kernel.file.write.part");
  ASSERT_GT(writes, 10u);
  for (std::uint64_t write = 1; write <= writes; ++write) {
    SCOPED_TRACE("write " + std::to_string(write) + " of " + std::to_string(writes));
    freshMachine();
    install([write] { px::failures().arm("kernel.file.write.part", px::FailureRule::nth(write)); });
    expectSoundEnd();
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace install::shell::testing
