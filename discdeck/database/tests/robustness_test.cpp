// Damaged records and unterminated texts: every walk ends at the first record that cannot be
// right, compaction keeps only what lies before it, and texts stay inside their fields.
#include "discdeck/database/tests/db_fixture.h"

#include "platform/kernel/files.h"

#include <cstring>

namespace discdeck::db::testing {
namespace {

// Builds the hex text of one raw record: the length word, low byte first, then `bodyBytes` zero
// bytes written as two hex digits each. For example, length 475 (0x1DB) gives "db01" followed by
// 1200 zeros.
std::string hexRecordOfLength(int length, int bodyBytes) {
  const char digits[] = "0123456789abcdef";
  std::string hex;
  // Splits the length into its low byte and then its high byte, each written as two hex digits.
  for (int byte : {length & 0xFF, length >> 8}) hex += std::string{digits[byte >> 4], digits[byte & 15]};
  return hex + std::string(static_cast<std::size_t>(bodyBytes) * 2, '0');
}

// Each case places one damaged record between the valid "Before" record and the "Behind" record.
// Lookup, listing, loading by index and compaction must all stop at the damaged record.
TEST_F(DiscDbTest, EveryWalkEndsAtTheFirstInvalidRecord) {
  if (!peerReady_) return;
  const std::vector<std::array<int, 3>> before = {{1, 2, 3}};
  const std::vector<std::array<int, 3>> behind = {{7, 7, 7}, {8, 8, 8}};
  struct Case {
    const char* name;
    std::string bad;   // raw hex of the bad record
  };
  const std::vector<Case> cases = {
      {"length 0", hexRecordOfLength(0, 600)},
      {"length 2, below what compaction copies", hexRecordOfLength(2, 600)},
      {"length 100", hexRecordOfLength(100, 600)},
      {"length 408 + 67", hexRecordOfLength(475, 600)},
      {"100 tracks", hexRecordOfLength(408 + 68 * 100, 7300)},
      {"reaching past the end", hexRecordOfLength(408 + 68 * 3, 300)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"CD.DB", "CD.BAK", "CD.TMP"}) std::filesystem::remove(windowsFile(name));
    // This record claims 612 bytes but only about 302 remain in the file. A record behind it would
    // fill that gap, so this case has none.
    const bool last = std::string(c.name) == "reaching past the end";
    build("CD.DB", "{\"records\": [" + recordJson("Before", before) + ", {\"raw\": \"" + c.bad + "\"}" +
                       (last ? "" : ", " + recordJson("Behind", behind)) + "]}");
    // Keeps the original bytes so the backup that compaction writes can be compared with them.
    const auto old = bytes("CD.DB");

    // "Behind" lies past the damage, so the lookup never reaches it.
    EXPECT_FALSE(findDiscRecord(paths().db, tracksOf(behind)).found);
    EXPECT_TRUE(findDiscRecord(paths().db, tracksOf(before)).found);
    const auto live = listLiveRecords(paths().db);
    ASSERT_EQ(live.size(), 1u);
    DWORD offset = 0;
    DiscRecordData record;
    // Live index 1 would be "Behind", which the walk never reaches.
    EXPECT_FALSE(loadDiscRecordByIndex(paths().db, 1, offset, record));
    // "Before" has one track, so 408 + 68 bytes past its offset is where the damaged record
    // starts. A direct read there must refuse it.
    EXPECT_FALSE(readDiscRecord(paths().db, live[0].offset + 408 + 68, record));

    // Compaction keeps the record before the damage; the backup keeps all the old bytes.
    EXPECT_EQ(compactDiscDb(paths()), CompactOutcome::Done);
    // The compacted file must hold only "Before", end exactly at its size and carry a checksum
    // that matches its contents.
    EXPECT_EQ(query("CD.DB", "([r['title'] for r in d['records']], d['end'] == d['size'], d['stored'] == d['computed'])"),
              "(['Before'], True, True)");
    const auto bak = bytes("CD.BAK");
    ASSERT_EQ(bak.size(), old.size());
    // The first two bytes are the stored checksum, which may differ from the old file's. All later
    // bytes must be the old file unchanged.
    EXPECT_TRUE(std::equal(bak.begin() + 2, bak.end(), old.begin() + 2));
    EXPECT_EQ(query("CD.BAK", "d['stored'] == d['computed']"), "True");
    EXPECT_FALSE(exists("CD.TMP"));
    // Every handle the walks and the compaction opened has been closed.
    EXPECT_EQ(px::openFileCount(), 0u);
  }
}

// The title is 256 non-zero bytes, the ID 45 and the description 64, so none of them holds a
// terminator. Reading them must cut each text one byte short of its field.
TEST_F(DiscDbTest, TextsWithoutTerminatorStayInsideTheirFields) {
  if (!peerReady_) return;
  const std::string longDescription(64, 'C');
  build("CD.DB", "{\"records\": [{\"title_hex\": \"" + std::string(512, '4') + "\", \"id\": \"" + std::string(45, 'B') +
                     "\", \"tracks\": [[3, 0, 0, \"" + longDescription + "\"]]}]}");
  DiscRecordData record;
  // Offset 6 is the first record, right after the 6-byte header.
  ASSERT_TRUE(readDiscRecord(paths().db, 6, record));
  EXPECT_EQ(std::strlen(record.title.data()), 255u);
  EXPECT_EQ(std::strlen(record.discId.data()), 44u);
  EXPECT_EQ(std::strlen(record.tracks[0].Description), 63u);
  const auto live = listLiveRecords(paths().db);
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(std::strlen(live[0].title.data()), 255u);
}

// This test needs no peer because it writes the bytes itself. Sizes 0 to 6 cover every file up to
// and including a header with no records.
TEST_F(DiscDbTest, FilesShorterThanAHeaderAreHarmless) {
  for (std::size_t size = 0; size <= 6; ++size) {
    SCOPED_TRACE(size);
    writeBytes("CD.DB", std::vector<std::uint8_t>(size, 0x5A));
    // A file this short has nothing to sum, so its checksum test passes.
    EXPECT_TRUE(checkDiscDbSum(paths().db));
    EXPECT_FALSE(findDiscRecord(paths().db, tracksOf({{3, 0, 0}})).found);
    EXPECT_TRUE(listLiveRecords(paths().db).empty());
  }
}

}  // namespace
}  // namespace discdeck::db::testing
