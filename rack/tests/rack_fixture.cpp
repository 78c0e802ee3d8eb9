/*
 * Runs RACK for the tests: SetUp registers and installs the module, and startRack starts it in a
 * DOS directory and records its hidden window and task. openPanel starts a client task that joins
 * the server, builds a top-level panel, lets the test make controls in it and pumps messages until
 * the panel is closed. panelProc records each WM_COMMAND in one static list that codesFrom filters
 * by id. The mouse helpers inject input at screen points and run until idle. startRack must come
 * before openPanel, because the panel joins only a server it finds.
 */
#include "rack/tests/rack_fixture.h"

#include "platform/core/machine.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/screen.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/modules.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace rack::testing {

namespace {

constexpr char kPanelClass[] = "RackTestPanel";
constexpr COLORREF kPanelColour = RGB(10, 60, 90);

LRESULT panelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      // The notice goes into the static list, where tests read it through notices() and
      // codesFrom().
      RackTest::notices().push_back({hwnd, wParam, lParam});
      return 0;
    case WM_PAINT: {
      // The panel paints its background where it is asked to, under its controls too.
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(hwnd, &ps);
      const HBRUSH brush = CreateSolidBrush(kPanelColour);
      FillRect(dc, &ps.rcPaint, brush);
      DeleteObject(brush);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(hwnd, &client);
      const HBRUSH brush = CreateSolidBrush(kPanelColour);
      // Fills the whole client area in the DC taken from wParam and returns 1 to report the
      // background as erased.
      FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
      DeleteObject(brush);
      return 1;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

LiveCounts liveCounts() {
  // Asks for each stock object from WHITE_BRUSH to SYSTEM_FIXED_FONT first, so one a test first
  // requests between two counts is already included in both.
  for (int stock = WHITE_BRUSH; stock <= SYSTEM_FIXED_FONT; ++stock) GetStockObject(stock);
  const auto& table = px::handles();
  return {table.liveCount(px::HandleType::Bitmap), table.liveCount(px::HandleType::Brush),
          table.liveCount(px::HandleType::Pen), table.liveCount(px::HandleType::Font),
          table.liveCount(px::HandleType::Global)};
}

std::vector<Notice>& RackTest::notices() {
  // A function-local static, so panelProc, which has no fixture, can add to it; SetUp and
  // openPanel clear it.
  static std::vector<Notice> list;
  return list;
}

// The low words of the notices with this id, in arrival order.
std::vector<WORD> RackTest::codesFrom(WPARAM id) {
  std::vector<WORD> codes;
  for (const Notice& n : notices())
    if (n.id == id) codes.push_back(n.code());
  return codes;
}

void RackTest::SetUp() {
  MachineTest::SetUp();
  notices().clear();
  registerRackModule();
  px::installModuleFiles();
}

// The panel closes first, and the machine runs until its client has left; only then is the server
// closed.
void RackTest::TearDown() {
  if (panel != 0 && IsWindow(panel)) PostMessage(panel, WM_CLOSE, 0, 0);
  runUntilIdle();
  if (server != 0 && IsWindow(server)) PostMessage(server, WM_CLOSE, 0, 0);
  runUntilIdle();
  MachineTest::TearDown();
}

std::string RackTest::hostFile(const std::string& relative) {
  const std::filesystem::path path = hostPath("C/" + relative);
  std::filesystem::create_directories(path.parent_path());
  return path.string();
}

int RackTest::shell(const std::string& line) {
  // The host folder is single-quoted, and the line's exit status comes back from std::system.
  const std::string command = "cd '" + machineDir().string() + "/C' && " + line;
  return std::system(command.c_str());
}

HWND RackTest::startRack(const std::string& directory) {
  px::changeDirectory(directory);
  px::startProgram(kModuleName);
  runUntilIdle();
  server = FindWindow(kRackClass, kRackTitle);
  // rackHandle is set only when the hidden window exists; otherwise 0 is returned.
  if (server != 0) rackHandle = GetWindowTask(server);
  return server;
}

px::Task* RackTest::rackTask() { return rackHandle != 0 ? px::scheduler().find(rackHandle) : nullptr; }

bool RackTest::rackEnded() {
  px::Task* task = rackTask();
  return task == nullptr || task->state == px::Task::State::Ended;
}

void RackTest::openPanel(const std::function<void()>& make, int cx, int cy, DWORD style) {
  // Everything is captured by value, because the body runs later, in the new task.
  client = &startTask("CLIENT", [this, make, cx, cy, style] {
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = panelProc;
    wc.hInstance = 0x21;
    wc.lpszClassName = kPanelClass;
    RegisterClass(&wc);
    // The hidden window is found by class alone; without a running server the panel is still built
    // but joins nothing.
    const HWND hidden = FindWindow(kRackClass, nullptr);
    if (hidden != 0) SendMessage(hidden, RKM_CLIENTJOIN, 0, 0);
    panel = CreateWindow(kPanelClass, "Panel", style | WS_VISIBLE, 0, 0, cx, cy, 0, 0, 0x21, nullptr);
    SetActiveWindow(panel);
    make();
    InvalidateRect(panel, nullptr, TRUE);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
      // The panel's WM_CLOSE ends the loop instead of being dispatched; the panel is then
      // destroyed and the server left.
      if (msg.hwnd == panel && msg.message == WM_CLOSE) break;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    if (IsWindow(panel)) DestroyWindow(panel);
    if (IsWindow(hidden)) SendMessage(hidden, RKM_CLIENTLEAVE, 0, 0);
    return 0;
  });
  // On return the panel and its controls exist, and notices raised while building them are
  // dropped.
  runUntilIdle();
  notices().clear();
}

HWND RackTest::control(LPCSTR className, LPCSTR text, DWORD style, int x, int y, int cx, int cy, WORD id, HWND parent) {
  // The default parent is the panel, and the id goes in the menu argument.
  return CreateWindow(className, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent != 0 ? parent : panel, id,
                      0x21, nullptr);
}

void RackTest::inClient(const std::function<void()>& body) {
  PostMessage(panel, WM_NULL, 0, 0);
  runInTask(body);
}

void RackTest::joinSpareClient() {
  runInTask([] { SendMessage(FindWindow(kRackClass, nullptr), RKM_CLIENTJOIN, 0, 0); });
}

HWND RackTest::activateOtherWindow() {
  // The handle is shared so the task can write it and this function can read it back once the
  // machine is idle.
  const auto other = std::make_shared<HWND>(0);
  startTask("OTHER", [other] {
    *other = CreateWindow(kPanelClass, "Other", WS_POPUP | WS_VISIBLE, 400, 300, 40, 40, 0, 0, 0x21, nullptr);
    SetActiveWindow(*other);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
    return 0;
  });
  runUntilIdle();
  return *other;
}

std::vector<COLORREF> RackTest::clientPixels(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  std::vector<COLORREF> out;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x) {
      const POINT p = at(hwnd, x, y);
      out.push_back(pixel(p.x, p.y));
    }
  return out;
}

POINT RackTest::at(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return p;
}

void RackTest::press(POINT p, bool right) {
  px::user::injectMouseMove(p);
  px::user::injectMouseButton(right ? px::user::MouseButton::Right : px::user::MouseButton::Left, true, p);
  runUntilIdle();
}

void RackTest::moveTo(POINT p) {
  px::user::injectMouseMove(p);
  runUntilIdle();
}

void RackTest::release(POINT p, bool right) {
  px::user::injectMouseMove(p);
  px::user::injectMouseButton(right ? px::user::MouseButton::Right : px::user::MouseButton::Left, false, p);
  runUntilIdle();
}

void RackTest::clickAt(POINT p, bool right) {
  press(p, right);
  release(p, right);
}

COLORREF RackTest::pixel(int x, int y) { return px::gdi::screenPixel(x, y); }

}  // namespace rack::testing
