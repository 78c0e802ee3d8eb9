// Writes to a file slot in blocks of 64 KB: the platform's streams write straight through,
// so small chunks (the copy engine's 256 bytes, the stored-member copy's 4 KB) are gathered
// here first. A failed or short block write makes every later call fail.
#pragma once

#include "install/profile/file_slots.h"

#include "platform/core/types.h"

#include <span>
#include <vector>

namespace install::engine {

class SlotWriter {
 public:
  static constexpr std::size_t kBlockBytes = 64 * 1024;

  SlotWriter(profile::FileSlots& slots, int slot) : slots_(slots), slot_(slot) { block_.reserve(kBlockBytes); }

  // False once a block could not be written whole.
  bool write(std::span<const BYTE> bytes);
  bool flush();

 private:
  profile::FileSlots& slots_;
  int slot_;
  std::vector<BYTE> block_;
  bool failed_ = false;
};

}  // namespace install::engine
