// The bounce block of file-to-file copies and saves.
#include "wavedeck/store/bounce_block.h"

#include "platform/kernel/memory.h"

namespace wavedeck::store {

// An empty copy still asks for one byte; halving by integer division, 1000 tries 1000, 500, 250, …
// 3, 1, then stops at 0 with no block.
BounceBlock::BounceBlock(std::uint64_t bytesToMove) {
  DWORD wanted = bytesToMove < kBounceBlockBytes ? static_cast<DWORD>(bytesToMove) : kBounceBlockBytes;
  if (wanted == 0) wanted = 1;
  for (; wanted > 0; wanted /= 2) {
    block_ = GlobalAlloc(GMEM_MOVEABLE, wanted);
    if (block_ != 0) break;
  }
  if (block_ == 0) return;
  data_ = static_cast<BYTE*>(GlobalLock(block_));
  // A block that will not lock keeps size_ 0 and data_ null, yet the destructor still frees it.
  if (data_ != nullptr) size_ = wanted;
}

BounceBlock::~BounceBlock() {
  if (block_ == 0) return;
  GlobalUnlock(block_);
  GlobalFree(block_);
}

}  // namespace wavedeck::store
