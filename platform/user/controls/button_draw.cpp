// The Windows 3.1 look of buttons: push buttons through the shared painter, check boxes with
// an X, round radio buttons, group boxes with their caption on the frame, owner draw.
#include "platform/user/controls/button_draw.h"

#include "platform/user/controls/common.h"
#include "platform/user/controls/draw.h"

#include <algorithm>

namespace px::user::controls {

namespace {

constexpr int kBoxSize = 13;     // check box square and radio circle
constexpr int kTextGap = 4;      // between the box and the text

// Draws the text on one line, centred vertically. With focus and non-empty text, it measures the
// text with DT_CALCRECT and draws a focus rectangle one pixel larger around it.
void drawLabel(HDC hdc, HWND hwnd, RECT r, UINT format, bool focus) {
  const std::string text = windowText(hwnd);
  // A disabled button turns grey; otherwise the caller's text colour is kept.
  if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(hdc, TRANSPARENT);
  DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_SINGLELINE | DT_VCENTER);
  if (!focus || text.empty()) return;
  RECT box = r;
  DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &box, format | DT_SINGLELINE | DT_CALCRECT);
  const int h = box.bottom - box.top, w = box.right - box.left;
  // The measured box is centred within r; for example, 16-pixel text in a 20-pixel rectangle
  // starts 2 pixels down. Left-aligned text keeps r.left.
  box.top = r.top + (r.bottom - r.top - h) / 2;
  box.bottom = box.top + h;
  if (format & DT_CENTER) box.left = r.left + (r.right - r.left - w) / 2;
  box.right = box.left + w;
  InflateRect(&box, 1, 1);
  DrawFocusRect(hdc, &box);
}

void drawPush(HDC hdc, HWND hwnd, const ButtonState& s, const RECT& r) {
  // The brush returned here goes unused, since the shared painter fills the face; the call still
  // lets the parent set up the DC.
  askCtlColor(hwnd, hdc, CTLCOLOR_BTN);
  const bool isDefault = (styleOf(hwnd) & 0x0F) == BS_DEFPUSHBUTTON;
  look::buttonFace(hdc, r, s.pressed, isDefault);
  RECT text = r;
  // The text is inset 4 pixels across and 3 down, and shifted by 1,1 while pressed so the label
  // looks pushed in.
  InflateRect(&text, -4, -3);
  if (s.pressed) OffsetRect(&text, 1, 1);
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  drawLabel(hdc, hwnd, text, DT_CENTER, s.focus);
}

RECT boxRect(const RECT& r, bool leftText) {
  // The box is centred vertically; a 20-pixel-high client gives top = r.top + 3.
  const int top = r.top + (r.bottom - r.top - kBoxSize) / 2;
  // BS_LEFTTEXT moves the box to the right edge so the text can sit on its left.
  const int left = leftText ? r.right - kBoxSize : r.left;
  return RECT{left, top, left + kBoxSize, top + kBoxSize};
}

void drawCheckBox(HDC hdc, const ButtonState& s, const RECT& box, bool threeStateKind) {
  fillSolid(hdc, box, s.pressed ? look::kFace : RGB(255, 255, 255));
  frameSolid(hdc, box, look::kFrame);
  // Check state 2 on a three-state kind shows as a shadow fill inset 2 pixels instead of the X.
  if (s.check == 2 && threeStateKind) {
    RECT inner = box;
    InflateRect(&inner, -2, -2);
    fillSolid(hdc, inner, look::kShadow);
  } else if (s.check) {
    // The X runs between corners inset 2 pixels from the frame.
    drawLine(hdc, box.left + 2, box.top + 2, box.right - 2, box.bottom - 2, look::kFrame);
    drawLine(hdc, box.right - 3, box.top + 2, box.left + 1, box.bottom - 2, look::kFrame);
  }
}

void drawRadio(HDC hdc, const ButtonState& s, const RECT& box) {
  // A pen and brush are created for each paint. They are deleted only after the block in which
  // they were selected has closed.
  const HPEN pen = CreatePen(PS_SOLID, 1, look::kFrame);
  const HBRUSH face = CreateSolidBrush(s.pressed ? look::kFace : RGB(255, 255, 255));
  {
    Selected usePen(hdc, pen);
    Selected useBrush(hdc, face);
    Ellipse(hdc, box.left, box.top, box.right - 1, box.bottom - 1);
    if (s.check) {
      Selected black(hdc, GetStockObject(BLACK_BRUSH));
      // The checked dot is inset 3 pixels from the outer circle.
      Ellipse(hdc, box.left + 3, box.top + 3, box.right - 4, box.bottom - 4);
    }
  }
  DeleteObject(face);
  DeleteObject(pen);
}

void drawCheckOrRadio(HDC hdc, HWND hwnd, const ButtonState& s, const RECT& r, DWORD kind) {
  // The background is filled with the brush the parent chose for the control.
  const HBRUSH background = askCtlColor(hwnd, hdc, CTLCOLOR_BTN);
  FillRect(hdc, &r, background);
  const bool leftText = (styleOf(hwnd) & BS_LEFTTEXT) != 0;
  const RECT box = boxRect(r, leftText);
  if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON)
    drawRadio(hdc, s, box);
  else
    drawCheckBox(hdc, s, box, kind == BS_3STATE || kind == BS_AUTO3STATE);
  RECT text = r;
  if (leftText)
    text.right = box.left - kTextGap;
  else
    text.left = box.right + kTextGap;
  drawLabel(hdc, hwnd, text, DT_LEFT, s.focus);
}

void drawGroupBox(HDC hdc, HWND hwnd, const RECT& r) {
  askCtlColor(hwnd, hdc, CTLCOLOR_BTN);
  const COLORREF textColor = GetTextColor(hdc);
  const std::string text = windowText(hwnd);
  const int h = lineHeight(hdc);
  // The frame starts half a line down, so the caption's middle sits on its top edge.
  frameSolid(hdc, RECT{r.left, r.top + h / 2, r.right, r.bottom}, GetSysColor(COLOR_WINDOWFRAME));
  if (text.empty()) return;
  // The caption starts 8 pixels in and is 2 pixels wider than its text, but is clipped 8 pixels
  // before the right edge. OPAQUE blanks the frame behind it.
  RECT label{r.left + 8, r.top, std::min<int>(r.right - 8, r.left + 10 + textWidth(hdc, text)), r.top + h};
  SetBkMode(hdc, OPAQUE);
  SetTextColor(hdc, IsWindowEnabled(hwnd) ? textColor : GetSysColor(COLOR_GRAYTEXT));
  DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &label, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
}

// The DRAWITEMSTRUCT lives on the stack, so the parent may use it only while handling WM_DRAWITEM.
void ownerDraw(HDC hdc, HWND hwnd, const ButtonState& s, UINT action) {
  DRAWITEMSTRUCT dis;
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  dis.itemAction = action;
  dis.itemState = (s.pressed ? ODS_SELECTED : 0) | (s.focus ? ODS_FOCUS : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
  dis.hwndItem = hwnd;
  dis.hDC = hdc;
  GetClientRect(hwnd, &dis.rcItem);
  SendMessage(GetParent(hwnd), WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
}

void draw(HDC hdc, HWND hwnd, const ButtonState& s, UINT action) {
  RECT r;
  GetClientRect(hwnd, &r);
  const DWORD kind = styleOf(hwnd) & 0x0F;
  if (kind == BS_OWNERDRAW) {
    ownerDraw(hdc, hwnd, s, action);
    return;
  }
  // Every kind except owner draw paints with the control's font, or the system font if it has
  // none.
  Selected font(hdc, fontOrSystem(s.font));
  switch (kind) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
    // BS_USERBUTTON is painted the same way as a push button.
    case BS_USERBUTTON: drawPush(hdc, hwnd, s, r); break;
    case BS_GROUPBOX: drawGroupBox(hdc, hwnd, r); break;
    // Check boxes, radio buttons and any unlisted kind fall through to the check-or-radio painter.
    default: drawCheckOrRadio(hdc, hwnd, s, r, kind); break;
  }
}

}  // namespace

void paintButton(HWND hwnd, const ButtonState& s) {
  Painting paint(hwnd);
  // Inside WM_PAINT the whole button is redrawn, reported to owner draw as ODA_DRAWENTIRE.
  draw(paint.dc(), hwnd, s, ODA_DRAWENTIRE);
}

void drawButtonNow(HWND hwnd, const ButtonState& s, UINT action) {
  // Immediate redraws outside WM_PAINT skip hidden buttons and give up if no client DC can be
  // obtained.
  if (!IsWindowVisible(hwnd)) return;
  ClientDc dc(hwnd);
  if (dc.dc()) draw(dc.dc(), hwnd, s, action);
}

}  // namespace px::user::controls
