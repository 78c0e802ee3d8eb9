// libFuzzer entry: any bytes as a wave file, read, copied, saved and read again.
#include "wavedeck/store/fuzz/fuzz_machine.h"
#include "wavedeck/store/fuzz/wave_reader_exercise.h"

#include <cstdlib>

namespace {

// One machine for the whole run.
const std::filesystem::path& fuzzMachine() {
  static const std::filesystem::path directory = wavedeck::fuzzing::startFuzzMachine("wavefuzz-");
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!wavedeck::fuzzing::exerciseWaveReader(fuzzMachine(), data, size)) std::abort();
  return 0;
}
