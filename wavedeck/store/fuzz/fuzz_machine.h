// The machine a libFuzzer entry of the store runs its inputs on: a fresh one in a folder of its
// own (`prefix` and the process id under the temporary directory), with its drives set up and
// its message boxes cancelled as they open, before they are drawn (a fuzz run is after the
// readers, not the boxes' pixels); any other modal UI is cancelled at its first idle.
#pragma once

#include "platform/kernel/fuzz/fuzz_machine.h"
#include "platform/user/scripting.h"

#include <filesystem>
#include <string>
#include <vector>

namespace wavedeck::fuzzing {

// The machine's folder. `memoryCapBytes` caps its global memory.
inline std::filesystem::path startFuzzMachine(const std::string& prefix,
                                              std::uint64_t memoryCapBytes = px::MachineConfig{}.memoryCapBytes) {
  auto dir = px::fuzzing::startFuzzMachine(prefix, memoryCapBytes);
  namespace scripting = px::user::scripting;
  scripting::setUnscriptedPolicy(scripting::UnscriptedPolicy::Fail);
  scripting::ModalHandler boxes;
  boxes.kind = scripting::ModalKind::MessageBox;
  boxes.matches = [](const scripting::ModalUi&) { return true; };
  boxes.onInit = [](const scripting::ModalUi& ui) {
    if (ui.cancel) ui.cancel();
  };
  boxes.uses = -1;
  scripting::addModalHandler(std::move(boxes));
  return dir;
}

// libFuzzer's leak check after every input whose mallocs and frees do not balance does not fit
// a machine that lives for the whole run (its caches and logs keep what they are given): each
// input would be followed by a scan of the whole memory. For LLVMFuzzerInitialize: the command
// line gains -detect_leaks=0 ahead of its own flags (which still win); leaks are still looked
// for when the process ends.
inline void leakCheckAtTheEndOnly(int* argc, char*** argv) {
  static std::vector<char*> args;
  static char flag[] = "-detect_leaks=0";
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + 1, flag);
  args.push_back(nullptr);
  *argc += 1;
  *argv = args.data();
}

}  // namespace wavedeck::fuzzing
