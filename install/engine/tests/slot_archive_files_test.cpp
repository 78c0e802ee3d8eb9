// ARJ archives made by Debian's arj, extracted through the file slots onto the virtual drives
// and compared with what "arj x" writes on the host.
#include "install/arj/arj_extractor.h"
#include "install/engine/directories.h"
#include "install/engine/slot_archive_files.h"
#include "install/engine/temporary_target.h"
#include "install/engine/tests/engine_test_support.h"

#include "platform/kernel/dospath.h"
#include "platform/kernel/hoststamp.h"

#include <algorithm>

namespace install::engine {
namespace {

using namespace install::engine::testing;

// Turns the forward slashes of an archive member name into backslashes so it can be joined to a
// DOS path; for example, "data/sub/words.txt" becomes "data\sub\words.txt".
std::string dosName(std::string name) {
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

class SlotArchiveFilesTest : public EngineTest {};

// For each method 0 to 4, builds an archive with the host's arj and extracts it with arj x as the
// reference. It then extracts every member through the engine and compares the bytes.
TEST_F(SlotArchiveFilesTest, ArjArchivesOfEveryMethodExtractLikeArjX) {
  if (!px::testing::requireTool("arj")) return;
  const auto work = machineDir() / "host-work";
  std::filesystem::create_directories(work / "src/data/sub");
  writeText(work / "src/readme.txt", "hello\r\n");
  writeText(work / "src/empty.dat", "");
  writeText(work / "src/data/big.bin", randomBytes(30000, 3));
  writeText(work / "src/data/sub/words.txt", compressibleText(60000, 5));
  // notes.txt sits in its own folder and is added by a second command, so it lands at the
  // archive's top level beside the src members.
  writeText(work / "text/notes.txt", compressibleText(26625, 9));
  for (int method = 0; method <= 4; ++method) {
    SCOPED_TRACE(method);
    const std::string archive = "M" + std::to_string(method) + ".ARJ";
    const std::string m = " -m" + std::to_string(method) + " ";
    // The quotes around * keep the host shell from expanding it, so arj itself collects every file
    // under src.
    ASSERT_EQ(runIn(work / "src", "arj a -y -r" + m + "../" + archive + " '*'"), 0);
    ASSERT_EQ(runIn(work / "text", "arj a -y -t1" + m + "../" + archive + " notes.txt"), 0);
    const auto expected = work / ("x" + std::to_string(method));
    std::filesystem::create_directories(expected);
    ASSERT_EQ(runIn(expected, "arj x -y ../" + archive), 0);
    // The copy on virtual drive A is what the engine opens as A:\Mn.ARJ.
    std::filesystem::copy_file(work / archive, hostPath("A/" + archive));

    // The members, as the L command lists them.
    SlotArchiveFiles files(reader.slots());
    arj::CopyProgress no_progress;
    arj::ArjExtractor lister(files, no_progress);
    // The "l" command only lists the members, filling listing() without extracting anything.
    ASSERT_EQ(lister.ArjMain(3, arj::InstallCommand{{"", "l", "A:\\" + archive}}), 0);
    // Five members: the four files under src, taken recursively, plus notes.txt.
    ASSERT_EQ(lister.listing().size(), 5u);
    for (const auto& header : lister.listing()) {
      const std::string relative = dosName(header.file_name);
      // Every listed name must pass StaysInsideDirectory before it is joined under C:\OUTn.
      ASSERT_TRUE(StaysInsideDirectory(relative)) << relative;
      const std::string target = "C:\\OUT" + std::to_string(method) + "\\" + relative;
      ASSERT_EQ(CreateTargetDirectory(DirectoryOf(target)), 0);
      EXPECT_EQ(engine->ExtractArchive("A:\\" + archive, header.bareName(), target), 0) << relative;
      EXPECT_TRUE(readText(px::resolveDosPath(target).host) == readText(expected / header.file_name)) << relative;
    }
    // After each method, no temporary file is left on C and every file slot has been given back.
    EXPECT_TRUE(temporaryFilesIn(hostPath("C")).empty());
    EXPECT_EQ(reader.slots().freeSlots(), profile::kFileSlotCount);
  }
}

TEST_F(SlotArchiveFilesTest, CorruptMemberKeepsTheOldTargetAndLeavesNoTemporaryFile) {
  if (!px::testing::requireTool("arj")) return;
  const auto work = machineDir() / "host-work";
  writeText(work / "data.txt", compressibleText(20000, 1));
  ASSERT_EQ(runIn(work, "arj a -y -m1 data.arj data.txt"), 0);
  std::string archive = readText(work / "data.arj");
  // XOR with 0x55 flips bits of the byte 200 bytes before the archive's end.
  archive[archive.size() - 200] = static_cast<char>(archive[archive.size() - 200] ^ 0x55);
  writeText(hostPath("A/DATA.ARJ"), archive);
  writeText(hostPath("C/APP/DATA.TXT"), "the old file");
  // The archive is named without .ARJ and is still found, because a missing archive answers 10, as
  // the second call shows. The corrupt member gives 1 and leaves the old target as it was.
  EXPECT_EQ(engine->ExtractArchive("A:\\DATA", "DATA.TXT", "C:\\APP\\DATA.TXT"), 1);
  EXPECT_EQ(readText(hostPath("C/APP/DATA.TXT")), "the old file");
  EXPECT_TRUE(temporaryFilesIn(hostPath("C")).empty());
  EXPECT_EQ(engine->ExtractArchive("A:\\NOSUCH.ARJ", "DATA.TXT", "C:\\APP\\DATA.TXT"), 10);
  // Slots are all returned even after both failures.
  EXPECT_EQ(reader.slots().freeSlots(), profile::kFileSlotCount);
}

TEST_F(SlotArchiveFilesTest, OutputsNeverLeaveTheTargetDirectory) {
  SlotArchiveFiles files(reader.slots());
  // Outputs are confined to C:\APP\. Each refused name leaves it, through .. steps, another
  // directory or another drive, and createOutput answers nullptr.
  files.confineOutputsTo("C:\\APP\\");
  std::filesystem::create_directories(hostPath("C/APP"));
  for (const char* refused : {"C:\\APP\\..\\EVIL.TXT", "C:\\OTHER\\X.TXT", "D:\\X.TXT", "C:\\APP\\SUB\\..\\..\\X"}) {
    EXPECT_EQ(files.createOutput(refused), nullptr) << refused;
  }
  auto output = files.createOutput("C:\\APP\\GOOD.TXT");
  ASSERT_NE(output, nullptr);
  const BYTE bytes[] = {'o', 'k'};
  // The written bytes are checked in the target only after commit.
  EXPECT_TRUE(output->write(bytes));
  EXPECT_TRUE(output->commit());
  EXPECT_EQ(readText(hostPath("C/APP/GOOD.TXT")), "ok");

  // Refused relative names: parent steps, a rooted path, a drive-relative path, a host absolute
  // path, the empty name, and "..".
  for (const char* name : {"..\\X", "\\X", "C:X", "A\\..\\..\\B", "/etc/passwd", "", ".."}) {
    EXPECT_FALSE(StaysInsideDirectory(name)) << name;
  }
  // Dots count only as a whole ".." component, so "A..B" and "...\X" stay inside.
  for (const char* name : {"X.TXT", "SUB\\X.TXT", "A..B", "...\\X"}) EXPECT_TRUE(StaysInsideDirectory(name)) << name;
}

// An archive's identity is its host file's device, inode, size and times, "d:i:s:m:c"; none for
// a file written within the host clock's tick, a folder or a missing file.
TEST_F(SlotArchiveFilesTest, AnArchivesIdentityIsItsHostStampAsText) {
  SlotArchiveFiles files(reader.slots());
  struct Case {
    const char* path;
    std::string bytes;
  } cases[] = {{"A:\\EMPTY.ARJ", ""}, {"A:\\ONE.ARJ", "1"}, {"A:\\BIG.ARJ", randomBytes(300000, 4)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // c.path + 3 skips "A:\", so "A:\EMPTY.ARJ" maps to host A/EMPTY.ARJ.
    const auto host = hostPath(std::string("A/") + (c.path + 3));
    writeText(host, c.bytes);
    EXPECT_EQ(files.identity(c.path), "");  // just written
    // Moving the modification time back an hour takes the file out of the current tick, so it now
    // has an identity.
    std::filesystem::last_write_time(host, std::filesystem::last_write_time(host) - std::chrono::hours(1));
    const auto stamp = px::hostStamp(host);
    ASSERT_TRUE(stamp);
    EXPECT_EQ(files.identity(c.path), std::to_string(stamp->device) + ':' + std::to_string(stamp->inode) + ':' +
                                          std::to_string(stamp->size) + ':' + std::to_string(stamp->mtime_ns) + ':' +
                                          std::to_string(stamp->ctime_ns));
  }
  std::filesystem::create_directories(hostPath("A/FOLDER.ARJ"));
  EXPECT_EQ(files.identity("A:\\FOLDER.ARJ"), "");
  EXPECT_EQ(files.identity("A:\\NONE.ARJ"), "");
}

TEST_F(SlotArchiveFilesTest, ModeLettersOfTheArchiveFileLayer) {
  // Mode strings with a leading r, w or a give Read, Write and Append, here with a trailing b or
  // +, and with W in upper case. An x or an empty string gives nullopt.
  EXPECT_EQ(ArchiveFileMode("rb"), profile::SlotMode::Read);
  EXPECT_EQ(ArchiveFileMode("W"), profile::SlotMode::Write);
  EXPECT_EQ(ArchiveFileMode("a+"), profile::SlotMode::Append);
  EXPECT_EQ(ArchiveFileMode("x"), std::nullopt);
  EXPECT_EQ(ArchiveFileMode(""), std::nullopt);
}

}  // namespace
}  // namespace install::engine
