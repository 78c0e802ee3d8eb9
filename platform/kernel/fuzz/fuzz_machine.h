// The machine a libFuzzer entry runs its inputs on: a fresh one in a folder of its own (`prefix`
// and the process id under the temporary directory), with its drives set up.
#pragma once

#include "platform/core/machine.h"
#include "platform/kernel/drives.h"

#include <filesystem>
#include <string>

#include <unistd.h>

namespace px::fuzzing {

// The machine's folder. `memoryCapBytes` caps its global memory.
inline std::filesystem::path startFuzzMachine(const std::string& prefix,
                                              std::uint64_t memoryCapBytes = MachineConfig{}.memoryCapBytes) {
  auto dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  MachineConfig config;
  config.directory = dir;
  config.memoryCapBytes = memoryCapBytes;
  machine().reset(config);
  setupMachineDrives();
  return dir;
}

}  // namespace px::fuzzing
