/*
 * Tests of the ini file functions on a drive fixture. SetUp writes kText as C:\WINDOWS\TEST.INI,
 * so a bare file name resolves to that directory. Values and lists are read through
 * GetPrivateProfileString and GetPrivateProfileInt, and written or deleted through
 * WritePrivateProfileString. After each write the host file is compared byte for byte through
 * readHost, to show which lines the write keeps. Further tests cut results at small buffers, mix
 * line ends, inject drive and file failures that must leave the file as it was, and show that a
 * parsed file is cached until its host copy changes.
 */
#include "platform/kernel/profile.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/files.h"
#include "platform/kernel/tests/kernel_files_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace px {
namespace {

class ProfileTest : public testing::DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    // Every test starts from exactly this text.
    writeHost("C/WINDOWS/TEST.INI", kText);
  }
  // Each line covers one parsing case: blanks around key and value, quotes, an unbalanced quote,
  // an empty value, a duplicate key in another case, a comment, a line without '=', number
  // formats, a bracketed name with inner blanks, and a second [recorder] section that is never
  // read.
  static constexpr const char* kText =
      "; leading comment\r\n"
      "[Recorder]\r\n"
      "  SilentPlay = 1  \r\n"
      "Quoted=\"  spaced value  \"\r\n"
      "Half=\"open\r\n"
      "Empty=\r\n"
      "Twice=first\r\n"
      "twice=second\r\n"
      ";Commented=1\r\n"
      "NoEquals\r\n"
      "Negative=-3\r\n"
      "Tail=12abc\r\n"
      "Word=abc\r\n"
      "Big=70000\r\n"
      "Padded=   42\r\n"
      "\r\n"
      "[ CD Player ]\r\n"
      "StartFrame=0\r\n"
      "[recorder]\r\n"
      "Shadowed=yes\r\n";
};

TEST_F(ProfileTest, ReadsMatchWindowsForATableOfCases) {
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    const char* expected;
  } cases[] = {
      {"Recorder", "SilentPlay", "x", "1"},          // blanks around key and value
      {"RECORDER", "silentplay", "x", "1"},          // case-insensitive
      {"Recorder", "Quoted", "x", "  spaced value  "},  // one pair of quotes removed
      {"Recorder", "Half", "x", "\"open"},           // unbalanced quote kept
      {"Recorder", "Empty", "x", ""},                // present but empty: "" not the default
      {"Recorder", "Twice", "x", "first"},           // first duplicate wins
      {"Recorder", "Commented", "dflt", "dflt"},     // comment line
      {"Recorder", ";Commented", "dflt", "dflt"},
      {"Recorder", "NoEquals", "dflt", "dflt"},
      {"Recorder", "Missing", "dflt  ", "dflt"},     // default loses trailing blanks
      {"Recorder", "Missing", nullptr, ""},
      {"Recorder", "", "dflt", "dflt"},              // empty key finds nothing
      {"Recorder", "Shadowed", "no", "no"},          // second [recorder] is never read
      {"CD Player", "StartFrame", "x", "0"},         // blanks inside brackets
      {"Nowhere", "Key", "dflt", "dflt"},
  };
  for (const auto& c : cases) {
    char buffer[64];
    // The result counts the characters copied without the terminating zero, so it must equal the
    // length of the expected text.
    const int n = GetPrivateProfileString(c.section, c.key, c.def, buffer, sizeof buffer, "test.ini");
    EXPECT_STREQ(buffer, c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected))) << c.section << "/" << c.key;
  }
  char buffer[16];
  // A missing file gives the default "d" and its length, 1.
  EXPECT_EQ(GetPrivateProfileString("Recorder", "SilentPlay", "d", buffer, sizeof buffer, "C:\\NOFILE.INI"), 1);
  EXPECT_STREQ(buffer, "d");
}

TEST_F(ProfileTest, IntegersAreSixteenBitPrefixesOfSignedDecimals) {
  struct Case {
    const char* key;
    int def;
    UINT expected;
  } cases[] = {
      {"SilentPlay", 7, 1},      {"Negative", 7, 0xFFFD}, {"Tail", 7, 12},      {"Word", 7, 0},
      {"Empty", 7, 0},           {"Big", 7, 70000 & 0xFFFF}, {"Padded", 7, 42}, {"Missing", -1, 0xFFFF},
      {"Missing", 65535, 0xFFFF}, {"Quoted", 5, 0},
  };
  // A value is read as an optional sign and leading digits, then cut to 16 bits: -3 gives 0xFFFD,
  // "12abc" gives 12, 70000 & 0xFFFF = 4464, and quoted text gives 0. A missing key returns the
  // default cut the same way, so -1 and 65535 both give 0xFFFF.
  for (const auto& c : cases) EXPECT_EQ(GetPrivateProfileInt("Recorder", c.key, c.def, "TEST.INI"), c.expected) << c.key;
  // Casting back to int16_t recovers the signed -3.
  EXPECT_EQ(static_cast<std::int16_t>(GetPrivateProfileInt("Recorder", "Negative", 0, "TEST.INI")), -3);
}

TEST_F(ProfileTest, SmallBuffersAreCutAsWindowsCutsThem) {
  char buffer[32];
  struct ValueCase {
    int size;
    int count;
    const char* text;
  } values[] = {{1, 0, ""}, {2, 1, "f"}, {5, 4, "firs"}, {6, 5, "first"}, {7, 5, "first"}};
  // A value gets at most size - 1 characters plus a zero: size 5 gives "firs" and 4, size 6 the
  // whole "first" and 5.
  for (const auto& c : values) {
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetPrivateProfileString("Recorder", "Twice", "", buffer, c.size, "TEST.INI"), c.count) << c.size;
    EXPECT_STREQ(buffer, c.text) << c.size;
    // The '#' prefill shows that nothing was written at or past index size.
    EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer at size " << c.size;
  }
  // A zero-sized buffer receives nothing, and the call returns 0.
  EXPECT_EQ(GetPrivateProfileString("Recorder", "Twice", "", buffer, 0, "TEST.INI"), 0);

  // AB repeats ab in another case, so only ab and cd are listed.
  writeHost("C/WINDOWS/KEYS.INI", "[S]\r\nab=1\r\ncd=2\r\nAB=3\r\n");
  // Full list: "ab\0cd\0\0", count 6.
  std::memset(buffer, '#', sizeof buffer);
  // A null key lists the section's keys, each ended by a zero, plus a final zero that the count of
  // 6 leaves out.
  EXPECT_EQ(GetPrivateProfileString("S", nullptr, "", buffer, sizeof buffer, "KEYS.INI"), 6);
  EXPECT_EQ(std::string(buffer, 7), std::string("ab\0cd\0\0", 7));
  struct ListCase {
    int size;
    int count;
    std::string bytes;
  } lists[] = {{7, 6, std::string("ab\0cd\0\0", 7)}, {6, 4, std::string("ab\0c\0\0", 6)},
               {4, 2, std::string("ab\0\0", 4)},    {2, 0, std::string("\0\0", 2)}};
  // A cut list keeps the names that fit, cuts the one that does not, still ends in two zeros and
  // returns size - 2: size 6 gives ab, c and 4, and size 2 gives only the zeros and 0.
  for (const auto& c : lists) {
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetPrivateProfileString("S", nullptr, "", buffer, c.size, "KEYS.INI"), c.count) << c.size;
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(c.size)), c.bytes) << c.size;
    EXPECT_EQ(buffer[c.size], '#');
  }
  // A null section lists the section names the same way: "S", its zero, the final zero, count 2.
  EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, "KEYS.INI"), 2);
  EXPECT_EQ(std::string(buffer, 3), std::string("S\0\0", 3));
}

TEST_F(ProfileTest, WritesKeepEveryOtherLineAndTheKeysSpelling) {
  // The section and key match regardless of case; the new line takes the key's spelling from the
  // file and drops the blanks.
  ASSERT_TRUE(WritePrivateProfileString("recorder", "silentplay", "0", "TEST.INI"));
  // A new key goes right after the last line of its section.
  ASSERT_TRUE(WritePrivateProfileString("CD Player", "StopFrame", "5", "TEST.INI"));
  // A missing section is appended after a blank line.
  ASSERT_TRUE(WritePrivateProfileString("New", "Key", "v", "TEST.INI"));
  // A null value removes the key's line.
  ASSERT_TRUE(WritePrivateProfileString("Recorder", "Empty", nullptr, "TEST.INI"));
  std::string expected = kText;
  // 18 is the length of "  SilentPlay = 1  " and 14 that of "StartFrame=0\r\n", so StopFrame lands
  // just after it.
  expected.replace(expected.find("  SilentPlay = 1  "), 18, "SilentPlay=0");
  expected.replace(expected.find("Empty=\r\n"), 8, "");
  expected.replace(expected.find("StartFrame=0\r\n") + 14, 0, "StopFrame=5\r\n");
  expected += "\r\n[New]\r\nKey=v\r\n";
  EXPECT_EQ(readHost("C/WINDOWS/TEST.INI"), expected);

  // A null key and value remove the whole section, so StopFrame reads the default "gone" (4
  // characters).
  ASSERT_TRUE(WritePrivateProfileString("CD Player", nullptr, nullptr, "TEST.INI"));
  char buffer[16];
  EXPECT_EQ(GetPrivateProfileString("CD Player", "StopFrame", "gone", buffer, sizeof buffer, "TEST.INI"), 4);
  EXPECT_EQ(GetPrivateProfileInt("Recorder", "SilentPlay", 9, "TEST.INI"), 0);
  // Deleting what is not there changes nothing and succeeds.
  EXPECT_TRUE(WritePrivateProfileString("Nowhere", nullptr, nullptr, "TEST.INI"));
  EXPECT_TRUE(WritePrivateProfileString("Recorder", "Nowhere", nullptr, "TEST.INI"));
}

// An ini saved by any editor: the same keys are found whatever ends its lines, and a write
// keeps every line's own end (a line the write adds takes the file's first one).
TEST_F(ProfileTest, CrLfAndCrLfLineEndsReadTheSameAndWritesKeepThem) {
  // Joined with each case's ends; the empty line separates the two sections.
  const std::string lines[] = {"[Product Info]", "Disks=2", "backup=1", "", "[Other]", "k=v"};
  struct Case {
    const char* what;
    std::string ends[6];
    std::string added;  // the end of a line the write adds
  } cases[] = {
      {"CR LF", {"\r\n", "\r\n", "\r\n", "\r\n", "\r\n", "\r\n"}, "\r\n"},
      {"LF", {"\n", "\n", "\n", "\n", "\n", "\n"}, "\n"},
      {"CR", {"\r", "\r", "\r", "\r", "\r", "\r"}, "\r"},
      {"mixed", {"\r", "\n", "\r\n", "\r", "\n", "\r\n"}, "\r"},
      {"no end on the last line", {"\n", "\n", "\n", "\n", "\n", ""}, "\n"},
  };
  for (const auto& c : cases) {
    std::string text;
    for (std::size_t i = 0; i < std::size(lines); ++i) text += lines[i] + c.ends[i];
    writeHost("C/WINDOWS/ENDS.INI", text);
    char buffer[64];
    EXPECT_EQ(GetPrivateProfileInt("Product Info", "Disks", 1, "ENDS.INI"), 2u) << c.what;
    EXPECT_EQ(GetPrivateProfileInt("product info", "BACKUP", 0, "ENDS.INI"), 1u) << c.what;
    GetPrivateProfileString("Other", "k", "", buffer, sizeof buffer, "ENDS.INI");
    EXPECT_STREQ(buffer, "v") << c.what;
    // Section names "Product Info" and "Other": 12 + 1 + 5 + 1 = 19 counted, plus the final zero.
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, "ENDS.INI"), 19) << c.what;
    EXPECT_EQ(std::string(buffer, 20), std::string("Product Info\0Other\0\0", 20)) << c.what;

    ASSERT_TRUE(WritePrivateProfileString("Product Info", "Disks", "3", "ENDS.INI")) << c.what;
    ASSERT_TRUE(WritePrivateProfileString("Product Info", "log", "1", "ENDS.INI")) << c.what;
    ASSERT_TRUE(WritePrivateProfileString("Other", "k", nullptr, "ENDS.INI")) << c.what;
    // Disks changes in place with its own end, log follows the section's last key, and removing k
    // leaves the [Other] header with that header's end.
    std::string expected = lines[0] + c.ends[0] + "Disks=3" + c.ends[1] + lines[2] + c.ends[2] + "log=1" + c.added +
                           lines[3] + c.ends[3] + lines[4] + c.ends[4];
    EXPECT_EQ(readHost("C/WINDOWS/ENDS.INI"), expected) << c.what;
  }
}

TEST_F(ProfileTest, WritingCreatesTheFileButNotItsDirectory) {
  // A missing file in an existing directory is created with the section, the key and CR LF ends.
  ASSERT_TRUE(WritePrivateProfileString("Recorder", "TimeFormat", "301", "PX-4100.INI"));
  EXPECT_EQ(readHost("C/WINDOWS/PX-4100.INI"), "[Recorder]\r\nTimeFormat=301\r\n");
  // A value written with WriteProfileString reads back through GetProfileString under other letter
  // case.
  ASSERT_TRUE(WriteProfileString("intl", "sTime", "."));
  char buffer[8];
  GetProfileString("INTL", "stime", "", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, ".");
  // A missing directory makes the write fail, and the directory is not created.
  EXPECT_FALSE(WritePrivateProfileString("S", "K", "V", "C:\\NODIR\\X.INI"));
  EXPECT_FALSE(hostExists("C/NODIR"));
}

TEST_F(ProfileTest, AFailingWriteLeavesTheOldFileIntact) {
  const std::string before = readHost("C/WINDOWS/TEST.INI");
  const std::string longValue(200, 'v');
  struct Case {
    const char* what;
    std::function<void()> arm;
  } cases[] = {
      {"disk full", [] { setDriveFreeSpace('C', 100); }},
      {"write fails after N bytes", [] { setDriveWriteFailAfter('C', 50); }},
      {"write point", [] { failures().arm("kernel.file.write", FailureRule::always()); }},
      {"create point", [] { failures().arm("kernel.file.create", FailureRule::always()); }},
      {"rename point", [] { failures().arm("kernel.file.rename", FailureRule::always()); }},
      {"read-only file", [this] { ASSERT_TRUE(setFileReadOnly("C:\\WINDOWS\\TEST.INI", true)); }},
      {"read-only drive", [] { setDriveReadOnly('C', true); }},
  };
  // Each case arms one failure, tries a 200-byte write and checks the file is unchanged, then
  // disarms every failure so the next case starts clean.
  for (const auto& c : cases) {
    c.arm();
    EXPECT_FALSE(WritePrivateProfileString("Recorder", "PlayList", longValue.c_str(), "TEST.INI")) << c.what;
    EXPECT_EQ(readHost("C/WINDOWS/TEST.INI"), before) << c.what;
    // Writes that change nothing succeed without touching the file: values that already read
    // back as given (whatever blanks and quotes surround them), removals of what is not there.
    EXPECT_TRUE(WritePrivateProfileString("recorder", "silentplay", "1", "TEST.INI")) << c.what;
    EXPECT_TRUE(WritePrivateProfileString("Recorder", "Quoted", "  spaced value  ", "TEST.INI")) << c.what;
    EXPECT_TRUE(WritePrivateProfileString("CD Player", "StartFrame", "0", "TEST.INI")) << c.what;
    EXPECT_TRUE(WritePrivateProfileString("Recorder", "Nowhere", nullptr, "TEST.INI")) << c.what;
    // " 1" and Shadowed, whose only line sits in the unread second section, both need a rewrite,
    // so both fail while the failure is armed.
    EXPECT_FALSE(WritePrivateProfileString("Recorder", "SilentPlay", " 1", "TEST.INI")) << c.what;
    EXPECT_FALSE(WritePrivateProfileString("Recorder", "Shadowed", "yes", "TEST.INI")) << c.what;
    EXPECT_EQ(readHost("C/WINDOWS/TEST.INI"), before) << c.what;
    // No file stays open and the directory still holds its four entries, so no temporary copy is
    // left behind.
    EXPECT_EQ(openFileCount(), 0u) << c.what;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(hostPath("C/WINDOWS"))) names.push_back(e.path().filename().string());
    EXPECT_EQ(names.size(), 4u) << c.what << ": a temporary file was left";
    char buffer[8];
    GetPrivateProfileString("Recorder", "PlayList", "none", buffer, sizeof buffer, "TEST.INI");
    EXPECT_STREQ(buffer, "none") << c.what;
    failures().clear();
    setDriveFreeSpace('C', std::nullopt);
    setDriveWriteFailAfter('C', std::nullopt);
    setDriveReadOnly('C', false);
    setFileReadOnly("C:\\WINDOWS\\TEST.INI", false);
  }
  // The free-space cap counts what the rewrite needs; with room it goes through.
  setDriveFreeSpace('C', 4096);
  // With 4096 bytes free the rewrite fits, so the 100-byte limit was what refused it before.
  EXPECT_TRUE(WritePrivateProfileString("Recorder", "PlayList", longValue.c_str(), "TEST.INI"));
}

TEST_F(ProfileTest, ParsedFilesAreCachedAndFollowHostChanges) {
  ageHost("C/WINDOWS/TEST.INI");
  char buffer[16];
  GetPrivateProfileString("Recorder", "SilentPlay", "", buffer, sizeof buffer, "TEST.INI");
  // 10,000 lookups later the read count is unchanged, so the parsed file came from the cache.
  const auto reads = profileFileReads();
  for (int i = 0; i < 10000; ++i) GetPrivateProfileString("Recorder", "Twice", "", buffer, sizeof buffer, "TEST.INI");
  EXPECT_EQ(profileFileReads(), reads);
  // Changed on the host, even within the same instant and at the same size: seen at once.
  writeHost("C/WINDOWS/TEST.INI", "[Recorder]\r\nTwice=other\r\n");
  GetPrivateProfileString("Recorder", "Twice", "", buffer, sizeof buffer, "TEST.INI");
  EXPECT_STREQ(buffer, "other");
  std::ofstream(hostPath("C/WINDOWS/TEST.INI"), std::ios::binary) << "[Recorder]\r\nTwice=again\r\n";
  GetPrivateProfileString("Recorder", "Twice", "", buffer, sizeof buffer, "TEST.INI");
  EXPECT_STREQ(buffer, "again");
}

TEST_F(ProfileTest, MalformedFilesAreReadWithoutHarm) {
  // An unclosed bracket, a key before any section with a header at the very end, NUL bytes, empty
  // names, a 40,000-byte line, stray CRs, and a 5,000-byte value.
  const std::string cases[] = {
      std::string("[Recorder\r\nA=1\r\n"),  std::string("A=1\r\n[Recorder]"),  std::string("\0\0\0[", 4),
      std::string("[]\r\n=\r\n==\r\n"),     std::string(40000, 'x'),            std::string("\r\r\r\n\n["),
      "[Recorder]\r\nA=" + std::string(5000, 'y'),
  };
  for (const auto& text : cases) {
    writeHost("C/WINDOWS/BAD.INI", text);
    char buffer[64];
    GetPrivateProfileString("Recorder", nullptr, "", buffer, sizeof buffer, "BAD.INI");
    GetPrivateProfileString("Recorder", "A", "", buffer, sizeof buffer, "BAD.INI");
    // The 5,000-byte value is still cut to fit within 64.
    EXPECT_LT(std::strlen(buffer), sizeof buffer);
    // Every malformed file still accepts a write and returns the written value.
    EXPECT_TRUE(WritePrivateProfileString("Recorder", "B", "2", "BAD.INI"));
    EXPECT_EQ(GetPrivateProfileInt("Recorder", "B", 0, "BAD.INI"), 2u);
  }
  char buffer[8];
  // The last file holds A and the written B, so the key list starts with A.
  GetPrivateProfileString("Recorder", nullptr, "", buffer, sizeof buffer, "BAD.INI");
  EXPECT_STREQ(buffer, "A");
}

TEST_F(ProfileTest, DefaultWinIniAnswersIntlAndSystemIniNamesTheShell) {
  char buffer[32];
  // No ini file was written by this test, so these answers are the machine's defaults.
  GetProfileString("intl", "sShortDate", "", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "M/d/yy");
  GetPrivateProfileString("boot", "shell", "", buffer, sizeof buffer, "SYSTEM.INI");
  EXPECT_STREQ(buffer, "progman.exe");
}

}  // namespace
}  // namespace px
