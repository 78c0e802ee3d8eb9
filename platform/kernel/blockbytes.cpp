#include "platform/kernel/blockbytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace px {
namespace {

// From this size a block's storage is its own anonymous mapping.
constexpr std::size_t kMappedFromBytes = 256 * 1024;
// From this size the mapping is aligned to and asked for transparent huge pages.
constexpr std::size_t kHugePageBytes = 2 * 1024 * 1024;

std::atomic<std::uint64_t> bytesWritten{0};

void countWritten(std::size_t bytes) { bytesWritten.fetch_add(bytes, std::memory_order_relaxed); }

std::size_t roundUp(std::size_t value, std::size_t unit) { return (value + unit - 1) / unit * unit; }

// Under AddressSanitizer the unused tail of a block's storage is out of bounds for the program.
void markUsable(const std::byte* start, std::size_t bytes, bool usable) {
#if defined(__SANITIZE_ADDRESS__)
  if (bytes == 0) return;
  if (usable) {
    ASAN_UNPOISON_MEMORY_REGION(start, bytes);
  } else {
    ASAN_POISON_MEMORY_REGION(start, bytes);
  }
#else
  (void)start;
  (void)bytes;
  (void)usable;
#endif
}

// An anonymous mapping of `bytes` (a multiple of the page size), or nullptr. Sizes of huge
// pages get a huge-page-aligned mapping and the advice to back it with huge pages; where the
// kernel refuses the advice the mapping stays on ordinary pages.
std::byte* mapZeroed(std::size_t bytes) {
  const bool huge = bytes >= kHugePageBytes;
  const std::size_t span = huge ? bytes + kHugePageBytes : bytes;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  auto* start = static_cast<std::byte*>(raw);
  if (!huge) return start;
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  const std::size_t head = roundUp(address, kHugePageBytes) - address;
  if (head > 0) munmap(start, head);
  const std::size_t tail = span - head - bytes;
  if (tail > 0) munmap(start + head + bytes, tail);
  madvise(start + head, bytes, MADV_HUGEPAGE);
  return start + head;
}

}  // namespace

std::uint64_t blockBytesWritten() { return bytesWritten.load(std::memory_order_relaxed); }

BlockBytes::~BlockBytes() { release(); }

void BlockBytes::resize(std::size_t size_bytes, std::byte fill) {
  if (size_bytes <= size_) {
    size_ = size_bytes;
    written_ = std::min(written_, size_bytes);
    guardTail();
    return;
  }
  // The pending region holds one filler; a different one for the growth writes the old first.
  if (written_ < size_ && pending_ != fill) writePending();
  if (written_ == size_) pending_ = fill;
  if (size_bytes > capacity_) reserve(std::max(size_bytes, 2 * size_));
  size_ = size_bytes;
  guardTail();
}

void BlockBytes::clear() {
  release();
  data_ = nullptr;
  size_ = capacity_ = written_ = zeroFrom_ = 0;
  mapped_ = false;
  pending_ = std::byte{0};
}

std::byte* BlockBytes::expose() {
  writePending();
  return data_;
}

void BlockBytes::writePending() {
  if (written_ < size_) {
    // Zeros already stand in the untouched part of a fresh mapping.
    const std::size_t end = pending_ == std::byte{0} ? std::min(size_, std::max(zeroFrom_, written_)) : size_;
    std::memset(data_ + written_, static_cast<int>(pending_), end - written_);
    countWritten(end - written_);
    written_ = size_;
  }
  // From here the caller may write anywhere in the block.
  zeroFrom_ = std::max(zeroFrom_, size_);
}

// Moves the written bytes into storage of at least `capacity_bytes`; throws std::bad_alloc
// when the system has no room.
void BlockBytes::reserve(std::size_t capacity_bytes) {
  std::byte* fresh = nullptr;
  bool mapped = capacity_bytes >= kMappedFromBytes;
  if (mapped) {
    capacity_bytes = roundUp(capacity_bytes, capacity_bytes >= kHugePageBytes
                                                 ? kHugePageBytes
                                                 : static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
    fresh = mapZeroed(capacity_bytes);
    if (fresh == nullptr) throw std::bad_alloc();
  } else {
    fresh = static_cast<std::byte*>(::operator new(capacity_bytes));
  }
  if (written_ > 0) {
    std::memcpy(fresh, data_, written_);
    countWritten(written_);
  }
  release();
  data_ = fresh;
  capacity_ = capacity_bytes;
  mapped_ = mapped;
  zeroFrom_ = mapped ? written_ : capacity_bytes;
}

void BlockBytes::release() {
  if (data_ == nullptr) return;
  markUsable(data_, capacity_, true);
  if (mapped_) {
    munmap(data_, capacity_);
  } else {
    ::operator delete(data_);
  }
}

void BlockBytes::guardTail() {
  if (data_ == nullptr) return;
  markUsable(data_, size_, true);
  markUsable(data_ + size_, capacity_ - size_, false);
}

}  // namespace px
