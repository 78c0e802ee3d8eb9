/*
 * Backs the UserTest fixture with one file-scoped message log and one optional override, both
 * shared by every window of the "Recorder" class. recorderProc logs each message with the task it
 * arrived on, then lets the override answer or falls back to DefWindowProc. messagesOf and only
 * filter that log by window or by message. SetUp empties the log and drops the override before
 * each test, and startLoop runs its setup inside a new task before a GetMessage loop.
 */
#include "recorder.h"

namespace px::testing {

namespace {

// Messages are appended in the order the procedure is entered, so a message sent while an earlier
// one is being handled comes after it.
std::vector<Received> g_received;
std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> g_override;

LRESULT recorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Logged before the override runs, so messages the override answers are recorded too.
  g_received.push_back({hwnd, msg, wParam, lParam, GetCurrentTask()});
  LRESULT result = 0;
  // A true return means the override wrote result; false falls through to default processing.
  if (g_override && g_override(hwnd, msg, wParam, lParam, &result)) return result;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void UserTest::SetUp() {
  MachineTest::SetUp();
  g_received.clear();
  g_override = nullptr;
}

void UserTest::TearDown() {
  MachineTest::TearDown();
  g_override = nullptr;
}

void UserTest::registerRecorder(UINT classStyle) {
  WNDCLASS wc;
  wc.style = classStyle;
  wc.lpfnWndProc = recorderProc;
  // Eight window bytes and four class bytes; the extra-byte tests read just past these bounds.
  wc.cbWndExtra = 8;
  wc.cbClsExtra = 4;
  wc.hInstance = 0x21;
  wc.lpszClassName = "Recorder";
  RegisterClass(&wc);
}

HWND UserTest::makeWindow(DWORD style, int x, int y, int cx, int cy, HWND parent, WORD id) {
  return CreateWindow("Recorder", "win", style, x, y, cx, cy, parent, id, 0x21, nullptr);
}

std::vector<Received>& UserTest::received() { return g_received; }

std::vector<UINT> UserTest::messagesOf(HWND hwnd) {
  std::vector<UINT> out;
  for (const auto& r : g_received)
    if (r.hwnd == hwnd) out.push_back(r.message);
  return out;
}

std::vector<Received> UserTest::only(UINT message) {
  std::vector<Received> out;
  for (const auto& r : g_received)
    if (r.message == message) out.push_back(r);
  return out;
}

std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>& UserTest::override() { return g_override; }

int messageLoop() {
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  // The wParam of the message that made GetMessage return zero becomes the task's result.
  return static_cast<int>(msg.wParam);
}

Task& UserTest::startLoop(const std::string& name, std::function<void()> setup) {
  // The setup is moved into the task, so its windows belong to that task's queue.
  return startTask(name, [setup = std::move(setup)] {
    setup();
    return messageLoop();
  });
}

}  // namespace px::testing
