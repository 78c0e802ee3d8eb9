// Block services: copies and pattern fills of any size.
#include "platform/common/common.h"

#include <cstring>

// memmove is used so overlapping source and destination still copy correctly; a null pointer or
// zero length returns without touching memory.
void CopyHugeBlock(void* destination, const void* source, WORD bytes) {
  if (!destination || !source || bytes == 0) return;
  std::memmove(destination, source, bytes);
}

void FillPattern(void* destination, const void* pattern, int patternBytes, DWORD count) {
  // Only one- or two-byte patterns are accepted; any other width writes nothing.
  if (!destination || !pattern || patternBytes < 1 || patternBytes > 2) return;
  auto* out = static_cast<unsigned char*>(destination);
  const auto* unit = static_cast<const unsigned char*>(pattern);
  // Writes count times patternBytes bytes in total, e.g. a two-byte pattern with count 3 fills 6
  // bytes.
  for (DWORD i = 0; i < count; ++i) {
    std::memcpy(out, unit, static_cast<std::size_t>(patternBytes));
    out += patternBytes;
  }
}
