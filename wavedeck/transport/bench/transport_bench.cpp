// The recorder's wave playback on the manual clock: a file of stereo 44.1 kHz 16-bit audio
// plays through the four refilled transfer blocks into the file sink, far faster than real
// time, with the program's memory the same for a short and a long file. And one refill of a
// 65,530-byte block from a file against the time the block lasts at the device.
#include "platform/core/clock.h"
#include "platform/core/scheduler.h"
#include "platform/kernel/memory.h"
#include "platform/mmsystem/mmio.h"
#include "platform/mmsystem/wave.h"
#include "platform/user/winuser.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/testsupport/bench_recorder.h"
#include "wavedeck/transport/playback.h"
#include "wavedeck/transport/transfer_blocks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr DWORD kRate = 44100;
constexpr WORD kChannels = 2;
constexpr WORD kBits = 16;
constexpr DWORD kBytesPerSecond = kRate * kChannels * kBits / 8;

void PutU16(std::ofstream& out, unsigned v) {
  const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
  out.write(b, 2);
}
void PutU32(std::ofstream& out, unsigned long v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, (v >> 16) & 0xFFFF);
}

// A PCM file of `seconds` of stereo 44.1 kHz 16-bit audio, written in pieces.
void WriteLongWave(const fs::path& path, std::uint64_t seconds, DWORD rate = kRate) {
  const std::uint64_t bytes = seconds * rate * kChannels * kBits / 8;
  std::ofstream out(path, std::ios::binary);
  out.write("RIFF", 4);
  PutU32(out, static_cast<unsigned long>(36 + bytes));
  out.write("WAVEfmt ", 8);
  PutU32(out, 16);
  PutU16(out, 1);
  PutU16(out, kChannels);
  PutU32(out, rate);
  PutU32(out, rate * kChannels * kBits / 8);
  PutU16(out, kChannels * kBits / 8);
  PutU16(out, kBits);
  out.write("data", 4);
  PutU32(out, static_cast<unsigned long>(bytes));
  std::vector<char> piece(1 << 20);
  for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>(i * 7 + (i >> 9));
  for (std::uint64_t left = bytes; left > 0;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
    out.write(piece.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
}

// A machine with the recorder running and nothing open, and a C:\SOUNDS folder.
struct RecorderMachine : wavedeck::bench::BenchRecorder {
  RecorderMachine() : BenchRecorder("pxbench-transport-", "TRANSPORT_BENCH_DIR") {
    fs::create_directories(folder() / "C" / "SOUNDS");
  }
  bool playing() {
    bool busy = false;
    inRecorder([&] { busy = wavedeck::program().playing; });
    return busy;
  }
  // Runs the machine from event to event until playback has ended; tracks the program's
  // global memory on the way.
  void playToTheEnd(std::uint64_t& peakGlobal) {
    px::Clock& clock = px::clock();
    while (playing()) {
      peakGlobal = std::max<std::uint64_t>(peakGlobal, px::globalBytesInUse());
      auto next = clock.nextDue();
      if (!next) break;
      clock.advanceTo(*next);
      px::scheduler().runUntilIdle();
    }
  }
};

// Plays a file of range(0) minutes through the file sink; reports the wall time against the
// audio's duration and the memory the program held.
void BM_PlayFileBufferThroughFileSink(benchmark::State& state) {
  const std::uint64_t minutes = static_cast<std::uint64_t>(state.range(0));
  RecorderMachine m;
  WriteLongWave(m.folder() / "C" / "SOUNDS" / "LONG.WAV", minutes * 60);
  px::mm::setWaveOutToFile((m.folder() / "played.wav").string());
  m.inRecorder([] { wavedeck::OpenDocuments(wavedeck::program().mainWindow, "C:\\SOUNDS\\LONG.WAV", FALSE); });
  const double rssBefore = wavedeck::bench::PeakRssMb();
  std::uint64_t peakGlobal = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    m.inRecorder([] { PostMessage(wavedeck::program().mainWindow, WM_COMMAND, 101, 0); });
    m.playToTheEnd(peakGlobal);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double audio = static_cast<double>(minutes * 60);
  state.counters["audio_s"] = audio;
  state.counters["wall_percent_of_audio"] = 100.0 * seconds / audio;
  state.counters["program_global_peak_kb"] = static_cast<double>(peakGlobal) / 1024.0;
  state.counters["process_rss_growth_kb"] = (wavedeck::bench::PeakRssMb() - rssBefore) * 1024.0;
  state.counters["sink_bytes"] = static_cast<double>(fs::file_size(m.folder() / "played.wav"));
}
BENCHMARK(BM_PlayFileBufferThroughFileSink)->Arg(1)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

// One refill: a 65,530-byte transfer block read from the file through the file's own buffer,
// against the block's duration at 44.1 kHz and at 96 kHz stereo 16-bit.
void BM_RefillOneBlockFromFile(benchmark::State& state) {
  RecorderMachine m;
  WriteLongWave(m.folder() / "C" / "SOUNDS" / "R.WAV", 60);
  HMMIO file = 0;
  HGLOBAL block = 0;
  m.inRecorder([&] {
    char path[] = "C:\\SOUNDS\\R.WAV";
    file = mmioOpen(path, nullptr, MMIO_READ);
    block = wavedeck::transferBlocks()[0].data;
  });
  // The loop runs inside the recorder's task, as the done message's handling does.
  m.inRecorder([&] {
    std::int64_t offset = 44;
    for (auto _ : state) {
      if (offset + wavedeck::kBlockDataBytes > 60ll * kBytesPerSecond) offset = 44;
      mmioSeek(file, static_cast<LONG>(offset), SEEK_SET_ORIGIN);
      const BOOL filled = wavedeck::FillPlayBlock(wavedeck::program().mainWindow, file, block, wavedeck::kBlockDataBytes);
      benchmark::DoNotOptimize(filled);
      offset += wavedeck::kBlockDataBytes;
    }
  });
  m.inRecorder([&] {
    mmioSetBuffer(file, nullptr, 0, 0);
    mmioClose(file, 0);
  });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * wavedeck::kBlockDataBytes);
  state.counters["block_ms_at_44k"] = 1000.0 * wavedeck::kBlockDataBytes / kBytesPerSecond;
  state.counters["block_ms_at_96k"] = 1000.0 * wavedeck::kBlockDataBytes / (96000.0 * 4);
}
BENCHMARK(BM_RefillOneBlockFromFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
