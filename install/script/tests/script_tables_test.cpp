/*
 * Checks the script tables read from an INSTALL.INI written onto the fixture's host C drive: the
 * option table and its result codes, the language, package and board filter, the package table
 * chosen by Windows version, the disk table and its drive resolution, variable expansion and
 * option path lookup. The script helper rewrites the file and hands back a ScriptFile over the
 * same reader, so several scripts in one test run against one reader.
 */
#include "install/script/script_tables.h"
#include "install/profile/tests/profile_test_files.h"

#include "platform/kernel/drives.h"
#include "platform/testing/fixture.h"

namespace install::script {
namespace {

using install::testing::writeText;

class ScriptTablesTest : public px::testing::MachineTest {
 protected:
  ScriptFile script(const std::string& text) {
    writeText(hostPath("C/SETUP/INSTALL.INI"), text);
    // Without this the reader could go on serving the text written before, since the path stays
    // the same.
    reader.invalidate();
    return ScriptFile{reader, "C:\\SETUP\\INSTALL.INI"};
  }
  profile::ProfileReader reader;
};

TEST_F(ScriptTablesTest, OptionsLoadWithTypesAndTheTenthLineDropped) {
  OptionTable table;
  std::string lines = "[Install Options]\r\n";
  // Ten lines that all use the key 0x1: the table keeps nine and the load reports
  // kResultCancelled.
  for (int i = 1; i <= 10; ++i) lines += "0x1=opt" + std::to_string(i) + ",Label,Query,C:\\dir" + std::to_string(i) + "\r\n";
  EXPECT_EQ(LoadInstallOptions(script(lines), table), kResultCancelled);
  ASSERT_EQ(table.size(), 9u);
  EXPECT_EQ(table[0].type, OptionType::Query);
  EXPECT_EQ(table[8].edit_path, "C:\\dir9");

  // A new load replaces the nine entries, and static is an accepted type.
  EXPECT_EQ(LoadInstallOptions(script("[Install Options]\r\n1=main,Main,static,TARVO\r\n"), table), kResultDone);
  EXPECT_EQ(table.size(), 1u);
  // An unknown type, a non-numeric key, an empty section and a missing section all fail as script
  // errors.
  EXPECT_EQ(LoadInstallOptions(script("[Install Options]\r\n1=main,Main,other,X\r\n"), table), kResultScriptError);
  EXPECT_EQ(LoadInstallOptions(script("[Install Options]\r\nmain=x\r\n"), table), kResultScriptError);
  EXPECT_EQ(LoadInstallOptions(script("[Install Options]\r\n[Next]\r\n"), table), kResultScriptError);
  EXPECT_EQ(LoadInstallOptions(script("[Other]\r\n"), table), kResultScriptError);
}

TEST_F(ScriptTablesTest, FilterNeedsABitInEachOfTheThreeMasks) {
  const auto file = script("[Language]\r\nEnglish=0x4000\r\nDeutsch=0x2000\r\n[Default]\r\nPackages=0x0003\r\nBoard=0x0100\r\n");
  const LineFilter filter = LoadDefaultFilter(file, "English");
  EXPECT_EQ(filter.language_mask, 0x4000u);
  EXPECT_EQ(filter.package_mask, 0x3u);
  EXPECT_EQ(filter.board_mask, 0x100u);
  struct Case {
    std::uint32_t mask;
    bool applies;
  };
  // With language 0x4000, packages 0x3 and board 0x100, 0x4101 has a bit of each; 0x4104 misses
  // the package bits, 0x2101 the language and 0x4001 the board.
  for (const Case c : {Case{0x4101, true}, Case{0x4102, true}, Case{0x4104, false}, Case{0x2101, false},
                       Case{0x4001, false}, Case{0xFFFFFFFF, true}}) {
    EXPECT_EQ(filter.applies(c.mask), c.applies) << std::hex << c.mask;
  }
  EXPECT_EQ(LoadDefaultFilter(file, "Deutsch").language_mask, 0x2000u);
  // An unlisted language gets the same mask as English.
  EXPECT_EQ(LoadDefaultFilter(file, "Francais").language_mask, 0x4000u);
  const LineFilter no_board = LoadDefaultFilter(script("[Default]\r\nPackages=0xFFFF\r\n"), "English");
  // Without a Board entry no board bit is set, so even an all-ones mask fails.
  EXPECT_FALSE(no_board.applies(0xFFFFFFFF));
}

TEST_F(ScriptTablesTest, PackagesBySectionOfTheWindowsVersionUpToTwenty) {
  std::string text = "[Settings]\r\nWindows95Packages=Win95Packages\r\n[Win95Packages]\r\n";
  // Twenty-one entries, of which twenty are kept; odd ones read 0x10 and even ones 20, which loads
  // as 0x20, so a mask without 0x is still hex.
  for (int i = 0; i < 21; ++i) text += "Pack" + std::to_string(i) + "=" + (i % 2 ? "0x10" : "20") + ",1.0,Description\r\n";
  text += "[Packages]\r\nBase=1,2.00,The base package\r\n";
  const auto file = script(text);
  const auto packages95 = LoadPackageTable(file, true);
  ASSERT_EQ(packages95.size(), 20u);
  EXPECT_EQ(packages95[0].mask, 0x20u);
  EXPECT_EQ(packages95[1].mask, 0x10u);
  const auto packages31 = LoadPackageTable(file, false);
  ASSERT_EQ(packages31.size(), 1u);
  EXPECT_EQ(packages31[0].name, "Base");
  EXPECT_EQ(packages31[0].version, "2.00");
  EXPECT_EQ(packages31[0].description, "The base package");
}

TEST_F(ScriptTablesTest, DiskLocationsResolveAndLookupContainsIgnoringCase) {
  // Disks=5 keeps five of the six [Disks] lines.
  const auto file = script(
      "[Product Info]\r\nDisks=5\r\nCD_Path=setup\\disk\r\n"
      "[Disks]\r\nDisk10=Disk ten,INSTALL\r\nDisk1=Disk one\\nPlease,DISK\r\nCd=The CD,CDROM\r\n"
      "Lit=Literal,d:\\some\\where\r\nExtra=x,y\r\nSixth=no,room\r\n");
  auto disks = LoadDiskTable(file, "A:\\");
  ASSERT_TRUE(disks);
  ASSERT_EQ(disks->size(), 5u);
  EXPECT_EQ((*disks)[0].path, "A:\\");
  EXPECT_EQ((*disks)[1].path, "a:\\");
  EXPECT_EQ((*disks)[1].label, "Disk one\\nPlease");
  EXPECT_EQ((*disks)[2].path, "D:\\SETUP\\DISK");
  EXPECT_EQ((*disks)[3].path, "D:\\SOME\\WHERE");
  // disk1 is found inside Disk10, listed first, before Disk1 itself.
  EXPECT_EQ(FindDisk(*disks, "disk1"), &(*disks)[0]);   // the first record containing the name
  EXPECT_EQ(FindDisk(*disks, "CD"), &(*disks)[2]);
  EXPECT_EQ(FindDisk(*disks, "none"), nullptr);

  px::unmapDrive('A');
  px::unmapDrive('D');
  px::mapDrive('B', hostPath("B"), DRIVE_REMOVABLE);
  auto only_b = LoadDiskTable(file, "C:\\");
  ASSERT_TRUE(only_b && only_b->size() == 5u);
  EXPECT_EQ((*only_b)[1].path, "b:\\");
  EXPECT_EQ((*only_b)[2].path, "CDROM");
  px::unmapDrive('B');
  EXPECT_EQ((*LoadDiskTable(file, "C:\\"))[1].path, "DISK");
}

TEST_F(ScriptTablesTest, ExpandVariablesTable) {
  OptionTable options{{1, "main", "", OptionType::Default, "C:\\APP", "C:\\APP"},
                      {1, "odd", "", OptionType::Default, "C:\\$PATH.MAIN$", ""}};
  struct Case {
    std::string text;
    std::string expanded;
  };
  // Text after an expanded variable is upper-cased while the text before it keeps its case; an
  // unknown or unclosed variable ends expansion there, so a later $COMMA$ stays.
  const Case cases[] = {
      {"$PATH.main$\\bin", "C:\\APP\\BIN"},
      {"x$COMMA$y", "x,Y"},
      {"a$EQUAL$b", "a=B"},
      {"$BOARD1$rest", "REST"},
      {"$BOARD2.ID$", ""},
      {"$LANGUAGE$.txt", "English.TXT"},
      {"$UNKNOWN$ $COMMA$", "$UNKNOWN$ $COMMA$"},
      {"keep$COMMA$x $oops", "keep,X $OOPS"},
      {"$PATH.none$x", "$PATH.none$x"},
      {"$PATH.odd$\\y", "C:\\$PATH.MAIN$\\Y"},   // an inserted value is not expanded again
      {"no variables", "no variables"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandVariables(c.text, options, "English"), c.expanded) << c.text;
  OptionTable long_path{{1, "l", "", OptionType::Default, std::string(200, 'p'), ""}};
  // A 200-character path plus 100 more characters comes out cut to exactly kExpandedTextChars.
  EXPECT_EQ(ExpandVariables("$PATH.l$" + std::string(100, 'x'), long_path, "E").size(), kExpandedTextChars);
}

TEST_F(ScriptTablesTest, LookupOptionPathDropsQuotesAndKnowsNoStrangers) {
  OptionTable options{{1, "Main", "", OptionType::Default, "\"C:\\A B\"", ""}};
  // The name matches ignoring case, and the quotes around the path are dropped.
  EXPECT_EQ(LookupOptionPath(options, "MAIN"), "C:\\A B");
  EXPECT_EQ(LookupOptionPath(options, "other"), std::nullopt);
}

}  // namespace
}  // namespace install::script
