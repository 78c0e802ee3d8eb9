// libFuzzer entry: any bytes as a CUE sheet beside a BIN and a WAVE file.
#include "platform/hw/fuzz/cuesheet_exercise.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("cuefuzz-" + std::to_string(::getpid()));
  if (!px::hw::fuzzing::exerciseCueSheet(dir, data, size)) std::abort();
  return 0;
}
