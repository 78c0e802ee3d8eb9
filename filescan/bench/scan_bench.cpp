// The browse library's scan engine and sort at scale. The scan runs over a tree on the C
// drive with the 73,728-character cap lifted, the tree named by FILESCAN_BENCH_MACHINE (a
// machine directory whose C/TREE holds it; scan_vs_find.sh makes one and times `find` on the
// same tree) or, without it, a generated tree of 100,000 files in 1,000 directories, half of
// them *.wav. The sort orders 65,535 entries by each key, the most its u16 index can number
// (the 70,000 asked of it cannot be numbered by that index).
#include "filescan/scan.h"
#include "filescan/sort.h"

#include "platform/core/machine.h"
#include "platform/kernel/drives.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

// 1,000 directories in ten groups, 100 files each, every other one a .wav.
fs::path makeTree() {
  const fs::path dir = fs::temp_directory_path() / ("pxbench-filescan-" + std::to_string(std::random_device{}()));
  for (int d = 0; d < 1000; ++d) {
    const fs::path sub = dir / "C" / "TREE" / ("GROUP" + std::to_string(d / 100)) / ("take " + std::to_string(d));
    fs::create_directories(sub);
    for (int f = 0; f < 100; ++f)
      std::ofstream(sub / ("sample" + std::to_string(f) + (f % 2 ? ".wav" : ".txt"))) << "x";
  }
  return dir;
}

class Tree {
 public:
  Tree() {
    const char* given = std::getenv("FILESCAN_BENCH_MACHINE");
    dir_ = given ? fs::path(given) : makeTree();
    owned_ = given == nullptr;
    px::machine().reset({dir_});
    px::setupMachineDrives();
  }
  ~Tree() {
    px::machine().shutdown();
    if (owned_) fs::remove_all(dir_);
  }

 private:
  fs::path dir_;
  bool owned_ = false;
};

void scanTree(benchmark::State& state, const char* searchPath) {
  const Tree tree;
  std::size_t found = 0;
  for (auto _ : state) {
    filescan::Scanner scanner({}, false);
    scanner.scan(searchPath, true);
    found = scanner.found();
  }
  state.counters["found"] = static_cast<double>(found);
}

void BM_ScanForWaves(benchmark::State& state) { scanTree(state, "C:\\TREE\\*.WAV"); }
BENCHMARK(BM_ScanForWaves)->Unit(benchmark::kMillisecond)->Iterations(3);

// One scan in a process of its own, from a machine made from nothing, to be timed as a whole
// process beside `find` (--benchmark_filter=BM_ScanForWavesOnce).
void BM_ScanForWavesOnce(benchmark::State& state) { scanTree(state, "C:\\TREE\\*.WAV"); }
BENCHMARK(BM_ScanForWavesOnce)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same tree walked with a pattern nothing matches: what the walk itself costs and keeps.
void BM_ScanForNothing(benchmark::State& state) { scanTree(state, "C:\\TREE\\*.XYZ"); }
BENCHMARK(BM_ScanForNothing)->Unit(benchmark::kMillisecond)->Iterations(3);

std::vector<filescan::FileEntry> entries(std::size_t count) {
  std::mt19937 random(7);
  std::vector<filescan::FileEntry> out(count);
  for (auto& e : out) {
    e.directory = "C:\\TREE\\";
    e.name = "F" + std::to_string(random() % 1000000) + ".";
    e.extension = std::string(1, static_cast<char>('A' + random() % 26)) + "AV";
    e.size = static_cast<DWORD>(random());
    e.date = static_cast<WORD>(random());
    e.time = static_cast<WORD>(random());
  }
  return out;
}

void BM_SortFullIndex(benchmark::State& state) {
  const auto all = entries(65'535);
  const auto key = static_cast<filescan::SortKey>(state.range(0));
  for (auto _ : state) {
    std::vector<WORD> index(all.size());
    for (std::size_t i = 0; i < index.size(); ++i) index[i] = static_cast<WORD>(i);
    if (!filescan::sortIndex(index, all, key, filescan::SortDirection::Ascending)) state.SkipWithError("guard hit");
    benchmark::DoNotOptimize(index.data());
  }
}
BENCHMARK(BM_SortFullIndex)->Arg(148)->Arg(149)->Arg(150)->Arg(151)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
