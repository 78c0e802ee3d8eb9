/*
 * Maps anonymous zeroed memory, giving sizes from kHugePageBytes on an oversized mapping that is
 * trimmed to a 2 MB-aligned block and advised for huge pages; smaller sizes are mapped as asked.
 * Callers size requests with mappedSize and unmap with that same size.
 */
#include "platform/kernel/pagemap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace px {
namespace {

std::size_t roundUp(std::size_t value, std::size_t unit) { return (value + unit - 1) / unit * unit; }

}  // namespace

std::size_t mappedSize(std::size_t bytes) {
  // For example, 3 MB rounds to 4 MB, and 10000 bytes with a 4096-byte page rounds to 12288.
  return roundUp(bytes, bytes >= kHugePageBytes ? kHugePageBytes : static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
}

std::byte* mapZeroed(std::size_t bytes) {
  const bool huge = bytes >= kHugePageBytes;
  // One extra huge page ensures that a 2 MB boundary falls inside the span, so a 4 MB request maps
  // 6 MB.
  const std::size_t span = huge ? bytes + kHugePageBytes : bytes;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  auto* start = static_cast<std::byte*>(raw);
  if (!huge) return start;
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  // If mmap returns an address 0x1000 past a 2 MB boundary, head is 2 MB minus 0x1000 and the tail
  // after the aligned 4 MB is 0x1000. Both are unmapped, so only the aligned block stays.
  const std::size_t head = roundUp(address, kHugePageBytes) - address;
  if (head > 0) munmap(start, head);
  const std::size_t tail = span - head - bytes;
  if (tail > 0) munmap(start + head + bytes, tail);
  madvise(start + head, bytes, MADV_HUGEPAGE);
  return start + head;
}

void unmap(std::byte* start, std::size_t bytes) {
  if (start != nullptr) munmap(start, bytes);
}

}  // namespace px
