/*
 * Implements DbFile over the 16-bit file calls. Reads are served from a 32 KB window that is
 * refilled at the offset asked for. Every write empties that window and forgets the cached size,
 * so later reads and size() see the new bytes. copyAllBytes and addBytes build on these reads for
 * whole-file copies and byte sums.
 */
#include "discdeck/database/db_file.h"

#include "platform/kernel/files.h"

#include <algorithm>
#include <cstring>

namespace discdeck::db {

DbFile::DbFile(const std::string& path, Mode mode) {
  switch (mode) {
    case Mode::Read: file_ = _lopen(path.c_str(), OF_READ); break;
    case Mode::Update: file_ = _lopen(path.c_str(), OF_READWRITE); break;
    case Mode::Create: file_ = _lcreat(path.c_str(), 0); break;
  }
}

DbFile::~DbFile() { close(); }

// The handle is marked closed before the close call, so a second close or the destructor returns
// true at once. An adopted handle that is not owned is left open and reported as closed
// successfully.
bool DbFile::close() {
  if (file_ == HFILE_ERROR) return true;
  const HFILE file = file_;
  file_ = HFILE_ERROR;
  return !owned_ || _lclose(file) != HFILE_ERROR;
}

long DbFile::size() {
  if (!isOpen()) return -1;
  // The size is found by seeking to the end (origin 2) and then cached. This moves the file
  // position, which does no harm because fill and writeAt each seek before they act.
  if (size_ < 0) size_ = _llseek(file_, 0, 2);
  return size_;
}

bool DbFile::fill(long offset) {
  if (_llseek(file_, offset, 0) != offset) return false;
  const long got = _hread(file_, buffer_.data(), static_cast<long>(buffer_.size()));
  if (got == HFILE_ERROR) return false;
  bufferOffset_ = offset;
  bufferBytes_ = got;
  return true;
}

bool DbFile::readAt(long offset, std::span<BYTE> out) {
  if (!isOpen() || offset < 0) return false;
  std::size_t done = 0;
  while (done < out.size()) {
    const long at = offset + static_cast<long>(done);
    // A refill happens only when the offset lies outside the window. For example, 10 bytes at
    // 32760 take 8 from a window at 0 and then refill at 32768. A refill that brings 0 bytes means
    // the read runs past the end.
    if (at < bufferOffset_ || at >= bufferOffset_ + bufferBytes_) {
      if (!fill(at) || bufferBytes_ == 0) return false;
    }
    const long available = bufferOffset_ + bufferBytes_ - at;
    const std::size_t piece = std::min<std::size_t>(out.size() - done, static_cast<std::size_t>(available));
    std::memcpy(out.data() + done, buffer_.data() + (at - bufferOffset_), piece);
    done += piece;
  }
  return true;
}

bool DbFile::writeAt(long offset, std::span<const BYTE> data) {
  if (!isOpen() || offset < 0) return false;
  // A write can change bytes the window holds and the file's length, so both caches are dropped
  // before writing.
  bufferBytes_ = 0;
  size_ = -1;
  if (_llseek(file_, offset, 0) != offset) return false;
  if (data.empty()) return true;  // a write of 0 bytes would truncate
  return _hwrite(file_, data.data(), static_cast<long>(data.size())) == static_cast<long>(data.size());
}

bool DbFile::append(std::span<const BYTE> data) {
  const long end = size();
  return end >= 0 && writeAt(end, data);
}

bool copyAllBytes(DbFile& source, DbFile& target) {
  if (!source.isOpen() || !target.isOpen()) return false;
  std::array<BYTE, 32768> block{};
  const long size = source.size();
  if (size < 0) return false;
  // The file is copied in 32 KB blocks at matching offsets; an empty source copies nothing and
  // succeeds.
  for (long offset = 0; offset < size;) {
    const long piece = std::min<long>(static_cast<long>(block.size()), size - offset);
    const std::span<BYTE> bytes(block.data(), static_cast<std::size_t>(piece));
    if (!source.readAt(offset, bytes) || !target.writeAt(offset, bytes)) return false;
    offset += piece;
  }
  return true;
}

// The sum is taken in an unsigned and cut to 16 bits at the end: 0xFFFF plus a byte of 2 gives 1.
WORD addBytes(WORD sum, std::span<const BYTE> bytes) {
  unsigned total = sum;
  for (BYTE b : bytes) total += b;
  return static_cast<WORD>(total);
}

}  // namespace discdeck::db
