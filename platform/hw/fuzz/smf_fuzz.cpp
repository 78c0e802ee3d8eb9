// libFuzzer entry: any bytes as a MIDI file (SMF or RMI), read and its times walked.
#include "platform/hw/fuzz/smf_exercise.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!px::hw::fuzzing::exerciseMidiFile(data, size)) std::abort();
  return 0;
}
