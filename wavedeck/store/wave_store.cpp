// The table of wave buffers and the life of each buffer: creation in memory or in a
// temporary file, duplication, opening and closing, freeing.
#include "wavedeck/store/wave_store.h"

#include "platform/common/common.h"
#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/kernel/files.h"
#include "platform/kernel/memory.h"
#include "wavedeck/per_copy.h"
#include "wavedeck/program.h"
#include "wavedeck/store/adpcm.h"
#include "wavedeck/store/store_internal.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <memory>

namespace wavedeck {

namespace store {

namespace {

// Creation steps that fail with "Not enough disk space or disk is write-protected.".
constexpr UINT kDetailTableFull = 1;
// Detail 2 is used both for a short temporary drive and for a length over a DWORD of frames or
// over kMaxWaveBytes.
constexpr UINT kDetailFreeSpaceShort = 2;
constexpr UINT kDetailTempFileFailed = 3;
// Shares the value 1 with kDetailTableFull; the place passed beside it (kPlaceOpen, kPlaceCreate
// or kPlaceInit) tells the two apart.
constexpr UINT kDetailOpenFailed = 1;

// Default-constructs the records [from, to) of a freshly allocated or grown table.
void clearRecords(WaveBuffer* records, UINT from, UINT to) {
  // Placement new gives each record its member defaults on top of the GMEM_ZEROINIT fill.
  for (UINT i = from; i < to; ++i) new (&records[i]) WaveBuffer();
}

// Grows the table by kWaveTableStep records (20 to 40, say) and refuses once the count would pass
// 0xFFFF. The block is unlocked for GlobalReAlloc and locked again, so t.records may move and
// earlier record pointers go stale.
bool growTable(StoreTable& t) {
  const DWORD newCount = DWORD{t.count} + kWaveTableStep;
  if (newCount > 0xFFFF) return false;
  GlobalUnlock(t.block);
  const HGLOBAL grown = GlobalReAlloc(t.block, newCount * sizeof(WaveBuffer), GMEM_MOVEABLE | GMEM_ZEROINIT);
  t.records = static_cast<WaveBuffer*>(GlobalLock(t.block));
  if (grown == 0 || t.records == nullptr) return false;
  clearRecords(t.records, t.count, static_cast<UINT>(newCount));
  t.count = static_cast<UINT>(newCount);
  return true;
}

// OpenFile with OF_DELETE removes the file; its result is ignored, so a missing file goes
// unreported.
void deleteFile(const char* path) {
  OFSTRUCT of;
  OpenFile(path, &of, OF_DELETE);
}

// The memory block for `bytes`, allocated only when 50 KB stay free beside it; 0 otherwise.
HGLOBAL allocateWithHeadroom(std::uint64_t bytes) {
  // A probe of bytes plus 51200 is allocated and freed at once. For 1,000,000 bytes the probe is
  // 1,051,200. bytes is at most kMaxWaveBytes here, so the sum still fits a DWORD.
  const HGLOBAL probe = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes + kMemoryHeadroomBytes));
  if (probe == 0) return 0;
  GlobalFree(probe);
  return GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes));
}

// The end of the frames in a memory block, never past the block itself.
std::uint64_t memoryEnd(const WaveBuffer& record, std::uint64_t bytes) {
  // Caps the frame byte count at the block's real size, so end never points past the locked block.
  return std::min<std::uint64_t>(bytes, GlobalSize(record.hMem));
}

}  // namespace

// Every copy of the recorder keeps its own table.
StoreTable& table() { return perCopy<StoreTable>(); }

// Index 0 means no buffer, so record 0 is never answered or handed out.
WaveBuffer* anyRecord(UINT index) {
  StoreTable& t = table();
  if (index == 0 || index >= t.count || t.records == nullptr) return nullptr;
  return &t.records[index];
}

WaveBuffer* usedRecord(UINT index) {
  WaveBuffer* record = anyRecord(index);
  return record != nullptr && record->inUse ? record : nullptr;
}

WaveBuffer* openRecord(UINT index) {
  WaveBuffer* record = usedRecord(index);
  return record != nullptr && record->isOpen ? record : nullptr;
}

// Answers the lowest free index from 1. When all are used, it grows the table and answers the old
// count: with 20 records in use it answers 20. The record is not marked in use here; the caller
// does that.
UINT takeFreeRecord(HWND owner, UINT place) {
  StoreTable& t = table();
  if (t.records == nullptr) return refuseBuffer(owner, place, kDetailTableFull, IDS_OUT_OF_MEMORY);
  for (UINT i = 1; i < t.count; ++i) {
    if (!t.records[i].inUse) return i;
  }
  const UINT first = t.count;
  if (!growTable(t)) return refuseBuffer(owner, place, kDetailTableFull, IDS_OUT_OF_MEMORY);
  return first;
}

// Answers 0 so that callers can write return report(...) as their failure result.
int report(HWND owner, UINT place, UINT detail, UINT textId) {
  ShowMessageById(program().instance, owner, IDS_APP_NAME, AREA_STORE, place, detail, textId, 0, 0, BOX_ERROR);
  return 0;
}

UINT refuseBuffer(HWND owner, UINT place, UINT detail, UINT textId) {
  report(owner, place, detail, textId);
  return 0;
}

HWND mainWindow() { return program().mainWindow; }

// 8-bit samples are unsigned with silence at 128; wider ones are signed with silence at 0.
BYTE silenceByte(const PCMWAVEFORMAT& format) { return format.wBitsPerSample <= 8 ? 128 : 0; }

bool isFileBacked(const WaveBuffer& buffer) {
  return buffer.storage == StorageKind::TempFile || buffer.storage == StorageKind::InPlace;
}

std::uint64_t frameOffset(const WaveBuffer& buffer, DWORD frame) { return FrameBytes(buffer.fmt, frame); }

// The test is written as bytes <= size - offset so that no sum can overflow. With size 100 and
// offset 90, 10 bytes pass and 11 are refused.
bool insideMemory(const WaveBuffer& buffer, std::uint64_t offset, std::uint64_t bytes) {
  const auto size = static_cast<std::uint64_t>(buffer.end - buffer.base);
  return offset <= size && bytes <= size - offset;
}

}  // namespace store

using namespace store;

// A second call answers 1 without allocating again. On failure the table is reset, so a later call
// can retry.
BOOL InitWaveStore() {
  StoreTable& t = table();
  if (t.records != nullptr) return 1;
  t.block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kWaveTableStep * sizeof(WaveBuffer));
  if (t.block != 0) t.records = static_cast<WaveBuffer*>(GlobalLock(t.block));
  if (t.records == nullptr) {
    if (t.block != 0) GlobalFree(t.block);
    t = StoreTable{};
    return report(mainWindow(), kPlaceInit, 1, IDS_OUT_OF_MEMORY);
  }
  clearRecords(t.records, 0, kWaveTableStep);
  t.count = kWaveTableStep;
  return 1;
}

// Each in-use buffer is closed and released through FreeWaveBuffer before the table block goes.
// The reset table lets InitWaveStore run again and makes WaveStoreCapacity answer 0.
void FreeWaveStore() {
  StoreTable& t = table();
  if (t.records == nullptr) return;
  for (UINT i = 1; i < t.count; ++i) {
    if (t.records[i].inUse) FreeWaveBuffer(i);
  }
  GlobalUnlock(t.block);
  GlobalFree(t.block);
  t = StoreTable{};
}

// For 44100 frames of 16-bit stereo (nBlockAlign 4) this is 176400 bytes; 64 bits keep the product
// from wrapping.
UINT CreateWaveBuffer(const PCMWAVEFORMAT& format, std::uint64_t frames, BOOL forceFile) {
  const std::uint64_t bytes = frames * format.wf.nBlockAlign;
  // The frame check comes before the DWORD cast of frames below.
  if (frames > std::numeric_limits<DWORD>::max() || bytes > kMaxWaveBytes) {
    return refuseBuffer(mainWindow(), kPlaceCreate, kDetailFreeSpaceShort, IDS_DISK_SPACE);
  }
  const UINT index = takeFreeRecord(mainWindow(), kPlaceCreate);
  if (index == 0) return 0;

  // The buffer is built in a local and stored only after every step that can fail, so a failure
  // leaves the taken record free.
  WaveBuffer fresh;
  if (!forceFile) fresh.hMem = allocateWithHeadroom(bytes);
  if (fresh.hMem != 0) {
    fresh.storage = StorageKind::Memory;
  } else {
    // TempDriveFreeSpace answers 0 when the space cannot be told, so a non-empty file buffer is
    // then refused.
    if (TempDriveFreeSpace() < bytes) return refuseBuffer(mainWindow(), kPlaceCreate, kDetailFreeSpaceShort, IDS_DISK_SPACE);
    if (!CreateSizedTempFile(program().instance, fresh.path, static_cast<DWORD>(bytes))) {
      return refuseBuffer(mainWindow(), kPlaceCreate, kDetailTempFileFailed, IDS_DISK_SPACE);
    }
    fresh.storage = StorageKind::TempFile;
  }
  fresh.fmt = format;
  fresh.frames = static_cast<DWORD>(frames);
  fresh.inUse = 1;
  *anyRecord(index) = fresh;
  return index;
}

// Closing comes first, so the memory block is unlocked before GlobalFree and the file handle is
// closed before the delete.
BOOL FreeWaveBuffer(UINT index) {
  WaveBuffer* record = usedRecord(index);
  if (record == nullptr) return 0;
  if (record->isOpen) CloseWaveBuffer(index);
  switch (record->storage) {
    case StorageKind::Memory:
      GlobalFree(record->hMem);
      break;
    case StorageKind::TempFile:
      deleteFile(record->path);
      break;
    default:
      break;  // an in-place buffer's source file stays
  }
  *record = WaveBuffer{};
  return 1;
}

UINT DuplicateWaveBuffer(UINT index) {
  const WaveBuffer* record = usedRecord(index);
  if (record == nullptr) return 0;
  // Format and length are copied out because CreateWaveBuffer may grow the table and move the
  // record.
  const PCMWAVEFORMAT format = record->fmt;
  const DWORD frames = record->frames;
  const UINT copy = CreateWaveBuffer(format, frames, FALSE);
  if (copy == 0) return 0;
  // CopyFrames opens both buffers itself, so the source must be closed here. On failure the new
  // buffer is freed so that no half-filled record stays in use.
  if (!CopyFrames(copy, 0, index, 0, frames)) {
    FreeWaveBuffer(copy);
    return 0;
  }
  return copy;
}

BOOL OpenWaveBuffer(UINT index) {
  WaveBuffer* record = usedRecord(index);
  if (record == nullptr || record->isOpen) return 0;
  if (record->storage == StorageKind::Memory) {
    const std::uint64_t bytes = FrameBytes(record->fmt, record->frames);
    auto* base = static_cast<BYTE*>(GlobalLock(record->hMem));
    // A null lock is accepted only for an empty buffer.
    if (base == nullptr && bytes > 0) return report(mainWindow(), kPlaceOpen, kDetailOpenFailed, IDS_FAILED_TO_OPEN);
    record->base = base;
    record->cur = base;
    record->end = base + memoryEnd(*record, bytes);
  } else {
    // An in-place buffer reads its source file and is never opened for writing.
    const DWORD mode = record->storage == StorageKind::InPlace ? MMIO_READ : MMIO_READWRITE;
    record->hmmio = mmioOpen(record->path, nullptr, mode);
    if (record->hmmio == 0) return report(mainWindow(), kPlaceOpen, kDetailOpenFailed, IDS_FAILED_TO_OPEN);
    // If the first sample byte cannot be reached, the handle is closed again so the record stays
    // closed.
    if (!seekFile(*record, 0)) {
      mmioClose(record->hmmio, 0);
      record->hmmio = 0;
      return report(mainWindow(), kPlaceOpen, kDetailOpenFailed, IDS_FAILED_TO_OPEN);
    }
  }
  record->isOpen = 1;
  return 1;
}

BOOL CloseWaveBuffer(UINT index) {
  WaveBuffer* record = openRecord(index);
  if (record == nullptr) return 0;
  if (record->storage == StorageKind::Memory) {
    GlobalUnlock(record->hMem);
    record->base = record->cur = record->end = nullptr;
  } else {
    mmioClose(record->hmmio, 0);
    record->hmmio = 0;
  }
  record->isOpen = 0;
  return 1;
}

// Only a memory buffer's end pointer follows the new length while it is open, still capped at the
// block's size. A file's length is not changed here.
BOOL SetWaveLength(UINT index, DWORD frames) {
  WaveBuffer* record = usedRecord(index);
  if (record == nullptr) return 0;
  record->frames = frames;
  if (record->isOpen && record->storage == StorageKind::Memory) {
    record->end = record->base + memoryEnd(*record, FrameBytes(record->fmt, frames));
  }
  return 1;
}

DWORD TempDriveFreeSpace() {
  char probe[144] = {};
  // With a unique number of 0, GetTempFileName creates the probe file on the temporary drive,
  // which is why it is deleted below.
  if (GetTempFileName(0, "WBF", 0, probe) == 0 || probe[0] == '\0') return 0;
  // Turns the drive letter into a drive number: 'c' or 'C' gives 3.
  const int drive = std::toupper(static_cast<unsigned char>(probe[0])) - 'A' + 1;
  const LONG free_bytes = GetDriveFreeBytes(drive);
  deleteFile(probe);
  return free_bytes < 0 ? 0 : static_cast<DWORD>(free_bytes);
}

WaveBuffer* WaveBufferAt(UINT index) { return usedRecord(index); }

DWORD WaveBufferFrames(UINT index) {
  const WaveBuffer* record = usedRecord(index);
  return record != nullptr ? record->frames : 0;
}

PCMWAVEFORMAT WaveBufferFormat(UINT index) {
  const WaveBuffer* record = usedRecord(index);
  if (record != nullptr) return record->fmt;
  // The zeroed block has nBlockAlign 0, so FrameBytes of it is always 0.
  PCMWAVEFORMAT none;
  none.wf = WAVEFORMAT{0, 0, 0, 0, 0};
  none.wBitsPerSample = 0;
  return none;
}

StorageKind WaveBufferStorage(UINT index) {
  const WaveBuffer* record = usedRecord(index);
  return record != nullptr ? record->storage : StorageKind::Free;
}

// 0xFFFFFFFF frames of nBlockAlign 4 give about 16 GB here instead of wrapping in 32 bits.
std::uint64_t FrameBytes(const PCMWAVEFORMAT& format, DWORD frames) {
  return std::uint64_t{frames} * format.wf.nBlockAlign;
}

bool IsSampleFormat(const PCMWAVEFORMAT& format) {
  // 16-bit stereo must have block align 2 x (16 / 8) = 4.
  return IsPcmFormat(format) && format.wf.nBlockAlign == format.wf.nChannels * (format.wBitsPerSample / 8u);
}

// The count includes record 0, which never holds a buffer.
UINT WaveStoreCapacity() { return table().count; }

UINT WaveBuffersInUse() {
  const StoreTable& t = table();
  UINT used = 0;
  // The loop starts at 1. Before InitWaveStore the count is 0, so the null records are never
  // touched.
  for (UINT i = 1; i < t.count; ++i) used += t.records[i].inUse ? 1 : 0;
  return used;
}

}  // namespace wavedeck
