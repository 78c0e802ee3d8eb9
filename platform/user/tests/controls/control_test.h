// Fixture for the standard controls: a visible parent of the recording class at the screen's
// top-left (so its client coordinates are screen coordinates) in a task running a message loop.
#pragma once

#include "../recorder.h"

#include "platform/user/controls/controls.h"
#include "platform/user/input.h"

#include <functional>
#include <vector>

namespace px::testing {

class ControlTest : public UserTest {
 protected:
  void SetUp() override;

  // Starts the task: makes the parent, then runs `make` inside the task; runs until idle.
  void start(const std::function<void()>& make);
  // A child control of the parent (call inside `make`).
  HWND child(LPCSTR className, LPCSTR text, DWORD style, int x, int y, int cx, int cy, WORD id);

  // Notification codes the parent got by WM_COMMAND from `control`, in order.
  std::vector<WORD> notifications(HWND control) const;
  // The screen point at client (x, y) of `hwnd`.
  static POINT at(HWND hwnd, int x, int y);
  static std::string textOf(HWND hwnd);
  // Mouse press and release at screen points, each followed by running the machine.
  void press(POINT p);
  void moveTo(POINT p);
  void release(POINT p);
  void clickAt(POINT p);
  void key(int vk);

  HWND parent = 0;
  Task* task = nullptr;
};

}  // namespace px::testing
