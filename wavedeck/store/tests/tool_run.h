// Running the independent tools the store's files are checked against.
#pragma once

#include "platform/testing/fixture.h"

#include <cstdio>
#include <initializer_list>
#include <filesystem>
#include <string>

namespace wavedeck::testing {

// A shell command's standard output and error, and whether it exited with 0.
struct ToolRun {
  bool ok = false;
  std::string out;
};

inline ToolRun runTool(const std::string& command) {
  ToolRun result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  result.ok = pclose(pipe) == 0;
  return result;
}

// False (the test skipped, or failed under CI) when one of the tools is missing.
inline bool haveTools(std::initializer_list<const char*> tools) {
  for (const char* tool : tools) {
    if (!px::testing::requireTool(tool)) return false;
  }
  return true;
}

inline std::string shellQuoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace wavedeck::testing
