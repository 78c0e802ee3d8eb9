// A spin button held down for 10 s of virtual time: the accelerating repeat waits by polling
// the manual clock, so the whole hold (about 160 steps) should take milliseconds of wall time.
#include "zvui/zvui.h"

#include "platform/core/clock.h"
#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/modules.h"
#include "platform/user/input.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// Counted by the parent's window procedure and reset after setup, so only the steps of the hold
// itself are counted.
int steps = 0;

LRESULT parentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only WM_COMMAND messages with a nonzero high word of lParam (the notification code) count,
  // which leaves out commands that carry no notification.
  if (message == WM_COMMAND && HIWORD(lParam) != 0) ++steps;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void BM_SpinHeldTenSeconds(benchmark::State& state) {
  for (auto _ : state) {
    // Machine reset, drive and module setup and window creation stay outside the timing, so each
    // iteration times only the held press.
    state.PauseTiming();
    px::MachineConfig config;
    config.directory = std::filesystem::temp_directory_path() / "zvui-spin-bench";
    std::filesystem::create_directories(config.directory);
    px::machine().reset(config);
    px::setupMachineDrives();
    zvui::registerModule();
    px::installModuleFiles();
    WNDCLASS wc;
    wc.lpfnWndProc = parentProc;
    wc.hInstance = 0x21;
    wc.lpszClassName = "SpinBenchParent";
    RegisterClass(&wc);
    HWND spin = 0;
    // The task loads the library, creates both windows and then waits in its message loop; the
    // runUntilIdle below runs it until that loop waits.
    px::scheduler().createTask("HOLDER", [&spin] {
      LoadLibrary("C:\\PX4100\\ZVUI.DLL");
      UIREGISTER(0);
      const HWND parent = CreateWindow("SpinBenchParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, 0, 0, 0x21, nullptr);
      spin = CreateWindow("ZVSpinButton", "", WS_CHILD | WS_VISIBLE | 0x03, 50, 50, 11, 30, parent, 7, 0x21, nullptr);
      SETSPINBUTTONATTR(spin, 0, 30000, 0);
      MSG msg;
      while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
      return 0;
    });
    px::scheduler().runUntilIdle();
    steps = 0;
    // The point lies 5 pixels right of and 2 below the spin's top-left corner at (50, 50), inside
    // its 11 x 30 rectangle.
    const POINT up{55, 52};
    px::user::injectMouseMove(up);
    px::user::injectMouseButton(px::user::MouseButton::Left, true, up);
    // The release is scheduled 10 000 clock units after the press, the 10 s of the hold; the timed
    // runUntilIdle runs the whole repeat until then.
    px::user::injectAt(px::clock().now() + 10'000,
                       [up] { px::user::injectMouseButton(px::user::MouseButton::Left, false, up); });
    state.ResumeTiming();
    px::scheduler().runUntilIdle();
    state.PauseTiming();
    state.counters["steps"] = steps;
    // Shutdown happens with the timing paused, so each iteration starts from a fresh machine.
    px::machine().shutdown();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SpinHeldTenSeconds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
