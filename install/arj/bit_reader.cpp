#include "install/arj/bit_reader.h"

#include <algorithm>

namespace install::arj {

BitReader::BitReader(ArchiveInput& input, DWORD compressed_bytes)
    : input_(input), compressed_left_bytes_(compressed_bytes) {
  refill();
}

BYTE BitReader::nextByte() {
  if (chunk_position_ == chunk_end_) {
    const std::size_t wanted = std::min<std::size_t>(chunk_.size(), compressed_left_bytes_);
    chunk_end_ = wanted == 0 ? 0 : input_.read(std::span<BYTE>(chunk_).first(wanted));
    chunk_position_ = 0;
    compressed_left_bytes_ -= static_cast<DWORD>(chunk_end_);
    if (chunk_end_ < wanted) compressed_left_bytes_ = 0;  // the file ended early
    if (chunk_end_ == 0) {
      ++zero_bytes_fed_;
      return 0;
    }
  }
  return chunk_[chunk_position_++];
}

void BitReader::refill() {
  while (bits_held_ <= 56) {
    bits_ |= static_cast<std::uint64_t>(nextByte()) << (56 - bits_held_);
    bits_held_ += 8;
  }
}

}  // namespace install::arj
