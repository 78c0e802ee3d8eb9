// Bits of one member's compressed data, most significant first. After the compressed size is
// used up, zero bytes are fed; once more zero bytes have been fed than the buffer can hold,
// the decoder has consumed bits the member does not have and `overrun` says so.
#pragma once

#include "install/arj/archive_io.h"

#include <array>
#include <cstdint>

namespace install::arj {

class BitReader {
 public:
  static constexpr std::size_t kInputChunkBytes = 4096;

  BitReader(ArchiveInput& input, DWORD compressed_bytes);

  // The next 16 bits without consuming them.
  unsigned peek16() const { return static_cast<unsigned>(bits_ >> 48); }
  void skip(unsigned count) {
    bits_ <<= count;
    bits_held_ -= count;
    if (bits_held_ < 16) refill();
  }
  // The next `count` bits (at most 16) as a number.
  unsigned take(unsigned count) {
    const unsigned value = count == 0 ? 0 : static_cast<unsigned>(bits_ >> (64 - count));
    skip(count);
    return value;
  }
  bool overrun() const { return zero_bytes_fed_ > sizeof(bits_); }

 private:
  void refill();
  BYTE nextByte();

  ArchiveInput& input_;
  DWORD compressed_left_bytes_ = 0;
  std::uint64_t bits_ = 0;   // valid bits at the top; below them zeros or the stream's next bits
  unsigned bits_held_ = 0;
  std::size_t zero_bytes_fed_ = 0;
  std::array<BYTE, kInputChunkBytes> chunk_{};
  std::size_t chunk_position_ = 0;
  std::size_t chunk_end_ = 0;
};

}  // namespace install::arj
