// The disc database at size: a CD.DB of many records (every tenth deleted), timed for the
// start-up check, the lookup of the last record and the compaction. compare_tools.sh runs it
// beside cksum and cp of the same file.
#include "discdeck/database/disc_db.h"

#include "platform/core/machine.h"
#include "platform/kernel/drives.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace discdeck::db;

// Every benchmark writes the database first, which goes through machineDir, so the machine is set
// up before these paths are used.
const DbPaths kPaths{"C:\\WINDOWS\\CD.DB", "C:\\WINDOWS\\CD.BAK", "C:\\WINDOWS\\CD.TMP", "C:\\WINDOWS\\CD.BAD"};

fs::path machineDir() {
  // Runs once per process. The folder is under DISC_DB_BENCH_DIR or the temp directory and is
  // named by process id, so simultaneous runs keep apart. The machine is reset on it and its
  // drives set up.
  static const fs::path dir = [] {
    const char* where = std::getenv("DISC_DB_BENCH_DIR");
    fs::path d = fs::path(where ? where : fs::temp_directory_path().string()) / ("cddb-bench-" + std::to_string(::getpid()));
    fs::create_directories(d);
    px::MachineConfig config;
    config.directory = d;
    px::machine().reset(config);
    px::setupMachineDrives();
    return d;
  }();
  return dir;
}

void putWord(std::string& out, unsigned v) { out += static_cast<char>(v & 0xFF), out += static_cast<char>(v >> 8); }

// Record r has 1 + r % 20 tracks whose lengths make it unique; the last record is the disc.
std::vector<TrackEntry> tracksOf(int r) {
  std::vector<TrackEntry> tracks(static_cast<std::size_t>(1 + r % 20));
  for (std::size_t t = 0; t < tracks.size(); ++t)
    tracks[t].Length = static_cast<DWORD>((r / 60) % 100 | ((r % 60) << 8) | (t << 16));
  return tracks;
}

fs::path writeDatabase(int records) {
  const fs::path file = machineDir() / "C" / "WINDOWS" / "CD.DB";
  std::string body;
  for (int r = 0; r < records; ++r) {
    const auto tracks = tracksOf(r);
    std::string record;
    // Each record begins with its length word 408 + 68n, then the deleted flag (0xFF when r % 10
    // is 5, one in ten) and a zero byte. The 256-byte title, 45 + 99 zero bytes and the track
    // entries follow, then 4 terminating bytes. Tracks therefore start at byte 404.
    putWord(record, static_cast<unsigned>(408 + 68 * tracks.size()));
    record += static_cast<char>(r % 10 == 5 ? 0xFF : 0);
    record += '\0';
    std::string title = "Disc " + std::to_string(r);
    title.resize(256, '\0');
    record += title + std::string(45 + 99, '\0');
    for (const TrackEntry& t : tracks) {
      for (int i = 0; i < 4; ++i) record += static_cast<char>(t.Length >> (8 * i));
      record += std::string(64, 'd');
    }
    record += std::string(4, '\0');
    body += record;
  }
  unsigned sum = 0;
  for (unsigned char c : body) sum += c;
  std::string header;
  // The header holds the 16-bit sum of the body, a zero word, and then the signature.
  putWord(header, sum & 0xFFFF);
  putWord(header, 0);
  putWord(header, 0xECEC);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << header << body;
  return file;
}

long peakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // On Linux, ru_maxrss is the peak resident size in kilobytes.
  return usage.ru_maxrss;
}

void BM_StartupCheck(benchmark::State& state) {
  writeDatabase(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(checkDiscDbSum(kPaths.db));
  state.counters["peak_kb"] = static_cast<double>(peakKb());
}

void BM_LookupLast(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  writeDatabase(records);
  // Records 999 and 4999 end in 9, so the record looked up is never one of the deleted ones.
  const auto tracks = tracksOf(records - 1);
  for (auto _ : state) {
    const LookupResult found = findDiscRecord(kPaths.db, tracks);
    if (!found.found) state.SkipWithError("the last record was not found");
  }
  state.counters["peak_kb"] = static_cast<double>(peakKb());
}

void BM_Compaction(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Compaction replaces CD.DB each time, so the file is rewritten before each pass, outside the
    // timing.
    state.PauseTiming();
    writeDatabase(records);
    state.ResumeTiming();
    if (compactDiscDb(kPaths) != CompactOutcome::Done) state.SkipWithError("compaction failed");
  }
  state.counters["peak_kb"] = static_cast<double>(peakKb());
}

BENCHMARK(BM_StartupCheck)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupLast)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compaction)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
