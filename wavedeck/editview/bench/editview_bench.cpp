// The edit view's work on long files, as the recorder does it: the peak table at fit (316
// reads of one transfer block at most, whatever the length), the zoom to a 100-second
// selection (every frame of it read in whole columns) and a full redraw of "Pro". The files are
// read in place from the machine's C:\ (compare_sox.sh writes them and runs sox on the same
// ranges). Counters: bytes read by the last build and the process's peak resident memory.
#include "platform/user/winuser.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/program.h"
#include "wavedeck/testsupport/bench_recorder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using wavedeck::bench::PeakRssMb;

// The machine in EDITVIEW_BENCH_MACHINE ("machine" when it is unset or empty).
std::filesystem::path MachineFolder() {
  const char* folder = std::getenv("EDITVIEW_BENCH_MACHINE");
  return folder && *folder ? folder : "machine";
}

// The recorder running on the machine in EDITVIEW_BENCH_MACHINE with `file` (a DOS path)
// open and the edit view made.
struct RecorderWithView : wavedeck::bench::BenchRecorder {
  explicit RecorderWithView(const std::string& file) : BenchRecorder(MachineFolder()) {
    inRecorder([&] {
      opened = wavedeck::OpenDocuments(wavedeck::program().mainWindow, file.c_str(), FALSE) &&
               wavedeck::CreateEditPanel();
    });
  }
  bool opened = false;
};

const char* FileOf(benchmark::State& state) { return state.range(0) == 100 ? "C:\\MID.WAV" : "C:\\BIG.WAV"; }

void Measure(benchmark::State& state, RecorderWithView& m, const std::function<void()>& work) {
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    m.inRecorder(work);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  DWORD frames = 0;
  m.inRecorder([&] { frames = wavedeck::editView().lastBuildFrames; });
  state.counters["ms"] = seconds * 1000.0 / static_cast<double>(state.iterations());
  state.counters["bytes_read"] = static_cast<double>(frames) * 4.0;
  state.counters["peak_rss_mb"] = PeakRssMb();
}

// The table at fit: 316 sampled columns of one read each.
void BM_PeakTableAtFit(benchmark::State& state) {
  RecorderWithView m(FileOf(state));
  if (!m.opened) return state.SkipWithError("the file did not open");
  Measure(state, m, [] {
    wavedeck::editView().spp = 0;
    wavedeck::SetViewRange(wavedeck::VIEW_FIT);
    wavedeck::BuildPeakTable();
  });
}

// Zoom to the 100 seconds from 60 s on: every frame of them read, in whole columns.
void BM_ZoomTo100Seconds(benchmark::State& state) {
  RecorderWithView m(FileOf(state));
  if (!m.opened) return state.SkipWithError("the file did not open");
  m.inRecorder([] {
    wavedeck::Document* doc = wavedeck::currentDocument();
    doc->selStart = 60 * 44100;
    doc->selEnd = 160 * 44100 - 1;
  });
  Measure(state, m, [] {
    wavedeck::editView().spp = 0;
    wavedeck::SetViewRange(wavedeck::VIEW_FIT);
    wavedeck::SetViewRange(wavedeck::VIEW_ZOOM_SELECTION);
    wavedeck::BuildPeakTable();
  });
}

// A full redraw of "Pro" with its waveform, band and position line.
void BM_RedrawPro(benchmark::State& state) {
  RecorderWithView m(FileOf(state));
  if (!m.opened) return state.SkipWithError("the file did not open");
  m.inRecorder([] {
    wavedeck::Document* doc = wavedeck::currentDocument();
    doc->selStart = 1000000;
    doc->selEnd = 9000000;
  });
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    m.inRecorder([] {
      const HWND pro = wavedeck::EditViewWindow();
      InvalidateRect(pro, nullptr, FALSE);
      UpdateWindow(pro);
    });
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["us"] = seconds * 1e6 / static_cast<double>(state.iterations());
}

BENCHMARK(BM_PeakTableAtFit)->Arg(100)->Arg(1024)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomTo100Seconds)->Arg(1024)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawPro)->Arg(1024)->Iterations(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
