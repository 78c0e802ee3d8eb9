// The directory scan over trees made on the machine's C drive: order, Escape, the total that
// stops a scan, deep and long directories, and search paths too long to scan.
#include "filescan/scan.h"

#include "platform/kernel/drives.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>

namespace filescan {
namespace {

// Builds host files under hostPath("C/..."), and the tests expect the scanner to list them under
// drive C:.
class ScanTest : public px::testing::MachineTest {
 protected:
  // A host file below the C drive, with `bytes` bytes.
  void file(const std::string& relative, std::size_t bytes = 10) {
    const auto path = hostPath("C/" + relative);
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, so the file has its full size
    // before any scan runs.
    std::ofstream(path) << std::string(bytes, 'x');
  }
  void directory(const std::string& relative) { std::filesystem::create_directories(hostPath("C/" + relative)); }

  // "DIR\NAME.EXT" lines of a scan, upper case.
  static std::vector<std::string> lines(const Scanner& s) {
    std::vector<std::string> out;
    for (const FileEntry& e : s.entries()) {
      std::string line = e.directory + e.name + e.extension;
      // Upper-casing makes the checks independent of the case in which host file names are
      // reported.
      for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      out.push_back(line);
    }
    return out;
  }
  // The scan runs inside runInTask, and the entries are read back afterwards. The return code is
  // copied out only when a pointer is passed.
  std::vector<std::string> run(Scanner& s, const std::string& path, bool recursive, int* result = nullptr) {
    runInTask([&] {
      const int r = s.scan(path, recursive);
      if (result) *result = r;
    });
    return lines(s);
  }
};

// The files are created with b before a, but A comes back first, so the order does not follow
// creation order. A directory's own files come before its subdirectories, ONE comes before TWO,
// and .hidden is never entered.
TEST_F(ScanTest, OwnFilesFirstThenEachSubtreeDepthFirstWithoutDotDirectories) {
  file("TREE/b.wav");
  file("TREE/a.wav");
  file("TREE/noext");
  file("TREE/ONE/x.wav");
  file("TREE/TWO/y.wav");
  file("TREE/TWO/DEEP/z.wav");
  file("TREE/.hidden/h.wav");
  Scanner s({});
  int result = -1;
  const std::vector<std::string> found = run(s, "C:\\TREE\\*.*", true, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(found, (std::vector<std::string>{"C:\\TREE\\A.WAV", "C:\\TREE\\B.WAV", "C:\\TREE\\NOEXT",
                                             "C:\\TREE\\ONE\\X.WAV", "C:\\TREE\\TWO\\Y.WAV",
                                             "C:\\TREE\\TWO\\DEEP\\Z.WAV"}));
  const FileEntry& noext = s.entries()[2];
  EXPECT_EQ(noext.extension, "");
  EXPECT_EQ(noext.size, 10u);
  // Not recursive: the directory's own files only; a pattern keeps to its extension.
  Scanner own({});
  EXPECT_EQ(run(own, "C:\\TREE\\*.WAV", false), (std::vector<std::string>{"C:\\TREE\\A.WAV", "C:\\TREE\\B.WAV"}));
  Scanner wavs({});
  // Five .WAV files in total: A, B, X, Y and Z. NOEXT does not match, and the pattern is also
  // applied inside the subdirectories.
  EXPECT_EQ(run(wavs, "C:\\TREE\\*.WAV", true).size(), 5u);
}

TEST_F(ScanTest, EscapeAfterNFilesStopsWithWhatWasFound) {
  for (int i = 0; i < 10; ++i) file("ESC/F" + std::to_string(i) + ".WAV");
  file("ESC/SUB/G.WAV");
  for (int n : {0, 1, 4, 9}) {
    int asked = 0;
    ScanHooks hooks;
    // escapePressed returns true on its (n+1)th call, and exactly n entries are kept, so the test
    // expects Escape to be checked before each entry is added. With n = 0 the scan stops before
    // the first file. A scan stopped this way returns 1.
    hooks.escapePressed = [&] { return asked++ == n; };
    Scanner s(hooks);
    int result = -1;
    EXPECT_EQ(run(s, "C:\\ESC\\*.*", true, &result).size(), static_cast<std::size_t>(n)) << n;
    EXPECT_EQ(result, 1) << n;
  }
}

TEST_F(ScanTest, TheNameTotalStopsTheScanAtTheEntryThatReachesIt) {
  // "C:\" and nine 8-letter levels: an 87-character search path, 99 characters an entry.
  std::string deep;
  for (int i = 0; i < 9; ++i) deep += "ABCDEFGH/";
  // "F%07d.WAV" gives 12-character 8.3 names whose order follows i.
  for (int i = 0; i < 800; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%07d.WAV", i);
    file(deep + name, 1);
  }
  std::string search = "C:\\";
  for (int i = 0; i < 9; ++i) search += "ABCDEFGH\\";
  search += "*.*";
  ASSERT_EQ(search.size(), 87u);
  Scanner capped({});
  int result = -1;
  // 745 is the first count at which count × 99 reaches the 73,728 total, so the entry that crosses
  // the total is kept and the scan then stops with 1.
  EXPECT_EQ(run(capped, search, false, &result).size(), 745u);  // 745 x 99 >= 73,728 > 744 x 99
  EXPECT_EQ(result, 1);
  EXPECT_GE(capped.runningTotal(), kNameTotalLimit);
  // With false as its second argument, the same scan keeps all 800 entries.
  Scanner uncapped({}, false);
  EXPECT_EQ(run(uncapped, search, false).size(), 800u);
}

TEST_F(ScanTest, SixtyOneLetterLevelsStopAtTheDirectoryLimit) {
  std::string level;
  // Level n has the directory "C:\" followed by n copies of "A\", which is 3 + 2n characters: 55
  // levels give 113 and 56 give 115.
  for (int i = 0; i < 60; ++i) {
    level += "A/";
    file(level + "F.WAV");
  }
  int tooLong = 0;
  ScanHooks hooks;
  hooks.directoryTooLong = [&] { ++tooLong; };
  Scanner s(hooks);
  int result = -1;
  const std::vector<std::string> found = run(s, "C:\\A\\*.*", true, &result);
  EXPECT_EQ(result, 1);
  // The limit is reported once, and the scan then stops with 1 rather than skipping the deeper
  // levels.
  EXPECT_EQ(tooLong, 1);
  // Directories up to 114 characters ("C:\" and 55 levels of "A\" is 113) are scanned.
  ASSERT_FALSE(found.empty());
  EXPECT_LE(s.entries().back().directory.size(), kLongestScanDirectory + 1);
  EXPECT_GE(found.size(), 55u);
}

TEST_F(ScanTest, LongDirectoriesAreKeptWholeAndLongSearchPathsAsk) {
  // A 110-character directory.
  std::string relative;
  std::string dos = "C:\\";
  // Each level adds 9 characters, so the loop stops after 12 levels, at 3 + 108 = 111 characters.
  while (dos.size() < 110) {
    relative += "LONGNAME/";
    dos += "LONGNAME\\";
  }
  file(relative + "KEEP.WAV");
  Scanner s({});
  run(s, dos + "*.WAV", false);
  ASSERT_EQ(s.entries().size(), 1u);
  // The directory stored in the entry is compared whole, with none of its characters cut.
  EXPECT_EQ(s.entries()[0].directory, dos);

  // 3 + 121 + 4 = 128 characters.
  const std::string tooLong = "C:\\" + std::string(121, 'X') + "\\*.*";  // 128 characters
  for (bool yes : {true, false}) {
    std::string asked;
    ScanHooks hooks;
    hooks.continueLongPath = [&](const std::string& path) {
      asked = path;
      return yes;
    };
    Scanner q(hooks);
    int result = -1;
    run(q, tooLong, true, &result);
    EXPECT_EQ(asked, tooLong);
    // continueLongPath receives the full search path. Answering yes lets the scan go on and return
    // 0; answering no ends it with 1.
    EXPECT_EQ(result, yes ? 0 : 1);
  }
}

TEST(ScanPaths, DirectoryAndShortPattern) {
  // directoryOf keeps everything up to the last backslash, or up to the drive colon when there is
  // no backslash, and gives an empty string when there is neither.
  EXPECT_EQ(directoryOf("C:\\SND\\*.WAV"), "C:\\SND\\");
  EXPECT_EQ(directoryOf("C:*.WAV"), "C:");
  EXPECT_EQ(directoryOf("*.WAV"), "");
  EXPECT_EQ(shortPattern("C:\\SND\\*.WAV"), "*.WAV");
  // shortPattern cuts the name part to 8 characters and keeps the extension, so LONGERNAME becomes
  // LONGERNA.
  EXPECT_EQ(shortPattern("C:\\SND\\LONGERNAME.WAV"), "LONGERNA.WAV");
  EXPECT_EQ(shortPattern("C:\\SND\\ABCDEFGHIJ"), "ABCDEFGH");
}

}  // namespace
}  // namespace filescan
