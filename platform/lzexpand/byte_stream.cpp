/*
 * In-memory ByteReader and ByteWriter: the reader hands out a caller-held span from a moving
 * position, and the writer appends up to an optional limit.
 */
#include "platform/lzexpand/byte_stream.h"

#include <algorithm>

namespace px::lz {

long MemoryReader::read(std::span<BYTE> into) {
  // Clamps to what remains, so reading at the end returns 0.
  const std::size_t count = std::min(into.size(), data_.size() - position_);
  std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(position_), count, into.begin());
  position_ += count;
  return static_cast<long>(count);
}

bool MemoryReader::seek(DWORD offset_bytes) {
  // Seeking exactly to the end is allowed.
  if (offset_bytes > data_.size()) return false;
  position_ = offset_bytes;
  return true;
}

bool MemoryWriter::write(std::span<const BYTE> bytes) {
  // The subtraction cannot overflow, and a refused write appends nothing.
  if (bytes.size() > limit_bytes_ - bytes_.size()) return false;
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return true;
}

}  // namespace px::lz
