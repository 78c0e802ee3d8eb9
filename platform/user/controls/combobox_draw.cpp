// Drawing a combo box: the black frame of the field, the drop button with a black outline
// (ZVUI finds its left edge by scanning for the first black pixel right of the edit), the
// gap between them, and for a drop-down list the selected text in the field.
#include "platform/user/controls/combobox.h"
#include "platform/user/controls/common.h"
#include "platform/user/controls/draw.h"
#include "platform/user/controls/itemtext.h"
#include "platform/user/controls/listbox.h"

namespace px::user::controls {

namespace {

void drawButton(HDC hdc, const RECT& r, bool pressed) {
  look::buttonFace(hdc, r, pressed, false);
  const int cx = (r.left + r.right) / 2 + (pressed ? 1 : 0);
  const int cy = (r.top + r.bottom) / 2 + (pressed ? 1 : 0);
  drawTriangle(hdc, cx, cy, Pointing::Down, look::kFrame);
}

void drawSelectedText(HDC hdc, HWND combo, const ComboState& s, const RECT& field) {
  RECT inside = field;
  InflateRect(&inside, -1, -1);
  const HBRUSH background = askCtlColor(combo, hdc, CTLCOLOR_LISTBOX);
  FillRect(hdc, &inside, background);
  const LRESULT sel = s.list ? SendMessage(s.list, LB_GETCURSEL, 0, 0) : LB_ERR;
  if (sel < 0) return;
  const std::string text = listBoxItemText(s.list, static_cast<int>(sel));
  RECT textRect = inside;
  InflateRect(&textRect, -1, -1);
  if (s.focus && !s.dropped) {
    fillSolid(hdc, textRect, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  if (!IsWindowEnabled(combo)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  Selected font(hdc, fontOrSystem(s.font));
  SetBkMode(hdc, TRANSPARENT);
  textRect.left += 1;
  DrawText(hdc, text.c_str(), -1, &textRect, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

}  // namespace

void paintCombo(HWND combo, const ComboState& s) {
  Painting paint(combo);
  const HDC hdc = paint.dc();
  const ComboLayout layout = comboLayout(combo, s);
  const DWORD kind = comboKind(combo);
  if (kind == CBS_DROPDOWNLIST) drawSelectedText(hdc, combo, s, layout.field);
  frameSolid(hdc, layout.field, look::kFrame);
  if (kind == CBS_SIMPLE) return;
  if (kind == CBS_DROPDOWN) {
    const RECT gap{layout.field.right, 0, layout.button.left, layout.button.bottom};
    fillSolid(hdc, gap, GetSysColor(COLOR_WINDOW));
  }
  drawButton(hdc, layout.button, s.buttonPressed);
}

}  // namespace px::user::controls
