// Anonymous page mappings for large blocks of memory (global blocks, big pixel surfaces). A
// mapping reads as zero until first written and goes back to the system whole when unmapped.
// From 2 MB on it is aligned to and advised for transparent huge pages, so its first touch
// takes one page fault per 2 MB instead of one per 4 KB; where the kernel refuses the advice
// the mapping stays on ordinary pages.
#pragma once

#include <cstddef>

namespace px {

constexpr std::size_t kHugePageBytes = 2 * 1024 * 1024;

// `bytes` rounded up to whole pages: huge pages from kHugePageBytes on, else ordinary ones.
std::size_t mappedSize(std::size_t bytes);
// A zeroed mapping of `bytes` (a size mappedSize gave), or nullptr when the system has no room.
std::byte* mapZeroed(std::size_t bytes);
// Gives back a mapping mapZeroed made, with the size it was asked for.
void unmap(std::byte* start, std::size_t bytes);

}  // namespace px
