// libFuzzer entry: any bytes as a Microsoft ADPCM wave file, loaded, saved and loaded again.
#include "wavedeck/store/fuzz/adpcm_reader_exercise.h"
#include "wavedeck/store/fuzz/fuzz_machine.h"

#include <cstdlib>

namespace {

// One machine and one store task for the whole run, with the small memory and disk of
// kAdpcmFuzzMemoryBytes and kAdpcmFuzzDiskBytes.
const std::filesystem::path& fuzzMachine() {
  static const std::filesystem::path directory = [] {
    auto dir = wavedeck::fuzzing::startFuzzMachine("adpcmfuzz-", wavedeck::fuzzing::kAdpcmFuzzMemoryBytes);
    px::setDriveFreeSpace('C', wavedeck::fuzzing::kAdpcmFuzzDiskBytes);
    return dir;
  }();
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
  if (!task.run(wavedeck::fuzzing::exerciseAdpcmLoaded)) std::abort();
  return 0;
}
