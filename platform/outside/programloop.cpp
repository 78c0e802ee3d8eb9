/*
 * Registers the class only when `previous` is 0, makes the window through the caller's callback,
 * shows it and dispatches messages until GetMessage returns 0, whose wParam becomes the exit code.
 */
#include "platform/outside/programloop.h"

namespace px::outside {

int runMainWindow(HINSTANCE instance, HINSTANCE previous, LPCSTR className, WNDPROC proc, int show,
                  const std::function<HWND(HINSTANCE)>& create) {
  if (!previous) {
    WNDCLASS wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.lpszClassName = className;
    if (!RegisterClass(&wc)) return 1;
  }
  const HWND window = create(instance);
  if (!window) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace px::outside
