// Pieces the store's files share: the table of the running copy, record lookup, the message
// box of a failure, and byte transfers through a buffer's file.
#pragma once

#include "wavedeck/store/wave_store.h"

#include <cstdint>
#include <string>

namespace wavedeck::store {

// Message-box places of the store's operations.
inline constexpr UINT kPlaceInit = 1;
inline constexpr UINT kPlaceCreate = 3;
inline constexpr UINT kPlaceFile = 4;  // LoadWaveFile and SaveWaveFile
inline constexpr UINT kPlaceOpen = 6;
inline constexpr UINT kPlaceRead = 9;
inline constexpr UINT kPlaceReadAt = 10;  // shared with SeekFrames
inline constexpr UINT kPlaceSeek = 10;
inline constexpr UINT kPlaceAppend = 11;
inline constexpr UINT kPlaceWriteAt = 12;
inline constexpr UINT kPlaceCopy = 13;
// Detail of a read or write that would pass the end of a memory buffer.
inline constexpr UINT kDetailBoundary = 0;
// Detail of a copy or save that could not get its bounce block.
inline constexpr UINT kDetailNoBounceBlock = 0;

// The table of the running copy of the recorder.
struct StoreTable {
  HGLOBAL block = 0;
  WaveBuffer* records = nullptr;  // locked for the life of the table
  UINT count = 0;
};

StoreTable& table();
// Any record of the table (free or not), nullptr for an index outside it or index 0.
WaveBuffer* anyRecord(UINT index);
// A record in use, nullptr otherwise.
WaveBuffer* usedRecord(UINT index);
// A record in use and open, nullptr otherwise.
WaveBuffer* openRecord(UINT index);

// The index of a free record, growing the table by 20 when none is; the record is not yet
// marked in use. 0 after "Out of memory." (detail 1 at `place`) when the table cannot grow.
UINT takeFreeRecord(HWND owner, UINT place);

// Shows the store's failure box (caption 1001, area 6030, exclamation) and answers 0.
int report(HWND owner, UINT place, UINT detail, UINT textId);
// The same box, for the operations that answer a buffer index: answers 0, no buffer.
UINT refuseBuffer(HWND owner, UINT place, UINT detail, UINT textId);
// The owner of the store's boxes: the recorder's main window.
HWND mainWindow();

// The byte a silent sample is made of: 128 for 8-bit data, 0 for wider samples.
BYTE silenceByte(const PCMWAVEFORMAT& format);

// A file opened through the multimedia file functions, closed however its use ends.
class MmioFile {
 public:
  MmioFile(const std::string& path, DWORD flags) {
    std::string copy = path;
    file_ = mmioOpen(copy.data(), nullptr, flags);
  }
  ~MmioFile() { close(); }
  MmioFile(const MmioFile&) = delete;
  MmioFile& operator=(const MmioFile&) = delete;
  HMMIO handle() const { return file_; }
  void close() {
    if (file_ != 0) mmioClose(file_, 0);
    file_ = 0;
  }

 private:
  HMMIO file_ = 0;
};

// Writes `bytes` from `data` at the file position; true when all of them were written.
inline bool writeAll(HMMIO file, const BYTE* data, std::uint64_t bytes) {
  if (bytes == 0) return true;
  return mmioWrite(file, reinterpret_cast<const char*>(data), static_cast<LONG>(bytes)) == static_cast<LONG>(bytes);
}

// Steps of a buffered file transfer and the detail each failure reports: the caller's block
// becomes the file's I/O buffer (install), its state is fetched (get state), the buffer is
// advanced (filled from or written to the file).
struct TransferDetails {
  UINT place;
  UINT install;
  UINT getState;
  UINT advance;
};

// Reads `bytes` at the file position of an open file-backed buffer straight into `dest`. A
// file that yields fewer bytes (shortened since the buffer was made) fails: the rest of `dest`
// is silence and 0 comes after the box (text 2005), as for any other read failure.
BOOL readFileBytes(WaveBuffer& buffer, BYTE* dest, std::uint64_t bytes, const TransferDetails& details);
// Writes `bytes` from `source` at the file position. 0 after the box (text 2015).
BOOL writeFileBytes(WaveBuffer& buffer, const BYTE* source, std::uint64_t bytes, const TransferDetails& details);
// Seeks the file of an open buffer to dataOffset + `offset`. False when that cannot be done.
bool seekFile(WaveBuffer& buffer, std::uint64_t offset);

bool isFileBacked(const WaveBuffer& buffer);
// Byte offset and length of a frame range, in 64 bits.
std::uint64_t frameOffset(const WaveBuffer& buffer, DWORD frame);
// True when [offset, offset + bytes) lies inside the open memory block.
bool insideMemory(const WaveBuffer& buffer, std::uint64_t offset, std::uint64_t bytes);

}  // namespace wavedeck::store
