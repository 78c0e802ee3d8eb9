/*
 * Two stores back an MmioFile. FileStore wraps a DOS file and seeks before every read or write.
 * MemoryStore wraps a byte block with a size and a capacity. MmioFile passes absolute 64-bit
 * offsets and tracks the position itself, so no store relies on a position of its own.
 */
#include "platform/kernel/files.h"
#include "platform/mmsystem/mmiofile.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace px::mm {

namespace {

constexpr std::int64_t kMaxOffset = std::numeric_limits<LONG>::max();

class FileStore : public MmioStore {
 public:
  explicit FileStore(HFILE file) : file_(file) {}
  // Closing in the destructor releases the DOS handle even when a store is dropped without close,
  // for example when adopt fails.
  ~FileStore() override { close(); }

  long read(std::int64_t offset, char* out, long bytes) override {
    if (!moveTo(offset)) return -1;
    return _hread(file_, out, bytes);
  }
  long write(std::int64_t offset, const char* data, long bytes) override {
    if (!moveTo(offset)) return -1;
    return _hwrite(file_, data, bytes);
  }
  // Seeking to the end (origin 2) yields the size. This leaves the file pointer at the end, which
  // does no harm because every read and write seeks first.
  std::int64_t size() override {
    if (file_ == HFILE_ERROR) return -1;
    return _llseek(file_, 0, 2);
  }
  // HFILE_ERROR marks the store as closed, so a second close returns true without calling _lclose.
  bool close() override {
    if (file_ == HFILE_ERROR) return true;
    const bool ok = _lclose(file_) != HFILE_ERROR;
    file_ = HFILE_ERROR;
    return ok;
  }

 private:
  bool moveTo(std::int64_t offset) {
    if (file_ == HFILE_ERROR || offset < 0 || offset > kMaxOffset) return false;
    // A seek that lands anywhere other than the requested offset counts as a failure.
    return _llseek(file_, static_cast<LONG>(offset), 0) == offset;
  }
  HFILE file_;
};

class MemoryStore : public MmioStore {
 public:
  // A negative size becomes 0. With a null block, the store owns a zeroed block of that size, so
  // reads inside it return zeros.
  MemoryStore(char* block, LONG size_bytes, DWORD growStep_bytes)
      : block_(block), size_(std::max<LONG>(size_bytes, 0)), capacity_(size_), growStep_(growStep_bytes) {
    if (!block_) {
      own_.assign(static_cast<std::size_t>(capacity_), '\0');
      block_ = own_.data();
    }
  }
  long read(std::int64_t offset, char* out, long bytes) override {
    if (offset < 0 || bytes < 0) return -1;
    // Reading at or past the end returns 0 bytes rather than an error.
    if (offset >= size_) return 0;
    const long n = static_cast<long>(std::min<std::int64_t>(bytes, size_ - offset));
    std::memcpy(out, block_ + offset, static_cast<std::size_t>(n));
    return n;
  }
  long write(std::int64_t offset, const char* data, long bytes) override {
    if (offset < 0 || bytes < 0 || offset > kMaxOffset) return -1;
    const std::int64_t end = offset + bytes;
    // grow may do nothing, for a caller's block or a zero step, and then the write is cut at the
    // capacity, possibly to 0 bytes. For example, with capacity 10 and step 16, a 30-byte write at
    // offset 5 needs 35, so capacity becomes 42.
    if (end > capacity_) grow(end);
    const std::int64_t room = std::max<std::int64_t>(0, capacity_ - offset);
    const long n = static_cast<long>(std::min<std::int64_t>(bytes, room));
    if (n > 0) std::memcpy(block_ + offset, data, static_cast<std::size_t>(n));
    // The size only ever grows, so a write inside the data never shrinks it.
    size_ = static_cast<LONG>(std::max<std::int64_t>(size_, offset + n));
    return n;
  }
  std::int64_t size() override { return size_; }
  bool isMemory() const override { return true; }

 private:
  // Only a block of our own can move; the caller's block stays as it was handed over.
  void grow(std::int64_t needed) {
    // A block_ that is not own_.data() is the caller's block, which is never resized.
    if (growStep_ == 0 || block_ != own_.data() || needed > kMaxOffset) return;
    std::int64_t capacity = capacity_;
    while (capacity < needed) capacity += growStep_;
    capacity = std::min(capacity, kMaxOffset);
    own_.resize(static_cast<std::size_t>(capacity), '\0');
    block_ = own_.data();
    capacity_ = static_cast<LONG>(capacity);
  }

  std::vector<char> own_;
  char* block_;
  LONG size_;
  LONG capacity_;
  DWORD growStep_;
};

}  // namespace

std::unique_ptr<MmioStore> makeFileStore(HFILE file) { return std::make_unique<FileStore>(file); }

std::unique_ptr<MmioStore> makeMemoryStore(char* block, LONG size_bytes, DWORD growStep_bytes) {
  return std::make_unique<MemoryStore>(block, size_bytes, growStep_bytes);
}

}  // namespace px::mm
