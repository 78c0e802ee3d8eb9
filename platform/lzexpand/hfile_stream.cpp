/*
 * ByteReader and ByteWriter over platform HFILEs. Each call first asks the failure points, then
 * reads once or writes in chunks through _lread and _lwrite.
 */
#include "platform/lzexpand/hfile_stream.h"

#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/kernel/files.h"

#include <algorithm>

namespace px::lz {

namespace {
constexpr std::size_t kMaxCallBytes = 0xFFFE;  // _lread and _lwrite take 16-bit counts
}

long HFileReader::read(std::span<BYTE> into) {
  if (failures().shouldFail("lz.read", into.size())) return -1;
  // A span larger than 0xFFFE bytes is filled only partly; the caller reads again for the rest.
  const UINT wanted = static_cast<UINT>(std::min(into.size(), kMaxCallBytes));
  const UINT got = _lread(file_, into.data(), wanted);
  if (got == static_cast<UINT>(HFILE_ERROR)) return -1;
  return got;
}

bool HFileReader::seek(DWORD offset_bytes) {
  // Succeeds only when the position reached equals the offset asked for, counted from the file's
  // start.
  return _llseek(file_, static_cast<LONG>(offset_bytes), 0) == static_cast<LONG>(offset_bytes);
}

bool HFileWriter::write(std::span<const BYTE> bytes) {
  if (failures().shouldFail("lz.write", bytes.size())) return false;
  while (!bytes.empty()) {
    const UINT count = static_cast<UINT>(std::min(bytes.size(), kMaxCallBytes));
    // A short write counts as failure; chunks already written stay in the file.
    if (_lwrite(file_, bytes.data(), count) != count) return false;
    bytes = bytes.subspan(count);
  }
  return true;
}

}  // namespace px::lz
