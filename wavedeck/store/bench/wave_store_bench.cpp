// Wave buffer store and wave files at scale:
//   - opening a PCM file takes the same time whatever its size (a sparse 1 MB and 1 GB file;
//     counter bytes_read: what the reader read from the file);
//   - duplicating an in-place buffer and saving buffers, in MB/s, on a file given by
//     WAVE_STORE_BENCH_FILE (a PCM wave file; compare_cp.sh makes a 1 GB one and times cp beside
//     it) or on a 64 MB file made here; counter peak_rss_mb: the process's peak resident memory
//     (the file-backed cases run first, before memory buffers raise it);
//   - copying that file into a memory buffer and saving a memory buffer, in MB/s;
//   - Microsoft ADPCM files (compare_sox_adpcm.sh makes them and times sox and ffmpeg on the
//     same disk): loading ADPCM_BENCH_FILE through LoadAdpcmFile into a temporary-file buffer
//     (a 4 MB heap: working memory only) and into memory, and saving ADPCM_BENCH_PCM, a 16-bit
//     PCM file read in place, through SaveAdpcmFile. With ADPCM_BENCH_KEEP set, the loaded
//     sound is also saved as DECODED.WAV (16-bit PCM) and the saved file stays as ADPCMOUT.WAV,
//     both beside the source, for compare_sox_adpcm.sh to check.
#include "platform/common/common.h"
#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/files.h"
#include "platform/user/scripting.h"
#include "wavedeck/program.h"
#include "wavedeck/store/adpcm.h"
#include "wavedeck/store/riff.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/testsupport/bench_recorder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using wavedeck::bench::PeakRssMb;

fs::path benchDirectory() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("wavestore-bench-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// A fresh machine in the bench directory, its boxes cancelled, drive E: on `folder`.
void freshMachine(const fs::path& folder) {
  px::MachineConfig config;
  config.directory = benchDirectory() / "machine";
  fs::create_directories(config.directory);
  px::machine().reset(config);
  px::setupMachineDrives();
  px::mapDrive('E', folder, DRIVE_FIXED);
  px::common::registerCommonLibrary();
  px::user::scripting::setUnscriptedPolicy(px::user::scripting::UnscriptedPolicy::Fail);
}

// Runs `body` inside a task with a store of its own.
void inStore(const std::function<void()>& body) {
  px::scheduler().createTask("bench", [&body] {
    wavedeck::InitWaveStore();
    body();
    wavedeck::FreeWaveStore();
    return 0;
  });
  px::scheduler().runUntilIdle();
}

void writeHeader(std::ofstream& out, std::uint32_t dataBytes) {
  auto le = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out.put(static_cast<char>(v >> (8 * i)));
  };
  out.write("RIFF", 4);
  le(36 + dataBytes, 4);
  out.write("WAVEfmt ", 8);
  le(16, 4);
  le(1, 2);
  le(2, 2);
  le(44100, 4);
  le(44100 * 4, 4);
  le(4, 2);
  le(16, 2);
  out.write("data", 4);
  le(dataBytes, 4);
}

// A 16-bit stereo file of `dataBytes` whose data is a hole (no blocks on disk).
fs::path sparseWave(std::uint32_t dataBytes) {
  const fs::path path = benchDirectory() / ("S" + std::to_string(dataBytes >> 20) + ".WAV");
  if (!fs::exists(path)) {
    std::ofstream out(path, std::ios::binary);
    writeHeader(out, dataBytes);
    out.close();
    fs::resize_file(path, 44 + std::uint64_t{dataBytes});
  }
  return path;
}

// A 16-bit stereo file of `dataBytes` with real bytes on disk.
fs::path denseWave(std::uint32_t dataBytes) {
  const fs::path path = benchDirectory() / "DENSE.WAV";
  if (!fs::exists(path)) {
    std::ofstream out(path, std::ios::binary);
    writeHeader(out, dataBytes);
    std::vector<char> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7 + 3);
    for (std::uint32_t left = dataBytes; left > 0;) {
      const std::uint32_t n = std::min<std::uint32_t>(left, static_cast<std::uint32_t>(block.size()));
      out.write(block.data(), n);
      left -= n;
    }
  }
  return path;
}

// The file the duplicate and save benchmarks work on.
fs::path bigWave() {
  const char* given = std::getenv("WAVE_STORE_BENCH_FILE");
  if (given != nullptr && *given != '\0') return fs::absolute(given);
  return denseWave(64u << 20);
}

std::string dosPathOnE(const fs::path& host) { return "E:\\" + host.filename().string(); }

long long bytesReadFromFiles() {
  long long total = 0;
  for (const auto& entry : px::eventLog().ofKind("file")) {
    if (entry["call"] == "read") total += entry.number("size");
  }
  return total;
}

void BM_OpenPcmFile(benchmark::State& state) {
  const auto bytes = static_cast<std::uint32_t>(state.range(0));
  const fs::path file = sparseWave(bytes);
  freshMachine(file.parent_path());
  px::setFileLogging(true);
  const std::string dos = dosPathOnE(file);
  long long read = 0;
  inStore([&] {
    for (auto _ : state) {
      px::eventLog().clear();
      const UINT index = wavedeck::LoadWaveFile(0, dos.c_str());
      if (index == 0) state.SkipWithError("not loaded");
      read = bytesReadFromFiles();
      wavedeck::FreeWaveBuffer(index);
    }
  });
  px::setFileLogging(false);
  state.counters["bytes_read"] = static_cast<double>(read);
  state.counters["data_mb"] = bytes >> 20;
}
BENCHMARK(BM_OpenPcmFile)->Arg(1 << 20)->Arg(0x40000000)->Unit(benchmark::kMicrosecond);

// Duplicating an in-place buffer: into a temporary file when memory cannot hold it.
void BM_DuplicateInPlaceBuffer(benchmark::State& state) {
  const fs::path file = bigWave();
  freshMachine(file.parent_path());
  const std::string dos = dosPathOnE(file);
  std::uint64_t bytes = 0;
  inStore([&] {
    const UINT source = wavedeck::LoadWaveFile(0, dos.c_str());
    bytes = wavedeck::FrameBytes(wavedeck::WaveBufferFormat(source), wavedeck::WaveBufferFrames(source));
    for (auto _ : state) {
      const UINT copy = wavedeck::DuplicateWaveBuffer(source);
      if (copy == 0) state.SkipWithError("not duplicated");
      state.PauseTiming();
      wavedeck::FreeWaveBuffer(copy);
      state.ResumeTiming();
    }
  });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_DuplicateInPlaceBuffer)->Unit(benchmark::kMillisecond)->Iterations(1);

// Saving a buffer under another name: from its in-place file, or from the temporary file of
// its duplicate (through the bounce block either way).
void saveBenchmark(benchmark::State& state, bool duplicateFirst) {
  const fs::path file = bigWave();
  freshMachine(file.parent_path());
  const std::string dos = dosPathOnE(file);
  const std::string target = "E:\\SAVED.WAV";
  std::uint64_t bytes = 0;
  inStore([&] {
    UINT index = wavedeck::LoadWaveFile(0, dos.c_str());
    if (duplicateFirst) index = wavedeck::DuplicateWaveBuffer(index);
    bytes = wavedeck::FrameBytes(wavedeck::WaveBufferFormat(index), wavedeck::WaveBufferFrames(index));
    for (auto _ : state) {
      if (!wavedeck::SaveWaveFile(target.c_str(), index, FALSE)) state.SkipWithError("not saved");
    }
  });
  fs::remove(file.parent_path() / "SAVED.WAV");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["peak_rss_mb"] = PeakRssMb();
}

void BM_SaveInPlaceBuffer(benchmark::State& state) { saveBenchmark(state, false); }
void BM_SaveTemporaryFileBuffer(benchmark::State& state) { saveBenchmark(state, true); }
BENCHMARK(BM_SaveInPlaceBuffer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveTemporaryFileBuffer)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- Microsoft ADPCM files ---

fs::path givenFile(const char* variable) {
  const char* given = std::getenv(variable);
  return given != nullptr && *given != '\0' ? fs::absolute(given) : fs::path();
}

bool keepOutputs() {
  const char* keep = std::getenv("ADPCM_BENCH_KEEP");
  return keep != nullptr && *keep != '\0';
}

// Loading: argument 0 puts the decoded buffer in a temporary file (a 4 MB heap), 1 in memory.
void BM_LoadAdpcmFile(benchmark::State& state) {
  const fs::path file = givenFile("ADPCM_BENCH_FILE");
  if (file.empty()) {
    state.SkipWithError("ADPCM_BENCH_FILE not set");
    return;
  }
  const bool inMemory = state.range(0) != 0;
  freshMachine(file.parent_path());
  px::machine().mutableConfig().memoryCapBytes = inMemory ? 3ull << 30 : 4ull << 20;
  const std::string dos = dosPathOnE(file);
  DWORD frames = 0;
  inStore([&] {
    for (auto _ : state) {
      const UINT index = wavedeck::LoadAdpcmFile(dos.c_str());
      if (index == 0) state.SkipWithError("not loaded");
      frames = wavedeck::WaveBufferFrames(index);
      if ((wavedeck::WaveBufferStorage(index) == wavedeck::StorageKind::Memory) != inMemory) {
        state.SkipWithError("not in the storage asked for");
      }
      state.PauseTiming();
      if (keepOutputs() && !wavedeck::SaveWaveFile("E:\\DECODED.WAV", index, FALSE)) state.SkipWithError("not kept");
      wavedeck::FreeWaveBuffer(index);
      state.ResumeTiming();
    }
  });
  state.counters["frames"] = frames;
  state.counters["peak_rss_mb"] = PeakRssMb();
}

// Saving a 16-bit PCM file read in place (the store reads it block by block).
void BM_SaveAdpcmFile(benchmark::State& state) {
  const fs::path file = givenFile("ADPCM_BENCH_PCM");
  if (file.empty()) {
    state.SkipWithError("ADPCM_BENCH_PCM not set");
    return;
  }
  freshMachine(file.parent_path());
  px::machine().mutableConfig().memoryCapBytes = 4ull << 20;
  const std::string dos = dosPathOnE(file);
  DWORD frames = 0;
  inStore([&] {
    const UINT index = wavedeck::LoadWaveFile(0, dos.c_str());
    if (index == 0) state.SkipWithError("not loaded");
    frames = wavedeck::WaveBufferFrames(index);
    for (auto _ : state) {
      if (!wavedeck::SaveAdpcmFile("E:\\ADPCMOUT.WAV", index)) state.SkipWithError("not saved");
    }
  });
  if (!keepOutputs()) fs::remove(file.parent_path() / "ADPCMOUT.WAV");
  state.counters["frames"] = frames;
  state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_LoadAdpcmFile)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveAdpcmFile)->Unit(benchmark::kMillisecond)->Iterations(1);

// Memory buffers (registered last: they raise the peak resident memory of the process).
void withMemoryBuffer(benchmark::State& state, const std::function<void(UINT source, UINT memory)>& step) {
  const fs::path file = bigWave();
  freshMachine(file.parent_path());
  px::machine().mutableConfig().memoryCapBytes = 3ull << 30;
  const std::string dos = dosPathOnE(file);
  std::uint64_t bytes = 0;
  inStore([&] {
    const UINT source = wavedeck::LoadWaveFile(0, dos.c_str());
    const PCMWAVEFORMAT format = wavedeck::WaveBufferFormat(source);
    const DWORD frames = wavedeck::WaveBufferFrames(source);
    bytes = wavedeck::FrameBytes(format, frames);
    const UINT memory = wavedeck::CreateWaveBuffer(format, frames, FALSE);
    if (wavedeck::WaveBufferStorage(memory) != wavedeck::StorageKind::Memory) state.SkipWithError("not in memory");
    for (auto _ : state) step(source, memory);
  });
  fs::remove(file.parent_path() / "SAVED.WAV");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// CopyFrames from an in-place file into memory (one read into the block).
void BM_CopyFileToMemory(benchmark::State& state) {
  withMemoryBuffer(state, [&](UINT source, UINT memory) {
    if (!wavedeck::CopyFrames(memory, 0, source, 0, wavedeck::WaveBufferFrames(source))) state.SkipWithError("no copy");
  });
}
// Saving a memory buffer (one write of the whole image).
void BM_SaveMemoryBuffer(benchmark::State& state) {
  withMemoryBuffer(state, [&](UINT, UINT memory) {
    if (!wavedeck::SaveWaveFile("E:\\SAVED.WAV", memory, FALSE)) state.SkipWithError("not saved");
  });
}
BENCHMARK(BM_CopyFileToMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveMemoryBuffer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadAdpcmFile)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  px::machine().shutdown();
  std::error_code ec;
  fs::remove_all(benchDirectory(), ec);
  return 0;
}
