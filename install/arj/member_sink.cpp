/*
 * Folds each decoded block into the member's CRC-32 before any output, then writes it as it is or,
 * for bit-7 clearing, as masked copies through a 4096-byte buffer.
 */
#include "install/arj/member_sink.h"

#include <array>

namespace install::arj {

bool MemberSink::emit(std::span<const BYTE> block) {
  crc_ = updateCrc32(crc_, block);
  if (output_ == nullptr) return true;
  if (!clear_bit7_) return output_->write(block);
  std::array<BYTE, 4096> stripped{};
  while (!block.empty()) {
    const std::size_t count = std::min(block.size(), stripped.size());
    for (std::size_t i = 0; i < count; ++i) stripped[i] = block[i] & 0x7F;
    // A refused chunk ends the block at once; its later chunks are never written.
    if (!output_->write(std::span<const BYTE>(stripped).first(count))) return false;
    block = block.subspan(count);
  }
  return true;
}

}  // namespace install::arj
