// Where the bytes of a bitmap file come from: an open DOS file, or memory (tests and the
// fuzz target read the same code from a buffer).
#pragma once

#include "platform/core/types.h"

#include <cstdint>
#include <span>
#include <vector>

namespace rack {

class DibSource {
 public:
  virtual ~DibSource() = default;
  // Bytes read (0 at the end), or -1 on an error.
  virtual long read(void* buffer, long bytes) = 0;
  // The new position, or -1 (origin 0 start, 1 current, 2 end).
  virtual long seek(long offset, int origin) = 0;
};

class FileSource final : public DibSource {
 public:
  explicit FileSource(HFILE file) : file_(file) {}
  long read(void* buffer, long bytes) override;
  long seek(long offset, int origin) override;

 private:
  HFILE file_;
};

class MemorySource final : public DibSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  long read(void* buffer, long bytes) override;
  long seek(long offset, int origin) override;
  // How many read calls there were and how big each asked (for the 32 KB pieces).
  const std::vector<long>& reads() const { return reads_; }

 private:
  std::span<const std::uint8_t> bytes_;
  long position_ = 0;
  std::vector<long> reads_;
};

}  // namespace rack
