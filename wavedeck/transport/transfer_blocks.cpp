// The four transfer blocks: allocated when the main window is made, freed at exit.
#include "wavedeck/transport/transfer_blocks.h"

#include "platform/kernel/memory.h"

namespace wavedeck {

namespace {

constexpr UINT kBlockFlags = GMEM_MOVEABLE | GMEM_SHARE;

// Setting the handle to zero after freeing it makes a second FreeTransferBlocks a no-op for that
// handle.
void FreeHandle(HGLOBAL& handle) {
  if (handle) GlobalFree(handle);
  handle = 0;
}

}  // namespace

BOOL AllocTransferBlocks(HWND) {
  for (TransferBlock& block : transferBlocks()) {
    block.data = GlobalAlloc(kBlockFlags, kBlockDataBytes);
    // Each allocation runs only if the one before it succeeded, so a zero owner handle marks any
    // failure in this block; the free that follows also releases every block allocated earlier.
    if (block.data) block.header = GlobalAlloc(kBlockFlags | GMEM_ZEROINIT, kWaveHeaderBytes);
    if (block.header) block.owner = GlobalAlloc(kBlockFlags | GMEM_ZEROINIT, kOwnerRecordBytes);
    if (!block.owner) {
      FreeTransferBlocks();
      return 0;
    }
  }
  return 1;
}

void FreeTransferBlocks() {
  for (TransferBlock& block : transferBlocks()) {
    // Handles are freed in the reverse order of their allocation.
    FreeHandle(block.owner);
    FreeHandle(block.header);
    FreeHandle(block.data);
  }
}

WAVEHDR* LockBlockHeader(const TransferBlock& block) {
  void* p = block.header ? GlobalLock(block.header) : nullptr;
  // Each lock builds a zeroed WAVEHDR in place, so the header starts clean every time it is
  // locked.
  return p ? new (p) WAVEHDR{} : nullptr;
}

TransferBlockOwner* LockBlockOwner(const TransferBlock& block) {
  void* p = block.owner ? GlobalLock(block.owner) : nullptr;
  return static_cast<TransferBlockOwner*>(p);
}

char* LockBlockData(const TransferBlock& block) {
  return static_cast<char*>(block.data ? GlobalLock(block.data) : nullptr);
}

void UnlockBlocksOf(const WAVEHDR* header) {
  if (!header) return;
  const auto ownerHandle = static_cast<HGLOBAL>(header->dwUser);
  auto* owner = static_cast<TransferBlockOwner*>(ownerHandle ? GlobalLock(ownerHandle) : nullptr);
  if (!owner) return;
  // The handles are copied first because the owner lock is dropped right after; then each named
  // block gets one unlock.
  const TransferBlockOwner handles = *owner;
  GlobalUnlock(ownerHandle);  // the lock just taken
  for (HGLOBAL handle : {handles.data, handles.header, handles.self})
    if (handle) GlobalUnlock(handle);
}

int FindBlockOfHeader(const WAVEHDR* header) {
  if (!header) return -1;
  for (int i = 0; i < kTransferBlockCount; ++i) {
    const TransferBlock& block = transferBlocks()[static_cast<std::size_t>(i)];
    // GlobalHandle maps the header's address back to its memory handle, which is then compared
    // with each block's header handle.
    if (block.header && GlobalHandle(header) == block.header) return i;
  }
  return -1;
}

}  // namespace wavedeck
