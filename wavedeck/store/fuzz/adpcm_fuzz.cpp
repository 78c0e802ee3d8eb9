// libFuzzer entry: any bytes as a Microsoft ADPCM wave file, loaded, saved and loaded again.
#include "wavedeck/store/fuzz/adpcm_reader_exercise.h"
#include "wavedeck/store/fuzz/fuzz_machine.h"

#include <cstdlib>

namespace {

// One machine for the whole run. The "fact" count of a file sizes its buffer: a small disk
// keeps huge counts to a quick refusal.
const std::filesystem::path& fuzzMachine() {
  static const std::filesystem::path directory = [] {
    auto dir = wavedeck::fuzzing::startFuzzMachine("adpcmfuzz-");
    px::setDriveFreeSpace('C', 32u << 20);
    return dir;
  }();
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!wavedeck::fuzzing::exerciseAdpcmReader(fuzzMachine(), data, size)) std::abort();
  return 0;
}
