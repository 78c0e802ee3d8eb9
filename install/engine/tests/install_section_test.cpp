// A whole install.ini on a disk in drive A: installed into a fresh machine: options,
// packages, masks, the four kinds of [Archive] lines, disk prompts, the uninstall log, and a
// second run with another package mask.
#include "install/engine/backup_log.h"
#include "install/engine/directories.h"
#include "install/engine/tests/engine_test_support.h"
#include "install/profile/text_helpers.h"

#include "platform/kernel/dospath.h"
#include "platform/kernel/profile.h"

namespace install::engine {
namespace {

using namespace install::engine::testing;
using namespace install::script;
using profile::ToUpperText;

constexpr char kScript[] =
    "[Product Info]\r\n"
    "Company=tarvo AG\r\n"
    "Disks=2\r\n"
    "backup=1\r\n"
    "Maindisk=Disk1\r\n"
    "[Language]\r\n"
    "English=0x4000\r\n"
    "[Default]\r\n"
    "Packages=0x0001\r\n"
    "Board=0x0100\r\n"
    "[Packages]\r\n"
    "Base=0x0001,1.0,Base files\r\n"
    "Tools=0x0002,1.1,Tools\r\n"
    "[Install Options]\r\n"
    "0x7FFFFFFF=main,Program directory,default,C:\\Sound\r\n"
    "0x7FFFFFFF=win,Windows,static,WINDOWS\r\n"
    "[Disks]\r\n"
    "Disk1=Sound Suite Disk 1,DISK\r\n"
    "Disk2=Sound Suite\\nDisk 2,DISK\r\n"
    "[Archive]\r\n"
    "; directories, plain copies, members of an archive\r\n"
    "0x4101=Disk1,,,main,DOCS,0\r\n"
    "0x4101=Disk1,readme.txt,README.TXT,main,README.TXT,100\r\n"
    "0x4101=Disk1,base.arj,WAVE.EXE,main,WAVE.EXE,30000\r\n"
    "0x4101=Disk1,base.arj,HELP.TXT,main,DOCS\\HELP.TXT,20000\r\n"
    "0x4201=Disk1,base.arj,WAVE.EXE,main,OTHER.EXE,30000\r\n"
    "; the tools: an LZ-compressed archive staged into the Windows directory, then used\r\n"
    "0x4102=Disk2,tools.arj,,,,1\r\n"
    "0x4102=TEMP,tools.arj,MIXER.EXE,main,MIXER.EXE,10000\r\n"
    "0x4102=Disk1,readme2.txt,README2.TXT,main,README.TXT,100\r\n"
    "0x4102=Disk1,,,win,TOOLS,0\r\n";

// The fixture keeps the payloads, what the routines record, and two settings a test changes before
// calling install(). The recorded vectors keep growing across install() calls in one test unless
// the test clears them.
class InstallSectionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // WAVE.EXE gets random bytes, while HELP.TXT and MIXER.EXE get compressible text. Each payload
    // is made once per test, so makeMedia and the later checks compare the same bytes.
    wave = randomBytes(30000, 21);
    help = compressibleText(20000, 22);
    mixer = compressibleText(40000, 23);
  }

  // The media: install.ini, readme files and base.arj on A:\, the LZ-compressed tools.arj in
  // A:\DISK2 (the second disk).
  bool makeMedia() {
    // When either tool is missing this returns false without writing anything, and every test that
    // calls it returns at once.
    if (!px::testing::requireTool("arj") || !px::testing::requireTool("mscompress")) return false;
    const auto work = machineDir() / "host-work";
    writeText(work / "base/WAVE.EXE", wave);
    writeText(work / "base/HELP.TXT", help);
    writeText(work / "tools/MIXER.EXE", mixer);
    // The two members are added with different arj switches, so base.arj holds more than one
    // method for the engine to extract. The && joins both adds, so one exit code covers both, and
    // the first add's output is thrown away.
    EXPECT_EQ(runIn(work / "base", "arj a -y -m1 ../base.arj WAVE.EXE >/dev/null && arj a -y -t1 -m2 ../base.arj HELP.TXT"), 0);
    EXPECT_EQ(runIn(work / "tools", "arj a -y -m4 ../tools.arj MIXER.EXE"), 0);
    // mscompress writes tools.arj_ next to tools.arj. The compressed file becomes disk 2's
    // TOOLS.ARJ, and the uncompressed one is kept at 255 as tools_archive, to compare with what
    // the stage line leaves on C:.
    EXPECT_EQ(runIn(work, "mscompress tools.arj"), 0);
    // Disk 1 is the root of A: and disk 2 is A:\DISK2; the disk_prompt routine at 278 chooses
    // between these two.
    writeText(hostPath("A/INSTALL.INI"), kScript);
    writeText(hostPath("A/README.TXT"), "first readme\r\n");
    writeText(hostPath("A/README2.TXT"), "tools readme\r\n");
    std::filesystem::copy_file(work / "base.arj", hostPath("A/BASE.ARJ"));
    std::filesystem::create_directories(hostPath("A/DISK2"));
    std::filesystem::copy_file(work / "tools.arj_", hostPath("A/DISK2/TOOLS.ARJ"));
    tools_archive = readText(work / "tools.arj");
    return true;
  }

  // One installation as the installer runs it, with the given package mask.
  int install(std::uint32_t package_mask) {
    reader.invalidate();
    const ScriptFile script{reader, "A:\\INSTALL.INI"};
    // A new engine for each call means only the machine's files carry over from a first run to a
    // second one.
    engine = std::make_unique<InstallEngine>(reader, script.path, "A:\\");
    EXPECT_EQ(LoadInstallOptions(script, engine->options), kResultDone);
    // The "win" option's static directory WINDOWS is resolved as under Windows 3.1; the checks
    // later expect its lines under C:\WINDOWS.
    ResolveDirectoryKeywords(engine->options, WindowsVersion::Windows31, script.path);
    engine->disks = LoadDiskTable(script, "A:\\").value_or(std::vector<DiskRecord>{});
    packages = LoadPackageTable(script, false);
    // The filter's language and board bits come from the script, and only its package mask is
    // replaced. So install(0x1) takes the Base lines (mask bit 0x0001) and install(0x2) takes the
    // Tools lines (0x0002).
    LineFilter filter = LoadDefaultFilter(script, "English");
    filter.package_mask = package_mask;
    // The log lives only for this call. Its name routine returns each name unchanged.
    BackupLog log(packages, [](std::string_view name) { return std::string(name); });
    // Backups are on only when [Product Info] has backup=1; kScript sets it, and the split-volume
    // script has no such section.
    if (GetPrivateProfileInt("Product Info", "backup", 0, script.path.c_str()) == 1) engine->setBackupLog(&log);
    EngineRoutines routines;
    routines.show_file = [this](const ShownFile& shown) { shown_targets.push_back(shown.target_path); };
    // The routine returns 2 once the target shown last equals cancel_at_target, and 0 otherwise.
    // The cancel test expects kResultUserCancelled from this.
    routines.progress = [this](DWORD percent) {
      progress.push_back(percent);
      return cancel_at_target && !shown_targets.empty() && shown_targets.back() == cancel_at_target ? 2 : 0;
    };
    // A label that contains "Disk 2" sends the engine to A:\DISK2; any other label sends it to the
    // root. The "\n" in Disk2's label is literal text, so the search still finds "Disk 2".
    routines.disk_prompt = [this](const std::string& label, std::string& source_path) {
      prompts.push_back(label);
      source_path = label.find("Disk 2") != std::string::npos ? "A:\\DISK2" : "A:\\";
      return 0;
    };
    // Each failure is recorded as "label target" and answered with end_step_on_failure. With the
    // default true, the step ends; the backup test expects kResultTargetFailed in that case.
    routines.failure_question = [this](const std::string& label, const std::string& target) {
      failures.push_back(label + " " + target);
      return end_step_on_failure;
    };
    return engine->InstallArchiveSection(filter, routines);
  }

  std::string installed(const std::string& dos_path) { return readText(px::resolveDosPath(dos_path).host); }
  bool exists(const std::string& dos_path) { return px::resolveDosPath(dos_path).exists; }
  // Reads a value from the uninstall log and gives "(none)" when the key is absent.
  std::string logValue(const char* section, const char* key) {
    char buffer[256] = {};
    GetPrivateProfileString(section, key, "(none)", buffer, sizeof buffer, "C:\\TARVO\\TARVO.LOG");
    return buffer;
  }

  std::string wave, help, mixer, tools_archive;
  std::vector<PackageRecord> packages;
  std::vector<std::string> shown_targets, prompts, failures;
  std::vector<DWORD> progress;
  const char* cancel_at_target = nullptr;   // the progress routine cancels while this target is shown
  bool end_step_on_failure = true;
};

TEST_F(InstallSectionTest, FirstRunInstallsTheBasePackageAndLogsIt) {
  if (!makeMedia()) return;
  ASSERT_EQ(install(0x1), kResultDone);
  EXPECT_TRUE(failures.empty());
  EXPECT_TRUE(prompts.empty());
  EXPECT_TRUE(installed("C:\\SOUND\\WAVE.EXE") == wave);
  EXPECT_TRUE(installed("C:\\SOUND\\DOCS\\HELP.TXT") == help);
  EXPECT_EQ(installed("C:\\SOUND\\README.TXT"), "first readme\r\n");
  EXPECT_FALSE(exists("C:\\SOUND\\OTHER.EXE"));    // another language
  EXPECT_FALSE(exists("C:\\SOUND\\MIXER.EXE"));    // another package
  EXPECT_FALSE(exists("C:\\WINDOWS\\TOOLS.ARJ"));
  // The order follows the Base lines in [Archive]. The DOCS directory line shows nothing, and the
  // line that is only for another board is not shown.
  EXPECT_EQ(shown_targets, (std::vector<std::string>{"C:\\SOUND\\README.TXT", "C:\\SOUND\\WAVE.EXE",
                                                     "C:\\SOUND\\DOCS\\HELP.TXT"}));
  // Progress never goes down and ends at 100 percent.
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

  for (const char* path : {"C:\\SOUND\\WAVE.EXE", "C:\\SOUND\\DOCS\\HELP.TXT", "C:\\SOUND\\README.TXT"}) {
    EXPECT_EQ(logValue("Base", path), "new") << path;
    // [Files] counts how often a file was installed: it is 1 here, and 2 at 355 after Tools
    // replaces README.TXT.
    EXPECT_EQ(logValue("Files", path), "1") << path;
  }
  EXPECT_EQ(logValue("Packages", "Base"), "1");
  EXPECT_EQ(logValue("Packages", "Tools"), "(none)");
  // On a fresh machine nothing is replaced, so no backup is made and no counter is written.
  EXPECT_EQ(logValue("Backup", "nextname"), "(none)");
  EXPECT_TRUE(temporaryFilesIn(hostPath("C")).empty());
  EXPECT_EQ(reader.slots().freeSlots(), profile::kFileSlotCount);
}

TEST_F(InstallSectionTest, SecondRunWithTheToolsBacksUpAndReplacesOnlyWhatItShould) {
  if (!makeMedia()) return;
  ASSERT_EQ(install(0x1), kResultDone);
  // The time is kept so that 349 can show the Tools run, whose mask leaves out every Base line,
  // did not write WAVE.EXE again.
  const auto wave_time = std::filesystem::last_write_time(px::resolveDosPath("C:\\SOUND\\WAVE.EXE").host);
  prompts.clear();
  ASSERT_EQ(install(0x2), kResultDone);
  EXPECT_TRUE(failures.empty());

  // The stage line asked for disk 2; the copy after the TEMP line asked for disk 1 again.
  EXPECT_EQ(prompts, (std::vector<std::string>{"Sound Suite\\nDisk 2", "Sound Suite Disk 1"}));
  // The stage expands the LZ-compressed copy from disk 2. What lands on C: equals the uncompressed
  // archive, not the mscompress output.
  EXPECT_TRUE(installed("C:\\WINDOWS\\TOOLS.ARJ") == tools_archive);   // stored expanded
  EXPECT_TRUE(installed("C:\\SOUND\\MIXER.EXE") == mixer);
  EXPECT_EQ(installed("C:\\SOUND\\README.TXT"), "tools readme\r\n");
  EXPECT_TRUE(px::resolveDosPath("C:\\WINDOWS\\TOOLS").isDirectory);
  EXPECT_TRUE(installed("C:\\SOUND\\WAVE.EXE") == wave);
  EXPECT_EQ(std::filesystem::last_write_time(px::resolveDosPath("C:\\SOUND\\WAVE.EXE").host), wave_time);

  // README.TXT came from the first run, so Tools replaces it. Its old text goes to 00000000.BAK,
  // [Backup] maps that name back to the path, and nextname moves on to 00000001.
  EXPECT_EQ(logValue("Tools", "C:\\SOUND\\README.TXT"), "replace, 00000000");
  EXPECT_EQ(logValue("Backup", "00000000"), "C:\\SOUND\\README.TXT");
  EXPECT_EQ(logValue("Backup", "nextname"), "00000001");
  EXPECT_EQ(installed("C:\\TARVO\\BACKUP\\00000000.BAK"), "first readme\r\n");
  EXPECT_EQ(logValue("Files", "C:\\SOUND\\README.TXT"), "2");
  EXPECT_EQ(logValue("Tools", "C:\\SOUND\\MIXER.EXE"), "new");
  EXPECT_EQ(logValue("Tools", "C:\\SOUND\\WAVE.EXE"), "(none)");
  EXPECT_EQ(logValue("Base", "C:\\SOUND\\WAVE.EXE"), "new");
  EXPECT_EQ(logValue("Files", "C:\\SOUND\\WAVE.EXE"), "1");
  EXPECT_EQ(logValue("Packages", "Tools"), "1");
  EXPECT_EQ(logValue("Tools", "Version"), "1.1");
  EXPECT_TRUE(temporaryFilesIn(hostPath("C")).empty());
}

TEST_F(InstallSectionTest, StagedArchiveExpandsLikeMsexpand) {
  if (!makeMedia() || !px::testing::requireTool("msexpand")) return;
  ASSERT_EQ(install(0x1), kResultDone);
  ASSERT_EQ(install(0x2), kResultDone);
  const auto work = machineDir() / "host-work";
  // msexpand gives an independent expansion of the same compressed file, so the check does not
  // rest only on tools_archive.
  ASSERT_EQ(runIn(work, "sh -c 'msexpand < tools.arj_ > expanded.arj'"), 0);
  EXPECT_TRUE(installed("C:\\WINDOWS\\TOOLS.ARJ") == readText(work / "expanded.arj"));
}

// The stage's temporary file is made only under a free name: a file that already holds one is
// left as it is, and no temporary file stays behind.
TEST_F(InstallSectionTest, TheStagesTemporaryFileLeavesAFileOfItsNameAlone) {
  if (!makeMedia()) return;
  // This file already sits under a temporary-looking name in the directory the stage writes to,
  // and it must come out unchanged.
  writeText(hostPath("C/WINDOWS/~INS0000.TMP"), "someone's file");
  ASSERT_EQ(install(0x1), kResultDone);
  ASSERT_EQ(install(0x2), kResultDone);
  EXPECT_TRUE(installed("C:\\WINDOWS\\TOOLS.ARJ") == tools_archive);
  EXPECT_EQ(readText(hostPath("C/WINDOWS/~INS0000.TMP")), "someone's file");
  EXPECT_FALSE(exists("C:\\WINDOWS\\~INS0001.TMP"));
}

// With backups on, a file whose backup can't be made (the backup folder is blocked by a file
// of that name) is not replaced: the failure question names it, the user's file stays and the
// log knows nothing of a replacement.
TEST_F(InstallSectionTest, AFileWhoseBackupFailsIsKeptAndTheQuestionNamesIt) {
  if (!makeMedia()) return;
  // Both answers run on the same host machine. The removals below delete what the previous pass
  // installed, so each first run starts fresh.
  for (const bool end_step : {true, false}) {
    SCOPED_TRACE(end_step ? "Yes" : "No");
    for (const char* installed_before : {"C/SOUND", "C/TARVO", "C/WINDOWS/TOOLS", "C/WINDOWS/TOOLS.ARJ"}) {
      std::filesystem::remove_all(hostPath(installed_before));
    }
    ASSERT_EQ(install(0x1), kResultDone);
    std::filesystem::remove_all(hostPath("C/TARVO/BACKUP"));
    // A file where the backup folder belongs makes every backup fail, and only README.TXT needs
    // one in the Tools run.
    writeText(hostPath("C/TARVO/BACKUP"), "a file where the backup folder should be");
    failures.clear();
    end_step_on_failure = end_step;
    // Yes ends the step at README.TXT, so the TOOLS directory line after it is never reached
    // (405). No goes on to the end.
    EXPECT_EQ(install(0x2), end_step ? kResultTargetFailed : kResultDone);
    EXPECT_EQ(failures, std::vector<std::string>{"Install copy error: C:\\SOUND\\README.TXT"});
    EXPECT_EQ(installed("C:\\SOUND\\README.TXT"), "first readme\r\n");
    // The MIXER.EXE line comes before the README.TXT line, and a new file needs no backup, so it
    // installs under either answer.
    EXPECT_TRUE(installed("C:\\SOUND\\MIXER.EXE") == mixer);   // new: nothing to save
    EXPECT_EQ(px::resolveDosPath("C:\\WINDOWS\\TOOLS").isDirectory, !end_step);
    EXPECT_EQ(logValue("Tools", "C:\\SOUND\\README.TXT"), "(none)");
    EXPECT_EQ(logValue("Base", "C:\\SOUND\\README.TXT"), "new");
    EXPECT_EQ(logValue("Files", "C:\\SOUND\\README.TXT"), "1");
    EXPECT_EQ(logValue("Tools", "C:\\SOUND\\MIXER.EXE"), "new");
    EXPECT_EQ(logValue("Backup", "nextname"), "(none)");
    EXPECT_EQ(logValue("Backup", "00000000"), "(none)");
    EXPECT_TRUE(temporaryFilesIn(hostPath("C")).empty());
  }
}

// A copy cancelled in the middle leaves its target as it was, so the backup it made goes
// again: no [Backup] entry, no counter, no .bak, and the file's entries as before.
TEST_F(InstallSectionTest, ACancelledCopyLeavesNoBackupBehind) {
  if (!makeMedia()) return;
  ASSERT_EQ(install(0x1), kResultDone);
  // 50,000 bytes take more than one progress call, so the cancel lands in the middle of the copy.
  writeText(hostPath("A/README2.TXT"), compressibleText(50000, 31));   // long enough to be cancelled
  cancel_at_target = "C:\\SOUND\\README.TXT";
  EXPECT_EQ(install(0x2), kResultUserCancelled);
  EXPECT_EQ(installed("C:\\SOUND\\README.TXT"), "first readme\r\n");
  EXPECT_EQ(logValue("Tools", "C:\\SOUND\\README.TXT"), "(none)");
  EXPECT_EQ(logValue("Files", "C:\\SOUND\\README.TXT"), "1");
  EXPECT_EQ(logValue("Backup", "00000000"), "(none)");
  EXPECT_EQ(logValue("Backup", "nextname"), "(none)");
  EXPECT_FALSE(exists("C:\\TARVO\\BACKUP\\00000000.BAK"));
  // The MIXER.EXE line comes before the README line, so its log entry stays after the cancel.
  EXPECT_EQ(logValue("Tools", "C:\\SOUND\\MIXER.EXE"), "new");   // installed before the cancel
  EXPECT_TRUE(temporaryFilesIn(hostPath("C")).empty());
}

// An [Archive] line naming a member that `arj a -v` split over two volumes: the first piece
// alone passes its own CRC check, but the line fails and no short file is installed.
TEST_F(InstallSectionTest, AMemberSplitAcrossVolumesIsReportedNotInstalledShort) {
  if (!px::testing::requireTool("arj")) return;
  const auto work = machineDir() / "host-work";
  writeText(work / "split/BIG.BIN", randomBytes(120000, 41));
  writeText(work / "split/SMALL.TXT", "small and whole\r\n");
  // -v50k splits 120,000 random bytes, which barely compress, over volumes set.arj, set.a01 and
  // set.a02. SMALL.TXT is added first and fits whole in the first volume.
  ASSERT_EQ(runIn(work / "split", "arj a -y -v50k -m1 ../set.arj SMALL.TXT BIG.BIN >/dev/null"), 0);
  std::filesystem::create_directories(hostPath("A"));
  for (const char* volume : {"arj", "a01", "a02"}) {
    std::filesystem::copy_file(work / ("set." + std::string(volume)), hostPath("A") / ("SET." + ToUpperText(volume)));
  }
  // This script has no [Product Info] section, so install() attaches no backup log. The first line
  // is a directory line with no folder name under the main option.
  writeText(hostPath("A/INSTALL.INI"),
            "[Install Options]\r\n0x7FFFFFFF=main,Program directory,default,C:\\Sound\r\n"
            "[Disks]\r\nDisk1=Sound Suite Disk 1,DISK\r\n"
            "[Default]\r\nPackages=0x0001\r\nBoard=0x0100\r\n"
            "[Archive]\r\n"
            "0x4101=Disk1,,,main,,0\r\n"
            "0x4101=Disk1,set.arj,SMALL.TXT,main,SMALL.TXT,100\r\n"
            "0x4101=Disk1,set.arj,BIG.BIN,main,BIG.BIN,120000\r\n");
  // The split member is told once under "Install Error:", while SMALL.TXT from the same archive
  // still installs.
  EXPECT_EQ(install(0x1), kResultArchiveErrors);
  EXPECT_EQ(failures, std::vector<std::string>{"Install Error: C:\\SOUND\\BIG.BIN"});
  EXPECT_EQ(installed("C:\\SOUND\\SMALL.TXT"), "small and whole\r\n");
  EXPECT_FALSE(exists("C:\\SOUND\\BIG.BIN"));
  EXPECT_TRUE(temporaryFilesIn(hostPath("C")).empty());
}

}  // namespace
}  // namespace install::engine
