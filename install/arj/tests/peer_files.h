// Fixture data and tool runs for the tests against Debian's arj.
#pragma once

#include "platform/core/types.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace install::arj::testing {

// Compressible text: words from a small vocabulary, lines of varying length, some bytes
// above 127 (umlauts) so that bit-7 clearing shows.
inline std::vector<BYTE> compressibleText(std::size_t size_bytes, std::uint32_t seed = 1) {
  static const char* const kWords[] = {"sound", "card", "wave", "mixer", "volume", "line", "in", "out",
                                       "the", "and", "\xFC" "ber", "gr\xF6\xDF" "e", "MIDI", "0x220", "IRQ"};
  std::vector<BYTE> out;
  out.reserve(size_bytes);
  std::uint32_t state = seed;
  while (out.size() < size_bytes) {
    state = state * 1103515245u + 12345u;
    const std::string word = kWords[(state >> 16) % std::size(kWords)];
    out.insert(out.end(), word.begin(), word.end());
    out.push_back(((state >> 8) % 11) == 0 ? '\n' : ' ');
  }
  out.resize(size_bytes);
  return out;
}

inline std::vector<BYTE> randomBytes(std::size_t size_bytes, std::uint32_t seed = 7) {
  std::vector<BYTE> out(size_bytes);
  std::uint32_t state = seed;
  for (BYTE& b : out) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<BYTE>(state >> 24);
  }
  return out;
}

inline void writeFile(const std::filesystem::path& path, const std::vector<BYTE>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<BYTE> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `command` in `directory` with its output discarded; the exit status.
inline int runIn(const std::filesystem::path& directory, const std::string& command) {
  const std::string line = "cd '" + directory.string() + "' && " + command + " >/dev/null 2>&1";
  return std::system(line.c_str());
}

}  // namespace install::arj::testing
