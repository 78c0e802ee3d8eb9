// The browse list's sort: each key and direction over one fixture, a middle-pivot killer
// that needs no more than the range stack, and dates past 2043.
#include "filescan/sort.h"

#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <numeric>

namespace filescan {
namespace {

// The same packing as the formatter tests. Any year from 2044 on sets bit 15.
WORD dosDate(int year, int month, int day) { return static_cast<WORD>(((year - 1980) << 9) | (month << 5) | day); }

// Every entry shares C:\SND\, so the directory never decides an order, and the time defaults to 0.
FileEntry entry(const char* name, const char* extension, DWORD size, WORD date, WORD time = 0) {
  return FileEntry{"C:\\SND\\", name, extension, size, date, time};
}

// The identity permutation, in scan order. The indices are WORDs, so n must stay at or below
// 65,536.
std::vector<WORD> scanOrder(std::size_t n) {
  std::vector<WORD> index(n);
  std::iota(index.begin(), index.end(), 0);
  return index;
}

// Passes when no element goes strictly before the one ahead of it, so ties in either order are
// accepted. An index with fewer than two elements always passes.
bool sortedBy(const std::vector<WORD>& index, const std::vector<FileEntry>& e, SortKey key, SortDirection d) {
  for (std::size_t i = 1; i < index.size(); ++i)
    if (goesBefore(e[index[i]], e[index[i - 1]], key, d)) return false;
  return true;
}

using SortTest = px::testing::MachineTest;

TEST_F(SortTest, EachKeyAndDirectionOverOneFixture) {
  // The fixture holds deliberate ties: drum. and Alpha. are both 5000 bytes, drum. and bass. share
  // a date that only the time (10) separates, and alpha. and Alpha. differ only in case. Where a
  // tie could land at an end, that end is left unchecked (nullptr).
  const std::vector<FileEntry> files = {
      entry("drum.", "wav", 5000, dosDate(1995, 6, 30)),  entry("readme", "", 120, dosDate(1994, 1, 2)),
      entry("bass.", "voc", 99'999, dosDate(1995, 6, 30), 10), entry("alpha.", "wav", 100'000, dosDate(1993, 3, 3)),
      entry("zeta.", "mid", 7, dosDate(1996, 12, 31)),    entry("Alpha.", "mid", 5000, dosDate(1995, 1, 1)),
  };
  struct Case {
    SortKey key;
    SortDirection direction;
    const char* first;  // name of the first entry
    const char* last;
  };
  const std::vector<Case> cases = {
      {SortKey::Name, SortDirection::Ascending, nullptr, "zeta."},
      {SortKey::Name, SortDirection::Descending, "zeta.", nullptr},
      {SortKey::Type, SortDirection::Ascending, "readme", nullptr},  // no extension first
      {SortKey::Size, SortDirection::Descending, "alpha.", "zeta."},
      {SortKey::Size, SortDirection::Ascending, "zeta.", "alpha."},
      {SortKey::DateTime, SortDirection::Ascending, "alpha.", "zeta."},
      {SortKey::DateTime, SortDirection::Descending, "zeta.", "alpha."},
  };
  runInTask([&] {
    for (const Case& c : cases) {
      std::vector<WORD> index = scanOrder(files.size());
      // An ASSERT inside the lambda returns from the lambda only, so a false result skips the
      // remaining cases but not the rest of the test.
      ASSERT_TRUE(sortIndex(index, files, c.key, c.direction));
      EXPECT_TRUE(sortedBy(index, files, c.key, c.direction)) << static_cast<int>(c.key);
      if (c.first) {
        EXPECT_EQ(files[index.front()].name, c.first) << static_cast<int>(c.key);
      }
      if (c.last) {
        EXPECT_EQ(files[index.back()].name, c.last) << static_cast<int>(c.key);
      }
    }
    // Within one extension the names are in order.
    std::vector<WORD> index = scanOrder(files.size());
    sortIndex(index, files, SortKey::Type, SortDirection::Ascending);
    std::vector<std::string> wavs;
    for (WORD i : index)
      if (files[i].extension == "wav") wavs.push_back(files[i].name);
    EXPECT_EQ(wavs, (std::vector<std::string>{"alpha.", "drum."}));
  });
}

// An order that keeps moving the largest values to the pivot positions a middle-pivot sort
// visits, so its partitions come out lopsided.
std::vector<FileEntry> middlePivotKiller(std::size_t n) {
  std::vector<int> keys(n);
  std::iota(keys.begin(), keys.end(), 0);
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Place the largest remaining value at each pivot position a middle-pivot sort visits.
  for (std::size_t lo = 0; lo + 1 < n; ++lo) {
    // mid is the middle of the tail [lo, n-1]. For n = 5 the swaps turn 0 1 2 3 4 into 2 0 3 1 4.
    const std::size_t mid = (lo + n - 1) / 2;
    std::swap(order[lo], order[mid]);
  }
  std::vector<FileEntry> e;
  for (std::size_t i = 0; i < n; ++i) {
    const int k = order[i];
    char name[16];
    std::snprintf(name, sizeof name, "f%05d.", k);
    // The name is zero-padded, so name order matches k. Size and time are k itself, and the date
    // derived from k always has a valid month (1 to 12) and day (1 to 28).
    e.push_back(entry(name, "wav", static_cast<DWORD>(k), dosDate(1980 + k % 100, 1 + k % 12, 1 + k % 28), static_cast<WORD>(k)));
  }
  return e;
}

TEST_F(SortTest, AdversarialOrdersSortFullyWithinTheRangeStack) {
  std::vector<std::vector<FileEntry>> orders = {middlePivotKiller(200), middlePivotKiller(3000)};
  std::vector<FileEntry> organPipe;
  for (int i = 0; i < 2000; ++i) {
    // The values rise from 0 to 999 and then fall back, so each value appears twice.
    const int k = i < 1000 ? i : 1999 - i;
    organPipe.push_back(entry("same.", "wav", static_cast<DWORD>(k), dosDate(1995, 1, 1), static_cast<WORD>(k)));
  }
  orders.push_back(organPipe);
  // 500 identical entries, so every comparison is a tie.
  orders.push_back(std::vector<FileEntry>(500, entry("equal.", "wav", 1, dosDate(1995, 1, 1))));
  for (const std::vector<FileEntry>& files : orders) runInTask([&] {
    for (SortKey key : {SortKey::Name, SortKey::Type, SortKey::Size, SortKey::DateTime})
      for (SortDirection d : {SortDirection::Ascending, SortDirection::Descending}) {
        std::vector<WORD> index = scanOrder(files.size());
        // A false return fails the case even when the index came out sorted, so each of the eight
        // key and direction runs must both finish and be in order.
        EXPECT_TRUE(sortIndex(index, files, key, d)) << static_cast<int>(key);
        EXPECT_TRUE(sortedBy(index, files, key, d)) << static_cast<int>(key) << " " << static_cast<int>(d);
      }
  });
}

TEST_F(SortTest, DatesFrom2044SortAfterEarlierOnes) {
  // 2044-01-01 packs to 32768 and 2043-12-31 to 32671. Read as a signed 16-bit number, the first
  // would be negative; the test needs it to sort last.
  const std::vector<FileEntry> files = {entry("late.", "wav", 1, dosDate(2044, 1, 1)),
                                        entry("early.", "wav", 1, dosDate(2043, 12, 31)),
                                        entry("old.", "wav", 1, dosDate(1995, 6, 30))};
  runInTask([&] {
    std::vector<WORD> index = scanOrder(files.size());
    sortIndex(index, files, SortKey::DateTime, SortDirection::Ascending);
    EXPECT_EQ(files[index[0]].name, "old.");
    EXPECT_EQ(files[index[2]].name, "late.");
  });
}

}  // namespace
}  // namespace filescan
