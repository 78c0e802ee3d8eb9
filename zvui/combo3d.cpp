// ZV_ComboBox: the system combo box with the sunken border. A drop-down combo also paints
// the gap between its edit field and its button in the dialog's light grey; the button's
// left edge is found by scanning for its black outline.
#include "zvui/library_state.h"
#include "zvui/sunken_border.h"
#include "zvui/window_dc.h"
#include "zvui/zvui.h"

#include "platform/user/controls/controls.h"

#include <cstring>

namespace {

constexpr COLORREF kOutlineBlack = RGB(0, 0, 0);
constexpr int kScanRowBelowEditTop = 6;

// The gap between the edit child (its rectangle in the combo's client coordinates) and the
// first black pixel right of it on row eT + 6; FALSE when no black pixel lies within `room`.
bool findGap(HDC hdc, const RECT& edit, int room, RECT* gap) {
  const int row = edit.top + kScanRowBelowEditTop;
  for (int n = 1; room > 0; ++n, --room) {
    if (GetPixel(hdc, edit.right + n, row) != kOutlineBlack) continue;
    *gap = RECT{edit.right + 1, edit.top - 1, edit.right + n - 1, edit.bottom + 1};
    return true;
  }
  return false;
}

// FALSE when no procedure instance can be made for the child walk.
bool paintGap(HWND combo) {
  zvui::library().comboEditChild = 0;
  const auto enumerate = reinterpret_cast<WNDENUMPROC>(
      MakeProcInstance(reinterpret_cast<FARPROC>(&COMBOENUMCHILD), zvui::library().hInstance));
  if (!enumerate) return false;
  EnumChildWindows(combo, enumerate, 0);
  FreeProcInstance(reinterpret_cast<FARPROC>(enumerate));
  const HWND edit = zvui::library().comboEditChild;
  if (!edit) return true;

  RECT comboWindow;
  RECT editWindow;
  GetWindowRect(combo, &comboWindow);
  GetWindowRect(edit, &editWindow);
  const int room = comboWindow.right - editWindow.right;
  POINT corners[2] = {{editWindow.left, editWindow.top}, {editWindow.right, editWindow.bottom}};
  ScreenToClient(combo, &corners[0]);
  ScreenToClient(combo, &corners[1]);
  const RECT editRect{corners[0].x, corners[0].y, corners[1].x, corners[1].y};

  zvui::WindowDC dc(combo);
  RECT gap;
  if (!findGap(dc.get(), editRect, room, &gap)) return true;
  const HBRUSH lightGrey = zvui::library().stock.lightGreyBrush;
  FillRect(dc.get(), &gap, lightGrey);
  if (const HWND parent = GetParent(combo)) {
    POINT gapCorners[2] = {{gap.left, gap.top}, {gap.right, gap.bottom}};
    MapWindowPoints(combo, parent, gapCorners, 2);
    const RECT onParent{gapCorners[0].x, gapCorners[0].y, gapCorners[1].x, gapCorners[1].y};
    zvui::WindowDC parentDc(parent);
    FillRect(parentDc.get(), &onParent, lightGrey);
  }
  {
    zvui::OwnedPen white(zvui::kBorderWhite);
    zvui::Selected pen(dc.get(), white.get());
    zvui::line(dc.get(), gap.left - 1, gap.top, gap.left - 1, gap.bottom);
  }
  zvui::OwnedPen grey(zvui::kBorderGrey);
  zvui::Selected pen(dc.get(), grey.get());
  zvui::line(dc.get(), gap.right, gap.top, gap.right, gap.bottom - 1);
  return true;
}

}  // namespace

LRESULT COMBO3DWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = zvui::passWithBorder(zvui::library().comboBoxProc, hwnd, message, wParam, lParam);
  if (message == WM_PAINT && (GetWindowLong(hwnd, GWL_STYLE) & 0x3) == CBS_DROPDOWN && !paintGap(hwnd)) return 0;
  return result;
}

BOOL COMBOENUMCHILD(HWND child, LPARAM) {
  char className[20] = {};
  GetClassName(child, className, sizeof className);
  if (std::strcmp(className, "Edit") == 0) zvui::library().comboEditChild = child;
  return TRUE;
}
