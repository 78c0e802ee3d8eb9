// The effects and edits over a whole 16-bit stereo buffer held in a temporary file
// (range(0) MB), as the recorder runs them: every frame read through the transfer blocks and
// written to a new buffer (memory when it fits, else a temporary file). Merge reads two mono
// buffers of half the size, Mix two stereo buffers of the full size. Counters: MB/s of sound
// and the process's peak resident memory, which must not grow with the buffer's length.
// compare_sox.sh and compare_edits.sh run the nearest jobs with sox on the same disk.
#include "platform/user/scripting.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/effects/combine.h"
#include "wavedeck/effects/echo.h"
#include "wavedeck/effects/edits.h"
#include "wavedeck/effects/effects.h"
#include "wavedeck/effects/speed_pitch.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/testsupport/bench_recorder.h"
#include "wavedeck/undo/undo.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace {

using wavedeck::bench::PeakRssMb;

// A machine with the recorder running and `documents` documents, each with a temporary-file
// buffer of `bytes` bytes of 16-bit sound of `channels` channels at `rate`; the last one is
// current.
struct RecorderWithBuffer {
  explicit RecorderWithBuffer(std::uint64_t bytes, WORD channels = 2, int documents = 1, DWORD rate = 44100)
      : recorder("pxbench-effects-", "EFFECTS_BENCH_DIR") {
    PCMWAVEFORMAT format{};
    format.wf.wFormatTag = WAVE_FORMAT_PCM;
    format.wf.nChannels = channels;
    format.wf.nSamplesPerSec = rate;
    format.wf.nBlockAlign = static_cast<WORD>(2 * channels);
    format.wf.nAvgBytesPerSec = rate * format.wf.nBlockAlign;
    format.wBitsPerSample = 16;
    const auto frames = static_cast<DWORD>(bytes / format.wf.nBlockAlign);
    for (int i = 0; i < documents; ++i) inRecorder([&] { wavedeck::bench::AddPatternDocument(format, frames); });
  }
  void inRecorder(const std::function<void()>& body) { recorder.inRecorder(body); }
  wavedeck::bench::BenchRecorder recorder;
};

void RunEffect(benchmark::State& state, const std::function<BOOL()>& effect, WORD channels = 2, int documents = 1,
               DWORD rate = 44100) {
  const std::uint64_t bytes = static_cast<std::uint64_t>(state.range(0)) << 20;
  RecorderWithBuffer m(channels == 2 ? bytes : bytes / 2, channels, documents, rate);
  double seconds = 0;
  for (auto _ : state) {
    BOOL done = 0;
    const auto start = std::chrono::steady_clock::now();
    m.inRecorder([&] { done = effect(); });
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The previous buffer goes with the undo state, as the next edit would drop it.
    m.inRecorder([] { wavedeck::SetUndoState(0); });
    if (!done) state.SkipWithError("the effect did not run");
  }
  state.counters["MB_per_s"] = static_cast<double>(bytes >> 20) * static_cast<double>(state.iterations()) / seconds;
  state.counters["peak_rss_mb"] = PeakRssMb();
}

void BM_Amplify150(benchmark::State& state) { RunEffect(state, [] { return wavedeck::AmplifySelection(150); }); }
void BM_Inverse(benchmark::State& state) { RunEffect(state, [] { return wavedeck::InverseSelection(); }); }
void BM_Reverse(benchmark::State& state) { RunEffect(state, [] { return wavedeck::ReverseSelection(); }); }
// +25 % of full scale.
void BM_DcOffset25(benchmark::State& state) { RunEffect(state, [] { return wavedeck::DcOffsetSelection(8191); }); }

BENCHMARK(BM_Amplify150)->Arg(100)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inverse)->Arg(100)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reverse)->Arg(100)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DcOffset25)->Arg(100)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Fade(benchmark::State& state) { RunEffect(state, [] { return wavedeck::FadeSelection(0, 100); }); }
void BM_Pan(benchmark::State& state) {
  RunEffect(state, [] { return wavedeck::PanSelection(wavedeck::EffectSettings{}); });
}
void BM_LongEcho(benchmark::State& state) {
  RunEffect(state, [] { return wavedeck::EchoSelection({340, 39, 6}, wavedeck::CMD_LONG_ECHO); });
}
void BM_Resonance(benchmark::State& state) {
  RunEffect(state, [] { return wavedeck::EchoSelection({20, 77, 30}, wavedeck::CMD_RESONANCE); });
}
void BM_Stadium(benchmark::State& state) {
  RunEffect(state, [] { return wavedeck::EchoSelection({100, 44, 6}, wavedeck::CMD_STADIUM); });
}
void BM_SpeedFaster5(benchmark::State& state) { RunEffect(state, [] { return wavedeck::ChangeSpeed(-5); }); }
void BM_SpeedSlower5(benchmark::State& state) { RunEffect(state, [] { return wavedeck::ChangeSpeed(5); }); }
void BM_PitchHigher5(benchmark::State& state) { RunEffect(state, [] { return wavedeck::ChangePitch(5); }); }
void BM_PitchLower5(benchmark::State& state) { RunEffect(state, [] { return wavedeck::ChangePitch(-5); }); }
// At 384 kHz a cycle of ten (Speed -1) or nine (Speed 1) segments is longer than a transfer
// block and is read in pieces of five segments: the same work per frame as at 44.1 kHz.
void BM_SpeedFaster1(benchmark::State& state) {
  RunEffect(state, [] { return wavedeck::ChangeSpeed(-1); }, 2, 1, static_cast<DWORD>(state.range(1)));
}
void BM_SpeedSlower1(benchmark::State& state) {
  RunEffect(state, [] { return wavedeck::ChangeSpeed(1); }, 2, 1, static_cast<DWORD>(state.range(1)));
}
// The gate at 1 % of full scale.
void BM_RemoveNoise(benchmark::State& state) { RunEffect(state, [] { return wavedeck::RemoveNoiseSelection(327); }); }
void BM_TrimSilence(benchmark::State& state) { RunEffect(state, [] { return wavedeck::TrimSilence(); }); }
// 44.1 kHz 16-bit stereo to 11.025 kHz 8-bit mono: all three passes.
void BM_ConvertTo(benchmark::State& state) {
  RunEffect(state, [] {
    PCMWAVEFORMAT& target = wavedeck::ConvertTarget();
    target = PCMWAVEFORMAT{};
    target.wf.wFormatTag = WAVE_FORMAT_PCM;
    target.wf.nChannels = 1;
    target.wf.nSamplesPerSec = 11025;
    target.wf.nAvgBytesPerSec = 11025;
    target.wf.nBlockAlign = 1;
    target.wBitsPerSample = 8;
    return wavedeck::ConvertTo();
  });
}
// Split makes two new documents, Merge and Mix one; they stay open.
void BM_Split(benchmark::State& state) { RunEffect(state, [] { return wavedeck::SplitStereo(); }); }

// Merge and Mix with the MERGE dialog answered OK on its first line (the other document).
BOOL WithPartner(const std::function<BOOL(HWND)>& command) {
  px::user::scripting::ModalHandler handler;
  handler.kind = px::user::scripting::ModalKind::Dialog;
  handler.matches = px::user::scripting::dialogNamed("MERGE");
  handler.onIdle = [](const px::user::scripting::ModalUi& ui) { SendMessage(ui.window, WM_COMMAND, IDOK, 0); };
  const int id = px::user::scripting::addModalHandler(std::move(handler));
  const BOOL done = command(wavedeck::program().mainWindow);
  px::user::scripting::removeModalHandler(id);
  return done;
}
void BM_Merge(benchmark::State& state) {
  RunEffect(state, [] { return WithPartner(wavedeck::MergeMono); }, 1, 2);
}
void BM_Mix(benchmark::State& state) {
  RunEffect(state, [] { return WithPartner(wavedeck::MixDocuments); }, 2, 2);
}

// Every job of the sox comparison on 100 MB and 1 GB buffers.
void Sizes(benchmark::internal::Benchmark* b) { b->Arg(100)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond); }

BENCHMARK(BM_Fade)->Apply(Sizes);
BENCHMARK(BM_Pan)->Apply(Sizes);
BENCHMARK(BM_LongEcho)->Apply(Sizes);
BENCHMARK(BM_Resonance)->Apply(Sizes);
BENCHMARK(BM_Stadium)->Apply(Sizes);
BENCHMARK(BM_SpeedFaster5)->Apply(Sizes);
BENCHMARK(BM_SpeedSlower5)->Apply(Sizes);
BENCHMARK(BM_PitchHigher5)->Apply(Sizes);
BENCHMARK(BM_PitchLower5)->Apply(Sizes);
BENCHMARK(BM_SpeedFaster1)->Args({100, 44100})->Args({100, 384000})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpeedSlower1)->Args({100, 44100})->Args({100, 384000})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveNoise)->Apply(Sizes);
BENCHMARK(BM_TrimSilence)->Apply(Sizes);
BENCHMARK(BM_ConvertTo)->Apply(Sizes);
BENCHMARK(BM_Split)->Apply(Sizes);
BENCHMARK(BM_Merge)->Apply(Sizes);
BENCHMARK(BM_Mix)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
