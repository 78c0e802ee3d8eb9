// A light grey dialog at the screen's top-left (its client coordinates are screen
// coordinates), run by a task with a dialog message loop, holding the controls a test makes.
// The dialog records what its controls tell it.
#pragma once

#include "zvui_fixture.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/screen.h"
#include "platform/user/paint.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/input.h"

#include <functional>
#include <string>
#include <vector>

namespace zvui::testing {

struct Notice {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class ZvuiDialogTest : public LoadedZvuiTest {
 public:
  // What the dialog got (WM_COMMAND, WM_HSCROLL, WM_VSCROLL, WM_DRAWITEM, WM_MBUTTON*).
  static std::vector<Notice>& notices();
  // Extra handling of the dialog's messages (answer TRUE to stop the default recording).
  static std::function<BOOL(HWND, UINT, WPARAM, LPARAM)>& dialogHook();

 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the dialog's task: registers with the library, makes the dialog (cx x cy pixels)
  // and runs `make` inside the task, then runs until idle with the notices cleared.
  void openDialog(const std::function<void()>& make, int cx = 400, int cy = 300);
  // A child of the dialog (call inside `make`).
  HWND control(LPCSTR className, LPCSTR text, DWORD style, int x, int y, int cx, int cy, WORD id);

  static std::vector<Notice> noticesOf(UINT message);

  static POINT at(HWND hwnd, int x, int y);
  static COLORREF pixel(int x, int y) { return px::gdi::screenPixel(x, y); }
  static std::string textOf(HWND hwnd);

  void pressAt(POINT p);
  void moveTo(POINT p);
  void releaseAt(POINT p);
  void clickAt(POINT p);
  void key(int vk);

  HWND dialog = 0;
  px::Task* task = nullptr;
};

}  // namespace zvui::testing
