// Round trips of the window manager's two message paths: SendMessage inside a task and
// across tasks, and PostMessage followed by retrieval and dispatch.
#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/user/winuser.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// Returning lParam + 1 lets each SendMessage feed its result into the next call, so after n round
// trips v is n.
LRESULT countingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) return lParam + 1;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void freshMachine() {
  px::MachineConfig config;
  config.directory = std::filesystem::temp_directory_path();
  px::machine().reset(config);
  WNDCLASS wc;
  wc.lpfnWndProc = countingProc;
  // The same instance value is passed to every CreateWindow below.
  wc.hInstance = 0x21;
  wc.lpszClassName = "BenchWindow";
  wc.style = CS_GLOBALCLASS;
  RegisterClass(&wc);
}

HWND serverWindow() {
  HWND server = 0;
  // The task creates the window, then loops in GetMessage and dispatches each message it gets.
  px::scheduler().createTask("server", [&server] {
    server = CreateWindow("BenchWindow", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0x21, nullptr);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
    return 0;
  });
  // server is read only after runUntilIdle, which is what gives the task's CreateWindow a chance
  // to store it.
  px::scheduler().runUntilIdle();
  return server;
}

void BM_SendMessageSameTask(benchmark::State& state) {
  freshMachine();
  // The whole timed loop runs inside the client task. runUntilIdle drives it to the end, and only
  // then is the machine shut down.
  px::scheduler().createTask("client", [&state] {
    HWND w = CreateWindow("BenchWindow", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0x21, nullptr);
    LPARAM v = 0;
    for (auto _ : state) v = SendMessage(w, WM_USER, 0, v);
    benchmark::DoNotOptimize(v);
    return 0;
  });
  px::scheduler().runUntilIdle();
  px::machine().shutdown();
}
BENCHMARK(BM_SendMessageSameTask);

void BM_SendMessageAcrossTasks(benchmark::State& state) {
  freshMachine();
  HWND server = serverWindow();
  // The client captures the server's handle by value and sends to a window that belongs to the
  // other task.
  px::scheduler().createTask("client", [&state, server] {
    LPARAM v = 0;
    for (auto _ : state) v = SendMessage(server, WM_USER, 0, v);
    benchmark::DoNotOptimize(v);
    return 0;
  });
  px::scheduler().runUntilIdle();
  px::machine().shutdown();
}
BENCHMARK(BM_SendMessageAcrossTasks);

void BM_PostMessageAndDispatch(benchmark::State& state) {
  freshMachine();
  px::scheduler().createTask("self", [&state] {
    HWND w = CreateWindow("BenchWindow", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0x21, nullptr);
    MSG msg;
    for (auto _ : state) {
      // One message is posted per iteration, so the queue holds just that message when GetMessage
      // is called. The value countingProc returns is discarded.
      PostMessage(w, WM_USER, 0, 1);
      GetMessage(&msg, 0, 0, 0);
      DispatchMessage(&msg);
    }
    return 0;
  });
  px::scheduler().runUntilIdle();
  px::machine().shutdown();
}
BENCHMARK(BM_PostMessageAndDispatch);

}  // namespace

BENCHMARK_MAIN();
