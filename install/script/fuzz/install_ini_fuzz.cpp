// libFuzzer entry: any bytes as install.ini, through the section reader and the script tables.
#include "install/script/fuzz/install_ini_exercise.h"

#include "platform/kernel/fuzz/fuzz_machine.h"

#include <cstdlib>

namespace {

// One machine for the whole run.
const std::filesystem::path& fuzzMachine() {
  static const std::filesystem::path directory = px::fuzzing::startFuzzMachine("installinifuzz-");
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!install::fuzzing::exerciseInstallScript(fuzzMachine(), data, size)) std::abort();
  return 0;
}
