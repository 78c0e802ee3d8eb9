// Drawing throughput on the one screen: full-screen blits and text, so painting the panels
// stays far from being the bottleneck.
#include "platform/core/machine.h"
#include "platform/gdi/gdi.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

void freshMachine() {
  px::MachineConfig config;
  config.directory = std::filesystem::temp_directory_path();
  px::machine().reset(config);
}

void BM_FullScreenBitBlt(benchmark::State& state) {
  freshMachine();
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 640, 480);
  HGDIOBJ old = SelectObject(memory, bitmap);
  PatBlt(memory, 0, 0, 640, 480, WHITENESS);
  for (auto _ : state) BitBlt(screen, 0, 0, 640, 480, memory, 0, 0, static_cast<DWORD>(state.range(0)));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 640 * 480);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  DeleteDC(screen);
  px::machine().shutdown();
}
BENCHMARK(BM_FullScreenBitBlt)->Arg(SRCCOPY)->Arg(SRCINVERT)->Arg(0x00B8074A);

void BM_TextOut(benchmark::State& state) {
  freshMachine();
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HFONT font = CreateFont(-13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
  HGDIOBJ old = SelectObject(screen, font);
  const char line[] = "The quick brown fox jumps over the lazy dog 0123456789";
  int y = 0;
  for (auto _ : state) {
    TextOut(screen, 0, y, line, static_cast<int>(sizeof line - 1));
    y = (y + 16) % 464;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(sizeof line - 1));
  SelectObject(screen, old);
  DeleteObject(font);
  DeleteDC(screen);
  px::machine().shutdown();
}
BENCHMARK(BM_TextOut);

}  // namespace

BENCHMARK_MAIN();
