// The entry store's growth and records, and the dialog's path rules as pure cases.
#include "filescan/entry_store.h"
#include "filescan/path_rules.h"

#include "platform/kernel/dospath.h"
#include "platform/kernel/memory.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace filescan {
namespace {

// Each test of this fixture runs its body through runInTask.
class EntryStoreTest : public px::testing::MachineTest {};

// Every field depends on n, so a record read back from the wrong slot differs: entry 7 is TAKE7.
// with WAV, size 0xFFFF0007, date 0xA007 and time 0x6007, and the sizes need all 32 bits.
FileEntry entryNumber(int n, std::string directory = "C:\\SND\\") {
  FileEntry e;
  e.directory = std::move(directory);
  e.name = "TAKE" + std::to_string(n) + ".";
  e.extension = "WAV";
  e.size = 0xFFFF0000u + static_cast<DWORD>(n);
  e.date = static_cast<WORD>(0xA000 + n);
  e.time = static_cast<WORD>(0x6000 + n);
  return e;
}

// 245 entries leave the store at 32 KB; the 246th fills the first block and grows the store to two
// blocks, 64 KB.
TEST_F(EntryStoreTest, The247thEntryGrowsTheStoreTo64KbAndEveryRecordReadsBack) {
  runInTask([] {
    EntryStore store;
    ASSERT_TRUE(store.reset());
    EXPECT_EQ(GlobalSize(store.handle()), 32u * 1024);
    for (int n = 0; n < 245; ++n) ASSERT_EQ(store.add(entryNumber(n)), EntryStore::kAdded);
    EXPECT_EQ(GlobalSize(store.handle()), 32u * 1024);
    ASSERT_EQ(store.add(entryNumber(245)), EntryStore::kAdded);  // the 246th fills the first block
    EXPECT_EQ(store.blockCount(), 2);
    EXPECT_EQ(GlobalSize(store.handle()), 64u * 1024);
    ASSERT_EQ(store.add(entryNumber(246)), EntryStore::kAdded);
    const auto all = store.all();
    ASSERT_TRUE(all.has_value());
    ASSERT_EQ(all->size(), 247u);
    // Entries 0 and 245 end the first block and 246 starts the second, so both sides of the
    // boundary are read back.
    for (int n : {0, 245, 246}) {
      const FileEntry& e = (*all)[static_cast<std::size_t>(n)];
      const FileEntry expected = entryNumber(n);
      EXPECT_EQ(e.directory, expected.directory);
      // Name and extension are compared joined, so only the whole name must come back, not where
      // it is split.
      EXPECT_EQ(e.name + e.extension, expected.name + expected.extension);
      EXPECT_EQ(e.size, expected.size);
      EXPECT_EQ(e.date, expected.date);
      EXPECT_EQ(e.time, expected.time);
    }
  });
}

TEST_F(EntryStoreTest, DirectoriesBeyondTheRecordFieldAreKeptWhole) {
  runInTask([] {
    EntryStore store;
    ASSERT_TRUE(store.reset());
    // 3 + 106 + 1 gives a 110-character directory; the next entry must still read back its own
    // short one, and truncate(1) leaves only entry 0.
    const std::string longDirectory = "C:\\" + std::string(106, 'D') + "\\";
    ASSERT_EQ(store.add(entryNumber(0, longDirectory)), EntryStore::kAdded);
    ASSERT_EQ(store.add(entryNumber(1)), EntryStore::kAdded);
    EXPECT_EQ(store.at(0)->directory, longDirectory);
    EXPECT_EQ(store.at(1)->directory, "C:\\SND\\");
    store.truncate(1);
    EXPECT_EQ(store.count(), 1);
    EXPECT_FALSE(store.at(1).has_value());
  });
}

TEST_F(EntryStoreTest, AStoreThatCannotGrowSaysSoAndKeepsItsEntries) {
  runInTask([] {
    EntryStore store;
    ASSERT_TRUE(store.reset());
    for (int n = 0; n < 245; ++n) ASSERT_EQ(store.add(entryNumber(n)), EntryStore::kAdded);
    // With every global-memory call failing, the 246th add cannot grow the store and returns
    // kGrowFailed, yet the count becomes 246 and entry 245 reads back, so that entry is still
    // kept.
    px::failures().arm("kernel.global", px::FailureRule::always());
    EXPECT_EQ(store.add(entryNumber(245)), EntryStore::kGrowFailed);
    px::failures().clear();
    EXPECT_EQ(store.count(), 246);
    EXPECT_EQ(store.at(245)->name, "TAKE245.");
  });
}

TEST(PathRulesTest, SplitLooksForTheSeparatorAmongTheLast12Characters) {
  // Only the last 12 characters are searched for a separator; with none there, as in
  // averylongname.wav, the directory is everything before them plus a backslash (c:\snd\avery\)
  // and the name is longname.wav.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"c:\\snd\\drum.wav", "c:\\snd\\", "drum.wav"},
      {"drum.wav", "", "drum.wav"},
      {"c:", "c:", ""},
      {"c:drum.wav", "c:", "drum.wav"},
      {"\\", "\\", ""},
      {"sub\\", "sub\\", ""},
      {"c:\\snd\\averylongname.wav", "c:\\snd\\avery\\", "longname.wav"},  // no separator in the last 12
      {"c:\\a\\b\\c\\..\\*.wav", "c:\\a\\b\\c\\..\\", "*.wav"},
  };
  for (const auto& [path, directory, name] : cases) {
    const SplitPath split = splitPath(path);
    EXPECT_EQ(split.directory, directory) << path;
    EXPECT_EQ(split.name, name) << path;
  }
}

TEST(PathRulesTest, ShownDirectoriesPatternsAndExtensions) {
  for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"c:\\snd\\", "c:\\snd"}, {"c:\\", "c:\\"}, {"\\", "\\"}, {"c:\\snd", "c:\\snd"}, {"", ""}})
    EXPECT_EQ(withoutTrailingSlash(in), out) << in;
  // The extension starts at the last dot; * with no dot gives none.
  for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"*.wav", ".wav"}, {"*.*", ".*"}, {"*", ""}, {"a.b.voc", ".voc"}})
    EXPECT_EQ(patternExtension(in), out) << in;
  // The extension is cut to three characters (a.long gives *.lon), and a name with no dot, or
  // whose only dot is its first character, gets *.*.
  for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"drum.wav", "*.wav"}, {"*.wav", "*.wav"}, {"noext", "*.*"}, {".wav", "*.*"}, {"a.long", "*.lon"},
           {".x.wav", "*.wav"}})
    EXPECT_EQ(patternForName(in), out) << in;
}

class DirectoryTestTest : public px::testing::MachineTest {};

TEST_F(DirectoryTestTest, DirectoriesAndDrivesAreFoundAndTheDrivesDirectoryIsKept) {
  // The cases run with C:\SND current and SUB below it; after each one C:\SND must still be
  // current, so testing a drive or a relative path must not leave the directory changed.
  std::filesystem::create_directories(hostPath("C/SND/SUB"));
  runInTask([] {
    px::dos::chdir("C:\\SND");
    // Wildcards and the empty path are never a directory, even where one would match, as su?
    // matches SUB.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"c:", true},         {"c:\\", true},     {"c:\\snd", true},  {"c:\\snd\\", true}, {"sub", true},
        {"..", true},         {"nosuch", false},  {"c:\\snd\\*", false}, {"su?", false},   {"", false},
    };
    for (const auto& [path, expected] : cases) {
      EXPECT_EQ(namesDirectoryOrDrive(path), expected) << path;
      char directory[260] = {};
      px::dos::getcwd(directory, sizeof directory);
      EXPECT_STREQ(directory, "C:\\SND") << path;
    }
  });
}

}  // namespace
}  // namespace filescan
