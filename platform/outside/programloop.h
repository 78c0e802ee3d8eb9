// What the outside programs share: registering their window class once, making the main
// window and running its message loop until WM_QUIT.
#pragma once

#include "platform/user/winuser.h"

#include <functional>

namespace px::outside {

// Registers `className` (first instance only), makes the window with `create`, shows it and
// pumps messages; the exit code, or 1 when the class or window could not be made.
int runMainWindow(HINSTANCE instance, HINSTANCE previous, LPCSTR className, WNDPROC proc, int show,
                  const std::function<HWND(HINSTANCE)>& create);

}  // namespace px::outside
