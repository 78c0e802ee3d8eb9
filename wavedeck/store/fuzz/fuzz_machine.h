// The machine a libFuzzer entry of the store runs its inputs on: a fresh one in a folder of its
// own (`prefix` and the process id under the temporary directory), with its drives set up and
// its boxes cancelled as they come.
#pragma once

#include "platform/kernel/fuzz/fuzz_machine.h"
#include "platform/user/scripting.h"

#include <filesystem>
#include <string>

namespace wavedeck::fuzzing {

// The machine's folder.
inline std::filesystem::path startFuzzMachine(const std::string& prefix) {
  auto dir = px::fuzzing::startFuzzMachine(prefix);
  px::user::scripting::setUnscriptedPolicy(px::user::scripting::UnscriptedPolicy::Fail);
  return dir;
}

}  // namespace wavedeck::fuzzing
