// libFuzzer entry: any bytes as CD.DB, checked, looked up, listed, loaded and compacted.
#include "discdeck/database/fuzz/disc_db_exercise.h"

#include "platform/kernel/fuzz/fuzz_machine.h"

#include <cstdlib>
#include <filesystem>

namespace {

// One machine for the whole run.
void fuzzMachine() {
  static const std::filesystem::path directory = px::fuzzing::startFuzzMachine("cddbfuzz-");
  (void)directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzMachine();
  if (!discdeck::db::fuzzing::exerciseDiscDb(data, size)) std::abort();
  return 0;
}
