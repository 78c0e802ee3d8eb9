// The small reader and writer interface the SZDD expander works over, so that the Win16 LZ
// calls (on HFILEs), the tests (in memory) and the tools (host files) feed it alike.
#pragma once

#include "platform/core/types.h"

#include <cstddef>
#include <span>
#include <vector>

namespace px::lz {

class ByteReader {
 public:
  virtual ~ByteReader() = default;
  // Up to `into.size()` bytes; 0 at the end of the data, negative on a read error.
  virtual long read(std::span<BYTE> into) = 0;
  // Moves to `offset_bytes` from the start; false when that is not possible.
  virtual bool seek(DWORD offset_bytes) = 0;
};

class ByteWriter {
 public:
  virtual ~ByteWriter() = default;
  // All of `bytes` or false.
  virtual bool write(std::span<const BYTE> bytes) = 0;
};

// Reads from bytes held by the caller.
class MemoryReader final : public ByteReader {
 public:
  explicit MemoryReader(std::span<const BYTE> data) : data_(data) {}
  long read(std::span<BYTE> into) override;
  bool seek(DWORD offset_bytes) override;

 private:
  std::span<const BYTE> data_;
  std::size_t position_ = 0;
};

// Collects what is written, optionally refusing writes beyond a limit.
class MemoryWriter final : public ByteWriter {
 public:
  MemoryWriter() = default;
  explicit MemoryWriter(std::size_t limit_bytes) : limit_bytes_(limit_bytes) {}
  bool write(std::span<const BYTE> bytes) override;
  const std::vector<BYTE>& bytes() const { return bytes_; }

 private:
  std::vector<BYTE> bytes_;
  std::size_t limit_bytes_ = static_cast<std::size_t>(-1);
};

}  // namespace px::lz
