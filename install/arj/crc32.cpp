#include "install/arj/crc32.h"

#include <array>

namespace install::arj {

namespace {

// Eight tables ("slicing by eight"): table 0 is the classic 256-entry table; table t gives the
// register's change for a byte followed by t zero bytes, so one step takes eight bytes.
constexpr std::size_t kSliceBytes = 8;
using CrcTables = std::array<std::array<DWORD, 256>, kSliceBytes>;

constexpr CrcTables makeTables() {
  CrcTables tables{};
  for (DWORD n = 0; n < 256; ++n) {
    DWORD c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ kCrcPolynomial : c >> 1;
    tables[0][n] = c;
  }
  for (DWORD n = 0; n < 256; ++n) {
    for (std::size_t t = 1; t < tables.size(); ++t) {
      const DWORD previous = tables[t - 1][n];
      tables[t][n] = (previous >> 8) ^ tables[0][previous & 0xFF];
    }
  }
  return tables;
}

constexpr CrcTables kTables = makeTables();

DWORD littleEndian32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}

}  // namespace

DWORD updateCrc32(DWORD crc, std::span<const BYTE> bytes) {
  const BYTE* p = bytes.data();
  std::size_t left = bytes.size();
  while (left >= kSliceBytes) {
    const DWORD low = crc ^ littleEndian32(p);
    const DWORD high = littleEndian32(p + 4);
    crc = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^
          kTables[4][low >> 24] ^ kTables[3][high & 0xFF] ^ kTables[2][(high >> 8) & 0xFF] ^
          kTables[1][(high >> 16) & 0xFF] ^ kTables[0][high >> 24];
    p += kSliceBytes;
    left -= kSliceBytes;
  }
  while (left-- > 0) crc = (crc >> 8) ^ kTables[0][(crc ^ *p++) & 0xFF];
  return crc;
}

}  // namespace install::arj
