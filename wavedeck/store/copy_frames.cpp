// Copying frames between two buffers of one format, whatever their storage.
#include "platform/kernel/memory.h"
#include "wavedeck/store/bounce_block.h"
#include "wavedeck/store/store_internal.h"
#include "wavedeck/store/wave_store.h"

namespace wavedeck {

namespace store {

namespace {


// The bounce block of a file-to-file copy reads as ReadFrames and writes as AppendFrames do.
constexpr TransferDetails kBounceReadDetails{kPlaceRead, 1, 2, 3};
constexpr TransferDetails kBounceWriteDetails{kPlaceAppend, 1, 2, 3};

// Both files are placed once; each step's read and write carry on from there, e.g. 10000 bytes
// through a 4096-byte block move as 4096, 4096, 1808.
BOOL copyFileToFile(WaveBuffer& dst, std::uint64_t dstOffset, WaveBuffer& src, std::uint64_t srcOffset,
                    std::uint64_t bytes) {
  if (!seekFile(src, srcOffset)) return report(mainWindow(), kPlaceReadAt, 1, IDS_FAILED_TO_READ);
  if (!seekFile(dst, dstOffset)) return report(mainWindow(), kPlaceWriteAt, kDetailBoundary, IDS_MEMORY_BOUNDARY);
  BounceBlock bounce(bytes);
  if (bounce.data() == nullptr) return report(mainWindow(), kPlaceCopy, kDetailNoBounceBlock, IDS_OUT_OF_MEMORY);
  std::uint64_t left = bytes;
  while (left > 0) {
    const std::uint64_t step = left > bounce.size() ? bounce.size() : left;
    // The read and write report their own failures, so no second box is raised here.
    if (!readFileBytes(src, bounce.data(), step, kBounceReadDetails)) return 0;
    if (!writeFileBytes(dst, bounce.data(), step, kBounceWriteDetails)) return 0;
    left -= step;
  }
  return 1;
}

}  // namespace

}  // namespace store

using namespace store;

// Zero frames succeed before any lookup; copying a buffer onto itself is refused.
BOOL CopyFrames(UINT dst, DWORD dstFirst, UINT src, DWORD srcFirst, DWORD n) {
  if (n == 0) return 1;
  if (dst == src) return 0;
  const WaveBuffer* dstRecord = usedRecord(dst);
  const WaveBuffer* srcRecord = usedRecord(src);
  // Neither buffer may be open already, since both are opened for this copy alone.
  if (dstRecord == nullptr || srcRecord == nullptr || dstRecord->isOpen || srcRecord->isOpen) return 0;

  OpenBufferPair pair(dst, src);
  if (!pair.opened()) return 0;
  // Records are looked up again: opening does not move the table, but nothing here relies on it.
  WaveBuffer& to = *openRecord(dst);
  WaveBuffer& from = *openRecord(src);
  const std::uint64_t bytes = FrameBytes(to.fmt, n);
  const std::uint64_t srcOffset = frameOffset(from, srcFirst);
  const std::uint64_t dstOffset = frameOffset(to, dstFirst);

  const bool fromMemory = from.storage == StorageKind::Memory;
  const bool toMemory = to.storage == StorageKind::Memory;
  // Memory sides are checked before anything moves, so a refused copy writes nothing.
  if (fromMemory && !insideMemory(from, srcOffset, bytes)) {
    return report(mainWindow(), kPlaceReadAt, kDetailBoundary, IDS_MEMORY_BOUNDARY);
  }
  if (toMemory && !insideMemory(to, dstOffset, bytes)) {
    return report(mainWindow(), kPlaceWriteAt, kDetailBoundary, IDS_MEMORY_BOUNDARY);
  }
  if (fromMemory && toMemory) {
    hmemcpy(to.base + dstOffset, from.base + srcOffset, static_cast<LONG>(bytes));
    return 1;
  }
  // With one side in memory, its block at the offset feeds the file side's positioned write or
  // read, which does its own seek.
  if (fromMemory) return WriteFramesAt(dst, dstFirst, n, from.base + srcOffset);
  if (toMemory) return ReadFramesAt(src, srcFirst, n, to.base + dstOffset);
  return copyFileToFile(to, dstOffset, from, srcOffset, bytes);
}

}  // namespace wavedeck
