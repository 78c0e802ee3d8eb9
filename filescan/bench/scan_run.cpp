// One recursive scan as a whole process, for scan_vs_find.sh to time beside `find`: the scan
// engine (the 73,728-character cap lifted) over PATTERN on the C drive of MACHINE_DIR, each
// entry found printed as "PATH SIZE" the way `find -printf '%p %s\n'` prints its own.
//   filescan_scan_run MACHINE_DIR 'C:\TREE\*.WAV'
#include "filescan/scan.h"

#include "platform/core/machine.h"
#include "platform/kernel/drives.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: filescan_scan_run MACHINE_DIR SEARCH_PATH\n");
    return 2;
  }
  px::MachineConfig config;
  config.directory = std::filesystem::path(argv[1]);
  px::machine().reset(config);
  px::setupMachineDrives();
  filescan::Scanner scanner({}, false);
  const int result = scanner.scan(argv[2], true);
  for (const filescan::FileEntry& e : scanner.entries())
    std::printf("%s%s%s %lu\n", e.directory.c_str(), e.name.c_str(), e.extension.c_str(),
                static_cast<unsigned long>(e.size));
  px::machine().shutdown();
  if (result != 0) {
    std::fprintf(stderr, "filescan_scan_run: the scan stopped with %d\n", result);
    return 1;
  }
  return 0;
}
