// The [Archive] walk: line kinds, sizes, disk prompts, the failure question and the lines
// that must never write where they should not.
#include "install/engine/backup_log.h"
#include "install/engine/directories.h"
#include "install/engine/tests/engine_test_support.h"

#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/environment.h"
#include "platform/kernel/fileio.h"
#include "platform/kernel/profile.h"

#include <algorithm>
#include <chrono>
#include <functional>

namespace install::engine {
namespace {

using namespace install::engine::testing;
using namespace install::script;

// Two options, main at C:\APP and lib at C:\APP\LIB, both with mask 0xFFFF, and disk Disk1
// labelled "First disk". The tests' [Archive] and [Extern] lines refer to these names.
constexpr char kHeader[] =
    "[Install Options]\r\n"
    "0xFFFF=main,Main,default,C:\\APP\r\n"
    "0xFFFF=lib,Lib,default,C:\\APP\\LIB\r\n"
    "[Disks]\r\nDisk1=First disk,INSTALL\r\n";

// script() writes a new INSTALL.INI onto the A drive and builds a fresh engine from it. run()
// installs the [Archive] section, with a failure question that records "label target" and gives
// the answer passed in.
class ArchiveSectionTest : public EngineTest {
 protected:
  void script(const std::string& sections) {
    writeText(hostPath("A/INSTALL.INI"), std::string(kHeader) + sections);
    // Drops the reader's cached text, so the new script is read rather than the previous case's.
    reader.invalidate();
    engine = std::make_unique<InstallEngine>(reader, "A:\\INSTALL.INI", "A:\\");
    const ScriptFile file{reader, "A:\\INSTALL.INI"};
    ASSERT_EQ(LoadInstallOptions(file, engine->options), kResultDone);
    // An unreadable disk table leaves the engine with no disks instead of failing the setup.
    engine->disks = LoadDiskTable(file, "A:\\").value_or(std::vector<DiskRecord>{});
    // Gives both options' directories, so only the lines under test decide what gets written.
    std::filesystem::create_directories(hostPath("C/APP/LIB"));
  }
  int run(bool answer_yes = true) {
    routines.failure_question = [this, answer_yes](const std::string& label, const std::string& target) {
      questions.push_back(label + " " + target);
      return answer_yes;
    };
    return engine->InstallArchiveSection(filter, routines);
  }
  bool exists(const std::string& dos_path) { return px::resolveDosPath(dos_path).exists; }

  // Lines whose mask is 1 apply; "2=" lines do not, as the size cases show.
  LineFilter filter{0x1, 0x1, 0x1};
  EngineRoutines routines;
  std::vector<std::string> questions;
};

TEST_F(ArchiveSectionTest, EntryKindsFromFileMemberAndDisk) {
  struct Case {
    const char* line;
    EntryKind kind;
  };
  // An .arj file (any case) with a member extracts, even from disk TEMP. An .arj file without a
  // member is staged. Another file with a member is copied. With no member, the line is a
  // directory line even when it names a file.
  const Case cases[] = {
      {"1=Disk1,data.arj,A.TXT,main,A.TXT,5", EntryKind::Extract},
      {"1=Disk1,DATA.ARJ,,,,5", EntryKind::Stage},
      {"1=TEMP,data.Arj,A.TXT,main,A.TXT,5", EntryKind::Extract},
      {"1=Disk1,a.txt,A.TXT,main,A.TXT,5", EntryKind::Copy},
      {"1=Disk1,,,main,SUB,0", EntryKind::Directory},
      {"1=Disk1,notarj.txt,,main,SUB,0", EntryKind::Directory},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseArchiveEntry(c.line).kind, c.kind) << c.line;
  // The spaces around " data.arj " are trimmed, the mask "0x0003" reads as 3, and the size "1.5"
  // comes out as 1500.
  const ArchiveEntry entry = ParseArchiveEntry("0x0003=Disk1, data.arj ,A.TXT,main,SUB\\A.TXT,1.5");
  EXPECT_EQ(entry.mask, 3u);
  EXPECT_EQ(entry.file, "data.arj");
  EXPECT_EQ(entry.target, "SUB\\A.TXT");
  EXPECT_EQ(entry.size_bytes, 1500);

  // Over-long fields are cut at their room and the fields after them stay where they are.
  const ArchiveEntry long_disk = ParseArchiveEntry("1=" + std::string(25, 'D') + ",data.arj,A.TXT,main,SUB,7");
  // The disk field keeps 19 of its 25 characters; the member field below keeps 255 of its 300.
  EXPECT_EQ(long_disk.disk, std::string(19, 'D'));
  EXPECT_EQ(long_disk.file, "data.arj");
  EXPECT_EQ(long_disk.target, "SUB");
  EXPECT_EQ(long_disk.size_bytes, 7);
  const ArchiveEntry long_member = ParseArchiveEntry("1=d,a.txt," + std::string(300, 'M') + ",main,SUB,7");
  EXPECT_EQ(long_member.member, std::string(255, 'M'));
  EXPECT_EQ(long_member.option, "main");
  EXPECT_EQ(long_member.size_bytes, 7);
}

TEST_F(ArchiveSectionTest, SizeSumCountsEveryApplyingLine) {
  struct Case {
    const char* sections;
    bool externals;
    DWORD total;
  };
  // A line without a size counts as 0. A "2=" line is skipped. [Extern] sizes are added only when
  // externals is true: 100 + 40 = 140, with the "2=" extern line's 7 left out.
  const Case cases[] = {
      {"[Archive]\r\n1=d,a,b,main,x,100\r\n1=d,a,b,main,x,200\r\n", false, 300},
      {"[Archive]\r\n1=d,a,b,main,x,100\r\n1=d,a,b,main,x\r\n", false, 100},          // last without size
      {"[Archive]\r\n1=d,a,b,main,x,0\r\n1=d,a,b,main,x,50\r\n", false, 50},          // an early 0
      {"[Archive]\r\n1=d,a,b,main,x,100\r\n2=d,a,b,main,x,999\r\n", false, 100},      // not applying
      {"[Archive]\r\n1=d,a,b,main,x,100\r\n[Extern]\r\n1=d,setup.exe,40\r\n2=d,x.exe,7\r\n", true, 140},
      {"[Archive]\r\n1=d,a,b,main,x,100\r\n[Extern]\r\n1=d,setup.exe,40\r\n", false, 100},
      {"[Archive]\r\n1=d,a,b,main,x\r\n", false, 0},
  };
  for (const auto& c : cases) {
    script(c.sections);
    EXPECT_EQ(engine->SumInstallSize(filter, c.externals), c.total) << c.sections;
  }
  // The last script's total is 0, so running it ends as cancelled.
  EXPECT_EQ(run(), kResultCancelled);   // no sizes: nothing to install
}

TEST_F(ArchiveSectionTest, MissingSourceAsksForTheDiskUntilCancel) {
  script("[Archive]\r\n1=Disk1,a.txt,A.TXT,main,A.TXT,10\r\n");
  std::vector<std::string> labels;
  routines.disk_prompt = [&labels](const std::string& label, std::string& source_path) {
    labels.push_back(label);
    // The first answer goes on without a new path, so the source is still missing and the same
    // disk is asked again; the second answer cancels.
    return labels.size() == 1 ? 0 : 2;
  };
  EXPECT_EQ(run(), kResultCancelled);
  EXPECT_EQ(labels, (std::vector<std::string>{"First disk", "First disk"}));
  EXPECT_FALSE(exists("C:\\APP\\A.TXT"));

  writeText(hostPath("D/NEW/A.TXT"), "found on the new disk");
  routines.disk_prompt = [](const std::string&, std::string& source_path) {
    source_path = "D:\\NEW";
    return 0;
  };
  EXPECT_EQ(run(), kResultDone);
  EXPECT_EQ(readText(px::resolveDosPath("C:\\APP\\A.TXT").host), "found on the new disk");
  // The disk's path is kept as the prompt set it, for the lines that follow.
  EXPECT_EQ(engine->disks[0].path, "D:\\NEW");
}

// The uninstall log names a plain copy over an earlier file only when the copy replaced it: a
// copy cancelled mid-file or a source never found leaves the target and the log as they were.
TEST_F(ArchiveSectionTest, UninstallLogNamesAPlainCopyOnlyWhenItReplacedTheTarget) {
  // target is the text the target holds afterwards; nullptr means the copied source. entry and
  // files are the log's [Base] and [Files] values for the target, "(none)" when absent.
  struct Case {
    const char* what;
    bool source_there;
    bool cancel_midway;
    int expected;
    const char* target;
    const char* entry;
    const char* files;
  };
  // The byte count matches the line's declared size of 10000.
  const std::string source = randomBytes(10000, 5);
  const Case cases[] = {
      {"copied", true, false, kResultDone, nullptr, "replace, 00000000", "1"},
      {"cancelled mid-copy", true, true, kResultUserCancelled, "earlier", "(none)", "(none)"},
      {"source missing, disk prompt cancelled", false, false, kResultCancelled, "earlier", "(none)", "(none)"},
  };
  const std::vector<PackageRecord> packages = {{"Base", 0x1, "1.0", "Base files"}};
  for (const Case& c : cases) {
    // Each case starts with no log directory and no source disk.
    std::filesystem::remove_all(hostPath("C/TARVO"));
    std::filesystem::remove_all(hostPath("A"));
    if (c.source_there) writeText(hostPath("A/A.TXT"), source);
    script("[Archive]\r\n1=Disk1,a.txt,A.TXT,main,A.TXT,10000\r\n");
    writeText(hostPath("C/APP/A.TXT"), "earlier");
    BackupLog log(packages, [](std::string_view name) { return std::string(name); });
    engine->setBackupLog(&log);
    // Once progress reaches 30, answering 2 cancels the copy part-way.
    routines.progress = [&c](DWORD value) { return c.cancel_midway && value >= 30 ? 2 : 0; };
    // Any disk prompt is cancelled, which is how the missing-source case ends.
    routines.disk_prompt = [](const std::string&, std::string&) { return 2; };
    EXPECT_EQ(run(), c.expected) << c.what;
    // The earlier text stays unless the copy finished.
    EXPECT_TRUE(readText(hostPath("C/APP/A.TXT")) == (c.target ? std::string(c.target) : source)) << c.what;
    char value[64] = {};
    GetPrivateProfileString("Base", "C:\\APP\\A.TXT", "(none)", value, sizeof value, "C:\\TARVO\\TARVO.LOG");
    EXPECT_STREQ(value, c.entry) << c.what;
    GetPrivateProfileString("Files", "C:\\APP\\A.TXT", "(none)", value, sizeof value, "C:\\TARVO\\TARVO.LOG");
    EXPECT_STREQ(value, c.files) << c.what;
    engine->setBackupLog(nullptr);
  }
}

// The first line's source is missing. Yes ends the section at that line, so B.TXT is never copied;
// No goes on and copies it.
TEST_F(ArchiveSectionTest, FailureQuestionYesEndsAndNoGoesOn) {
  writeText(hostPath("A/B.TXT"), "b");
  script("[Archive]\r\n1=Disk1,a.txt,MISSING.TXT,main,A.TXT,10\r\n1=Disk1,b.txt,B.TXT,main,B.TXT,10\r\n");
  EXPECT_EQ(run(true), kResultSourceMissing);
  EXPECT_EQ(questions, (std::vector<std::string>{"Install copy error: C:\\APP\\A.TXT"}));
  EXPECT_FALSE(exists("C:\\APP\\B.TXT"));
  questions.clear();
  EXPECT_EQ(run(false), kResultDone);
  EXPECT_TRUE(exists("C:\\APP\\B.TXT"));
}

TEST_F(ArchiveSectionTest, LinesThatWouldWriteElsewhereAreRefused) {
  writeText(hostPath("A/A.TXT"), "a");
  // Only the first line may write. Among the others: the unknown option has no directory at all,
  // so its box shows the bare target. The member climbing out with "..\..\" fails as a copy error,
  // not a path error. The 140-character name is refused for its length.
  script(
      "[Archive]\r\n"
      "1=Disk1,a.txt,A.TXT,main,KEPT.TXT,10\r\n"
      "1=Disk1,a.txt,A.TXT,nosuch,A.TXT,10\r\n"             // unknown option: no directory
      "1=Disk1,a.txt,A.TXT,main,..\\ESCAPE.TXT,10\r\n"
      "1=Disk1,a.txt,A.TXT,main,C:\\ROOT.TXT,10\r\n"
      "1=Disk1,a.txt,A.TXT,main,\\ROOT.TXT,10\r\n"
      "1=Disk1,a.txt,..\\..\\SECRET,main,S.TXT,10\r\n"
      "1=Disk1,a.txt,A.TXT,main," + std::string(140, 'N') + ",10\r\n");
  EXPECT_EQ(run(false), kResultDone);
  // One question for each of the six refused lines.
  EXPECT_EQ(questions.size(), 6u);
  EXPECT_EQ(questions[0].rfind("Install path error with: ", 0), 0u);
  // Each box names the path as the line spells it: the directory, a backslash, the target.
  EXPECT_EQ(questions, (std::vector<std::string>{
                           "Install path error with: A.TXT",
                           "Install path error with: C:\\APP\\..\\ESCAPE.TXT",
                           "Install path error with: C:\\APP\\C:\\ROOT.TXT",
                           "Install path error with: C:\\APP\\ROOT.TXT",
                           "Install copy error: C:\\APP\\S.TXT",
                           "Install path error with: C:\\APP\\" + std::string(140, 'N'),
                       }));
  EXPECT_TRUE(exists("C:\\APP\\KEPT.TXT"));
  // The refused lines left nothing outside C:\APP and nothing under LIB.
  EXPECT_FALSE(exists("C:\\A.TXT"));   // the line with no directory wrote nothing
  EXPECT_FALSE(exists("C:\\ESCAPE.TXT"));
  EXPECT_FALSE(exists("C:\\ROOT.TXT"));
  EXPECT_FALSE(exists("C:\\APP\\S.TXT"));
  EXPECT_FALSE(exists("C:\\APP\\LIB\\A.TXT"));
}

// A directory that depends on the current drive or directory (the installation disk) is a path
// error for every kind of line: nothing is written beside the script.
TEST_F(ArchiveSectionTest, AnOptionDirectoryWithoutDriveAndRootIsAPathError) {
  writeText(hostPath("A/A.TXT"), "a");
  for (const std::string directory : {"SAMPLES", "C:SAMPLES", "\\SAMPLES", "", ".\\PX4100"}) {
    SCOPED_TRACE(directory);
    script("[Archive]\r\n1=Disk1,,,main,,1\r\n1=Disk1,a.txt,A.TXT,main,A.TXT,10\r\n");
    engine->options[0].path = directory;
    // The current drive is the installation disk, so a relative directory would resolve beside the
    // script.
    ASSERT_TRUE(px::setCurrentDrive('A'));
    questions.clear();
    EXPECT_EQ(run(false), kResultDone);
    // An empty directory is shown with no backslash, so that box reads just "A.TXT".
    const std::string shown = directory.empty() ? "" : directory + "\\";
    EXPECT_EQ(questions, (std::vector<std::string>{"Install path error with: " + directory,
                                                   "Install path error with: " + shown + "A.TXT"}));
    std::vector<std::string> on_the_disk;
    // Only the script and the source remain on A: neither the directory line nor the copy created
    // anything there.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(hostPath("A"))) {
      on_the_disk.push_back(entry.path().filename().string());
    }
    std::sort(on_the_disk.begin(), on_the_disk.end());
    EXPECT_EQ(on_the_disk, (std::vector<std::string>{"A.TXT", "INSTALL.INI"}));
  }
}

// Before a file is begun the target's drive must hold the larger of the line's declared size
// and the source's own size; a line without room is refused by name and nothing is created.
TEST_F(ArchiveSectionTest, TheRoomCheckCountsTheLargerOfTheDeclaredAndTheSourceSize) {
  struct Case {
    std::size_t source_bytes;
    int declared;
    std::uint64_t free_bytes;
    bool copied;
  };
  // The room needed is the larger of the declared size and the source size. 5000 bytes against
  // 3000 free is refused; 1,000,000 declared against 5000 free is refused; 5000 against exactly
  // 5000 free is enough.
  const Case cases[] = {
      {5000, 10, 3000, false},      // the file is larger than the line says
      {10, 1'000'000, 5000, false},  // the line says more than the file holds
      {5000, 5000, 5000, true},
  };
  // File calls are logged, so the check below can see that no file was created. Logging also stops
  // archives from being kept.
  px::fileio::setLogging(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.source_bytes) + " bytes declared " + std::to_string(c.declared));
    writeText(hostPath("A/A.TXT"), std::string(c.source_bytes, 'a'));
    std::filesystem::remove(hostPath("C/APP/A.TXT"));
    script("[Archive]\r\n1=Disk1,a.txt,A.TXT,main,A.TXT," + std::to_string(c.declared) + "\r\n");
    // C's free space is set for this case and put back after the run.
    px::setDriveFreeSpace('C', c.free_bytes);
    questions.clear();
    log().clear();
    EXPECT_EQ(run(true), c.copied ? kResultDone : kResultWriteFailed);
    px::setDriveFreeSpace('C', std::nullopt);
    EXPECT_EQ(exists("C:\\APP\\A.TXT"), c.copied);
    if (c.copied) continue;
    EXPECT_EQ(questions, (std::vector<std::string>{"Install copy error: C:\\APP\\A.TXT"}));
    // A refused line never reaches a create call, not even for a temporary file.
    for (const px::LogEntry& entry : log().ofKind("file")) EXPECT_NE(entry["call"], "create") << entry["path"];
  }
}

TEST_F(ArchiveSectionTest, DirectoryLinesMakeParentsAndProgressEndsAtHundred) {
  // The first line makes ONE, TWO and THREE under C:\APP. The second line, with an empty target,
  // makes lib's own directory.
  script("[Archive]\r\n1=Disk1,,,main,ONE\\TWO\\THREE,1\r\n1=Disk1,,,lib,,1\r\n");
  std::vector<DWORD> progress;
  routines.progress = [&progress](DWORD value) { progress.push_back(value); return 0; };
  EXPECT_EQ(run(), kResultDone);
  EXPECT_TRUE(px::resolveDosPath("C:\\APP\\ONE\\TWO\\THREE").isDirectory);
  // Directory lines report no progress of their own: only the final 100 arrives.
  EXPECT_EQ(progress, (std::vector<DWORD>{100}));
  EXPECT_EQ(MakeDirectoryPath("C:\\X\\Y\\Z"), 0);
  EXPECT_TRUE(px::resolveDosPath("C:\\X\\Y\\Z").isDirectory);
  writeText(hostPath("C/FILE"), "");
  // Fails with -1 when a part of the path is an existing file; CreateTargetDirectory turns that
  // into kResultTargetFailed.
  EXPECT_EQ(MakeDirectoryPath("C:\\FILE\\SUB"), -1);
  EXPECT_EQ(CreateTargetDirectory("C:\\FILE\\SUB\\"), kResultTargetFailed);
}

TEST_F(ArchiveSectionTest, CorruptArchiveAsksWithInstallError) {
  if (!px::testing::requireTool("arj")) return;
  const auto work = machineDir() / "host-work";
  writeText(work / "A.TXT", compressibleText(5000, 2));
  ASSERT_EQ(runIn(work, "arj a -y -m1 data.arj A.TXT"), 0);
  std::string archive = readText(work / "data.arj");
  // One bit of a byte near the archive's end is flipped, so the member can't be extracted whole.
  archive[archive.size() - 100] = static_cast<char>(archive[archive.size() - 100] ^ 0x40);
  writeText(hostPath("A/DATA.ARJ"), archive);
  writeText(hostPath("C/APP/A.TXT"), "old");
  script("[Archive]\r\n1=Disk1,data.arj,A.TXT,main,A.TXT,10\r\n");
  EXPECT_EQ(run(true), kResultArchiveErrors);
  EXPECT_EQ(questions, (std::vector<std::string>{"Install Error: C:\\APP\\A.TXT"}));
  // The output was never committed, so the earlier target stays.
  EXPECT_EQ(readText(px::resolveDosPath("C:\\APP\\A.TXT").host), "old");
}

// Members A.TXT, B.TXT and C.TXT of an archive made by arj in `work` as `name`, with the
// given texts; its time is set an hour back, so its identity shows the next change.
void makeArchive(const std::filesystem::path& work, const std::string& name, const std::vector<std::string>& texts) {
  // texts must not hold more than three entries, the length of members. The command names one
  // member per text in the order A, B, C.
  const char* members[] = {"A.TXT", "B.TXT", "C.TXT"};
  std::string command = "arj a -y -m1 " + name;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    writeText(work / members[i], texts[i]);
    command += std::string(" ") + members[i];
  }
  ASSERT_EQ(runIn(work, command), 0);
}

// An hour-old modification time keeps identityOf from finding the file too fresh, so the archive
// can be kept between members.
void ageFile(const std::filesystem::path& file) {
  std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
}

// Three lines from the same archive, so the second and third can reuse the archive kept open by
// the first.
constexpr const char* kThreeMembers =
    "[Archive]\r\n1=Disk1,data.arj,A.TXT,main,A.TXT,3\r\n1=Disk1,data.arj,B.TXT,main,B.TXT,3\r\n"
    "1=Disk1,data.arj,C.TXT,main,C.TXT,3\r\n";

// Consecutive members of one archive: an archive changed on the host between two members is
// opened again, and the members after the change come from the file as it is now.
TEST_F(ArchiveSectionTest, AnArchiveChangedBetweenTwoMembersIsOpenedAgain) {
  if (!px::testing::requireTool("arj")) return;
  const auto work = machineDir() / "host-work";
  // Each after text differs from its before text, so every target shows which archive it came
  // from.
  const std::vector<std::string> before = {compressibleText(3000, 1), compressibleText(4000, 2), compressibleText(5000, 3)};
  const std::vector<std::string> after = {compressibleText(3000, 4), compressibleText(4100, 5), compressibleText(4900, 6)};
  makeArchive(work, "old.arj", before);
  makeArchive(work, "new.arj", after);
  const auto archive = hostPath("A/DATA.ARJ");
  struct Case {
    const char* how;
    std::function<void()> change;
  } cases[] = {
      {"replaced by another file",
       [&] {
         // The replacement arrives by rename and so is a different file; the in-place case keeps
         // the file but changes its contents and times. Either way the identity recorded at open
         // no longer matches.
         std::filesystem::copy_file(work / "new.arj", hostPath("A/DATA.NEW"));
         ageFile(hostPath("A/DATA.NEW"));
         std::filesystem::rename(hostPath("A/DATA.NEW"), archive);
       }},
      {"written over in place",
       [&] {
         writeText(archive, readText(work / "new.arj"));
         ageFile(archive);
       }},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(archive);
    std::filesystem::copy_file(work / "old.arj", archive);
    ageFile(archive);
    script(kThreeMembers);
    int line = 0;
    // The change comes when the second line is shown, before its member is read. So A.TXT is
    // expected from the old archive and B.TXT and C.TXT from the new one.
    routines.show_file = [&](const ShownFile&) {
      if (++line == 2) c.change();
    };
    EXPECT_EQ(run(), kResultDone) << c.how;
    EXPECT_EQ(readText(px::resolveDosPath("C:\\APP\\A.TXT").host), before[0]) << c.how;
    EXPECT_EQ(readText(px::resolveDosPath("C:\\APP\\B.TXT").host), after[1]) << c.how;
    EXPECT_EQ(readText(px::resolveDosPath("C:\\APP\\C.TXT").host), after[2]) << c.how;
  }
}

// Every member's extraction opens its archive as far as the file layer's failure point can
// tell: an open made to fail at the second member's extraction fails that member alone.
TEST_F(ArchiveSectionTest, AnOpenThatFailsAtOneMemberFailsThatMemberAlone) {
  if (!px::testing::requireTool("arj")) return;
  const auto work = machineDir() / "host-work";
  const std::vector<std::string> texts = {compressibleText(3000, 1), compressibleText(4000, 2), compressibleText(5000, 3)};
  makeArchive(work, "data.arj", texts);
  std::filesystem::copy_file(work / "data.arj", hostPath("A/DATA.ARJ"));
  ageFile(hostPath("A/DATA.ARJ"));
  // The opens asked before each line, in a run without failures.
  script(kThreeMembers);
  std::vector<std::uint64_t> opens;
  // Records how many times the open failure point had been asked by the time each line is shown.
  routines.show_file = [&](const ShownFile&) { opens.push_back(px::failures().calls("kernel.file.open")); };
  px::failures().clear();
  ASSERT_EQ(run(), kResultDone);
  ASSERT_EQ(opens.size(), 3u);
  // The count rises during the second member although its archive was kept open, because
  // openArchive asks the failure point on reuse.
  EXPECT_GT(opens[2], opens[1]) << "the second member opens its archive";
  for (const char* name : {"C/APP/A.TXT", "C/APP/B.TXT", "C/APP/C.TXT"}) std::filesystem::remove(hostPath(name));
  // The same run with the last open before the third line failing: the second member's.
  script(kThreeMembers);
  px::failures().clear();
  // The call numbered opens[2] is the last one asked before the third line is shown, which belongs
  // to the second member.
  px::failures().arm("kernel.file.open", px::FailureRule::nth(opens[2]));
  // Answering No lets the third member go on after the second one fails.
  EXPECT_EQ(run(false), kResultDone);
  EXPECT_EQ(questions, (std::vector<std::string>{"Install Error: C:\\APP\\B.TXT"}));
  EXPECT_EQ(readText(px::resolveDosPath("C:\\APP\\A.TXT").host), texts[0]);
  EXPECT_FALSE(exists("C:\\APP\\B.TXT"));
  EXPECT_EQ(readText(px::resolveDosPath("C:\\APP\\C.TXT").host), texts[2]);
  px::failures().clear();
}

// The archive kept open from one member to the next is closed however the section ends: at
// its end, at a bad line, at a cancel and at a failure the question ends the step with.
TEST_F(ArchiveSectionTest, EveryWayOutOfTheSectionClosesTheKeptArchive) {
  if (!px::testing::requireTool("arj")) return;
  const auto work = machineDir() / "host-work";
  makeArchive(work, "data.arj", {compressibleText(3000, 1), compressibleText(4000, 2), compressibleText(5000, 3)});
  std::filesystem::copy_file(work / "data.arj", hostPath("A/DATA.ARJ"));
  ageFile(hostPath("A/DATA.ARJ"));
  const std::string twoMembers =
      "[Archive]\r\n1=Disk1,data.arj,A.TXT,main,A.TXT,3\r\n1=Disk1,data.arj,B.TXT,main,B.TXT,3\r\n";
  struct Case {
    const char* how;
    std::string lines;
    bool cancel;
    int result;
  } cases[] = {
      {"every member done", kThreeMembers, false, kResultDone},
      {"a bad line", twoMembers + "0=Disk1,data.arj,C.TXT,main,C.TXT,3\r\n", false, kResultScriptError},
      {"a cancel", kThreeMembers, true, kResultCancelled},
      {"a missing member ends the step", twoMembers + "1=Disk1,data.arj,D.TXT,main,D.TXT,3\r\n", false,
       kResultArchiveErrors},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    for (const char* name : {"C/APP/A.TXT", "C/APP/B.TXT", "C/APP/C.TXT"}) std::filesystem::remove(hostPath(name));
    script(c.lines);
    int shown = 0;
    routines.show_file = [&](const ShownFile&) { ++shown; };
    routines.progress = [&](DWORD) { return c.cancel && shown >= 2 ? 2 : 0; };
    EXPECT_EQ(run(), c.result);
    // Every file slot is free again, so no way out of the section left the kept archive open.
    EXPECT_EQ(reader.slots().freeSlots(), profile::kFileSlotCount);
    // Routines are reset, so callbacks capturing this case's locals don't reach the next case.
    routines = EngineRoutines{};
  }
}

TEST_F(ArchiveSectionTest, NewInfTargetTakesTheNameOfAMatchingOemInf) {
  writeText(hostPath("A/CARD.INF"), "[Card]\r\nName=new\r\n");
  writeText(hostPath("C/APP/OEM1.INF"), "[Device]\r\nDesc=Other card\r\n");
  writeText(hostPath("C/APP/OEM3.INF"), "[Device]\r\nDesc=Tarvo Sound Card\r\n");
  script(
      "[Install Oemfile]\r\nCARD.INF=Device,Desc,sound card\r\n"
      "[Archive]\r\n1=Disk1,card.inf,CARD.INF,main,CARD.INF,10\r\n");
  // The new CARD.INF takes the name of OEM3.INF, whose [Device] Desc holds the line's text apart
  // from case. OEM1.INF, which does not match, is left alone.
  EXPECT_EQ(run(), kResultDone);
  EXPECT_FALSE(exists("C:\\APP\\CARD.INF"));
  EXPECT_EQ(readText(px::resolveDosPath("C:\\APP\\OEM3.INF").host), "[Card]\r\nName=new\r\n");
  EXPECT_EQ(readText(px::resolveDosPath("C:\\APP\\OEM1.INF").host), "[Device]\r\nDesc=Other card\r\n");

  std::string target = "C:\\APP\\OEM1.INF";
  // A target that is not the file the [Install Oemfile] line names is kept as given, and 1 is
  // still returned.
  EXPECT_EQ(engine->ReuseOemInfName(target, "CARD.INF"), 1);   // an existing target stays
  EXPECT_EQ(target, "C:\\APP\\OEM1.INF");
}

TEST_F(ArchiveSectionTest, OemInfFilesAreTriedInNameOrder) {
  script("[Install Oemfile]\r\nCARD.INF=Device,Desc,sound card\r\n");
  const std::string matching = "[Device]\r\nDesc=Tarvo Sound Card\r\n";
  // All three files match, so which one is chosen shows the order in which they are tried.
  for (const char* name : {"C/APP/OEM2.INF", "C/APP/OEM10.INF", "C/APP/OEM1.INF"}) writeText(hostPath(name), matching);
  struct Case {
    const char* removed;   // before the lookup
    const char* chosen;
  };
  // Names are tried in text order: OEM1 first, then OEM10 once OEM1 is gone, then OEM2 once OEM10
  // is gone.
  for (const Case c : {Case{nullptr, "C:\\APP\\OEM1.INF"}, Case{"C/APP/OEM1.INF", "C:\\APP\\OEM10.INF"},
                       Case{"C/APP/OEM10.INF", "C:\\APP\\OEM2.INF"}}) {
    if (c.removed) std::filesystem::remove(hostPath(c.removed));
    std::string target = "C:\\APP\\CARD.INF";
    EXPECT_EQ(engine->ReuseOemInfName(target, "CARD.INF"), 1);
    EXPECT_EQ(target, c.chosen);
  }
}

TEST_F(ArchiveSectionTest, DirectoryKeywordsResolve) {
  OptionTable options{{1, "s", "", OptionType::Default, "system", ""},
                      {1, "w", "", OptionType::Default, "Windows", ""},
                      {1, "t", "", OptionType::Default, "TARVO", ""},
                      {1, "wt", "", OptionType::Default, "WINTARVO", ""},
                      {1, "p", "", OptionType::Default, "PREMIERE", ""},
                      {1, "l", "", OptionType::Default, "d:\\Literal", "d:\\Literal"}};
  OptionTable resolved = options;
  // Each keyword resolves to a fixed default for this Windows version. The literal path is
  // upper-cased in path but stays as written in edit_path.
  ResolveDirectoryKeywords(resolved, WindowsVersion::Windows95, "A:\\INSTALL.INI");
  EXPECT_EQ(resolved[0].path, "C:\\WINDOWS\\SYSTEM");
  EXPECT_EQ(resolved[1].path, "C:\\WINDOWS");
  EXPECT_EQ(resolved[2].path, "C:\\TARVO");
  EXPECT_EQ(resolved[3].path, "C:\\WINDOWS\\TARVO");
  EXPECT_EQ(resolved[3].edit_path, "C:\\WINDOWS\\TARVO");
  EXPECT_EQ(resolved[4].path, "C:\\PREMIERE");
  EXPECT_EQ(resolved[5].path, "D:\\LITERAL");
  EXPECT_EQ(resolved[5].edit_path, "d:\\Literal");

  // Set in the machine environment, this variable overrides the defaults of both keywords that
  // build on it.
  px::setMachineEnv("TARVOPATH", "C:\\FROMENV");
  resolved = options;
  ResolveDirectoryKeywords(resolved, WindowsVersion::Windows31, "A:\\INSTALL.INI");
  EXPECT_EQ(resolved[2].path, "C:\\FROMENV");
  EXPECT_EQ(resolved[3].path, "C:\\FROMENV");
  WritePrivateProfileString("tboot.description", "tarvoPATH", "D:\\SYSINI", "system.ini");
  resolved = options;
  // With an unknown version, the system.ini value replaces one keyword; the combined keyword falls
  // back to its default.
  ResolveDirectoryKeywords(resolved, WindowsVersion::Unknown, "A:\\INSTALL.INI");
  EXPECT_EQ(resolved[2].path, "D:\\SYSINI");
  EXPECT_EQ(resolved[3].path, "C:\\TARVO");

  WritePrivateProfileString("Premiere", "PREMIEREDIRECTORY", "C:\\PREM", "premiere.ini");
  std::filesystem::create_directories(hostPath("C/PREM/ZSMODULE"));
  std::filesystem::create_directories(hostPath("C/PREM/MODULES"));
  struct Case {
    const char* language;
    const char* path;
  };
  // The language value in the script's [default] section picks the subdirectory: "Deutsch_deu"
  // gives ZSMODULE, while "fra" and "English" give MODULES.
  for (const Case c : {Case{"Deutsch_deu", "C:\\PREM\\ZSMODULE"}, Case{"fra", "C:\\PREM\\MODULES"},
                       Case{"English", "C:\\PREM\\MODULES"}}) {
    writeText(hostPath("A/INSTALL.INI"), std::string("[default]\r\nlanguage=") + c.language + "\r\n");
    resolved = options;
    ResolveDirectoryKeywords(resolved, WindowsVersion::Windows31, "A:\\INSTALL.INI");
    EXPECT_EQ(resolved[4].path, c.path) << c.language;
  }
}

// The outside installer's start goes into the log when it opens; a record the log can't take
// (read-only, or its write cut in half) is told through the failure question, naming the log,
// before any file is copied: Yes ends with 13 and nothing copied, No copies without the record.
TEST_F(ArchiveSectionTest, AnOutsideInstallersStartTheLogCannotTakeIsToldBeforeTheCopy) {
  const std::vector<PackageRecord> packages = {{"Base", 0x1, "1.0", "Base files"}};
  const std::string earlier_log = "[Backup]\r\nnextname=00000000\r\n";
  // Each refusal spoils the log before it opens and mends it afterwards, so only the write of the
  // outside installer's start record meets it.
  for (const LogRefusal& c : logRefusals()) {
    for (const bool yes : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (yes ? ", Yes" : ", No"));
      questions.clear();
      std::filesystem::remove_all(hostPath("C/APP"));
      writeText(hostPath("A/SETUP.EXE"), "PXMODULE NOSUCHSETUP\r\n");
      writeText(hostPath("A/B.TXT"), "b");
      writeText(hostPath("C/TARVO/TARVO.LOG"), earlier_log);
      script("[Extern]\r\n1=Disk1,setup.exe,40\r\n[Archive]\r\n1=Disk1,b.txt,B.TXT,main,B.TXT,10\r\n");
      engine->main_disk_name = "Disk1";
      // The outside installer runs before any log exists, so its start can only be recorded once
      // the log opens.
      ASSERT_EQ(engine->RunExternInstallers(filter, routines), kResultDone);
      BackupLog log(packages, nullptr);
      c.spoil();
      engine->setBackupLog(&log);
      c.mend();
      EXPECT_EQ(run(yes), yes ? kResultWriteFailed : kResultDone);
      // The question names the log itself, not a file being installed.
      EXPECT_EQ(questions, std::vector<std::string>{"Install Error: C:\\TARVO\\TARVO.LOG"});
      EXPECT_EQ(exists("C:\\APP\\B.TXT"), !yes);
      // Neither answer leaves a record of SETUP.EXE in the log.
      EXPECT_EQ(readText(hostPath("C/TARVO/TARVO.LOG")).find("SETUP.EXE"), std::string::npos);
      engine->setBackupLog(nullptr);
    }
  }
}

TEST_F(ArchiveSectionTest, ExternInstallersStartByTheirCheckedPath) {
  writeText(hostPath("A/DISK2/SETUP.EXE"), "PXMODULE NOSUCHSETUP\r\n");
  script(
      "[Extern]\r\n1=Disk2,setup.exe,40\r\n2=Disk2,other.exe,7\r\n"
      "[Disks]\r\nDisk1=First disk,INSTALL\r\n");
  engine->main_disk_name = "Disk1";
  std::vector<std::string> labels;
  routines.disk_prompt = [&labels](const std::string& label, std::string& source_path) {
    labels.push_back(label);
    source_path = "A:\\DISK2";
    return 0;
  };
  // Every start is refused, so the record written later says the program never ran.
  px::failures().arm("kernel.winexec", px::FailureRule::always());   // Windows refuses the start
  EXPECT_EQ(engine->RunExternInstallers(filter, routines), kResultDone);
  px::failures().disarm("kernel.winexec");
  // Disk2 has no record of its own, so the prompt shows the disk name.
  EXPECT_EQ(labels, (std::vector<std::string>{"Disk2"}));   // no [Disks] record: the name itself
  const auto started = log().ofKind("winexec");
  ASSERT_EQ(started.size(), 1u);
  // The command line is the path that was checked, spelled as the line wrote the file.
  EXPECT_EQ(started[0]["cmdline"], "A:\\DISK2\\setup.exe");
  EXPECT_EQ(engine->source_path, "A:\\");   // back at the start directory
  // Once the uninstall log opens, it records that SETUP.EXE never ran.
  const std::vector<PackageRecord> packages = {{"Base", 0x1, "1.0", "Base files"}};
  BackupLog backup_log(packages, nullptr);
  engine->setBackupLog(&backup_log);
  char record[64] = {};
  GetPrivateProfileString("Run", "A:\\DISK2\\setup.exe", "(none)", record, sizeof record, "C:\\TARVO\\TARVO.LOG");
  // The record kept from the refused start is written once the log opens.
  EXPECT_EQ(std::string(record), "not started, 2");
  engine->setBackupLog(nullptr);

  // A cancelled prompt gives 30 and returns to the start directory.
  std::filesystem::remove(hostPath("A/DISK2/SETUP.EXE"));
  engine->source_path = "A:\\ELSEWHERE";
  routines.disk_prompt = [](const std::string&, std::string& source_path) {
    source_path = "A:\\NOWHERE";
    return 2;
  };
  // The prompt's cancel gives kResultUserCancelled. The source path goes back to the start
  // directory, not to the prompt's path or the earlier value.
  EXPECT_EQ(engine->RunExternInstallers(filter, routines), kResultUserCancelled);
  EXPECT_EQ(engine->source_path, "A:\\");
  // No second start was attempted.
  EXPECT_EQ(log().ofKind("winexec").size(), 1u);
}

}  // namespace
}  // namespace install::engine
