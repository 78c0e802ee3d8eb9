// ZV_ListBox: the system list box with the sunken border. A list box that trims its height to
// whole lines wipes the border it drew at its old size.
#include "zvui/library_state.h"
#include "zvui/sunken_border.h"
#include "zvui/zvui.h"

namespace {

// After a size change: the strip from the window's bottom-left corner to the old client
// rectangle's bottom-right corner, 10 pixels wider on every side, repainted on the parent.
void wipeStaleBorder(HWND list, const RECT& oldClient) {
  const HWND parent = GetParent(list);
  if (!parent) return;
  RECT window;
  GetWindowRect(list, &window);
  POINT windowBottomLeft{window.left, window.bottom};
  ScreenToClient(list, &windowBottomLeft);
  if (windowBottomLeft.y == oldClient.bottom) return;
  POINT corners[2] = {windowBottomLeft, {oldClient.right, oldClient.bottom}};
  MapWindowPoints(list, parent, corners, 2);
  RECT stale{corners[0].x - 10, corners[0].y - 10, corners[1].x + 10, corners[1].y + 10};
  InvalidateRect(parent, &stale, TRUE);
}

}  // namespace

LRESULT LIST3DWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC base = zvui::library().listBoxProc;
  if (message != WM_SIZE) return zvui::passWithBorder(base, hwnd, message, wParam, lParam);
  RECT oldClient;
  GetClientRect(hwnd, &oldClient);
  const LRESULT result = zvui::passWithBorder(base, hwnd, message, wParam, lParam);
  wipeStaleBorder(hwnd, oldClient);
  return result;
}
