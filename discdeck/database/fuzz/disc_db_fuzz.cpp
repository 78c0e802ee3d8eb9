// libFuzzer entry: any bytes as CD.DB, checked, looked up, listed, loaded and compacted.
#include "discdeck/database/fuzz/disc_db_exercise.h"

#include "platform/core/machine.h"
#include "platform/kernel/drives.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

void fuzzMachine() {
  static const bool ready = [] {
    auto dir = std::filesystem::temp_directory_path() / ("cddbfuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    px::MachineConfig config;
    config.directory = dir;
    px::machine().reset(config);
    px::setupMachineDrives();
    return true;
  }();
  (void)ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzMachine();
  if (!discdeck::db::fuzzing::exerciseDiscDb(data, size)) std::abort();
  return 0;
}
