// Reading, writing and seeking the frames of an open buffer. Memory buffers copy within the
// locked block and refuse to pass its end; file-backed buffers read straight into the caller's
// block, installed as the file's I/O buffer, and write the caller's block straight to the file.
#include "platform/kernel/memory.h"
#include "wavedeck/store/store_internal.h"
#include "wavedeck/store/wave_store.h"

#include <cstring>
#include <limits>

namespace wavedeck {

namespace store {

namespace {

constexpr UINT kDetailSeek = 1;
constexpr std::uint64_t kMaxFileOffset = std::numeric_limits<LONG>::max();

// The store's transfers, by operation: place, then the details of install, get state, advance.
constexpr TransferDetails kReadDetails{kPlaceRead, 1, 2, 3};
constexpr TransferDetails kReadAtDetails{kPlaceReadAt, 2, 3, 4};
constexpr TransferDetails kAppendDetails{kPlaceAppend, 1, 2, 3};
constexpr TransferDetails kWriteAtDetails{kPlaceWriteAt, 1, 2, 3};

void copyHuge(BYTE* destination, const BYTE* source, std::uint64_t bytes) {
  if (bytes > 0) hmemcpy(destination, source, static_cast<LONG>(bytes));
}

// Memory transfers at the current position: the span must lie inside the block.
BOOL readMemory(WaveBuffer& buffer, BYTE* dest, std::uint64_t bytes, UINT place) {
  const auto position = static_cast<std::uint64_t>(buffer.cur - buffer.base);
  if (!insideMemory(buffer, position, bytes)) return report(mainWindow(), place, kDetailBoundary, IDS_MEMORY_BOUNDARY);
  copyHuge(dest, buffer.cur, bytes);
  buffer.cur += bytes;
  return 1;
}

BOOL writeMemory(WaveBuffer& buffer, const BYTE* source, std::uint64_t bytes, UINT place) {
  const auto position = static_cast<std::uint64_t>(buffer.cur - buffer.base);
  if (!insideMemory(buffer, position, bytes)) return report(mainWindow(), place, kDetailBoundary, IDS_MEMORY_BOUNDARY);
  copyHuge(buffer.cur, source, bytes);
  buffer.cur += bytes;
  return 1;
}

// Moves the memory position to a byte offset; false when it lies past the end.
bool placeMemory(WaveBuffer& buffer, std::uint64_t offset) {
  if (!insideMemory(buffer, offset, 0)) return false;
  buffer.cur = buffer.base + offset;
  return true;
}

// Installs `block` as the file's buffer and fetches the buffer state. 0 or the failing detail.
UINT installBlock(HMMIO file, char* block, LONG bytes, MMIOINFO& info, const TransferDetails& details) {
  if (mmioSetBuffer(file, block, bytes, 0) != 0) return details.install;
  if (mmioGetInfo(file, &info, 0) != 0) {
    mmioSetBuffer(file, nullptr, 0, 0);
    return details.getState;
  }
  return 0;
}

}  // namespace

bool seekFile(WaveBuffer& buffer, std::uint64_t offset) {
  const std::uint64_t target = std::uint64_t{buffer.dataOffset} + offset;
  if (target > kMaxFileOffset) return false;
  return mmioSeek(buffer.hmmio, static_cast<LONG>(target), SEEK_SET_ORIGIN) == static_cast<LONG>(target);
}

BOOL readFileBytes(WaveBuffer& buffer, BYTE* dest, std::uint64_t bytes, const TransferDetails& details) {
  if (bytes == 0) return 1;
  if (bytes > kMaxWaveBytes) return report(mainWindow(), details.place, details.install, IDS_FAILED_TO_READ);
  MMIOINFO info;
  if (UINT failed = installBlock(buffer.hmmio, reinterpret_cast<char*>(dest), static_cast<LONG>(bytes), info, details)) {
    return report(mainWindow(), details.place, failed, IDS_FAILED_TO_READ);
  }
  const UINT advanced = mmioAdvance(buffer.hmmio, &info, MMIO_READ);
  std::uint64_t got = 0;
  if (advanced == 0) {
    got = static_cast<std::uint64_t>(info.pchEndRead - info.pchBuffer);
    info.pchNext = info.pchEndRead;  // the whole content is consumed
    mmioSetInfo(buffer.hmmio, &info, 0);
  }
  mmioSetBuffer(buffer.hmmio, nullptr, 0, 0);
  if (advanced != 0) return report(mainWindow(), details.place, details.advance, IDS_FAILED_TO_READ);
  // The buffer's frames are all in its file, so a file that yields fewer bytes than asked was
  // shortened since: a read failure. The caller's block still gets silence rather than what
  // it held before, whatever it does with the failure.
  if (got < bytes) {
    std::memset(dest + got, silenceByte(buffer.fmt), static_cast<std::size_t>(bytes - got));
    return report(mainWindow(), details.place, details.advance, IDS_FAILED_TO_READ);
  }
  return 1;
}

BOOL writeFileBytes(WaveBuffer& buffer, const BYTE* source, std::uint64_t bytes, const TransferDetails& details) {
  if (bytes == 0) return 1;
  if (bytes > kMaxWaveBytes) return report(mainWindow(), details.place, details.install, IDS_CANNOT_WRITE);
  // The caller's block goes to the file as it stands; a write the drive cuts short leaves no
  // bytes waiting in a buffer.
  const auto count = static_cast<LONG>(bytes);
  if (mmioWrite(buffer.hmmio, reinterpret_cast<const char*>(source), count) != count) {
    return report(mainWindow(), details.place, details.advance, IDS_CANNOT_WRITE);
  }
  return 1;
}

}  // namespace store

using namespace store;

BOOL ReadFrames(UINT index, DWORD n, void* dest) {
  WaveBuffer* buffer = openRecord(index);
  if (buffer == nullptr) return 0;
  const std::uint64_t bytes = FrameBytes(buffer->fmt, n);
  auto* out = static_cast<BYTE*>(dest);
  if (buffer->storage == StorageKind::Memory) return readMemory(*buffer, out, bytes, kPlaceRead);
  return readFileBytes(*buffer, out, bytes, kReadDetails);
}

BOOL ReadFramesAt(UINT index, DWORD first, DWORD n, void* dest) {
  WaveBuffer* buffer = openRecord(index);
  if (buffer == nullptr) return 0;
  const std::uint64_t bytes = FrameBytes(buffer->fmt, n);
  auto* out = static_cast<BYTE*>(dest);
  if (buffer->storage == StorageKind::Memory) {
    if (!placeMemory(*buffer, frameOffset(*buffer, first))) {
      return report(mainWindow(), kPlaceReadAt, kDetailBoundary, IDS_MEMORY_BOUNDARY);
    }
    return readMemory(*buffer, out, bytes, kPlaceReadAt);
  }
  if (!seekFile(*buffer, frameOffset(*buffer, first))) return report(mainWindow(), kPlaceReadAt, kDetailSeek, IDS_FAILED_TO_READ);
  return readFileBytes(*buffer, out, bytes, kReadAtDetails);
}

BOOL AppendFrames(UINT index, DWORD n, const void* source) {
  WaveBuffer* buffer = openRecord(index);
  if (buffer == nullptr) return 0;
  const std::uint64_t bytes = FrameBytes(buffer->fmt, n);
  const auto* in = static_cast<const BYTE*>(source);
  if (buffer->storage == StorageKind::Memory) return writeMemory(*buffer, in, bytes, kPlaceAppend);
  return writeFileBytes(*buffer, in, bytes, kAppendDetails);
}

BOOL WriteFramesAt(UINT index, DWORD first, DWORD n, const void* source) {
  WaveBuffer* buffer = openRecord(index);
  if (buffer == nullptr) return 0;
  const std::uint64_t bytes = FrameBytes(buffer->fmt, n);
  const auto* in = static_cast<const BYTE*>(source);
  if (buffer->storage == StorageKind::Memory) {
    if (!placeMemory(*buffer, frameOffset(*buffer, first))) {
      return report(mainWindow(), kPlaceWriteAt, kDetailBoundary, IDS_MEMORY_BOUNDARY);
    }
    return writeMemory(*buffer, in, bytes, kPlaceWriteAt);
  }
  // A failed seek shares detail 0 and its text with the memory boundary.
  if (!seekFile(*buffer, frameOffset(*buffer, first))) {
    return report(mainWindow(), kPlaceWriteAt, kDetailBoundary, IDS_MEMORY_BOUNDARY);
  }
  return writeFileBytes(*buffer, in, bytes, kWriteAtDetails);
}

BOOL SeekFrames(UINT index, DWORD frame) {
  WaveBuffer* buffer = openRecord(index);
  if (buffer == nullptr) return 0;
  if (buffer->storage == StorageKind::Memory) {
    if (!placeMemory(*buffer, frameOffset(*buffer, frame))) return report(mainWindow(), kPlaceSeek, kDetailBoundary, IDS_MEMORY_BOUNDARY);
    return 1;
  }
  if (!seekFile(*buffer, frameOffset(*buffer, frame))) return report(mainWindow(), kPlaceSeek, kDetailSeek, IDS_FAILED_TO_READ);
  return 1;
}

}  // namespace wavedeck
