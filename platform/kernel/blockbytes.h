// The bytes of one global or local memory block, for memory.cpp (not a program interface).
//
// A block's contents are a written prefix followed by a pending region that reads as one filler
// byte (0xCC, or zero for a zero-initialised block). The filler is written only when expose()
// hands the bytes out, so a block that is made and freed without ever being locked costs no
// page of memory, however large. Large blocks come straight from anonymous mappings, which read
// as zero until first written (so a pending zero fill costs nothing there); from 2 MB on they
// are asked to sit on huge pages, so their first touch takes few page faults.
#pragma once

#include <cstddef>
#include <cstdint>

namespace px {

class BlockBytes {
 public:
  BlockBytes() = default;
  ~BlockBytes();
  BlockBytes(const BlockBytes&) = delete;
  BlockBytes& operator=(const BlockBytes&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Where the bytes are (nullptr when there are none), to tell which block holds a pointer.
  const std::byte* address() const { return data_; }

  // Sets the size. Bytes past the old size read as `fill`; shrinking, or growing within the
  // storage already held, keeps the bytes in place.
  void resize(std::size_t size_bytes, std::byte fill);
  // Gives the storage back: the size becomes 0.
  void clear();
  // Writes what is still pending and returns the bytes, which the caller may then read and
  // write in full.
  std::byte* expose();

 private:
  void writePending();
  void reserve(std::size_t capacity_bytes);
  void release();
  void guardTail();

  std::byte* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool mapped_ = false;          // storage is an anonymous mapping, not from operator new
  std::size_t written_ = 0;      // bytes [0, written_) hold their contents
  std::byte pending_{0};         // what bytes [written_, size_) read as
  std::size_t zeroFrom_ = 0;     // bytes [zeroFrom_, capacity_) are known to be zero
};

// The bytes all blocks have written so far (fillers and copies): a block made and freed
// without a lock adds nothing.
std::uint64_t blockBytesWritten();

}  // namespace px
