// Class lookup for the window manager and the system classes of the standard controls.
#pragma once

#include "platform/user/winuser.h"

namespace px::user {

struct WindowClass;

// The instance's module's class, then a global class, then a system class.
WindowClass* findClass(HINSTANCE instance, LPCSTR name);
// Registers a system class ("Button", "Edit", ...) usable by every task.
ATOM registerSystemClass(const WNDCLASS& wc);
// A 32-bit token that stands for a window procedure in GetWindowLong/GetClassLong.
LONG windowProcToken(WNDPROC proc);

}  // namespace px::user
