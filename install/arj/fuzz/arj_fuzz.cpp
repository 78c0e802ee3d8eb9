// libFuzzer entry: any bytes as an archive, extracted (E) and tested (T) from memory.
#include "install/arj/arj_extractor.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace install::arj;
  MemoryFiles files;
  files.files["FUZZ.ARJ"].assign(data, data + size);
  CopyProgress progress;
  progress.progress_step = 4096;
  progress.routine = [](DWORD) { return 0; };
  ArjExtractor extractor(files, progress);
  extractor.ExtractArchive("FUZZ.ARJ", "*.*", "OUT");
  extractor.ArjMain(4, {{"", "t", "FUZZ.ARJ", ""}});
  extractor.ArjMain(2, {{"", "FUZZ.ARJ"}});
  return 0;
}
