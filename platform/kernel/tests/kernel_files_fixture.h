// Helpers for the drive, path, file and profile tests: a machine with the default drives and
// small host-side file utilities.
#pragma once

#include "platform/testing/fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace px::testing {

class DriveTest : public MachineTest {
 protected:
  // Writes a host file below the machine directory, making its folders.
  void writeHost(const std::string& relative, const std::string& bytes) {
    const auto path = hostPath(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string readHost(const std::string& relative) {
    std::ifstream in(hostPath(relative), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  bool hostExists(const std::string& relative) { return std::filesystem::exists(hostPath(relative)); }
  // Moves a host file's time an hour back, out of the window in which a same-time change
  // could go unnoticed.
  void ageHost(const std::string& relative) {
    const auto path = hostPath(relative);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(1));
  }
};

}  // namespace px::testing
