// Drawing throughput on the one screen: full-screen blits, text, and small rectangles through
// a clip of many pieces, so painting the panels stays far from being the bottleneck.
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

// A clip of many pieces, as a window partly covered by others has: a grid of 16 x 12 tiles
// with gaps between them.
HRGN tiledClip() {
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  for (int row = 0; row < 12; ++row)
    for (int column = 0; column < 16; ++column) {
      HRGN tile = CreateRectRgn(column * 40, row * 40, column * 40 + 36, row * 40 + 36);
      CombineRgn(clip, clip, tile, RGN_OR);
      DeleteObject(tile);
    }
  return clip;
}

// Small rectangles filled or inverted through that clip (arg 0: FillRect, 1: InvertRect): each
// call's clip is made anew, of the part its rectangle covers.
void BM_SmallRectsInATiledClip(benchmark::State& state) {
  freshMachine();
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  HRGN clip = tiledClip();
  SelectClipRgn(screen, clip);
  HBRUSH brush = CreateSolidBrush(RGB(0, 128, 0));
  int step = 0;
  for (auto _ : state) {
    const int x = (step * 37) % 630;
    const int y = (step * 23) % 470;
    ++step;
    const RECT r{x, y, x + 8, y + 8};
    if (state.range(0) == 0) {
      FillRect(screen, &r, brush);
    } else {
      InvertRect(screen, &r);
    }
  }
  DeleteObject(brush);
  DeleteDC(screen);
  DeleteObject(clip);
  px::machine().shutdown();
}
BENCHMARK(BM_SmallRectsInATiledClip)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
