// ZV_Edit: the system edit control with the sunken border.
#include "zvui/library_state.h"
#include "zvui/sunken_border.h"
#include "zvui/zvui.h"

LRESULT EDIT3DWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return zvui::passWithBorder(zvui::library().editProc, hwnd, message, wParam, lParam);
}
