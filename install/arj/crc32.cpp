#include "install/arj/crc32.h"

#include <array>

namespace install::arj {

namespace {

// Four tables ("slicing by four"): table 0 is the classic 256-entry table, tables 1 to 3 let
// the loop take four bytes per step.
using CrcTables = std::array<std::array<DWORD, 256>, 4>;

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

}  // namespace

DWORD updateCrc32(DWORD crc, std::span<const BYTE> bytes) {
  const BYTE* p = bytes.data();
  std::size_t left = bytes.size();
  while (left >= 4) {
    crc ^= static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
    crc = kTables[3][crc & 0xFF] ^ kTables[2][(crc >> 8) & 0xFF] ^ kTables[1][(crc >> 16) & 0xFF] ^
          kTables[0][crc >> 24];
    p += 4;
    left -= 4;
  }
  while (left-- > 0) crc = (crc >> 8) ^ kTables[0][(crc ^ *p++) & 0xFF];
  return crc;
}

}  // namespace install::arj
