// A DOS directory-tree scan over the virtual drives: 20,000 files in 2,000 directories, found
// with find-first / find-next and opened by path, as a browse dialog's recursive scan does.
#include "platform/core/machine.h"
#include "platform/kernel/dosfiles.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/files.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path makeTree() {
  const fs::path dir = fs::temp_directory_path() / ("pxbench-" + std::to_string(std::random_device{}()));
  for (int d = 0; d < 2000; ++d) {
    const fs::path sub = dir / "C" / "TREE" / ("D" + std::to_string(d / 100)) / ("Sub Dir " + std::to_string(d));
    fs::create_directories(sub);
    for (int f = 0; f < 10; ++f) std::ofstream(sub / ("File" + std::to_string(f) + ".wav")) << "x";
  }
  return dir;
}

// Files first (attribute 0), then each subdirectory (attribute _A_SUBDIR, its attributes
// queried by path) depth first.
std::size_t scan(const std::string& dir) {
  std::size_t files = 0;
  px::dos::find_t f;
  for (unsigned r = px::dos::_dos_findfirst((dir + "\\*.*").c_str(), 0, &f); r == 0; r = px::dos::_dos_findnext(&f)) ++files;
  for (unsigned r = px::dos::_dos_findfirst((dir + "\\*.*").c_str(), px::dos::_A_SUBDIR, &f); r == 0;
       r = px::dos::_dos_findnext(&f)) {
    if (f.name[0] == '.') continue;
    const std::string path = dir + "\\" + f.name;
    unsigned attributes = 0;
    if (px::dos::_dos_getfileattr(path.c_str(), &attributes) != 0 || (attributes & px::dos::_A_SUBDIR)) files += scan(path);
  }
  return files;
}

// Every file opened by its full DOS path once (the lookups a later load does).
std::size_t openAll(const std::string& dir) {
  std::size_t opened = 0;
  px::dos::find_t f;
  for (unsigned r = px::dos::_dos_findfirst((dir + "\\*.*").c_str(), px::dos::_A_SUBDIR, &f); r == 0;
       r = px::dos::_dos_findnext(&f)) {
    if (f.name[0] == '.') continue;
    const std::string path = dir + "\\" + f.name;
    if (f.attrib & px::dos::_A_SUBDIR) {
      opened += openAll(path);
    } else {
      OFSTRUCT of;
      if (OpenFile(path.c_str(), &of, OF_EXIST) != HFILE_ERROR) ++opened;
    }
  }
  return opened;
}

void BM_ScanTwentyThousandFiles(benchmark::State& state) {
  const fs::path dir = makeTree();
  px::machine().reset({dir});
  px::setupMachineDrives();
  for (auto _ : state) {
    const std::size_t files = scan("C:\\TREE");
    if (files != 20000) state.SkipWithError("wrong file count");
  }
  px::machine().shutdown();
  fs::remove_all(dir);
}
BENCHMARK(BM_ScanTwentyThousandFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenTwentyThousandFilesByPath(benchmark::State& state) {
  const fs::path dir = makeTree();
  px::machine().reset({dir});
  px::setupMachineDrives();
  for (auto _ : state) {
    if (openAll("C:\\TREE") != 20000) state.SkipWithError("wrong file count");
  }
  px::machine().shutdown();
  fs::remove_all(dir);
}
BENCHMARK(BM_OpenTwentyThousandFilesByPath)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
