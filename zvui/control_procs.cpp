// The classes' window procedures as registered by the library's start. The three superclasses
// pass every message to the system class's procedure kept at registration; the own classes
// take the default handling until each control's own painting and input are built on them.
#include "zvui/library_state.h"
#include "zvui/zvui.h"

namespace {

LRESULT passToBase(WNDPROC base, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!base) return DefWindowProc(hwnd, message, wParam, lParam);
  return CallWindowProc(base, hwnd, message, wParam, lParam);
}

}  // namespace

LRESULT LIST3DWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return passToBase(zvui::library().listBoxProc, hwnd, message, wParam, lParam);
}

LRESULT COMBO3DWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return passToBase(zvui::library().comboBoxProc, hwnd, message, wParam, lParam);
}

LRESULT EDIT3DWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return passToBase(zvui::library().editProc, hwnd, message, wParam, lParam);
}

LRESULT STATIC3DWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT GROUP3DWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT BUTTON3DWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT ICONBUTTONWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT SLIDERWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT SPINBUTTONWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}
