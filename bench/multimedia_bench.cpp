// Multimedia on the manual clock: wave playback and capture must run far faster than real
// time (a scripted ten-minute recording takes moments), and descending to the "data" chunk of
// a RIFF file must cost the same whatever the file's size (only the headers are read).
#include "platform/core/clock.h"
#include "platform/core/machine.h"
#include "platform/hw/endpoint.h"
#include "platform/kernel/drives.h"
#include "platform/mmsystem/mmio.h"
#include "platform/mmsystem/wave.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr DWORD kRate_hz = 44100;
constexpr WORD kChannels = 2;
constexpr WORD kBits = 16;
// 44100 × 2 × 16 / 8 = 176,400 bytes per second, so 60 seconds come to 10,584,000 bytes.
constexpr DWORD kBytesPerSecond = kRate_hz * kChannels * kBits / 8;
// 10,584,000 / 65536 is about 161.5 blocks, so playback hands over 162 blocks, which is 10,616,832
// bytes, before it stops.
constexpr DWORD kBlock_bytes = 65536;
constexpr int kAudioSeconds = 60;

struct Machine {
  Machine() {
    // A random suffix gives each Machine its own directory.
    dir = fs::temp_directory_path() / ("pxbench-mm-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    px::MachineConfig config;
    config.directory = dir;
    // With the manual clock, time moves only when advanceTo is called. The loops below do that
    // themselves.
    config.clock = px::ClockMode::Manual;
    px::machine().reset(config);
    // Drives are set up after the reset. The RIFF benchmark writes under dir/C/TEMP and opens the
    // file as C:\TEMP\BIG.WAV.
    px::setupMachineDrives();
  }
  ~Machine() {
    px::machine().shutdown();
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

PCMWAVEFORMAT cdFormat() {
  PCMWAVEFORMAT f;
  f.wf.wFormatTag = WAVE_FORMAT_PCM;
  f.wf.nChannels = kChannels;
  f.wf.nSamplesPerSec = kRate_hz;
  // 2 channels × 16 bits / 8 = 4 bytes per sample frame.
  f.wf.nBlockAlign = kChannels * kBits / 8;
  f.wf.nAvgBytesPerSec = kBytesPerSecond;
  f.wBitsPerSample = kBits;
  return f;
}

// Plays a minute of CD-quality audio in 64 KB blocks, two queued at a time, into a null sink.
void BM_WavePlaybackManualClock(benchmark::State& state) {
  Machine machine;
  px::mm::setWaveOutSink(std::make_unique<px::hw::NullSink>());
  std::vector<char> data(kBlock_bytes, 0x11);
  const PCMWAVEFORMAT format = cdFormat();
  const std::uint64_t total_bytes = std::uint64_t{kBytesPerSecond} * kAudioSeconds;
  for (auto _ : state) {
    HWAVEOUT h = 0;
    waveOutOpen(&h, 0, &format.wf, 0, 0, CALLBACK_NULL);
    WAVEHDR headers[2];
    for (auto& hdr : headers) {
      // Both headers point at the same 64 KB of 0x11 bytes. Only their queueing matters to a null
      // sink.
      hdr.lpData = data.data();
      hdr.dwBufferLength = kBlock_bytes;
      waveOutPrepareHeader(h, &hdr, sizeof hdr);
    }
    std::uint64_t queued = 0;
    for (auto& hdr : headers) {
      waveOutWrite(h, &hdr, sizeof hdr);
      queued += kBlock_bytes;
    }
    // queued counts bytes handed to waveOutWrite, not bytes played.
    while (queued < total_bytes) {
      // Precondition: nextDue must hold a value here. It is dereferenced unchecked, and the blocks
      // still queued are relied on to keep an event due.
      px::clock().advanceTo(*px::clock().nextDue());
      for (auto& hdr : headers) {
        // A header is written again only once WHDR_DONE shows it came back. No block is written
        // once the total is reached.
        if ((hdr.dwFlags & WHDR_DONE) && queued < total_bytes) {
          waveOutWrite(h, &hdr, sizeof hdr);
          queued += kBlock_bytes;
        }
      }
    }
    // The reset comes before unpreparing the headers.
    waveOutReset(h);
    for (auto& hdr : headers) waveOutUnprepareHeader(h, &hdr, sizeof hdr);
    waveOutClose(h);
  }
  // kIsRate divides by the elapsed time, giving seconds of audio handled per second of run time.
  state.counters["audio_s_per_s"] =
      benchmark::Counter(static_cast<double>(kAudioSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WavePlaybackManualClock)->Unit(benchmark::kMillisecond);

// Records a minute of CD-quality audio from a ramp source into two alternating 64 KB blocks.
void BM_WaveCaptureManualClock(benchmark::State& state) {
  Machine machine;
  px::mm::setWaveInSource(std::make_unique<px::hw::RampSource>());
  // Capture uses two separate buffers, so each block's recorded bytes stay apart.
  std::vector<char> blocks[2] = {std::vector<char>(kBlock_bytes), std::vector<char>(kBlock_bytes)};
  const PCMWAVEFORMAT format = cdFormat();
  const std::uint64_t total_bytes = std::uint64_t{kBytesPerSecond} * kAudioSeconds;
  for (auto _ : state) {
    HWAVEIN h = 0;
    waveInOpen(&h, 0, &format.wf, 0, 0, CALLBACK_NULL);
    WAVEHDR headers[2];
    for (int i = 0; i < 2; ++i) {
      headers[i].lpData = blocks[i].data();
      headers[i].dwBufferLength = kBlock_bytes;
      waveInPrepareHeader(h, &headers[i], sizeof(WAVEHDR));
      waveInAddBuffer(h, &headers[i], sizeof(WAVEHDR));
    }
    waveInStart(h);
    std::uint64_t recorded = 0;
    while (recorded < total_bytes) {
      px::clock().advanceTo(*px::clock().nextDue());
      for (auto& hdr : headers) {
        if (hdr.dwFlags & WHDR_DONE) {
          // dwBytesRecorded is summed, so a block that comes back partly filled still counts only
          // what it holds.
          recorded += hdr.dwBytesRecorded;
          waveInAddBuffer(h, &hdr, sizeof hdr);
        }
      }
    }
    waveInReset(h);
    for (auto& hdr : headers) waveInUnprepareHeader(h, &hdr, sizeof hdr);
    waveInClose(h);
  }
  state.counters["audio_s_per_s"] =
      benchmark::Counter(static_cast<double>(kAudioSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WaveCaptureManualClock)->Unit(benchmark::kMillisecond);

// A sparse RIFF file of `size` bytes: header, a JUNK chunk filling it, then "data".
void writeSparseRiff(const fs::path& path, std::uint32_t size_bytes) {
  // The 32 bytes taken off are 12 for the RIFF header, 8 each for the JUNK and data chunk headers,
  // and 4 data bytes. For 1 MiB that makes junk 1,048,544 and the file exactly size_bytes long.
  const std::uint32_t junk = size_bytes - 12 - 8 - 8 - 4;
  std::ofstream out(path, std::ios::binary);
  auto put32 = [&](std::uint32_t v) {
    // Writes v little-endian, lowest byte first.
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i)));
  };
  out.write("RIFF", 4);
  // The RIFF size counts everything after its own first 8 bytes.
  put32(size_bytes - 8);
  out.write("WAVEJUNK", 8);
  put32(junk);
  // Seeking past the end leaves the junk as a gap that is never written, which the file system may
  // store sparsely.
  out.seekp(12 + 8 + junk);
  out.write("data", 4);
  put32(4);
  out.write("abcd", 4);
}

void BM_MmioDescendToDataOfLargeFile(benchmark::State& state) {
  Machine machine;
  // The range runs 1 MiB, 32 MiB and 1 GiB, with a multiplier of 32 from 2^20 to 2^30.
  const auto size_bytes = static_cast<std::uint32_t>(state.range(0));
  writeSparseRiff(machine.dir / "C" / "TEMP" / "BIG.WAV", size_bytes);
  for (auto _ : state) {
    HMMIO h = mmioOpen(const_cast<LPSTR>("C:\\TEMP\\BIG.WAV"), nullptr, MMIO_READ);
    MMCKINFO riff;
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    // The return of the RIFF descent is not checked. Only the data chunk's failure skips the run.
    mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF);
    MMCKINFO data;
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    // FINDCHUNK under riff has to pass over the JUNK chunk by its size to reach "data".
    if (mmioDescend(h, &data, &riff, MMIO_FINDCHUNK) != 0) state.SkipWithError("no data chunk");
    char bytes[4];
    benchmark::DoNotOptimize(mmioRead(h, bytes, 4));
    mmioClose(h, 0);
  }
}
// Equal times across the three sizes show the descent reads only the headers.
BENCHMARK(BM_MmioDescendToDataOfLargeFile)->RangeMultiplier(32)->Range(1 << 20, 1 << 30);

}  // namespace

BENCHMARK_MAIN();
