// libFuzzer entry: any bytes as a wave file, read, copied, saved and read again.
#include "wavedeck/store/fuzz/fuzz_machine.h"
#include "wavedeck/store/fuzz/wave_reader_exercise.h"

#include <cstdlib>

namespace {

// One machine and one store task for the whole run.
const std::filesystem::path& fuzzMachine() {
  static const std::filesystem::path directory = wavedeck::fuzzing::startFuzzMachine("wavefuzz-");
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  wavedeck::fuzzing::leakCheckAtTheEndOnly(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& machineDir = fuzzMachine();
  static wavedeck::fuzzing::StoreTask task;
  wavedeck::fuzzing::writeInput(machineDir, data, size);
  if (!task.run(wavedeck::fuzzing::exerciseLoaded)) std::abort();
  return 0;
}
