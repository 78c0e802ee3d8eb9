// The block a file-backed buffer's bytes pass through on their way to another file.
#pragma once

#include "wavedeck/store/wave_store.h"

#include <cstdint>

namespace wavedeck::store {

// A movable global block, locked while it lives. It is no larger than the bytes to move and at
// most kBounceBlockBytes; when the heap cannot give that much, it takes the largest half,
// quarter, ... the heap can give, so a copy still runs, in smaller steps, on a nearly full
// heap. data() is nullptr when not even one byte could be had.
class BounceBlock {
 public:
  explicit BounceBlock(std::uint64_t bytesToMove);
  ~BounceBlock();
  BounceBlock(const BounceBlock&) = delete;
  BounceBlock& operator=(const BounceBlock&) = delete;

  BYTE* data() const { return data_; }
  // The bytes one step moves; 0 when there is no block.
  DWORD size() const { return size_; }

 private:
  HGLOBAL block_ = 0;
  BYTE* data_ = nullptr;
  DWORD size_ = 0;
};

}  // namespace wavedeck::store
