// The recorder's window classes: the main window's (named by string 1001) and the edit view's
// five "Pro" classes, registered in this order at start.
#pragma once

#include "platform/core/types.h"
#include "platform/user/winuser.h"

#include <array>

namespace wavedeck {

enum class ClassBackground { None, NullBrush, LightGrey };

struct WindowClassEntry {
  const char* name;  // nullptr: the program's caption (string 1001)
  WNDPROC procedure;
  UINT style;
  ClassBackground background;
};

// The edit view's procedures (the view itself draws through them once it is open).
LRESULT PROWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT PROMENUWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT PROINFOWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT PROSELWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT PROHINDICATORWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

extern const std::array<WindowClassEntry, 6> kWindowClasses;

// The name of a class entry (string 1001 for the main window's).
const char* WindowClassName(const WindowClassEntry& entry);

// Registers the classes in order; FALSE at the first that fails (those before stay
// registered and counted in the start-up record).
BOOL RegisterWindowClasses(HINSTANCE instance);
// Unregisters the classes that were registered, last first.
void UnregisterWindowClasses(HINSTANCE instance);

}  // namespace wavedeck
