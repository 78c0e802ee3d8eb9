/*
 * Text helpers the library's own controls share: read the window text, colour text by the enabled
 * word, and repaint when enabled or disabled.
 */
#include "zvui/control_text.h"

#include "platform/gdi/gdi.h"

#include <vector>

namespace zvui {

std::string windowText(HWND hwnd, int limit) {
  // The buffer is zero-filled and one slot longer than `limit`, so the string always ends.
  std::vector<char> buffer(static_cast<std::size_t>(limit) + 1, '\0');
  GetWindowText(hwnd, buffer.data(), limit);
  return std::string(buffer.data());
}

void prepareText(HDC hdc, WORD enabled) {
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, enabled ? kTextBlack : kTextGrey);
}

void enableAndRepaint(HWND hwnd, WPARAM enable) {
  SetWindowWord(hwnd, kEnabledWord, static_cast<WORD>(enable));
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateWindow(hwnd);
}

}  // namespace zvui
