// CRC-32 of ISO 3309 / ITU-T V.42: reflected polynomial 0xEDB88320, initial value
// 0xFFFFFFFF, complemented at the end (the same value zlib's crc32 gives).
#pragma once

#include "platform/core/types.h"

#include <span>

namespace install::arj {

inline constexpr DWORD kCrcPolynomial = 0xEDB88320;
inline constexpr DWORD kCrcInitial = 0xFFFFFFFF;

// Runs the register over `bytes` (no initial value or final complement applied).
DWORD updateCrc32(DWORD crc, std::span<const BYTE> bytes);

// The finished CRC-32 of `bytes`.
inline DWORD crc32Of(std::span<const BYTE> bytes) { return ~updateCrc32(kCrcInitial, bytes); }

}  // namespace install::arj
