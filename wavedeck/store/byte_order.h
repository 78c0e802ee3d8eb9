// Little-endian fields of the files and records the store reads and writes.
#pragma once

#include "platform/core/types.h"

namespace wavedeck::store {

inline WORD readLe16(const BYTE* b) { return static_cast<WORD>(b[0] | b[1] << 8); }

inline DWORD readLe32(const BYTE* b) {
  return static_cast<DWORD>(b[0]) | static_cast<DWORD>(b[1]) << 8 | static_cast<DWORD>(b[2]) << 16 |
         static_cast<DWORD>(b[3]) << 24;
}

// The low 16 bits of `value`.
inline void writeLe16(BYTE* out, unsigned value) {
  out[0] = static_cast<BYTE>(value);
  out[1] = static_cast<BYTE>(value >> 8);
}

inline void writeLe32(BYTE* out, DWORD value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<BYTE>(value >> (8 * i));
}

}  // namespace wavedeck::store
