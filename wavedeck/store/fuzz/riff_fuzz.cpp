// libFuzzer entry: any bytes as a wave file, read, copied, saved and read again.
#include "platform/core/machine.h"
#include "platform/kernel/drives.h"
#include "platform/user/scripting.h"
#include "wavedeck/store/fuzz/wave_reader_exercise.h"

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace {

// One machine for the whole run; its boxes are cancelled as they come.
const std::filesystem::path& fuzzMachine() {
  static const std::filesystem::path directory = [] {
    auto dir = std::filesystem::temp_directory_path() / ("wavefuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    px::MachineConfig config;
    config.directory = dir;
    px::machine().reset(config);
    px::setupMachineDrives();
    px::user::scripting::setUnscriptedPolicy(px::user::scripting::UnscriptedPolicy::Fail);
    return dir;
  }();
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!wavedeck::fuzzing::exerciseWaveReader(fuzzMachine(), data, size)) std::abort();
  return 0;
}
