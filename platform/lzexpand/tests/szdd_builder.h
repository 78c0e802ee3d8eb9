// Hand-built SZDD files for the tests.
#pragma once

#include "platform/lzexpand/szdd.h"

#include <string_view>
#include <vector>

namespace px::lz::testing {

inline std::vector<BYTE> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// The 14-byte header (cut to `header_bytes` when given) followed by `stream`.
inline std::vector<BYTE> szddFile(DWORD expanded_bytes, std::vector<BYTE> stream, BYTE mode = kSzddModeA,
                                  BYTE missing_last_char = 0, std::size_t header_bytes = kSzddHeaderBytes) {
  std::vector<BYTE> file(kSzddSignature.begin(), kSzddSignature.end());
  file.push_back(mode);
  file.push_back(missing_last_char);
  for (int shift = 0; shift < 32; shift += 8) file.push_back(static_cast<BYTE>(expanded_bytes >> shift));
  file.resize(header_bytes);
  file.insert(file.end(), stream.begin(), stream.end());
  return file;
}

}  // namespace px::lz::testing
