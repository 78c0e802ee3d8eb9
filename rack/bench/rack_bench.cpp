// The rack controls' speed on the sample skin, against the goals the design sets (no outside
// tool draws these controls): a level meter update, a 256-cell display repaint, a panel of 40
// face buttons and 4 knobs repainted, a knob turned by one mouse move, a 60-control panel made,
// and 100,000 text changes that must keep the live global blocks constant. The controls run in
// the client task's thread, so the CPU column is the whole process's.
#include "rack/controls/protocol.h"
#include "rack/server/server.h"

#include "platform/core/handles.h"
#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/modules.h"
#include "platform/user/paint.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

// The panel class and every control are created with this instance handle.
constexpr HINSTANCE kClient = 0x21;

// The panel only hosts the controls, so every message goes to the default handling.
LRESULT panelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, msg, wParam, lParam); }

// A machine with RACK running on the sample skin and a client task whose panel holds the
// controls `make` creates (inside the task).
class RackBench {
 public:
  // Resets a machine in a temp "rack-bench" directory, installs the module files and starts RACK
  // from the sample skin directory. Running until idle lets RACK's window exist before the client
  // task looks it up with FindWindow.
  explicit RackBench(const std::function<void(HWND)>& make) {
    px::MachineConfig config;
    config.directory = std::filesystem::temp_directory_path() / "rack-bench";
    std::filesystem::create_directories(config.directory);
    px::machine().reset(config);
    px::setupMachineDrives();
    rack::registerRackModule();
    px::installModuleFiles();
    px::changeDirectory(rack::kSampleSkinDirectory);
    px::startProgram(rack::kModuleName);
    px::scheduler().runUntilIdle();
    // The task captures this so it can store panel. It runs during the runUntilIdle below, so
    // registration, joining, panel creation and make all finish before the constructor returns.
    px::scheduler().createTask("CLIENT", [this, make] {
      WNDCLASS wc;
      wc.lpfnWndProc = panelProc;
      wc.hInstance = kClient;
      wc.lpszClassName = "RackBenchPanel";
      RegisterClass(&wc);
      // The client joins RACK before it creates any control.
      SendMessage(FindWindow(rack::kRackClass, nullptr), rack::RKM_CLIENTJOIN, 0, 0);
      panel = CreateWindow("RackBenchPanel", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0, kClient, nullptr);
      SetActiveWindow(panel);
      make(panel);
      MSG msg;
      while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
      return 0;
    });
    px::scheduler().runUntilIdle();
  }
  // Each benchmark builds its own bench, and the machine is shut down when it ends.
  ~RackBench() { px::machine().shutdown(); }
  HWND panel = 0;
};

// The control ID is passed through the HMENU parameter, as child windows take it.
HWND child(HWND parent, const char* className, DWORD style, int x, int y, int cx, int cy, int id) {
  return CreateWindow(className, "", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent, static_cast<HMENU>(id), kClient,
                      nullptr);
}

void BM_MeterUpdate(benchmark::State& state) {
  std::vector<HWND> meters;
  RackBench bench([&](HWND panel) {
    // Sixteen meters, each 30 pixels high, placed 28 pixels apart.
    for (int i = 0; i < 16; ++i) meters.push_back(child(panel, "XRK_DANALOG", rack::RKS_LABEL, 10, 10 + 28 * i, 200, 30, i + 1));
  });
  int tick = 0;
  for (auto _ : state) {
    // Each step goes to the next of the 16 meters with a value in 0..100. For example, tick 3 sets
    // meter 3 to 21.
    SendMessage(meters[static_cast<std::size_t>(tick % 16)], rack::RKM_SETVALUE, 0, (tick * 7) % 101);
    ++tick;
  }
}
BENCHMARK(BM_MeterUpdate)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_SmallDisplayRepaint256Cells(benchmark::State& state) {
  HWND display = 0;
  RackBench bench([&](HWND panel) { display = child(panel, "XRK_DALPHANUMSM", 0xFF00, 0, 0, 640, 40, 1); });
  for (auto _ : state) {
    // Invalidating with erase and then calling UpdateWindow makes each iteration one full repaint.
    InvalidateRect(display, nullptr, TRUE);
    UpdateWindow(display);
  }
}
BENCHMARK(BM_SmallDisplayRepaint256Cells)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_PanelRepaint40FaceButtons4Knobs(benchmark::State& state) {
  std::vector<HWND> controls;
  RackBench bench([&](HWND panel) {
    for (int i = 0; i < 40; ++i)
      controls.push_back(child(panel, "XRK_CDIGITAL", rack::RKS_LAMP | (((i % 14) + 1) << 8), 10 + 60 * (i % 10),
                               10 + 44 * (i / 10), 56, 40, i + 1));
    for (int i = 0; i < 4; ++i)
      controls.push_back(child(panel, "XRK_CANALOG", rack::RKS_SCALE | rack::RKS_POINTER, 10 + 90 * i, 200, 80, 80, 100 + i));
  });
  for (auto _ : state) {
    // All 44 controls are invalidated before any is updated, so each iteration paints every one of
    // them.
    for (HWND c : controls) InvalidateRect(c, nullptr, TRUE);
    for (HWND c : controls) UpdateWindow(c);
  }
}
BENCHMARK(BM_PanelRepaint40FaceButtons4Knobs)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_KnobTurnMove(benchmark::State& state) {
  HWND knob = 0;
  RackBench bench([&](HWND panel) {
    knob = child(panel, "XRK_CANALOG", rack::RKS_SCALE | rack::RKS_POINTER, 10, 10, 80, 80, 1);
    SendMessage(knob, rack::RKM_SETMAX, 0, 30000);
    // The value starts at half the 30000 maximum.
    SendMessage(knob, rack::RKM_SETVALUE, 0, 15000);
  });
  // The button goes down once, before timing, at x=30; after that each iteration times only one
  // move.
  SendMessage(knob, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(30, 10));
  int i = 0;
  for (auto _ : state) {
    // Back and forth over the top: alternately up and down by one step.
    const int x = (i++ % 2 == 0) ? 40 : 30;
    SendMessage(knob, WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(x, 10));
    // Forces the repaint caused by the move into the measured time.
    UpdateWindow(knob);
  }
}
BENCHMARK(BM_KnobTurnMove)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_Make60ControlPanel(benchmark::State& state) {
  // The panel starts empty; each iteration builds and tears down its own controls.
  RackBench bench([](HWND) {});
  // Indexing with i % 11 over 60 controls makes the first five classes appear six times and the
  // rest five times.
  static const char* const kClasses[] = {"XRK_CDIGITAL", "XRK_CDELAYDIGITAL", "XRK_CPOWER", "XRK_DALPHANUM",
                                         "XRK_DALPHANUMSM", "XRK_DANALOG", "XRK_DDELAYANALOG", "XRK_DDELZLANALOG",
                                         "XRK_STEXT", "XRK_CANALOG", "XRK_TRAY"};
  for (auto _ : state) {
    // Each iteration makes a new MAKER task and runs it to the end, frame destruction included, so
    // windows do not pile up. The by-reference capture of bench is used only within that run.
    px::scheduler().createTask("MAKER", [&bench] {
      const HWND frame = child(bench.panel, "XRK_FRAME", 0x0300, 0, 0, 640, 480, 900);
      for (int i = 0; i < 60; ++i)
        child(frame, kClasses[i % 11], rack::RKS_LABEL | 0x0100, 10 + 60 * (i % 10), 10 + 60 * (i / 10), 56, 50, i + 1);
      UpdateWindow(frame);
      DestroyWindow(frame);
      return 0;
    });
    px::scheduler().runUntilIdle();
  }
}
BENCHMARK(BM_Make60ControlPanel)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_TextChanges(benchmark::State& state) {
  HWND meter = 0;
  RackBench bench([&](HWND panel) { meter = child(panel, "XRK_DANALOG", rack::RKS_LABEL, 10, 10, 200, 30, 1); });
  // The counter reports live global blocks after the loop minus this count; 0 means the blocks
  // handed to the meter did not stay alive.
  const std::size_t before = px::handles().liveCount(px::HandleType::Global);
  for (auto _ : state) {
    for (int i = 0; i < 100'000; ++i) {
      // The 8-byte block is zero-filled, so the five copied characters are still followed by a
      // zero.
      const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
      std::memcpy(GlobalLock(block), "LEVEL", 5);
      GlobalUnlock(block);
      // The block goes in as wParam and the bench never frees it; the counter shows whether the
      // control does.
      SendMessage(meter, rack::RKM_SETVALUE, block, i % 100);
    }
  }
  state.counters["live_blocks_added"] =
      static_cast<double>(px::handles().liveCount(px::HandleType::Global)) - static_cast<double>(before);
}
// One iteration keeps the counter to exactly 100,000 text changes.
BENCHMARK(BM_TextChanges)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
