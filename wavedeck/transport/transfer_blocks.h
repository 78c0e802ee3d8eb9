// The four rotating sample blocks shared by playback, recording and, as scratch memory, the
// edit commands and effects. Each block is three shareable movable global blocks: 65,530
// bytes of sample data, one wave header and a 6-byte owner record naming the three handles.
// The header's user value is the owner record's handle, so that a header returned by the
// device gives back what to unlock. A buffer held in memory plays from the first block's
// header and owner record with its own memory as data (the owner record then names no data
// block).
#pragma once

#include "platform/core/types.h"
#include "platform/mmsystem/wave.h"

#include <array>
#include <cstdint>

namespace wavedeck {

inline constexpr int kTransferBlockCount = 4;
inline constexpr DWORD kBlockDataBytes = 65530;
inline constexpr DWORD kWaveHeaderBytes = sizeof(WAVEHDR);  // 32 bytes with 16-bit pointers
inline constexpr DWORD kOwnerRecordBytes = 6;  // three 16-bit handles

// The owner record: the handles of the record itself, of the header and of the data block.
struct TransferBlockOwner {
  HGLOBAL self = 0;
  HGLOBAL header = 0;
  HGLOBAL data = 0;
};

struct TransferBlock {
  HGLOBAL data = 0;
  HGLOBAL header = 0;
  HGLOBAL owner = 0;
};

using TransferBlocks = std::array<TransferBlock, kTransferBlockCount>;

// The recorder's four blocks (all handles 0 before AllocTransferBlocks and after
// FreeTransferBlocks).
TransferBlocks& transferBlocks();

// Allocates the twelve blocks (per block: data, header, owner record). Answers 1 when all
// were allocated; on a failure frees what it allocated and answers 0.
BOOL AllocTransferBlocks(HWND window);

// Frees the twelve blocks (each handle that is not 0); safe to call twice.
void FreeTransferBlocks();

// The blocks' headers and owner records are kept locked while in use; these give the locked
// addresses (GlobalLock) and unlock them again.
WAVEHDR* LockBlockHeader(const TransferBlock& block);
TransferBlockOwner* LockBlockOwner(const TransferBlock& block);
char* LockBlockData(const TransferBlock& block);

// Unlocks the three blocks named by a returned header's owner record.
void UnlockBlocksOf(const WAVEHDR* header);

// Whether an open wave output or input device holds the blocks (playing or recording): no
// one else may use them as scratch memory then.
BOOL TransferBlocksHeldByDevice();

// Which of the four blocks a header belongs to (the header block it lies in), -1 when none.
int FindBlockOfHeader(const WAVEHDR* header);

}  // namespace wavedeck
