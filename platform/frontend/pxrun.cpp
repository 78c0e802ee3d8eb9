// pxrun: starts a program of the suite on the machine, in a window or headless, and runs
// scripts against it. See `pxrun --help`.
#include "platform/frontend/run.h"

#include <malloc.h>

#include <string>
#include <vector>

namespace {

// Pictures and bitmaps of a few hundred kilobytes are made and dropped all through a start.
// Served from the heap and kept there when freed (up to the trim limit), the next one reuses
// pages already touched instead of mapping and faulting in fresh ones each time.
void keepFreedPicturesForReuse() {
  mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
}

}  // namespace

int main(int argc, char** argv) {
  keepFreedPicturesForReuse();
  std::vector<std::string> args(argv + 1, argv + argc);
  return px::frontend::pxrunMain(args);
}
