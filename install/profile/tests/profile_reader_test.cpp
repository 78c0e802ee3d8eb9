/*
 * Checks the own section reader against the platform's GetPrivateProfileString, then covers its
 * line lists, header search beyond and across 32,766-byte chunks, long sections, cache, default
 * cutting and the two file slots. Each case writes the script through the machine fixture's host
 * path and reads it back through kScript.
 */
#include "install/profile/profile_reader.h"
#include "install/profile/tests/profile_test_files.h"

#include "platform/kernel/profile.h"
#include "platform/testing/fixture.h"

#include <chrono>

namespace install::profile {
namespace {

using install::testing::writeText;

class ProfileReaderTest : public px::testing::MachineTest {
 protected:
  void script(const std::string& text) { writeText(hostPath("C/SETUP/INSTALL.INI"), text); }
  static constexpr const char* kScript = "C:\\SETUP\\INSTALL.INI";
  ProfileReader reader;
};

TEST_F(ProfileReaderTest, OwnReaderDiffersFromWindowsReaderWhereItMeansTo) {
  script(
      "[Default]\r\n"
      "Quoted=\"C:\\APP\"\r\n"
      "OnlyQuotes=\"\"\r\n"
      "Empty=\r\n"
      "Spaced = 7\r\n"
      "Bracket=a[b\r\n"
      "After=1\r\n");
  struct Case {
    const char* key;
    std::string own;
    std::string windows;
  };
  // "After" gives "dflt" in the own reader because the "[" on the line before ends the section
  // there.
  const Case cases[] = {
      {"Quoted", "C:\\APP", "C:\\APP"},
      {"OnlyQuotes", "dflt", ""},
      {"Empty", "dflt", ""},
      {"Spaced", "dflt", "7"},       // the own reader needs "KEY=" with nothing between
      {"Bracket", "a", "a[b"},       // a "[" ends the section
      {"After", "dflt", "1"},
  };
  for (const auto& c : cases) {
    // The section is named in lower case, so the header match is checked to fold case.
    EXPECT_EQ(reader.ReadProfileSection("default", c.key, "dflt", 256, kScript), c.own) << c.key;
    char buffer[256] = {};
    GetPrivateProfileString("Default", c.key, "dflt", buffer, sizeof buffer, kScript);
    EXPECT_EQ(std::string(buffer), c.windows) << c.key;
  }
}

TEST_F(ProfileReaderTest, LineListKeepsIndentedCommentsAndAnyLineBreaks) {
  // The lines end in CR LF, a lone CR and a lone LF, and the blank line before 3=e does not end
  // the list.
  script("[Archive]\r\n#comment\r\n;comment\r\n ;kept\r\n1=a,'b'\rx=\"c\"\n2=d\r\n\r\n3=e\r\n[Next]\r\n4=f\r\n");
  // Only a comment mark at column 0 drops a line, and the quotes are stripped.
  const std::vector<std::string> expected{" ;kept", "1=a,b", "x=c", "2=d", "3=e"};
  EXPECT_EQ(reader.ReadProfileSectionLines("archive", kScript), expected);
  EXPECT_TRUE(reader.ReadProfileSectionLines("Missing", kScript).empty());
}

TEST_F(ProfileReaderTest, ListStopsAtALineOfOnlyQuotesAndWhenRoomRunsOut) {
  script("[S]\r\n1=a\r\n\"\"\r\n2=b\r\n");
  EXPECT_EQ(reader.ReadProfileSectionLines("S", kScript), (std::vector<std::string>{"1=a"}));
  script("[T]\r\n1=aaaa\r\n2=bbbb\r\n");
  EXPECT_EQ(reader.ReadProfileSectionLines("T", kScript, 10), (std::vector<std::string>{"1=aaaa"}));
}

TEST_F(ProfileReaderTest, HeadersAreFoundBeyondAndAcrossChunkBoundaries) {
  // At 40,000 the header lies beyond the first chunk; at 32,766 - 10 and - 3 the header line
  // starts before the chunk's end and runs across it.
  for (const std::size_t filler_bytes : {std::size_t{40000}, kSectionCacheBytes - 10, kSectionCacheBytes - 3}) {
    std::string text = "[First]\r\n";
    while (text.size() < filler_bytes) text += "k=vvvvvvvvvvvvvvvvvvvvvvvvvvvvvv\r\n";
    // The cut may end the filler in the middle of a line, and the added line break closes it.
    text.resize(filler_bytes);
    text += "\r\n[Far Section]\r\nKey=found\r\n";
    script(text);
    // A new reader each time, so nothing is served from the cache of the last file.
    ProfileReader fresh;
    EXPECT_EQ(fresh.ReadProfileSection("far section", "key", "no", 64, kScript), "found") << filler_bytes;
  }
}

TEST_F(ProfileReaderTest, LongLineOrBinaryFileEndsTheSearch) {
  const std::string no_breaks(40 * 1024, 'x');
  std::string binary;
  for (int i = 0; i < 100000; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
  struct Case {
    const char* name;
    std::string text;
    const char* value;
  };
  const Case cases[] = {
      {"a 40 KB line without a break", no_breaks, "none"},
      {"the header after a 40 KB line", no_breaks + "\r\n[S]\r\nK=v\r\n", "v"},
      {"a binary file", binary, "none"},
  };
  for (const Case& c : cases) {
    script(c.text);
    ProfileReader fresh;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(fresh.ReadProfileSection("S", "K", "none", 64, kScript), c.value) << c.name;
    // The time limit checks that a chunk without line breaks is passed over whole, so the search
    // keeps moving through the file.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
  }
}

TEST_F(ProfileReaderTest, SectionLongerThanTheCacheIsReadWhole) {
  // 2,000 lines of about 40 KB: many lines lie across the ends of 32,766-byte chunks.
  std::string text = "[Before]\r\nk=1\r\n[Archive]\r\n";
  std::vector<std::string> expected;
  for (int number = 0; number < 2000; ++number) {
    expected.push_back("1=Disk1,,,main,DIR" + std::to_string(number) + ",1");
    text += expected.back() + "\r\n";
  }
  text += "[After]\r\nk=2\r\n";
  script(text);
  EXPECT_GT(text.size(), 40000u);
  EXPECT_EQ(reader.ReadProfileSectionLines("Archive", kScript), expected);
  // The same file and section are still cached, so this key is read from the section already
  // loaded.
  EXPECT_EQ(reader.ReadProfileSection("Archive", "1", "", 64, kScript), "Disk1,,,main,DIR0,1");
  EXPECT_EQ(reader.ReadProfileSection("After", "k", "", 64, kScript), "2");
  // The last section of a file ends with the file.
  script(text.substr(0, text.find("[After]")));
  ProfileReader fresh;
  EXPECT_EQ(fresh.ReadProfileSectionLines("Archive", kScript), expected);
}

TEST_F(ProfileReaderTest, CacheServesOnlyTheExactFileAndSection) {
  // Section names that contain one another must each give their own value.
  script("[load entries]\r\nk=load\r\n[entries]\r\nk=plain\r\n[Win95Packages]\r\nk=95\r\n[Packages]\r\nk=31\r\n");
  EXPECT_EQ(reader.ReadProfileSection("load entries", "k", "", 64, kScript), "load");
  EXPECT_EQ(reader.ReadProfileSection("entries", "k", "", 64, kScript), "plain");
  EXPECT_EQ(reader.ReadProfileSection("Win95Packages", "k", "", 64, kScript), "95");
  EXPECT_EQ(reader.ReadProfileSection("Packages", "k", "", 64, kScript), "31");
  const auto reads = reader.fileReads();
  // Names differing only in case are served from the cache, with no further read.
  EXPECT_EQ(reader.ReadProfileSection("PACKAGES", "K", "", 64, "c:\\setup\\install.ini"), "31");
  EXPECT_EQ(reader.fileReads(), reads);
  reader.invalidate();
  EXPECT_EQ(reader.ReadProfileSection("Packages", "k", "", 64, kScript), "31");
  EXPECT_EQ(reader.fileReads(), reads + 1);
}

TEST_F(ProfileReaderTest, ValueTooLongOrMissingFileGivesTheDefaultCut) {
  script("[S]\r\nK=0123456789\r\n");
  EXPECT_EQ(reader.ReadProfileSection("S", "K", "dflt", 8, kScript), "dflt");
  EXPECT_EQ(reader.ReadProfileSection("S", "K", "default-text", 5, "C:\\NONE.INI"), "defa");
  // Every slot is given back, even after the failed open of the missing file.
  EXPECT_EQ(reader.slots().freeSlots(), kFileSlotCount);
}

TEST_F(ProfileReaderTest, TwoSlotsOnlyAndCardIniRefused) {
  script("[S]\r\n");
  writeText(hostPath("C/WINDOWS/cardffff.ini"), "x");
  FileSlots slots;
  // The refused name fails before any slot is taken, so the script still opens into slot 0.
  EXPECT_EQ(slots.OpenFileSlot("C:\\WINDOWS\\cardffff.ini", SlotMode::Read), kNoSlot);
  const int first = slots.OpenFileSlot(kScript, SlotMode::Read);
  EXPECT_EQ(slots.OpenFileSlot("c:\\windows\\CardFFFF.Ini", SlotMode::Append), kNoSlot);
  const int second = slots.OpenFileSlot(kScript, SlotMode::Read);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // A third open fails while both slots are taken.
  EXPECT_EQ(slots.OpenFileSlot(kScript, SlotMode::Read), kNoSlot);
  EXPECT_EQ(slots.FindFileSlot(slots.GetFileSlotStream(second)), second);
  EXPECT_EQ(slots.CloseFileSlot(first), 0);
  EXPECT_EQ(slots.CloseFileSlot(first), -1);
  // The open of a missing file fails and leaves the freed slot free, so one slot stays in use.
  EXPECT_EQ(slots.OpenFileSlot("C:\\NOWHERE\\X.TXT", SlotMode::Read), kNoSlot);
  EXPECT_EQ(slots.freeSlots(), 1u);
}

}  // namespace
}  // namespace install::profile
