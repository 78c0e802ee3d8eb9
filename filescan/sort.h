// Sorting the browse list: the order of two entries by each key and direction, and the
// quicksort over the index that leaves the entries where they are.
#pragma once

#include "filescan/file_entry.h"

#include <vector>

namespace filescan {

// The ids of the dialog's key and direction buttons.
enum class SortKey : WORD { Name = 148, Type = 149, Size = 150, DateTime = 151 };
enum class SortDirection : WORD { Ascending = 155, Descending = 156 };

// Whether `a` goes before `b`. Names and extensions compare as lstrcmp does; DOS dates are
// compared unsigned, so years from 2044 on sort after earlier ones.
bool goesBefore(const FileEntry& a, const FileEntry& b, SortKey key, SortDirection direction);

// Sorts `index` (entry numbers) by the entries it names. The larger part of each partition
// waits on the range stack and the smaller is sorted at once, so at most log2(count) ranges
// ever wait; FALSE only if the 25-range stack would overflow, with the index as far as it got.
bool sortIndex(std::vector<WORD>& index, const std::vector<FileEntry>& entries, SortKey key,
               SortDirection direction);

}  // namespace filescan
