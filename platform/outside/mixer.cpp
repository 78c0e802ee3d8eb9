// The mixer program (PXMIXER.EXE, class zvMixerWClass): a small window listing the mixer
// lines with their left and right levels in percent, drawn on every WM_PAINT.
#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/gdi/gdi.h"
#include "platform/hw/audiomixer.h"
#include "platform/kernel/modules.h"
#include "platform/outside/outside.h"
#include "platform/outside/programloop.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

#include <cstdio>
#include <string>

namespace px::outside {

namespace {

constexpr int kLineHeight = 16;
constexpr int kMargin = 4;

struct MixerState {
  HWND window = 0;
  int paints = 0;
};

MixerState& mixer() { return machine().state<MixerState>(); }

// Rounds to the nearest percent: 32767 gives (3276700 + 32767) / 65535 = 50, and 65535 gives 100;
// the level is promoted to int, so 65535 × 100 does not overflow.
int percent(std::uint16_t level) { return (level * 100 + 32767) / 65535; }

std::string lineText(const hw::MixerLineInfo& info) {
  const auto& m = hw::audioMixer();
  const hw::LineVolume volume = m.volume(info.line);
  char text[64];
  // Each `%%` prints one percent sign, giving text such as "name: 50% / 100% (muted)".
  std::snprintf(text, sizeof text, "%s: %d%% / %d%%%s", std::string(info.name).c_str(), percent(volume.left),
                percent(volume.right), m.muted(info.line) ? " (muted)" : "");
  return text;
}

void paintLevels(HWND hwnd) {
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(hwnd, &ps);
  int y = kMargin;
  // Each line takes one row: y starts at 4 and grows by 16 per line.
  for (const auto& info : hw::kMixerLines) {
    const std::string text = lineText(info);
    TextOut(dc, kMargin, y, text.c_str(), static_cast<int>(text.size()));
    y += kLineHeight;
  }
  EndPaint(hwnd, &ps);
  // The count grows only after a full paint, and `mixerPaints` reads it.
  ++mixer().paints;
}

LRESULT mixerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      paintLevels(hwnd);
      return 0;
    case WM_DESTROY:
      mixer().window = 0;
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

int mixerMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int show) {
  return runMainWindow(instance, previous, kMixerClass, mixerProc, show, [](HINSTANCE self) {
    // Grows with the line count: 5 lines give 5 × 16 + 8 + 40 = 128.
    const int height = static_cast<int>(hw::kMixerLines.size()) * kLineHeight + 2 * kMargin + 40;
    mixer().window = CreateWindow(kMixerClass, "Mixer", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                  400, 40, 230, height, 0, 0, self, nullptr);
    return mixer().window;
  });
}

}  // namespace

int mixerPaints() { return mixer().paints; }

void registerMixerModule() {
  // A second call finds PXMIXER already described and returns without registering it again.
  if (findModuleDescription("PXMIXER")) return;
  ModuleDescription program;
  program.name = "PXMIXER";
  program.fileName = "PXMIXER.EXE";
  program.winMain = mixerMain;
  // It comes with the card's software: the recorder starts it from its own directory.
  program.directory = "C:\\PX4100";
  registerModule(std::move(program));
}

}  // namespace px::outside
