/*
 * Draws a sunken border for a control on its parent's surface, softens the control's own bottom
 * and right edge, and erases both when the control is hidden. passWithBorder is the single entry a
 * superclass procedure routes messages through. It erases before the system procedure handles a
 * hide, and draws after the system procedure has painted, so the system's painting never covers
 * the border. lastPixelRect gives both the drawing and the erasing their geometry, in the parent's
 * client coordinates.
 */
#include "zvui/sunken_border.h"

#include "zvui/library_state.h"
#include "zvui/window_dc.h"

namespace zvui {

// The second corner is pulled in by one so right and bottom name the last pixel: a window from
// screen x 50 to 150 gives right 149.
RECT lastPixelRect(HWND control, HWND target) {
  RECT window;
  GetWindowRect(control, &window);
  POINT corners[2] = {{window.left, window.top}, {window.right - 1, window.bottom - 1}};
  ScreenToClient(target, &corners[0]);
  ScreenToClient(target, &corners[1]);
  return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void drawSunkenBorder(HWND control) {
  const HWND parent = GetParent(control);
  // Without a parent only the inner softening below is drawn.
  if (parent) {
    const RECT r = lastPixelRect(control, parent);
    WindowDC dc(parent);
    OwnedPen grey(kBorderGrey);
    OwnedPen white(kBorderWhite);
    {
      Selected pen(dc.get(), grey.get());
      // The grey lines sit one pixel outside the control's left and top edges.
      line(dc.get(), r.left - 1, r.top - 1, r.left - 1, r.bottom + 1);
      line(dc.get(), r.left - 1, r.top - 1, r.right + 1, r.top - 1);
    }
    Selected pen(dc.get(), white.get());
    // The white lines start at the outer bottom-right corner, one pixel beyond the last pixel, and
    // run along the bottom and up the right side.
    line(dc.get(), r.right + 1, r.bottom + 1, r.left - 2, r.bottom + 1);
    line(dc.get(), r.right + 1, r.bottom + 1, r.right + 1, r.top - 2);
  }
  // The control's own frame lies outside its client area here, so the softening is drawn
  // through a DC of the whole window, in coordinates of the window's top-left corner.
  RECT window;
  GetWindowRect(control, &window);
  // Last pixel in window coordinates: a window 100 pixels wide gives 99.
  const int right = window.right - window.left - 1;
  const int bottom = window.bottom - window.top - 1;
  const HDC dc = GetWindowDC(control);
  // The parent's border is already drawn when this returns early.
  if (!dc) return;
  {
    OwnedPen softGrey(kDialogGrey);
    Selected pen(dc, softGrey.get());
    line(dc, right, bottom, -1, bottom);
    line(dc, right, bottom, right, -1);
  }
  // The pen was restored when the scope closed, before the DC is released.
  ReleaseDC(control, dc);
}

void eraseSunkenBorder(HWND control) {
  const HWND parent = GetParent(control);
  if (!parent) return;
  RECT band = lastPixelRect(control, parent);
  // Makes right and bottom exclusive again: a last pixel of 149 gives 150, and the inflation gives
  // 152, so the fill reaches column 151, two beyond the control.
  band.right += 1;
  band.bottom += 1;
  InflateRect(&band, 2, 2);
  WindowDC dc(parent);
  if (library().stock.lightGreyBrush) FillRect(dc.get(), &band, library().stock.lightGreyBrush);
}

LRESULT passWithBorder(WNDPROC base, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A wParam of 0 means the window is being hidden. The erase runs first, while the window
  // rectangle still holds its position.
  if (message == WM_SHOWWINDOW && wParam == 0) eraseSunkenBorder(hwnd);
  const LRESULT result = base ? CallWindowProc(base, hwnd, message, wParam, lParam)
                              : DefWindowProc(hwnd, message, wParam, lParam);
  // Drawn after the system procedure so its painting cannot cover the border.
  if (message == WM_PAINT) drawSunkenBorder(hwnd);
  return result;
}

}  // namespace zvui
