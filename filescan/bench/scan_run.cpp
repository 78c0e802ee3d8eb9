// One recursive scan as a whole process, for scan_vs_find.sh to time beside `find`: the scan
// engine (the 73,728-character cap lifted) over PATTERN on the C drive of MACHINE_DIR, each
// entry printed as "PATH SIZE" the way `find -printf '%p %s\n'` prints its own. By default
// each entry is printed as the scan hands it to its store, as find prints as it walks; with
// --keep the scanner keeps every entry (its own list, as without a store) and they are printed
// at the end.
//   filescan_scan_run [--keep] MACHINE_DIR 'C:\TREE\*.WAV'
#include "filescan/scan.h"

#include "platform/core/machine.h"
#include "platform/kernel/drives.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// One line, put together without a format to parse, in one buffer for all lines.
void print(const filescan::FileEntry& e) {
  static std::string line;
  line.clear();
  line.append(e.directory).append(e.name).append(e.extension).append(1, ' ');
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<unsigned long>(e.size)).ptr;
  line.append(digits, end).append(1, '\n');
  std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const bool keep = argc > 1 && std::strcmp(argv[1], "--keep") == 0;
  if (argc != (keep ? 4 : 3)) {
    std::fprintf(stderr, "usage: filescan_scan_run [--keep] MACHINE_DIR SEARCH_PATH\n");
    return 2;
  }
  px::MachineConfig config;
  config.directory = std::filesystem::path(argv[keep ? 2 : 1]);
  px::machine().reset(config);
  px::setupMachineDrives();
  filescan::ScanHooks hooks;
  if (!keep) {
    hooks.store = [](const filescan::FileEntry& e) {
      print(e);
      return 0;
    };
  }
  filescan::Scanner scanner(std::move(hooks), false);
  const int result = scanner.scan(argv[keep ? 3 : 2], true);
  for (const filescan::FileEntry& e : scanner.entries()) print(e);
  px::machine().shutdown();
  if (result != 0) {
    std::fprintf(stderr, "filescan_scan_run: the scan stopped with %d\n", result);
    return 1;
  }
  return 0;
}
