// libFuzzer entry: any bytes as the clipboard's CF_WAVE image and as OLE Native data.
#include "wavedeck/clipboard/fuzz/wave_image_exercise.h"
#include "wavedeck/store/fuzz/fuzz_machine.h"

#include <cstdlib>

namespace {

// One machine for the whole run.
void fuzzMachine() {
  static const std::filesystem::path directory = wavedeck::fuzzing::startFuzzMachine("imagefuzz-");
  (void)directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzMachine();
  if (!wavedeck::fuzzing::exerciseWaveImage(data, size)) std::abort();
  return 0;
}
