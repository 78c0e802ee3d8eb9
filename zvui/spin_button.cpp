// Default handling until the control's painting and input are built.
#include "zvui/zvui.h"

LRESULT SPINBUTTONWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}
