// The field writes: a new record, texts and program in place, the deleted mark; each checked
// by the peer's reading of the file.
#include "discdeck/database/tests/db_fixture.h"

#include "platform/core/failures.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/files.h"

#include <cstring>
#include <functional>

namespace discdeck::db::testing {
namespace {

// Copies at most N - 1 characters into a zero-filled array, so the result is always terminated and
// padded with zeros.
template <std::size_t N>
std::array<char, N> text(const char* value) {
  std::array<char, N> out{};
  std::strncpy(out.data(), value, N - 1);
  return out;
}

class WritesTest : public DiscDbTest {
 protected:
  // Two records: a 2-track disc with program 2, 1 and flag byte 7, and a 1-track disc.
  void SetUp() override {
    // The base setup runs first. Without the peer there is nothing to build, so the fixture stops
    // there.
    DiscDbTest::SetUp();
    if (!peerReady_) return;
    // "Known" is the first record, at offset 6, and "Single" follows it.
    build("CD.DB", "{\"records\": [" + recordJson("Known", {{3, 1, 10}, {4, 59, 74}}, "\"program\": [2, 1], \"flag\": 7") +
                       ", " + recordJson("Single", {{9, 9, 9}}) + "]}");
  }
  // Runs `write` on CD.DB opened for update; its result.
  template <typename Write>
  auto withUpdate(Write write) {
    // openForUpdate clears the stored checksum before returning. This check does not stop the
    // test, so `write` still runs on a failed handle.
    const HFILE file = openForUpdate(paths().db);
    EXPECT_NE(file, HFILE_ERROR);
    auto result = write(file);
    // The handle is closed before any check reads the file back.
    _lclose(file);
    return result;
  }
  // The peer's rendering of one whole record, used to show that a record did not change.
  std::string record(int index) { return query("CD.DB", "d['records'][" + std::to_string(index) + "]"); }
};

// The peer builds the same three records into EXPECT.DB. The bytes the append wrote must match the
// peer's bytes.
TEST_F(WritesTest, AppendWritesTheBytesThePeerWrites) {
  if (!peerReady_) return;
  const auto tracks = tracksOf({{3, 1, 10}, {2, 0, 5}, {0, 1, 0}});
  const DWORD offset = withUpdate([&](HFILE file) {
    return appendDiscRecord(file, text<kTitleBytes>("Untitled"), DiscIdText{}, Program{}, tracks);
  });
  build("EXPECT.DB", "{\"records\": [" + recordJson("Known", {{3, 1, 10}, {4, 59, 74}}, "\"program\": [2, 1], \"flag\": 7") +
                         ", " + recordJson("Single", {{9, 9, 9}}) + ", " +
                         "{\"title\": \"Untitled\", \"tracks\": [[3, 1, 10, \"\"], [2, 0, 5, \"\"], [0, 1, 0, \"\"]]}]}");
  const auto written = bytes("CD.DB");
  const auto expected = bytes("EXPECT.DB");
  ASSERT_EQ(written.size(), expected.size());
  // The 6-byte header is left out of this comparison because the stored checksum in it differs; it
  // is checked on its own below.
  EXPECT_TRUE(std::equal(written.begin() + 6, written.end(), expected.begin() + 6));
  // The offset the append returned must be where the peer finds the third record.
  EXPECT_EQ(query("CD.DB", "d['records'][2]['offset']"), std::to_string(offset));
  // Every writer marks the checksum as not computed.
  EXPECT_EQ(query("CD.DB", "d['stored']"), "0");
}

// A file shorter than its header is an empty database: the append writes the header first
// and its record lands at offset 6.
TEST_F(WritesTest, AppendToAFileShorterThanItsHeaderMakesItWhole) {
  if (!peerReady_) return;
  // Sizes 0 and 4 are both below the 6-byte header.
  for (const std::size_t size : {0u, 4u}) {
    SCOPED_TRACE(size);
    writeBytes("CD.DB", std::vector<std::uint8_t>(size, 0));
    const DWORD offset = withUpdate([&](HFILE file) {
      return appendDiscRecord(file, text<kTitleBytes>("Fresh"), DiscIdText{}, Program{}, tracksOf({{3, 1, 10}}));
    });
    EXPECT_EQ(offset, static_cast<DWORD>(kHeaderBytes));
    // The header is written with its signature, and the file ends exactly after the one new
    // record.
    EXPECT_EQ(query("CD.DB", "(d['signature'], [r['title'] for r in d['records']], d['end'] == d['size'])"),
              "(60652, ['Fresh'], True)");
  }
}

TEST_F(WritesTest, TextsInPlaceKeepProgramAndFlag) {
  if (!peerReady_) return;
  DiscRecordData edit;
  // Starting from the stored record keeps its track count, which the text write requires to match.
  ASSERT_TRUE(readDiscRecord(paths().db, 6, edit));
  edit.title = text<kTitleBytes>("Renamed");
  edit.discId = text<kDiscIdBytes>("NEW-ID");
  std::strcpy(edit.tracks[1].Description, "Described");
  // writeDiscRecordTexts copies only the length, title, ID and track entries over the bytes it
  // read back. The flag and program checked below therefore keep their stored values.
  ASSERT_TRUE(withUpdate([&](HFILE file) { return writeDiscRecordTexts(file, 6, edit); }));
  EXPECT_EQ(query("CD.DB", "(d['records'][0]['title'], d['records'][0]['id'], d['records'][0]['flag'], "
                           "d['records'][0]['program'], d['records'][0]['tracks'][1])"),
            "('Renamed', 'NEW-ID', 7, [2, 1], [4, 59, 74, 'Described'])");
}

// The stored record has 2 tracks and the edit has 3. The write is refused before any byte is
// written, and the peer's view stays the same.
TEST_F(WritesTest, TextsRefusedWhenTheRecordHasAnotherTrackCount) {
  if (!peerReady_) return;
  const std::string before = record(0);
  DiscRecordData edit;
  edit.title = text<kTitleBytes>("Wrong disc");
  edit.tracks = tracksOf({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  EXPECT_FALSE(withUpdate([&](HFILE file) { return writeDiscRecordTexts(file, 6, edit); }));
  EXPECT_EQ(record(0), before);
}

// A titles or program write that fails, nothing written or landing in part, leaves the record
// byte for byte as it was: the bytes it overwrote are put back.
TEST_F(WritesTest, InPlaceWritesThatFailLeaveTheRecordAsItWas) {
  if (!peerReady_) return;
  const auto before = bytes("CD.DB");
  DiscRecordData edit;
  ASSERT_TRUE(readDiscRecord(paths().db, 6, edit));
  edit.title = text<kTitleBytes>("Renamed");
  std::strcpy(edit.tracks[1].Description, "Described");
  Program program{};
  program[0] = 1;
  struct Case {
    const char* name;
    const char* point;
    std::function<bool(HFILE)> write;
  };
  const Case cases[] = {
      {"texts, landing in part", "kernel.file.write.part", [&](HFILE f) { return writeDiscRecordTexts(f, 6, edit); }},
      {"texts, refused", "kernel.file.write", [&](HFILE f) { return writeDiscRecordTexts(f, 6, edit); }},
      {"program, landing in part", "kernel.file.write.part", [&](HFILE f) { return writeDiscRecordProgram(f, 6, program); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool written = withUpdate([&](HFILE file) {
      // The failure is armed inside the lambda, after openForUpdate has already cleared the
      // checksum. The first write to fail is therefore the field write, and the restore write
      // after it succeeds.
      px::failures().arm(c.point, px::FailureRule::nth(1));
      const bool result = c.write(file);
      // Cleared before the handle is closed, so later writes in the test are not hit.
      px::failures().clear();
      return result;
    });
    EXPECT_FALSE(written);
    auto after = bytes("CD.DB");
    ASSERT_EQ(after.size(), before.size());
    // The update marks the checksum as not computed; everything after it is the old file.
    EXPECT_TRUE(std::equal(after.begin() + 2, after.end(), before.begin() + 2));
  }
}

TEST_F(WritesTest, ProgramOfNinetyNineEntriesReadsBackAsNinetyNine) {
  if (!peerReady_) return;
  Program program{};
  // Fills every entry with alternating tracks 1 and 2, so no entry is zero and the program runs
  // the full 99.
  for (std::size_t i = 0; i < program.size(); ++i) program[i] = static_cast<BYTE>(1 + i % 2);
  ASSERT_TRUE(withUpdate([&](HFILE file) { return writeDiscRecordProgram(file, 6, program); }));
  EXPECT_EQ(query("CD.DB", "len(d['records'][0]['program'])"), "99");
  DiscRecordData back;
  ASSERT_TRUE(readDiscRecord(paths().db, 6, back));
  EXPECT_EQ(programLength(back.program), 99);
  // An empty program writes 99 zero bytes.
  ASSERT_TRUE(withUpdate([&](HFILE file) { return writeDiscRecordProgram(file, 6, Program{}); }));
  EXPECT_EQ(query("CD.DB", "d['records'][0]['program']"), "[]");
}

TEST_F(WritesTest, AppendThenProgramEditChangesOnlyTheAppendedRecord) {
  if (!peerReady_) return;
  const std::string first = record(0);
  const std::string second = record(1);
  const auto tracks = tracksOf({{5, 0, 0}, {6, 0, 0}});
  const DWORD offset = withUpdate([&](HFILE file) {
    return appendDiscRecord(file, text<kTitleBytes>("Untitled"), DiscIdText{}, Program{}, tracks);
  });
  // 0 is the value appendDiscRecord returns when it fails.
  ASSERT_NE(offset, 0u);
  Program program{};
  program[0] = 2;
  program[1] = 2;
  program[2] = 1;
  // Writes at the new record's offset, so the records before it must stay byte for byte the same.
  ASSERT_TRUE(withUpdate([&](HFILE file) { return writeDiscRecordProgram(file, offset, program); }));
  EXPECT_EQ(record(0), first);
  EXPECT_EQ(record(1), second);
  EXPECT_EQ(query("CD.DB", "(d['records'][2]['offset'], d['records'][2]['program'])"),
            "(" + std::to_string(offset) + ", [2, 2, 1])");
}

TEST_F(WritesTest, DeleteMarksOnlyTheFlag) {
  if (!peerReady_) return;
  const std::string second = record(1);
  // Only the flag byte at offset + 2 is written. Title and program stay, and the record drops out
  // of the live list.
  ASSERT_TRUE(withUpdate([&](HFILE file) { return markDiscRecordDeleted(file, 6); }));
  EXPECT_EQ(query("CD.DB", "(d['records'][0]['deleted'], d['records'][0]['title'], d['records'][0]['program'])"),
            "(True, 'Known', [2, 1])");
  EXPECT_EQ(record(1), second);
  EXPECT_EQ(listLiveRecords(paths().db).size(), 1u);
}

TEST_F(WritesTest, AppendOnAFullDiskLeavesNoPartialRecord) {
  if (!peerReady_) return;
  const auto before = bytes("CD.DB");
  // Writes to drive C are set to fail after 100, so the append cannot complete. The limit is
  // lifted before the checks read the file.
  px::setDriveWriteFailAfter('C', 100);
  const DWORD offset = withUpdate([&](HFILE file) {
    return appendDiscRecord(file, text<kTitleBytes>("Untitled"), DiscIdText{}, Program{}, tracksOf({{1, 0, 0}}));
  });
  px::setDriveWriteFailAfter('C', std::nullopt);
  EXPECT_EQ(offset, 0u);
  // The failed append leaves the file at its old size, with no partial record at the end.
  EXPECT_EQ(bytes("CD.DB").size(), before.size());
  EXPECT_EQ(query("CD.DB", "d['end'] == d['size']"), "True");
}

}  // namespace
}  // namespace discdeck::db::testing
