// Bytes the recorder's tests make and look at: seeded random sample bytes, what a global
// block holds, and the bytes of files on the host and of a wave file's data chunk.
#pragma once

#include "platform/kernel/memory.h"
#include "wavedeck/testsupport/recorder_fixture.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace wavedeck::testing {

// `count` bytes from a generator seeded with `seed`: the same bytes for the same seed.
inline Bytes RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  Bytes out(count);
  for (auto& b : out) b = static_cast<std::uint8_t>(generator());
  return out;
}

// All the bytes of a global block (its whole size); none when it cannot be locked.
inline Bytes GlobalBytes(HGLOBAL block) {
  const auto* p = static_cast<const BYTE*>(GlobalLock(block));
  if (!p) return {};
  Bytes out(p, p + GlobalSize(block));
  GlobalUnlock(block);
  return out;
}

// All the bytes of the host file `path`; none when it cannot be read.
inline Bytes HostFileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The sample bytes of a RIFF WAVE file's data chunk (cut short at the end of the file); none
// when it has no data chunk.
inline Bytes DataChunk(const Bytes& file) {
  for (std::size_t at = 12; at + 8 <= file.size();) {
    const std::uint32_t size =
        file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 | static_cast<std::uint32_t>(file[at + 7]) << 24;
    if (std::equal(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + 4), "data")) {
      return Bytes(file.begin() + static_cast<long>(at + 8),
                   file.begin() + static_cast<long>(std::min<std::size_t>(at + 8 + size, file.size())));
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

}  // namespace wavedeck::testing
