// The machine a libFuzzer entry of the store runs its inputs on: a fresh one in a folder of its
// own (`prefix` and the process id under the temporary directory), with its drives set up and
// its boxes cancelled as they come.
#pragma once

#include "platform/core/machine.h"
#include "platform/kernel/drives.h"
#include "platform/user/scripting.h"

#include <filesystem>
#include <string>

#include <unistd.h>

namespace wavedeck::fuzzing {

// The machine's folder.
inline std::filesystem::path startFuzzMachine(const std::string& prefix) {
  auto dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  px::MachineConfig config;
  config.directory = dir;
  px::machine().reset(config);
  px::setupMachineDrives();
  px::user::scripting::setUnscriptedPolicy(px::user::scripting::UnscriptedPolicy::Fail);
  return dir;
}

}  // namespace wavedeck::fuzzing
