/*
 * Implements the control fixture. A task with a message loop owns the popup parent and the
 * controls made inside it. The input helpers inject events and then run the machine until idle, so
 * each action's messages are handled before a test reads state.
 */
#include "control_test.h"

namespace px::testing {

void ControlTest::SetUp() {
  UserTest::SetUp();
  // The recorder is registered after the base setup and before any start, so the parent can be of
  // the recording class; tests that reset the machine register it again.
  registerRecorder();
}

void ControlTest::start(const std::function<void()>& make) {
  task = &startLoop("controls", [this, make] {
    // The parent is 600 by 400 at the origin and clips its children.
    parent = makeWindow(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 600, 400);
    make();
  });
  runUntilIdle();
  // Messages from creating the parent and the controls are dropped, so tests see only what
  // follows.
  received().clear();
}

HWND ControlTest::child(LPCSTR className, LPCSTR text, DWORD style, int x, int y, int cx, int cy, WORD id) {
  return CreateWindow(className, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent, id, 0x21, nullptr);
}

std::vector<WORD> ControlTest::notifications(HWND control) const {
  std::vector<WORD> out;
  for (const auto& r : received())
    if (r.hwnd == parent && r.message == WM_COMMAND && LOWORD(r.lParam) == control) out.push_back(HIWORD(r.lParam));
  return out;
}

POINT ControlTest::at(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return p;
}

std::string ControlTest::textOf(HWND hwnd) {
  char buffer[512] = {};
  GetWindowText(hwnd, buffer, sizeof buffer);
  return buffer;
}

void ControlTest::press(POINT p) {
  user::injectMouseMove(p);
  user::injectMouseButton(user::MouseButton::Left, true, p);
  runUntilIdle();
}

void ControlTest::moveTo(POINT p) {
  user::injectMouseMove(p);
  runUntilIdle();
}

void ControlTest::release(POINT p) {
  user::injectMouseMove(p);
  user::injectMouseButton(user::MouseButton::Left, false, p);
  runUntilIdle();
}

void ControlTest::clickAt(POINT p) {
  press(p);
  release(p);
}

void ControlTest::key(int vk) {
  user::pressKey(vk);
  runUntilIdle();
}

}  // namespace px::testing
