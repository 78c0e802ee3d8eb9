/*
 * Helpers every standard control calls: notifying the parent, asking it for colours, choosing the
 * font, reading style bits and text, decoding mouse coordinates and copying text into callers'
 * buffers. registerStandardControls registers all six classes.
 */
#include "platform/user/controls/common.h"

#include "platform/user/paint.h"

#include <algorithm>
#include <cstring>

namespace px::user::controls {

void notifyParent(HWND control, WORD code) {
  const HWND parent = GetParent(control);
  if (!parent) return;
  // Win16 packing: the control's id in wParam, its handle and the code in lParam. A control with
  // no parent notifies nobody.
  SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(control)), MAKELONG(control, code));
}

HBRUSH askCtlColor(HWND control, HDC hdc, WORD type) {
  const HWND parent = GetParent(control);
  if (parent) {
    const auto brush = static_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLOR, hdc, MAKELONG(control, type)));
    // A zero brush counts as no answer, and the defaults below apply.
    if (brush) return brush;
  }
  // What the default window procedure answers in Windows 3.1.
  if (type == CTLCOLOR_SCROLLBAR) {
    SetBkColor(hdc, RGB(255, 255, 255));
    SetTextColor(hdc, RGB(0, 0, 0));
    return px_sysColorBrush(COLOR_SCROLLBAR);
  }
  SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  return px_sysColorBrush(COLOR_WINDOW);
}

HFONT fontOrSystem(HFONT font) { return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

DWORD kindOf(HWND hwnd, DWORD mask) { return styleOf(hwnd) & mask; }

std::string windowText(HWND hwnd) {
  std::string text(static_cast<std::size_t>(GetWindowTextLength(hwnd)) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowText(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::string textParam(LPARAM lParam) {
  const auto* text = reinterpret_cast<LPCSTR>(lParam);
  if (!text || IS_INTRESOURCE(text)) return {};
  return text;
}

POINT mousePoint(LPARAM lParam) {
  // The cast to signed 16 bits makes points left of or above the window negative, e.g. 0xFFFF
  // becomes -1.
  return POINT{static_cast<std::int16_t>(LOWORD(lParam)), static_cast<std::int16_t>(HIWORD(lParam))};
}

LRESULT copyOut(const std::string& text, WPARAM size, LPARAM buffer) {
  auto* out = reinterpret_cast<char*>(buffer);
  if (!out || size == 0) return 0;
  // Room is kept for the NUL: "hello" into 4 bytes copies "hel" and returns 3. A null buffer or a
  // size of 0 writes nothing and returns 0.
  const std::size_t n = std::min<std::size_t>(text.size(), size - 1u);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<LRESULT>(n);
}

}  // namespace px::user::controls

namespace px::user {

void registerStandardControls() {
  controls::registerButton();
  controls::registerStatic();
  controls::registerEdit();
  controls::registerListBox();
  controls::registerComboBox();
  controls::registerScrollBar();
}

}  // namespace px::user
