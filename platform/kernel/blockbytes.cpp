#include "platform/kernel/blockbytes.h"

#include "platform/kernel/pagemap.h"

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
std::atomic<std::uint64_t> bytesWritten{0};

void countWritten(std::size_t bytes) { bytesWritten.fetch_add(bytes, std::memory_order_relaxed); }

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
    capacity_bytes = mappedSize(capacity_bytes);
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
    unmap(data_, capacity_);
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
