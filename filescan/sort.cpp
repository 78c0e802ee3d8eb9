/*
 * Orders file entries for the browse list by name, type, size, or date and time, in either
 * direction. It sorts an index of entry numbers with an iterative quicksort whose pending ranges
 * wait on a small explicit stack. goesBefore is the only comparison the sort uses.
 */
#include "filescan/sort.h"

#include "platform/kernel/strings.h"

#include <utility>

namespace filescan {

namespace {

constexpr std::size_t kRangeStackSize = 25;

// lstrcmp of two fields, then of two more on equality.
int compareTwoStep(const std::string& a1, const std::string& b1, const std::string& a2, const std::string& b2) {
  const int first = lstrcmp(a1.c_str(), b1.c_str());
  if (first != 0) return first;
  return lstrcmp(a2.c_str(), b2.c_str());
}

// Negative when a is less than b by the key, positive when more, 0 when equal.
int compare(const FileEntry& a, const FileEntry& b, SortKey key) {
  switch (key) {
    // Names keep their trailing dot, so Name compares "drum." and similar names before it looks at
    // the extensions.
    case SortKey::Name: return compareTwoStep(a.name, b.name, a.extension, b.extension);
    case SortKey::Type: return compareTwoStep(a.extension, b.extension, a.name, b.name);
    case SortKey::Size: return a.size < b.size ? -1 : (a.size > b.size ? 1 : 0);
    case SortKey::DateTime:
      if (a.date != b.date) return a.date < b.date ? -1 : 1;
      return a.time < b.time ? -1 : (a.time > b.time ? 1 : 0);
  }
  return 0;
}

}  // namespace

bool goesBefore(const FileEntry& a, const FileEntry& b, SortKey key, SortDirection direction) {
  const int order = compare(a, b, key);
  // Equal entries go before each other in neither direction.
  return direction == SortDirection::Ascending ? order < 0 : order > 0;
}

bool sortIndex(std::vector<WORD>& index, const std::vector<FileEntry>& entries, SortKey key,
               SortDirection direction) {
  if (index.size() < 2) return true;
  std::vector<std::pair<int, int>> ranges;
  ranges.emplace_back(0, static_cast<int>(index.size()) - 1);
  auto entry = [&](int position) -> const FileEntry& { return entries[index[static_cast<std::size_t>(position)]]; };
  while (!ranges.empty()) {
    auto [lo, hi] = ranges.back();
    ranges.pop_back();
    while (hi > lo) {
      // The pivot is copied because the swaps change which entry the middle position names.
      const FileEntry pivot = entry((lo + hi) / 2);
      int i = lo;
      int j = hi;
      do {
        while (goesBefore(entry(i), pivot, key, direction)) ++i;
        while (goesBefore(pivot, entry(j), key, direction)) --j;
        if (j >= i) {
          std::swap(index[static_cast<std::size_t>(i)], index[static_cast<std::size_t>(j)]);
          ++i;
          --j;
        }
      } while (j >= i);
      // Both parts (lo, j) and (i, hi) remain: the larger waits, the smaller goes on now.
      const bool rightLarger = hi - i > j - lo;
      const std::pair<int, int> larger = rightLarger ? std::pair{i, hi} : std::pair{lo, j};
      const std::pair<int, int> smaller = rightLarger ? std::pair{lo, j} : std::pair{i, hi};
      // A part with one entry or none is already sorted and never waits on the stack.
      if (larger.first < larger.second) {
        if (ranges.size() >= kRangeStackSize) return false;
        ranges.push_back(larger);
      }
      lo = smaller.first;
      hi = smaller.second;
    }
  }
  return true;
}

}  // namespace filescan
