// libFuzzer entry: any bytes as a Windows ini file, listed, read, edited and written back.
#include "platform/kernel/fuzz/profile_exercise.h"

#include "platform/kernel/fuzz/fuzz_machine.h"

#include <cstdlib>

namespace {

// One machine for the whole run.
const std::filesystem::path& fuzzMachine() {
  static const std::filesystem::path directory = px::fuzzing::startFuzzMachine("inifuzz-");
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!px::fuzzing::exerciseProfile(fuzzMachine(), data, size)) std::abort();
  return 0;
}
