// libFuzzer entry: any bytes as install.ini, through the section reader and the script tables.
#include "install/script/fuzz/install_ini_exercise.h"

#include "platform/core/machine.h"
#include "platform/kernel/drives.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

// One machine for the whole run.
const std::filesystem::path& fuzzMachine() {
  static const std::filesystem::path directory = [] {
    auto dir = std::filesystem::temp_directory_path() / ("installinifuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    px::MachineConfig config;
    config.directory = dir;
    px::machine().reset(config);
    px::setupMachineDrives();
    return dir;
  }();
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!install::fuzzing::exerciseInstallScript(fuzzMachine(), data, size)) std::abort();
  return 0;
}
