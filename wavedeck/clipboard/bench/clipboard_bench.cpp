// The clipboard commands on a 10-minute 16-bit stereo buffer held in a temporary file, as the
// recorder runs them: Cut of one second from the middle, Paste Mix of a one-minute clipboard,
// Copy of a long selection (peak memory must stay flat: the copy lives in a temporary file)
// and the CF_WAVE render of 100 MB (one copy in memory). Counters: seconds of the command
// and the process's peak resident memory before and after. compare_sox.sh runs sox on the
// same jobs.
#include "platform/kernel/memory.h"
#include "wavedeck/clipboard/clipboard.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/testsupport/bench_recorder.h"
#include "wavedeck/undo/undo.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace {

using wavedeck::bench::PeakRssMb;

constexpr DWORD kRate = 44100;
constexpr DWORD kMinute = 60 * kRate;

// A machine with the recorder running and one document of `frames` frames of 16-bit stereo
// sound in a temporary file.
struct Recorder : wavedeck::bench::BenchRecorder {
  explicit Recorder(DWORD frames)
      : BenchRecorder("pxbench-clipboard-", "CLIPBOARD_BENCH_DIR", 1ull << 30) {  // room for a 100 MB image
    PCMWAVEFORMAT format{};
    format.wf.wFormatTag = WAVE_FORMAT_PCM;
    format.wf.nChannels = 2;
    format.wf.nSamplesPerSec = kRate;
    format.wf.nAvgBytesPerSec = kRate * 4;
    format.wf.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    inRecorder([&] { wavedeck::bench::AddPatternDocument(format, frames); });
  }
  void marks(LONG position, LONG selStart, LONG selEnd) {
    inRecorder([&] {
      wavedeck::Document* doc = wavedeck::currentDocument();
      doc->position = position;
      doc->selStart = selStart;
      doc->selEnd = selEnd;
    });
  }
  // Seconds `command` takes inside the recorder; an error when it answers 0.
  double timed(benchmark::State& state, const std::function<BOOL()>& command) {
    BOOL done = 0;
    const auto start = std::chrono::steady_clock::now();
    inRecorder([&] { done = command(); });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!done) state.SkipWithError("the command did not run");
    return seconds;
  }
};

void BM_CutOneSecondFromTenMinutes(benchmark::State& state) {
  Recorder r(10 * kMinute);
  for (auto _ : state) {
    r.marks(0, 5 * static_cast<LONG>(kMinute), 5 * static_cast<LONG>(kMinute + kRate) - 1);
    state.counters["seconds"] = r.timed(state, wavedeck::CutSelection);
    r.inRecorder([] { wavedeck::SetUndoState(0); });
  }
  state.counters["peak_rss_mb"] = PeakRssMb();
}

void BM_PasteMixOneMinuteIntoTen(benchmark::State& state) {
  Recorder r(10 * kMinute);
  r.marks(0, 0, static_cast<LONG>(kMinute) - 1);
  r.inRecorder([] { wavedeck::CopySelection(); });
  for (auto _ : state) {
    r.marks(5 * static_cast<LONG>(kMinute), -1, 0);
    state.counters["seconds"] = r.timed(state, wavedeck::PasteMix);
    r.inRecorder([] { wavedeck::SetUndoState(0); });
  }
  state.counters["peak_rss_mb"] = PeakRssMb();
}

// Copy of a selection of range(0) MB: the frames go to a temporary file.
void BM_CopySelection(benchmark::State& state) {
  const auto frames = static_cast<DWORD>((static_cast<std::uint64_t>(state.range(0)) << 20) / 4);
  Recorder r(frames);
  r.marks(0, 0, static_cast<LONG>(frames) - 1);
  const double before = PeakRssMb();
  for (auto _ : state) state.counters["seconds"] = r.timed(state, wavedeck::CopySelection);
  state.counters["peak_rss_growth_mb"] = PeakRssMb() - before;
}

// The CF_WAVE image of a range(0) MB clipboard.
void BM_RenderImage(benchmark::State& state) {
  const auto frames = static_cast<DWORD>((static_cast<std::uint64_t>(state.range(0)) << 20) / 4);
  Recorder r(frames);
  r.inRecorder([] { wavedeck::CopySelection(); });
  const double before = PeakRssMb();
  for (auto _ : state) {
    HGLOBAL image = 0;
    state.counters["seconds"] = r.timed(state, [&] {
      image = wavedeck::RenderWaveClipboard();
      return image != 0 ? TRUE : FALSE;
    });
    r.inRecorder([&] { GlobalFree(image); });
  }
  state.counters["peak_rss_growth_mb"] = PeakRssMb() - before;
}

BENCHMARK(BM_CutOneSecondFromTenMinutes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteMixOneMinuteIntoTen)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopySelection)->Arg(600)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderImage)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
