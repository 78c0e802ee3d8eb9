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

namespace {

std::uint64_t bigEndian64(const BYTE* p) {
  return std::uint64_t{p[0]} << 56 | std::uint64_t{p[1]} << 48 | std::uint64_t{p[2]} << 40 |
         std::uint64_t{p[3]} << 32 | std::uint64_t{p[4]} << 24 | std::uint64_t{p[5]} << 16 |
         std::uint64_t{p[6]} << 8 | std::uint64_t{p[7]};
}

}  // namespace

void BitReader::refill() {
  if (chunk_end_ - chunk_position_ >= sizeof(bits_)) {
    // Eight bytes at once; the whole bytes that fit are taken. The top bits of the next byte
    // land below them, where the next refill puts that same byte again.
    bits_ |= bigEndian64(chunk_.data() + chunk_position_) >> bits_held_;
    const unsigned taken_bytes = (64 - bits_held_) / 8;
    chunk_position_ += taken_bytes;
    bits_held_ += 8 * taken_bytes;
    return;
  }
  while (bits_held_ <= 56) {
    bits_ |= static_cast<std::uint64_t>(nextByte()) << (56 - bits_held_);
    bits_held_ += 8;
  }
}

}  // namespace install::arj
