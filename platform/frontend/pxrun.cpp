// pxrun: starts a program of the suite on the machine, in a window or headless, and runs
// scripts against it. See `pxrun --help`.
#include "platform/frontend/run.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return px::frontend::pxrunMain(args);
}
