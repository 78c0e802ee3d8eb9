/*
 * Gathers bytes into block_ and writes each full block of kBlockBytes at once; flush writes
 * whatever partial block is left. After one short write, failed_ stays set and every later call
 * returns false without writing.
 */
#include "install/engine/slot_writer.h"

namespace install::engine {

bool SlotWriter::write(std::span<const BYTE> bytes) {
  while (!bytes.empty() && !failed_) {
    const std::size_t room = kBlockBytes - block_.size();
    const std::size_t taken = std::min(room, bytes.size());
    block_.insert(block_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
    bytes = bytes.subspan(taken);
    if (block_.size() == kBlockBytes) flush();
  }
  return !failed_;
}

bool SlotWriter::flush() {
  if (!failed_ && !block_.empty()) {
    failed_ = slots_.WriteFileSlot(block_.data(), 1, block_.size(), slot_) != block_.size();
    // The block is dropped even when its write fell short.
    block_.clear();
  }
  return !failed_;
}

}  // namespace install::engine
