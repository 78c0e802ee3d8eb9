// Finding the disc in the drive among the records, and loading a record's contents.
#include "discdeck/database/tests/db_fixture.h"

#include <cstring>

namespace discdeck::db::testing {
namespace {

using Lengths = std::vector<std::array<int, 3>>;

// Eleven tracks, every frame 0, whose minute and second pairs differ from track to track.
const Lengths kEleven = {{3, 1, 0}, {4, 2, 0}, {5, 3, 0}, {2, 4, 0}, {3, 5, 0}, {4, 6, 0},
                         {5, 7, 0}, {2, 8, 0}, {3, 9, 0}, {4, 10, 0}, {5, 11, 0}};

Lengths withTrack(Lengths lengths, std::array<int, 3> track) {
  lengths.push_back(track);
  return lengths;
}

TEST_F(DiscDbTest, LookupTable) {
  if (!peerReady_) return;
  const Lengths twelve = withTrack(kEleven, {6, 12, 30});
  Lengths otherFrames = twelve;
  // Each frame becomes 74 minus itself (the first track's 0 becomes 74, the twelfth's 30 becomes
  // 44), while minutes and seconds stay the same.
  for (auto& length : otherFrames) length[2] = 74 - length[2];
  Lengths otherSecond = twelve;
  // Only the sixth track's seconds change, from 6 to 7.
  otherSecond[5][1] += 1;
  // Record 1: the first eleven tracks only; record 2: the twelve, deleted; record 3: the
  // twelve with other frames; record 4: another disc.
  build("CD.DB", "{\"records\": [" + recordJson("Eleven", kEleven) + ", " +
                     recordJson("Deleted", twelve, "\"deleted\": true") + ", " +
                     recordJson("Frames", otherFrames, "\"program\": [3, 1]") + ", " +
                     recordJson("Other", {{1, 1, 1}}) + "]}");
  // An unmatched lookup reports the end of the file, this size, as its offset.
  const long size = static_cast<long>(bytes("CD.DB").size());

  struct Case {
    const char* name;
    Lengths disc;
    bool found;
    int index;
    const char* title;
  };
  // On a match the index is the 1-based position among live records: Eleven is 1 and Frames is 2,
  // since the deleted twelve-track record is skipped. Without a match the index is the live count,
  // 3.
  const std::vector<Case> cases = {
      {"frames are ignored; deleted record skipped", twelve, true, 2, "Frames"},
      {"same frames match too", otherFrames, true, 2, "Frames"},
      {"eleven tracks match the eleven-track record", kEleven, true, 1, "Eleven"},
      {"a second that differs never matches", otherSecond, false, 3, ""},
      {"twelve tracks never match an eleven-track record", withTrack(kEleven, {0, 0, 0}), false, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tracks = tracksOf(c.disc);
    const LookupResult result = findDiscRecord(paths().db, tracks);
    // Opened holds whenever the file exists, match or not.
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(result.found, c.found);
    EXPECT_EQ(result.recordIndex, c.index);
    if (!c.found) {
      EXPECT_EQ(result.recordOffset, static_cast<DWORD>(size));
    }
    if (!c.found) continue;
    DiscRecordData record;
    ASSERT_TRUE(readDiscRecord(paths().db, result.recordOffset, record));
    EXPECT_STREQ(record.title.data(), c.title);
    EXPECT_EQ(record.tracks.size(), c.disc.size());
  }
}

TEST_F(DiscDbTest, FoundRecordLoadsTitleIdProgramAndDescriptions) {
  if (!peerReady_) return;
  build("CD.DB", "{\"records\": [{\"title\": \"Test Disc\", \"id\": \"ID-1\", \"program\": [2, 1], "
                 "\"tracks\": [[3, 1, 10, \"Intro\"], [4, 59, 74, \"Second\"]]}]}");
  // The drive reports frames of 0, so the match ignores the stored 10 and 74.
  const auto tracks = tracksOf({{3, 1, 0}, {4, 59, 0}});
  const LookupResult result = findDiscRecord(paths().db, tracks);
  ASSERT_TRUE(result.found);
  // The first record begins right after the six-byte header.
  EXPECT_EQ(result.recordOffset, 6u);
  DiscRecordData record;
  ASSERT_TRUE(readDiscRecord(paths().db, result.recordOffset, record));
  EXPECT_STREQ(record.discId.data(), "ID-1");
  EXPECT_EQ(programLength(record.program), 2);
  EXPECT_EQ(record.program[0], 2);
  EXPECT_STREQ(record.tracks[1].Description, "Second");
  // The stored lengths, frames included, replace the drive's.
  EXPECT_EQ(record.tracks[1].Length, 4u | (59u << 8) | (74u << 16));
}

TEST_F(DiscDbTest, HeaderOnlyOrMissingDatabaseKnowsNoDisc) {
  if (!peerReady_) return;
  const auto tracks = tracksOf({{3, 0, 0}});
  // No file has been built yet, so nothing is opened.
  EXPECT_FALSE(findDiscRecord(paths().db, tracks).opened);
  // A header-only file opens and matches nothing. It reports offset 6, its own end, and index 0,
  // since no live record was passed.
  build("CD.DB", "{\"checksum\": 1}");
  const LookupResult result = findDiscRecord(paths().db, tracks);
  EXPECT_TRUE(result.opened);
  EXPECT_FALSE(result.found);
  EXPECT_EQ(result.recordOffset, 6u);
  EXPECT_EQ(result.recordIndex, 0);
}

TEST_F(DiscDbTest, MaintainListAndLoadByPositionSkipDeletedRecords) {
  if (!peerReady_) return;
  build("CD.DB", "{\"records\": [" + recordJson("First", {{1, 0, 0}}) + ", " +
                     recordJson("Gone", {{2, 0, 0}}, "\"deleted\": true") + ", " +
                     recordJson("Live flag 7", {{3, 0, 0}, {3, 1, 0}}, "\"flag\": 7") + "]}");
  // Deleted records are left out of the listing, and file order is kept.
  const auto live = listLiveRecords(paths().db);
  ASSERT_EQ(live.size(), 2u);
  EXPECT_STREQ(live[0].title.data(), "First");
  EXPECT_STREQ(live[1].title.data(), "Live flag 7");
  DWORD offset = 0;
  DiscRecordData record;
  // Here the index is 0-based among live records: 1 is "Live flag 7", at the offset the listing
  // gives, and 2 is past the last live record.
  ASSERT_TRUE(loadDiscRecordByIndex(paths().db, 1, offset, record));
  EXPECT_EQ(offset, live[1].offset);
  EXPECT_EQ(record.tracks.size(), 2u);
  EXPECT_FALSE(loadDiscRecordByIndex(paths().db, 2, offset, record));
}

}  // namespace
}  // namespace discdeck::db::testing
