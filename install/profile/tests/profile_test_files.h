// Writing script fixtures onto the test machine's drives.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace install::testing {

// Creates any missing parent folders first, then writes in binary mode so CR and LF bytes in a
// fixture reach the file unchanged.
inline void writeText(const std::filesystem::path& host_path, const std::string& text) {
  std::filesystem::create_directories(host_path.parent_path());
  std::ofstream(host_path, std::ios::binary) << text;
}

// Reads the whole file byte for byte in binary mode.
inline std::string readText(const std::filesystem::path& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace install::testing
