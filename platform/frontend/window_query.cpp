/*
 * Collects the top-level windows through EnumWindows, with a callback that appends each handle to
 * a vector passed in the LPARAM. It also reads a window's text into a string sized from the length
 * the window reports.
 */
#include "platform/frontend/window_query.h"

#include "platform/user/winuser.h"

#include <algorithm>

namespace px::frontend {

namespace {

BOOL collect(HWND hwnd, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
  return TRUE;
}

}  // namespace

std::vector<HWND> topLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(collect, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::string windowText(HWND hwnd) {
  // One extra character makes room for the terminator. A negative length is clamped to zero, and
  // the string is then cut to the count actually copied.
  std::string text(static_cast<std::size_t>(std::max(GetWindowTextLength(hwnd), 0)) + 1, '\0');
  const int n = GetWindowText(hwnd, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(n, 0)));
  return text;
}

}  // namespace px::frontend
