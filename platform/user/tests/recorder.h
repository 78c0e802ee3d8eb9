// A window class that records every message it gets, for the window manager's tests.
#pragma once

#include "platform/testing/fixture.h"
#include "platform/user/winuser.h"

#include <functional>
#include <string>
#include <vector>

namespace px::testing {

struct Received {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  HTASK task;
};

class UserTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Registers the recording class "Recorder" (with extra styles) for instance 0x21.
  static void registerRecorder(UINT classStyle = 0);
  static HWND makeWindow(DWORD style, int x, int y, int cx, int cy, HWND parent = 0, WORD id = 0);

  // Messages received, optionally of one kind or one window.
  static std::vector<Received>& received();
  static std::vector<UINT> messagesOf(HWND hwnd);
  static std::vector<Received> only(UINT message);
  // Replies a procedure gives for a message (instead of DefWindowProc).
  static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>& override();

  // A task running a message loop until WM_QUIT; `setup` runs first inside the task.
  Task& startLoop(const std::string& name, std::function<void()> setup);
};

int messageLoop();

}  // namespace px::testing
