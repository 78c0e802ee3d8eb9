/*
 * MmioFile keeps the file position as bufOffset_ plus next_ within an optional buffer. Unbuffered
 * read, write and seek first settle the buffer, writing dirty bytes back and moving bufOffset_ to
 * the position, then go straight to the store, so between those calls bufOffset_ alone is the
 * position. The buffer is used only through fillInfo, takeInfo and advance: a program gets the
 * pointers, reads or writes at pchNext, hands back pchNext and the dirty flag, and advance writes
 * the buffer out and refills it. flush writes dirty bytes without moving anything.
 */
#include "platform/mmsystem/mmiofile.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace px::mm {

namespace {
constexpr std::int64_t kMaxOffset = std::numeric_limits<LONG>::max();
}

// When dirty, max(next_, endRead_) bytes go back. For example, with 100 bytes read in and the
// program having written through byte 40 (next_ 40, endRead_ 100), all 100 are written, so bytes
// that were read but not overwritten are kept.
UINT MmioFile::settle() {
  const std::int64_t position = bufOffset_ + next_;
  if (dirty_) {
    const LONG used = std::max(next_, endRead_);
    if (store_->write(bufOffset_, buffer_, used) != used) return MMIOERR_CANNOTWRITE;
    dirty_ = false;
  }
  bufOffset_ = position;
  next_ = 0;
  endRead_ = 0;
  return 0;
}

LONG MmioFile::read(char* out, LONG bytes) {
  // Write-only DOS files refuse reads, but memory files can be read in any mode.
  if ((openFlags_ & MMIO_RWMODE) == MMIO_WRITE && !store_->isMemory()) return -1;
  if (bytes < 0 || (!out && bytes > 0)) return -1;
  if (settle() != 0) return -1;
  // The store may move fewer bytes at the end, and the position advances only by the count
  // actually moved.
  const long n = store_->read(bufOffset_, out, bytes);
  if (n < 0) return -1;
  bufOffset_ += n;
  return n;
}

LONG MmioFile::write(const char* data, LONG bytes) {
  if ((openFlags_ & MMIO_RWMODE) == MMIO_READ) return -1;
  if (bytes < 0 || (!data && bytes > 0)) return -1;
  if (settle() != 0) return -1;
  const long n = store_->write(bufOffset_, data, bytes);
  if (n < 0) return -1;
  bufOffset_ += n;
  return n;
}

// SEEK_CUR is relative to bufOffset_, which equals the current position once settle has run. A
// target below 0 or past the LONG range returns -1 and leaves the position unchanged.
LONG MmioFile::seek(LONG offset, int origin) {
  if (settle() != 0) return -1;
  std::int64_t base = 0;
  switch (origin) {
    case SEEK_SET_ORIGIN:
      base = 0;
      break;
    case SEEK_CUR_ORIGIN:
      base = bufOffset_;
      break;
    case SEEK_END_ORIGIN:
      base = store_->size();
      if (base < 0) return -1;
      break;
    default:
      return -1;
  }
  const std::int64_t target = base + offset;
  if (target < 0 || target > kMaxOffset) return -1;
  bufOffset_ = target;
  return static_cast<LONG>(target);
}

// Settling first writes out a dirty old buffer. Zero bytes leaves the file unbuffered. A null
// buffer gets a zeroed block of its own, which the previous line's clear has already freed from
// any earlier own buffer.
UINT MmioFile::setBuffer(char* buffer, LONG bytes) {
  if (bytes < 0) return MMIOERR_OUTOFMEMORY;
  if (UINT failed = settle()) return failed;
  ownBuffer_.clear();
  if (bytes == 0) {
    buffer_ = nullptr;
    bufferSize_ = 0;
    return 0;
  }
  if (!buffer) {
    ownBuffer_.assign(static_cast<std::size_t>(bytes), '\0');
    buffer = ownBuffer_.data();
  }
  buffer_ = buffer;
  bufferSize_ = bytes;
  return 0;
}

// Unlike settle, this keeps the buffer's contents and next_. endRead_ grows to the written length,
// so those bytes count as valid data afterwards.
UINT MmioFile::flush() {
  if (!dirty_) return 0;
  const LONG used = std::max(next_, endRead_);
  if (store_->write(bufOffset_, buffer_, used) != used) return MMIOERR_CANNOTWRITE;
  dirty_ = false;
  endRead_ = used;
  return 0;
}

void MmioFile::fillInfo(MMIOINFO& info) const {
  info.dwFlags = openFlags_ | (dirty_ ? MMIO_DIRTY : 0) | (buffer_ && ownBuffer_.size() ? MMIO_ALLOCBUF : 0);
  info.fccIOProc = ioProc_;
  info.wErrorRet = 0;
  info.cchBuffer = bufferSize_;
  info.pchBuffer = buffer_;
  info.pchNext = buffer_ ? buffer_ + next_ : nullptr;
  info.pchEndRead = buffer_ ? buffer_ + endRead_ : nullptr;
  info.pchEndWrite = buffer_ ? buffer_ + bufferSize_ : nullptr;
  info.lBufOffset = static_cast<LONG>(bufOffset_);
  // This is the file offset just past the buffer's valid bytes.
  info.lDiskOffset = static_cast<LONG>(bufOffset_ + endRead_);
}

// Only pchNext and the dirty flag are taken over. A pointer outside the buffer is ignored, and the
// dirty flag can be set here but never cleared.
void MmioFile::takeInfo(const MMIOINFO& info) {
  if (!buffer_ || !info.pchNext) return;
  const std::ptrdiff_t next = info.pchNext - buffer_;
  if (next < 0 || next > bufferSize_) return;
  next_ = static_cast<LONG>(next);
  if (info.dwFlags & MMIO_DIRTY) dirty_ = true;
}

// For example, after a program has consumed a whole 8192-byte buffer starting at 0 (next_ 8192),
// bufOffset_ becomes 8192 and up to 8192 bytes are read from there.
UINT MmioFile::advance(bool forWrite) {
  if (!buffer_) return MMIOERR_UNBUFFERED;
  if (dirty_) {
    const LONG used = std::max(next_, endRead_);
    if (store_->write(bufOffset_, buffer_, used) != used) return MMIOERR_CANNOTWRITE;
    dirty_ = false;
  }
  bufOffset_ += next_;
  next_ = 0;
  endRead_ = 0;
  // Writing only empties the buffer: the caller's next bytes go in at the start, and a block
  // the caller installed is never overwritten with file contents.
  if (forWrite) return 0;
  const long n = store_->read(bufOffset_, buffer_, bufferSize_);
  if (n < 0) return MMIOERR_CANNOTREAD;
  endRead_ = static_cast<LONG>(n);
  return 0;
}

// The store is closed even when writing back fails, and the write error is reported ahead of a
// close error.
UINT MmioFile::close() {
  const UINT flushed = settle();
  const bool closed = store_->close();
  if (flushed) return flushed;
  return closed ? 0 : MMIOERR_CANNOTCLOSE;
}

}  // namespace px::mm
