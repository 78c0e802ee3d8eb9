// The start-up check and repair of CD.DB, with CD.BAK and CD.BAD, read back by the peer.
#include "discdeck/database/tests/db_fixture.h"

#include "platform/core/failures.h"
#include "platform/kernel/files.h"

#include <algorithm>

namespace discdeck::db::testing {
namespace {

const std::vector<std::uint8_t> kEmptyDb = {0x01, 0x00, 0x00, 0x00, 0xEC, 0xEC};

std::string oneDisc(const std::string& title, const std::string& checksum = "\"sum\"") {
  return "{\"checksum\": " + checksum + ", \"records\": [" + recordJson(title, {{3, 1, 10}, {4, 59, 74}}) + "]}";
}

// A database of whole records around one whose stored length cannot be right (5000 is not
// 408 + 68 n), under the checksum given.
std::string damagedInTheMiddle(const std::string& checksum = "\"sum\"") {
  return "{\"checksum\": " + checksum + ", \"records\": [" + recordJson("Before", {{3, 1, 10}}) + ", " +
         recordJson("Bad", {{1, 2, 3}, {4, 5, 6}}, "\"length\": 5000") + ", " +
         recordJson("Gone", {{2, 2, 2}}, "\"deleted\": true") + ", " + recordJson("After", {{7, 7, 7}, {8, 8, 8}}) +
         "]}";
}

TEST_F(DiscDbTest, StartupRepairTable) {
  if (!peerReady_) return;
  struct Case {
    const char* name;
    std::string db;        // JSON, "" = no file
    std::string bak;
    const char* dbAfter;   // "same" | "bak" | "empty" | the titles carried, "Before,After"
    bool badKept;
    bool bakKept;          // CD.BAK is left as it was
    RepairOutcome outcome;
    const char* passedOver = "";   // CD.BAK's records kept after the damaged file's bytes in CD.BAD
  };
  using enum RepairOutcome;
  const std::vector<Case> cases = {
      {"valid database stays byte for byte", oneDisc("Kept"), oneDisc("Backup"), "same", false, true, Valid},
      {"empty database passes untouched", "{\"checksum\": 1}", "", "same", false, true, Valid},
      {"zero-length database gets its header", "{\"raw_file\": \"\"}", "", "empty", false, true, Valid},
      {"a database shorter than its header gets it", "{\"raw_file\": \"0100ec\"}", "", "empty", false, true, Valid},
      {"damaged database, valid backup of the same disc: the damaged file's whole record is newer, the "
       "backup's is kept beside it",
       oneDisc("Broken", "1234"), oneDisc("Backup"), "Broken", true, true, Merged, "Backup"},
      {"damaged database, damaged backup: its whole record is carried, the backup keeps its name and its "
       "record is kept beside the damaged file",
       oneDisc("Broken", "1234"), oneDisc("Backup", "99"), "Broken", true, true, Salvaged, "Backup"},
      {"damaged database, no backup", oneDisc("Broken", "1234"), "", "Broken", true, true, Salvaged},
      {"bad record under a right checksum: the records around it, backup kept, its record beside the "
       "damaged file",
       damagedInTheMiddle(), oneDisc("Backup"), "Before,After", true, true, Salvaged, "Backup"},
      {"bad record under a checksum of 0", damagedInTheMiddle("0"), "", "Before,After", true, true, Salvaged},
      {"bad record and a wrong checksum: the backup's disc and the damaged file's whole ones",
       damagedInTheMiddle("77"), oneDisc("Backup"), "Backup,Before,After", true, true, Merged},
      {"a stray byte after the last record",
       "{\"records\": [" + recordJson("Only", {{3, 1, 10}}) + "], \"tail\": \"00\"}", "", "Only", true, true,
       Salvaged},
      {"nothing whole left", "{\"records\": [{\"raw\": \"0000ffffffff\"}]}", "", "empty", true, true, Salvaged},
      {"no database, valid backup", "", oneDisc("Backup"), "bak", false, false, RestoredFromBackup},
      {"neither file", "", "", "empty", false, true, CreatedEmpty},
      {"no database, damaged backup: it is the damaged file, kept, its whole record carried", "",
       oneDisc("Backup", "99"), "Backup", true, false, Salvaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"CD.DB", "CD.BAK", "CD.BAD"}) std::filesystem::remove(windowsFile(name));
    if (!c.db.empty()) build("CD.DB", c.db);
    if (!c.bak.empty()) build("CD.BAK", c.bak);
    const auto dbBefore = bytes("CD.DB");
    const auto bakBefore = bytes("CD.BAK");

    const RepairResult result = repairDiscDbAtStart(paths());

    EXPECT_EQ(result.outcome, c.outcome);
    const std::string after = c.dbAfter;
    if (after == "same") {
      EXPECT_EQ(bytes("CD.DB"), dbBefore);
    } else if (after == "bak") {
      EXPECT_EQ(bytes("CD.DB"), bakBefore);
    } else if (after == "empty") {
      EXPECT_EQ(bytes("CD.DB"), kEmptyDb);
    } else {
      EXPECT_EQ(query("CD.DB", "','.join(r['title'] for r in d['records']) + (' whole' if d['end'] == d['size'] and "
                               "d['stored'] == d['computed'] else ' damaged')"),
                after + " whole");
      EXPECT_EQ(checkDiscDb(paths().db), DbCheck::Valid);
    }
    if (c.bakKept) {
      EXPECT_EQ(bytes("CD.BAK"), bakBefore);
    } else {
      EXPECT_FALSE(exists("CD.BAK"));
    }
    EXPECT_EQ(exists("CD.BAD"), c.badKept);
    EXPECT_EQ(result.damaged, c.badKept);
    EXPECT_EQ(result.damagedKept, c.badKept);
    if (c.badKept) {
      // The damaged file is CD.DB, or without one, CD.BAK.
      const auto& damaged = c.db.empty() ? bakBefore : dbBefore;
      const auto bad = bytes("CD.BAD");
      ASSERT_GE(bad.size(), damaged.size());
      EXPECT_TRUE(std::equal(damaged.begin(), damaged.end(), bad.begin()));
      EXPECT_EQ(result.keptAs, paths().bad);
      EXPECT_EQ(keptAfter(bad, damaged.size()), c.passedOver);
    }
    EXPECT_FALSE(exists("CD.TMP"));
    EXPECT_EQ(px::openFileCount(), 0u);
  }
}

// A wrong checksum with an older, valid CD.BAK: every whole record survives. Alpha was edited
// since the backup (the damaged file's whole record wins; the frames differ, the disc is the
// same), Bravo is newer than the backup, Delta only the backup holds, and Charlie, cut short by
// the damage, keeps the backup's version. CD.BAK stays as it was; CD.BAD keeps the damaged file.
TEST_F(DiscDbTest, WrongChecksumWithAnOlderBackupKeepsEveryWholeRecord) {
  if (!peerReady_) return;
  build("CD.DB", "{\"checksum\": 4321, \"records\": [" + recordJson("Alpha", {{3, 1, 10}, {4, 0, 0}}) + ", " +
                     recordJson("Bravo", {{5, 5, 5}}) + ", " + recordJson("Charlie", {{6, 6, 6}, {7, 7, 7}}) + "]}");
  auto damaged = bytes("CD.DB");
  damaged.resize(damaged.size() - 100);
  writeBytes("CD.DB", damaged);
  build("CD.BAK", "{\"records\": [" + recordJson("Alpha (old)", {{3, 1, 20}, {4, 0, 0}}) + ", " +
                      recordJson("Charlie (old)", {{6, 6, 6}, {7, 7, 7}}) + ", " + recordJson("Delta", {{8, 8, 8}}) +
                      "]}");
  const auto backup = bytes("CD.BAK");

  const RepairResult result = repairDiscDbAtStart(paths());

  EXPECT_EQ(result.outcome, RepairOutcome::Merged);
  EXPECT_EQ(result.carried, 2);
  EXPECT_EQ(query("CD.DB", "[(r['title'], [t[:3] for t in r['tracks']]) for r in d['records'] if not r['deleted']]"),
            "[('Alpha', [[3, 1, 10], [4, 0, 0]]), ('Charlie (old)', [[6, 6, 6], [7, 7, 7]]), "
            "('Delta', [[8, 8, 8]]), ('Bravo', [[5, 5, 5]])]");
  EXPECT_EQ(query("CD.DB", "d['end'] == d['size'] and d['stored'] == d['computed']"), "True");
  EXPECT_EQ(bytes("CD.BAK"), backup);
  // Alpha (old), passed over for the damaged file's Alpha, is kept after the damaged bytes.
  const auto bad = bytes("CD.BAD");
  ASSERT_GE(bad.size(), damaged.size());
  EXPECT_TRUE(std::equal(damaged.begin(), damaged.end(), bad.begin()));
  EXPECT_EQ(keptAfter(bad, damaged.size()), "Alpha (old)");
  EXPECT_EQ(result.passedOver, 1);
  EXPECT_FALSE(exists("CD.TMP"));
}

// A record of CD.BAK that the repair passes over (the backup's Alpha is newer than the
// damaged file's, which the repair takes) is still somewhere after the next session's
// compaction, which puts the repaired file in CD.BAK's place.
TEST_F(DiscDbTest, ARecordTheRepairPassesOverOutlivesTheNextCompaction) {
  if (!peerReady_) return;
  build("CD.DB", "{\"checksum\": 4321, \"records\": [" + recordJson("Alpha (damaged file)", {{3, 1, 10}}) + "]}");
  build("CD.BAK", "{\"records\": [" + recordJson("Alpha (newer, in CD.BAK)", {{3, 1, 10}}) + "]}");
  ASSERT_EQ(repairDiscDbAtStart(paths()).outcome, RepairOutcome::Merged);
  ASSERT_EQ(compactDiscDb(paths()), CompactOutcome::Done);

  const std::string wanted = "Alpha (newer, in CD.BAK)";
  int holders = 0;
  for (const char* name : {"CD.DB", "CD.BAK"})
    if (query(name, "[r['title'] for r in d['records']]").find(wanted) != std::string::npos) ++holders;
  const auto bad = bytes("CD.BAD");
  if (std::search(bad.begin(), bad.end(), wanted.begin(), wanted.end()) != bad.end()) ++holders;
  EXPECT_GE(holders, 1);
}

// A damaged CD.DB that cannot be set aside (every name for it taken, or the move refused) is
// left where it is, byte for byte, and nothing replaces it; CD.BAK stays as it was.
TEST_F(DiscDbTest, ADamagedDatabaseWithNoPlaceToGoIsLeftInPlace) {
  if (!peerReady_) return;
  struct Case {
    const char* name;
    bool namesTaken;   // CD.BAD and CD1.BAD ... CD999.BAD all exist
    bool moveFails;    // the rename is refused
  };
  const Case cases[] = {
      {"every name for the damaged file taken", true, false},
      {"the move refused", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : std::filesystem::directory_iterator(windowsFile("").parent_path()))
      if (entry.path().extension() == ".BAD") std::filesystem::remove(entry.path());
    if (c.namesTaken) {
      writeBytes("CD.BAD", {1});
      for (int n = 1; n <= 999; ++n) writeBytes("CD" + std::to_string(n) + ".BAD", {1});
    }
    build("CD.DB", oneDisc("Broken", "1234"));
    build("CD.BAK", oneDisc("Backup"));
    const auto damaged = bytes("CD.DB");
    const auto backup = bytes("CD.BAK");
    if (c.moveFails) px::failures().arm("kernel.file.rename", px::FailureRule::nth(1));

    const RepairResult result = repairDiscDbAtStart(paths());
    px::failures().disarm("kernel.file.rename");

    EXPECT_EQ(result.outcome, RepairOutcome::LeftDamaged);
    EXPECT_TRUE(result.damaged);
    EXPECT_FALSE(result.damagedKept);
    EXPECT_EQ(bytes("CD.DB"), damaged);
    EXPECT_EQ(bytes("CD.BAK"), backup);
    EXPECT_FALSE(exists("CD.TMP"));
    EXPECT_EQ(px::openFileCount(), 0u);
  }
}

// A move of CD.BAK that is refused never costs the backup's records: a backup is checked where
// it stands, so one that fails the check is never moved and never has to be put back (when
// that rename was refused, the database made next went over it); a valid one is copied into
// CD.DB when it cannot be moved; a failing one is copied to its CD.BAD name; and one that can
// be neither is left alone with no CD.DB made, which the tidying at exit would put over it.
TEST_F(DiscDbTest, ARefusedMoveOfTheBackupLosesNoneOfItsRecords) {
  if (!peerReady_) return;
  struct Case {
    const char* name;
    std::string db;                         // JSON, "" = no file
    std::string bak;
    px::FailureRule renames;                // the rule for renames and moves
    bool createRefused;                     // no file can be made either
    RepairOutcome outcome;
    const char* dbAfter;                    // live titles, "none" = no CD.DB, "empty"
    bool bakKept;                           // CD.BAK byte for byte
    bool badIsBackup;                       // CD.BAD begins with the backup's bytes
  };
  using enum RepairOutcome;
  using Rule = px::FailureRule;
  const std::vector<Case> cases = {
      {"no CD.DB, damaged backup: the rename putting it back would have been refused", "",
       oneDisc("Backup", "99"), Rule::nth(2), false, CreatedEmpty, "empty", false, true},
      {"damaged CD.DB kept, damaged backup: the rename putting it back would have been refused",
       oneDisc("Broken", "1234"), oneDisc("Backup", "99"), Rule::nth(3), false, Salvaged, "Broken", true, false},
      {"no CD.DB, valid backup whose move is refused: copied, and no word of damage", "", oneDisc("Backup"),
       Rule::nth(1), false, RestoredFromBackup, "Backup", true, false},
      {"no CD.DB, valid backup, every move refused: copied", "", oneDisc("Backup"), Rule::always(), false,
       RestoredFromBackup, "Backup", true, false},
      {"no CD.DB, damaged backup, every move refused: copied to CD.BAD", "", oneDisc("Backup", "99"),
       Rule::always(), false, CreatedEmpty, "empty", true, true},
      {"no CD.DB, valid backup that can be neither moved nor copied: nothing made", "", oneDisc("Backup"),
       Rule::always(), true, BackupLeftAlone, "none", true, false},
      {"no CD.DB, damaged backup that can be neither moved nor copied: nothing made", "",
       oneDisc("Backup", "99"), Rule::always(), true, BackupLeftAlone, "none", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"CD.DB", "CD.BAK", "CD.BAD", "CD.TMP"}) std::filesystem::remove(windowsFile(name));
    if (!c.db.empty()) build("CD.DB", c.db);
    build("CD.BAK", c.bak);
    const auto backup = bytes("CD.BAK");
    px::failures().arm("kernel.file.rename", c.renames);
    if (c.createRefused) px::failures().arm("kernel.file.create", Rule::always());

    const RepairResult result = repairDiscDbAtStart(paths());
    px::failures().disarm("kernel.file.rename");
    px::failures().disarm("kernel.file.create");

    EXPECT_EQ(result.outcome, c.outcome);
    const std::string after = c.dbAfter;
    if (after == "none") {
      EXPECT_FALSE(exists("CD.DB"));
    } else if (after == "empty") {
      EXPECT_EQ(bytes("CD.DB"), kEmptyDb);
    } else {
      EXPECT_EQ(query("CD.DB", "','.join(r['title'] for r in d['records'] if not r['deleted'])"), after);
      EXPECT_EQ(checkDiscDb(paths().db), DbCheck::Valid);
    }
    EXPECT_EQ(exists("CD.BAK") && bytes("CD.BAK") == backup, c.bakKept);
    const auto bad = exists("CD.BAD") ? bytes("CD.BAD") : std::vector<std::uint8_t>{};
    EXPECT_EQ(bad.size() >= backup.size() && std::equal(backup.begin(), backup.end(), bad.begin()), c.badIsBackup);
    // The backup's record is somewhere: CD.DB, CD.BAK or CD.BAD.
    const std::string wanted = "Backup";
    std::vector<std::uint8_t> all = bad;
    for (const char* name : {"CD.DB", "CD.BAK"}) {
      if (!exists(name)) continue;
      const auto held = bytes(name);
      all.insert(all.end(), held.begin(), held.end());
    }
    EXPECT_NE(std::search(all.begin(), all.end(), wanted.begin(), wanted.end()), all.end());
    const bool backupDamaged = c.bak.find("\"sum\"") == std::string::npos;
    EXPECT_EQ(result.damaged, backupDamaged || !c.db.empty());
    EXPECT_FALSE(exists("CD.TMP"));
    EXPECT_EQ(px::openFileCount(), 0u);
  }
}

// A folder where CD.DB belongs is not a damaged database: nothing is moved, replaced or made.
TEST_F(DiscDbTest, AFolderInPlaceOfTheDatabaseIsLeftAlone) {
  if (!peerReady_) return;
  std::filesystem::create_directory(windowsFile("CD.DB"));
  build("CD.BAK", oneDisc("Backup"));
  const auto backup = bytes("CD.BAK");
  const RepairResult result = repairDiscDbAtStart(paths());
  EXPECT_EQ(result.outcome, RepairOutcome::NotAFile);
  EXPECT_FALSE(result.damaged);
  EXPECT_TRUE(std::filesystem::is_directory(windowsFile("CD.DB")));
  EXPECT_EQ(bytes("CD.BAK"), backup);
  EXPECT_FALSE(exists("CD.BAD"));
  EXPECT_FALSE(exists("CD.TMP"));
}

// A second damaged database never overwrites the first one kept: they are numbered.
TEST_F(DiscDbTest, DamagedFilesAreKeptUnderNumberedNames) {
  if (!peerReady_) return;
  std::vector<std::vector<std::uint8_t>> damaged;
  for (const char* title : {"First", "Second", "Third"}) {
    build("CD.DB", oneDisc(title, "4321"));
    damaged.push_back(bytes("CD.DB"));
    const RepairResult result = repairDiscDbAtStart(paths());
    EXPECT_TRUE(result.damagedKept) << title;
  }
  EXPECT_EQ(bytes("CD.BAD"), damaged[0]);
  EXPECT_EQ(bytes("CD1.BAD"), damaged[1]);
  EXPECT_EQ(bytes("CD2.BAD"), damaged[2]);
  const RepairResult valid = repairDiscDbAtStart(paths());
  EXPECT_FALSE(valid.damaged);
  EXPECT_FALSE(exists("CD3.BAD"));
}

TEST_F(DiscDbTest, ChecksumZeroIsComputedAndWritten) {
  if (!peerReady_) return;
  build("CD.DB", oneDisc("Fresh", "0"));
  EXPECT_EQ(repairDiscDbAtStart(paths()).outcome, RepairOutcome::Valid);
  EXPECT_EQ(query("CD.DB", "d['stored'] == d['computed'] and d['stored'] != 0"), "True");
  EXPECT_EQ(query("CD.DB", "d['records'][0]['title']"), "Fresh");
}

TEST_F(DiscDbTest, DatabaseOver64KbIsSummedWhole) {
  if (!peerReady_) return;
  // Twelve 99-track records: about 85 KB. The stored word is the sum of the first 64 KB only,
  // so a check that stopped early would accept it.
  std::vector<std::array<int, 3>> lengths(99, {4, 33, 7});
  std::string records;
  for (int r = 0; r < 12; ++r) records += (r ? ", " : "") + recordJson("Disc " + std::to_string(r), lengths);
  build("CD.DB", "{\"records\": [" + records + "]}");
  ASSERT_GT(bytes("CD.DB").size(), 65536u);
  EXPECT_TRUE(checkDiscDbSum(paths().db));

  auto data = bytes("CD.DB");
  unsigned partial = 0;
  for (std::size_t i = 6; i < 65536; ++i) partial += data[i];
  data[0] = static_cast<std::uint8_t>(partial);
  data[1] = static_cast<std::uint8_t>(partial >> 8);
  ASSERT_NE(query("CD.DB", "d['computed']"), std::to_string(partial & 0xFFFF));
  writeBytes("CD.DB", data);
  EXPECT_FALSE(checkDiscDbSum(paths().db));
}

}  // namespace
}  // namespace discdeck::db::testing
