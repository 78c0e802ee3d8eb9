// Compaction at exit: deleted records go, CD.BAK is the previous file, and a failure on the
// way leaves CD.DB complete with a correct checksum and no CD.TMP.
#include "discdeck/database/tests/db_fixture.h"

#include "platform/kernel/drives.h"
#include "platform/kernel/files.h"

namespace discdeck::db::testing {
namespace {

// Fixture whose SetUp lays out three CD.DB records (the middle one deleted, the last carrying a
// program) and a one-record CD.BAK that compaction must replace.
class CompactionTest : public DiscDbTest {
 protected:
  void SetUp() override {
    DiscDbTest::SetUp();
    // Without python3 the peer can build nothing, so no files are made and each test checks
    // peerReady_ itself.
    if (!peerReady_) return;
    // The stored checksum is 0 here. After compaction, CD.BAK holds these bytes with a nonzero,
    // matching checksum.
    build("CD.DB", "{\"checksum\": 0, \"records\": [" + recordJson("One", {{3, 1, 10}}) + ", " +
                       recordJson("Deleted", {{4, 0, 0}, {5, 0, 0}}, "\"deleted\": true") + ", " +
                       recordJson("Three", {{6, 0, 0}}, "\"program\": [1, 1]") + "]}");
    build("CD.BAK", "{\"records\": [" + recordJson("Older backup", {{1, 0, 0}}) + "]}");
  }
  std::string liveTitles(const std::string& name) {
    return query(name, "[r['title'] for r in d['records'] if not r['deleted']]");
  }
  // Walks all of drive C, subfolders included, for a name ending in ".TMP" with at least one
  // character before it. CD.TMP (6 characters) counts, and the match is case-sensitive.
  bool scratchLeft() const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(machineDir() / "C")) {
      const std::string name = entry.path().filename().string();
      if (name.size() > 4 && name.substr(name.size() - 4) == ".TMP") return true;
    }
    return false;
  }
};

TEST_F(CompactionTest, DeletedRecordsGoAndTheBackupIsThePreviousFile) {
  if (!peerReady_) return;
  const auto old = bytes("CD.DB");
  ASSERT_EQ(compactDiscDb(paths()), CompactOutcome::Done);
  // The deleted record is gone, the others keep their order and the checksum is right. 60652 pins
  // the signature the peer reports for this content.
  EXPECT_EQ(query("CD.DB", "([r['title'] for r in d['records']], d['stored'] == d['computed'], d['signature'])"),
            "(['One', 'Three'], True, 60652)");
  EXPECT_EQ(query("CD.DB", "d['records'][1]['program']"), "[1, 1]");
  const auto bak = bytes("CD.BAK");
  // CD.BAK is the old CD.DB: same length and identical from offset 2 on. Only the first two bytes,
  // the checksum word, may differ, since the old file stored 0 there.
  ASSERT_EQ(bak.size(), old.size());
  EXPECT_TRUE(std::equal(bak.begin() + 2, bak.end(), old.begin() + 2));
  EXPECT_EQ(query("CD.BAK", "d['stored'] == d['computed'] and d['stored'] != 0"), "True");
  EXPECT_FALSE(scratchLeft());
  // The next start accepts both files untouched.
  const auto compacted = bytes("CD.DB");
  // Both files must pass the start-up check as they are, and the byte comparison shows the repair
  // rewrote nothing.
  EXPECT_EQ(repairDiscDbAtStart(paths()).outcome, RepairOutcome::Valid);
  EXPECT_EQ(bytes("CD.DB"), compacted);
}

TEST_F(CompactionTest, FailuresKeepTheDatabaseComplete) {
  if (!peerReady_) return;
  struct Case {
    const char* name;
    std::function<void()> arm;
    std::function<void()> disarm;
  };
  // Each case arms one fault (a read-only CD.BAK, 700 bytes free on C, or writes failing after
  // 1000 or 2000 bytes), and its partner clears it. All cases share the files from SetUp, which
  // each failure must leave as they were.
  const std::vector<Case> cases = {
      {"read-only backup", [] { px::setFileReadOnly("C:\\WINDOWS\\CD.BAK", true); },
       [] { px::setFileReadOnly("C:\\WINDOWS\\CD.BAK", false); }},
      {"disk full", [] { px::setDriveFreeSpace('C', 700); }, [] { px::setDriveFreeSpace('C', std::nullopt); }},
      {"writes fail after 1000 bytes", [] { px::setDriveWriteFailAfter('C', 1000); },
       [] { px::setDriveWriteFailAfter('C', std::nullopt); }},
      {"writes fail after 2000 bytes", [] { px::setDriveWriteFailAfter('C', 2000); },
       [] { px::setDriveWriteFailAfter('C', std::nullopt); }},
  };
  const std::string oldBackup = liveTitles("CD.BAK");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arm();
    EXPECT_EQ(compactDiscDb(paths()), CompactOutcome::WriteFailed);
    c.disarm();
    // All three records remain, the deleted one included, nothing follows the last one and the
    // checksum matches, so no half-written output reached CD.DB.
    EXPECT_EQ(query("CD.DB", "([r['title'] for r in d['records']], d['end'] == d['size'], d['stored'] == d['computed'])"),
              "(['One', 'Deleted', 'Three'], True, True)");
    EXPECT_FALSE(exists("CD.TMP"));
    EXPECT_FALSE(scratchLeft());
    EXPECT_EQ(liveTitles("CD.BAK"), oldBackup);
    // Every failure path must close the handles it opened.
    EXPECT_EQ(px::openFileCount(), 0u);
  }
}

// Without a backup either.
TEST_F(CompactionTest, MissingDatabaseBecomesAnEmptyOne) {
  if (!peerReady_) return;
  std::filesystem::remove(windowsFile("CD.DB"));
  std::filesystem::remove(windowsFile("CD.BAK"));
  EXPECT_EQ(compactDiscDb(paths()), CompactOutcome::NoDatabase);
  // With neither file present, compaction makes a six-byte, header-only CD.DB, the same bytes the
  // repair tests expect for an empty database.
  EXPECT_EQ(bytes("CD.DB"), (std::vector<std::uint8_t>{0x01, 0x00, 0x00, 0x00, 0xEC, 0xEC}));
}

// CD.DB gone at exit with CD.BAK holding records: the backup is not touched, and no empty
// database is made beside it that a later tidying would put over it (the next start makes
// CD.DB from the backup).
TEST_F(CompactionTest, MissingDatabaseLeavesTheBackupAlone) {
  if (!peerReady_) return;
  std::filesystem::remove(windowsFile("CD.DB"));
  build("CD.BAK", "{\"records\": [" + recordJson("Only in the backup", {{3, 1, 10}}) + "]}");
  const auto backup = bytes("CD.BAK");
  EXPECT_EQ(compactDiscDb(paths()), CompactOutcome::NoDatabase);
  EXPECT_FALSE(exists("CD.DB"));
  EXPECT_EQ(bytes("CD.BAK"), backup);
  // The start-up repair then builds CD.DB from the untouched backup.
  EXPECT_EQ(repairDiscDbAtStart(paths()).outcome, RepairOutcome::RestoredFromBackup);
  EXPECT_EQ(query("CD.DB", "[r['title'] for r in d['records']]"), "['Only in the backup']");
  EXPECT_FALSE(exists("CD.TMP"));
}

}  // namespace
}  // namespace discdeck::db::testing
