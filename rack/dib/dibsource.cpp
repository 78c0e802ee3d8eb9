/*
 * Carries a bitmap's bytes from an open DOS file handle or from an in-memory span whose position
 * seeking may move past its end.
 */
#include "rack/dib/dibsource.h"

#include "platform/kernel/files.h"

#include <algorithm>
#include <cstring>

namespace rack {

long FileSource::read(void* buffer, long bytes) {
  const long n = _hread(file_, buffer, bytes);
  // HFILE_ERROR becomes -1, the error value DibSource callers check for.
  return n == static_cast<long>(HFILE_ERROR) ? -1 : n;
}

long FileSource::seek(long offset, int origin) { return _llseek(file_, offset, origin); }

long MemorySource::read(void* buffer, long bytes) {
  reads_.push_back(bytes);
  if (bytes < 0) return -1;
  const long available = static_cast<long>(bytes_.size()) - position_;
  // Past the end, available is negative and 0 bytes are read; e.g. asking for 10 at position 8 of
  // 12 gives 4.
  const long n = std::clamp(bytes, 0L, std::max(0L, available));
  if (n > 0) std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

long MemorySource::seek(long offset, int origin) {
  const long base = origin == 0 ? 0 : origin == 1 ? position_ : static_cast<long>(bytes_.size());
  const long target = base + offset;
  if (target < 0) return -1;
  position_ = target;
  return position_;
}

}  // namespace rack
