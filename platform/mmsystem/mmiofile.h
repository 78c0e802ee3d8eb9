// The object behind an HMMIO: a store (a DOS file or a block of memory) with a position, and
// an optional I/O buffer that programs may fill and drain directly (mmioGetInfo/mmioAdvance).
#pragma once

#include "platform/core/handles.h"
#include "platform/mmsystem/mmio.h"

#include <memory>
#include <vector>

namespace px::mm {

// Where the bytes live. Offsets are 64-bit inside and checked against LONG at the edges.
class MmioStore {
 public:
  virtual ~MmioStore() = default;
  // Bytes moved (short at the end), or -1 on error.
  virtual long read(std::int64_t offset, char* out, long bytes) = 0;
  virtual long write(std::int64_t offset, const char* data, long bytes) = 0;
  virtual std::int64_t size() = 0;
  // False when the store cannot be closed cleanly.
  virtual bool close() { return true; }
  virtual bool isMemory() const { return false; }
};

// A DOS file opened through the platform's file calls.
std::unique_ptr<MmioStore> makeFileStore(HFILE file);
// A memory file over the caller's block (kept), or over a block of its own when `block` is
// null; an own block grows by `growStep_bytes` when written past its end (0: no growth).
std::unique_ptr<MmioStore> makeMemoryStore(char* block, LONG size_bytes, DWORD growStep_bytes);

class MmioFile : public HandleObject {
 public:
  MmioFile(std::unique_ptr<MmioStore> store, DWORD openFlags, FOURCC ioProc)
      : store_(std::move(store)), openFlags_(openFlags), ioProc_(ioProc) {}

  LONG read(char* out, LONG bytes);
  LONG write(const char* data, LONG bytes);
  LONG seek(LONG offset, int origin);
  LONG position() const { return static_cast<LONG>(bufOffset_ + next_); }

  // Buffer handling. `owned` when the buffer is ours (ALLOCBUF or a null mmioSetBuffer).
  UINT setBuffer(char* buffer, LONG bytes);
  bool buffered() const { return buffer_ != nullptr; }
  UINT flush();
  void fillInfo(MMIOINFO& info) const;
  void takeInfo(const MMIOINFO& info);
  UINT advance(bool forWrite);
  UINT close();

 private:
  // Writes the buffer back when dirty and leaves it empty at the current position.
  UINT settle();

  std::unique_ptr<MmioStore> store_;
  DWORD openFlags_;
  FOURCC ioProc_;
  std::vector<char> ownBuffer_;
  char* buffer_ = nullptr;
  LONG bufferSize_ = 0;
  std::int64_t bufOffset_ = 0;  // file offset of buffer_[0] (and the position when empty)
  LONG next_ = 0;               // the position inside the buffer
  LONG endRead_ = 0;            // valid bytes read into the buffer
  bool dirty_ = false;
};

}  // namespace px::mm
