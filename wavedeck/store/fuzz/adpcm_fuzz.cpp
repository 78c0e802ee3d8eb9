// libFuzzer entry: any bytes as a Microsoft ADPCM wave file, loaded, saved and loaded again.
#include "platform/core/machine.h"
#include "platform/kernel/drives.h"
#include "platform/user/scripting.h"
#include "wavedeck/store/fuzz/adpcm_reader_exercise.h"

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace {

// One machine for the whole run; its boxes are cancelled as they come. The "fact" count of a
// file sizes its buffer: a small disk keeps huge counts to a quick refusal.
const std::filesystem::path& fuzzMachine() {
  static const std::filesystem::path directory = [] {
    auto dir = std::filesystem::temp_directory_path() / ("adpcmfuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    px::MachineConfig config;
    config.directory = dir;
    px::machine().reset(config);
    px::setupMachineDrives();
    px::setDriveFreeSpace('C', 32u << 20);
    px::user::scripting::setUnscriptedPolicy(px::user::scripting::UnscriptedPolicy::Fail);
    return dir;
  }();
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!wavedeck::fuzzing::exerciseAdpcmReader(fuzzMachine(), data, size)) std::abort();
  return 0;
}
