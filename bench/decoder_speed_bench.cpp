// Decoder speed against the peers: ARJ methods 1 and 4 (ArjExtractor) and SZDD
// (copyExpanded) on an 8 MB compressible file, each made by Debian's arj / mscompress.
// bench/decoder_speed.sh times decoder_run (one job a process) beside the peers instead.
#include "bench/host_byte_files.h"
#include "install/arj/arj_extractor.h"
#include "install/arj/host_files.h"
#include "platform/lzexpand/szdd.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// 8 MB is 8,388,608 bytes. The loop below stops at the first word that reaches or passes this, so
// data.txt can run up to 7 bytes over, because the longest word, "volume\r\n", is 8 bytes.
constexpr std::size_t kInputBytes = 8 * 1024 * 1024;

// The fixture directory: PX_BENCH_DIR when the script made the files, else made here.
fs::path fixtures() {
  // A function-local static, so the lambda runs once per process, on the first call. Every
  // benchmark then gets the same path.
  static const fs::path dir = [] {
    // A directory given in PX_BENCH_DIR is used as it stands: nothing is made or checked in it.
    if (const char* given = std::getenv("PX_BENCH_DIR")) return fs::path(given);
    fs::path made = fs::temp_directory_path() / "px-decoder-bench";
    fs::create_directories(made);
    // The existence of m4.arj is the only test. When it is there, no file is written and no
    // archiver is run.
    if (!fs::exists(made / "m4.arj")) {
      std::ofstream out(made / "data.txt", std::ios::binary);
      const char* const words[] = {"sound ", "card ", "wave ", "mixer ", "volume\r\n", "line ", "0x220 ", "IRQ "};
      std::uint32_t state = 1;
      for (std::size_t written = 0; written < kInputBytes;) {
        // A fixed seed of 1 makes the same text on every run. Bits 16 and up pick the word: the
        // first step gives 1103527590, shifted right by 16 that is 16838, and 16838 % 8 = 6 picks
        // "0x220 ".
        state = state * 1103515245u + 12345u;
        const std::string word = words[(state >> 16) % 8];
        out << word;
        written += word.size();
      }
      // Closed here so the whole text is on disk before the archivers read it.
      out.close();
      const std::string cd = "cd '" + made.string() + "' && ";
      // The result of std::system is not checked. The archives are m1.arj and m4.arj, and
      // BM_SzddExpand reads data.txt_ from the same directory.
      std::system((cd + "arj a -y -m1 m1.arj data.txt >/dev/null && arj a -y -m4 m4.arj data.txt >/dev/null"
                        " && mscompress data.txt >/dev/null").c_str());
    }
    return made;
  }();
  return dir;
}

void extractArj(benchmark::State& state, const char* archive) {
  install::arj::HostFiles files;
  install::arj::CopyProgress progress;
  const std::string target = (fixtures() / "out.bin").string();
  for (auto _ : state) {
    // A new extractor on each iteration, so its construction is part of each timing.
    install::arj::ArjExtractor extractor(files, progress);
    if (extractor.ExtractArchive((fixtures() / archive).string(), "DATA.TXT", target) != 0) {
      state.SkipWithError("extraction failed");
    }
  }
  // Bytes are iterations times the size of out.bin after the last run, which is the size of the
  // extracted member.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(target)));
}

using px::bench::FileReader;
using px::bench::FileWriter;

void BM_ArjMethod1(benchmark::State& state) { extractArj(state, "m1.arj"); }
void BM_ArjMethod4(benchmark::State& state) { extractArj(state, "m4.arj"); }

void BM_SzddExpand(benchmark::State& state) {
  long written = 0;
  for (auto _ : state) {
    // Reader and writer are made inside the loop, so every iteration reopens the input and
    // truncates out.txt. Their destructors close both files at the end of the iteration.
    FileReader in(fixtures() / "data.txt_");
    FileWriter out(fixtures() / "out.txt");
    written = px::lz::copyExpanded(in, out);
    if (written < 0) state.SkipWithError("expansion failed");
  }
  // Uses the byte count from the last iteration only.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * written);
}

BENCHMARK(BM_ArjMethod1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArjMethod4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SzddExpand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
