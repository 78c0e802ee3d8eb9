// The "Button" class: push and default push buttons, check boxes (2- and 3-state, plain and
// automatic), radio buttons (plain and automatic), group boxes and owner-drawn buttons.
//
// A press follows the mouse under capture: BN_CLICKED is sent when the button is released
// inside, nothing when released outside. Space presses and releases the same way.
#include "platform/user/controls/button_draw.h"
#include "platform/user/controls/common.h"
#include "platform/kernel/strings.h"
#include "platform/user/classes.h"
#include "platform/user/paint.h"

namespace px::user::controls {

namespace {

using Buttons = PerWindow<ButtonState>;

// Null before WM_NCCREATE has created the state and after WM_NCDESTROY has dropped it.
ButtonState* stateOf(HWND hwnd) { return Buttons::get().find(hwnd); }

// The low four style bits select the button kind.
DWORD buttonKind(HWND hwnd) { return kindOf(hwnd, 0x0F); }

bool isRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool isCheck(DWORD kind) {
  return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}
bool canBeChecked(DWORD kind) { return isRadio(kind) || isCheck(kind); }

void redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

void setCheck(HWND hwnd, ButtonState& s, WORD check) {
  const DWORD kind = buttonKind(hwnd);
  if (!canBeChecked(kind)) return;
  // Values above 2, and 2 on a kind without three states, become 1; for example, BM_SETCHECK 2 on
  // BS_AUTOCHECKBOX simply checks it.
  if (check > 2 || (check == 2 && kind != BS_3STATE && kind != BS_AUTO3STATE)) check = 1;
  // A checked radio button is the tab stop of its group.
  if (isRadio(kind)) {
    const DWORD style = styleOf(hwnd);
    // The tab-stop style is updated before the early return, so it follows the check even when the
    // check does not change.
    SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP)));
  }
  if (s.check == check) return;
  s.check = check;
  redraw(hwnd);
}

void setPressed(HWND hwnd, ButtonState& s, bool pressed) {
  if (s.pressed == pressed) return;
  s.pressed = pressed;
  // Owner-drawn buttons are redrawn at once through WM_DRAWITEM with ODA_SELECT. Other kinds
  // invalidate and wait for WM_PAINT.
  if (buttonKind(hwnd) == BS_OWNERDRAW)
    drawButtonNow(hwnd, s, ODA_SELECT);
  else
    redraw(hwnd);
}

// The other automatic radio buttons of the group: from the WS_GROUP control before this one
// to the next WS_GROUP control.
void uncheckGroupSiblings(HWND hwnd) {
  const HWND parent = GetParent(hwnd);
  if (!parent) return;
  HWND first = hwnd;
  // Walks back to the nearest earlier sibling with WS_GROUP, or to the first sibling if there is
  // none.
  while (!(styleOf(first) & WS_GROUP)) {
    const HWND prev = GetWindow(first, GW_HWNDPREV);
    if (!prev) break;
    first = prev;
  }
  for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
    // The group ends at the next WS_GROUP control after its first one.
    if (h != first && (styleOf(h) & WS_GROUP)) break;
    if (h == hwnd) continue;
    char name[16] = {};
    // Only automatic radio buttons of class "Button" are cleared, through BM_SETCHECK 0; plain
    // radio buttons and other controls are left alone. The 16-byte buffer truncates longer class
    // names, so they never compare equal to "Button".
    GetClassName(h, name, sizeof name);
    if (lstrcmpi(name, "Button") == 0 && (styleOf(h) & 0x0F) == BS_AUTORADIOBUTTON)
      SendMessage(h, BM_SETCHECK, 0, 0);
  }
}

// A completed click: automatic kinds change their check, then the parent hears BN_CLICKED.
void click(HWND hwnd, ButtonState& s) {
  switch (buttonKind(hwnd)) {
    case BS_AUTOCHECKBOX: setCheck(hwnd, s, s.check ? 0 : 1); break;
    // A three-state box cycles 0, 1, 2 and back to 0.
    case BS_AUTO3STATE: setCheck(hwnd, s, static_cast<WORD>((s.check + 1) % 3)); break;
    case BS_AUTORADIOBUTTON:
      setCheck(hwnd, s, 1);
      uncheckGroupSiblings(hwnd);
      break;
    default: break;
  }
  // The check changes before the notification, so a parent that queries BM_GETCHECK sees the new
  // state.
  notifyParent(hwnd, BN_CLICKED);
}

bool inside(HWND hwnd, POINT p) {
  RECT client;
  GetClientRect(hwnd, &client);
  return PtInRect(&client, p) != FALSE;
}

LRESULT onButtonDown(HWND hwnd, ButtonState& s, UINT msg) {
  const DWORD kind = buttonKind(hwnd);
  if (kind == BS_GROUPBOX) return 0;
  // For these kinds a double click only notifies and starts no press. Other kinds treat it as a
  // second button-down, which the class's CS_DBLCLKS allows.
  if (msg == WM_LBUTTONDBLCLK && (isRadio(kind) || kind == BS_OWNERDRAW || kind == BS_USERBUTTON)) {
    notifyParent(hwnd, BN_DOUBLECLICKED);
    return 0;
  }
  if (GetFocus() != hwnd) SetFocus(hwnd);
  // Capture keeps mouse moves and the release arriving even outside the button, so the press can
  // follow the pointer.
  SetCapture(hwnd);
  s.mouseTracking = true;
  setPressed(hwnd, s, true);
  return 0;
}

LRESULT onButtonUp(HWND hwnd, ButtonState& s, POINT p) {
  if (!s.mouseTracking) return 0;
  s.mouseTracking = false;
  if (GetCapture() == hwnd) ReleaseCapture();
  const bool wasPressed = s.pressed;
  setPressed(hwnd, s, false);
  // Clicks only if the button is still pressed when released inside it. Leaving the button clears
  // pressed through WM_MOUSEMOVE, and coming back sets it again.
  if (wasPressed && inside(hwnd, p)) click(hwnd, s);
  return 0;
}

LRESULT onKey(HWND hwnd, ButtonState& s, UINT msg, WPARAM vk) {
  if (vk != VK_SPACE || buttonKind(hwnd) == BS_GROUPBOX) return 0;
  if (msg == WM_KEYDOWN) {
    // Space is ignored during a mouse press. Repeated key-downs only set pressed again, which
    // changes nothing.
    if (!s.mouseTracking) {
      s.spaceDown = true;
      setPressed(hwnd, s, true);
    }
  } else if (s.spaceDown) {
    s.spaceDown = false;
    const bool wasPressed = s.pressed;
    setPressed(hwnd, s, false);
    if (wasPressed) click(hwnd, s);
  }
  return 0;
}

// Used for WM_CANCELMODE and loss of focus: the press ends without a click, and capture is
// released only if this button holds it.
void cancelPress(HWND hwnd, ButtonState& s) {
  s.spaceDown = false;
  if (s.mouseTracking) {
    s.mouseTracking = false;
    if (GetCapture() == hwnd) ReleaseCapture();
  }
  setPressed(hwnd, s, false);
}

LRESULT dialogCode(HWND hwnd) {
  switch (buttonKind(hwnd)) {
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
  }
}

LRESULT onFocus(HWND hwnd, ButtonState& s, bool gained) {
  s.focus = gained;
  if (!gained) cancelPress(hwnd, s);
  if (buttonKind(hwnd) == BS_OWNERDRAW)
    drawButtonNow(hwnd, s, ODA_FOCUS);
  else
    redraw(hwnd);
  return 0;
}

LRESULT onSetStyle(HWND hwnd, WPARAM style, LPARAM redrawNow) {
  const DWORD old = styleOf(hwnd);
  // BM_SETSTYLE replaces only the low 16 style bits and keeps the window style bits above them.
  SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>((old & 0xFFFF0000u) | style));
  if (redrawNow) redraw(hwnd);
  return 0;
}

LRESULT buttonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The state is created here, before the lookup below, so WM_NCCREATE itself already finds it.
  if (msg == WM_NCCREATE) Buttons::get().make(hwnd);
  ButtonState* s = stateOf(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY: Buttons::get().drop(hwnd); return 0;
    case WM_PAINT: paintButton(hwnd, *s); return 0;
    // Returns 1 without erasing, because each kind's painting fills its own background.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return dialogCode(hwnd);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return onButtonDown(hwnd, *s, msg);
    case WM_MOUSEMOVE:
      if (s->mouseTracking) setPressed(hwnd, *s, inside(hwnd, mousePoint(lParam)));
      return 0;
    case WM_LBUTTONUP: return onButtonUp(hwnd, *s, mousePoint(lParam));
    case WM_KEYDOWN:
    case WM_KEYUP: return onKey(hwnd, *s, msg, wParam);
    case WM_CANCELMODE: cancelPress(hwnd, *s); return 0;
    case WM_SETFOCUS: return onFocus(hwnd, *s, true);
    case WM_KILLFOCUS: return onFocus(hwnd, *s, false);
    case WM_ENABLE: redraw(hwnd); return 0;
    case WM_SETTEXT: {
      const LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      redraw(hwnd);
      return r;
    }
    case WM_SETFONT:
      s->font = static_cast<HFONT>(wParam);
      // Redraws only when the low word of lParam asks for it.
      if (LOWORD(lParam)) redraw(hwnd);
      return 0;
    case WM_GETFONT: return s->font;
    case BM_GETCHECK: return canBeChecked(buttonKind(hwnd)) ? s->check : 0;
    case BM_SETCHECK: setCheck(hwnd, *s, wParam); return 0;
    // The check value takes the low bits, combined with the pushed and focus flags.
    case BM_GETSTATE: return s->check | (s->pressed ? BST_PUSHED : 0) | (s->focus ? BST_FOCUS : 0);
    case BM_SETSTATE: setPressed(hwnd, *s, wParam != 0); return 0;
    case BM_SETSTYLE: return onSetStyle(hwnd, wParam, lParam);
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void registerButton() {
  WNDCLASS wc;
  // Registered through the system-class path, with CS_DBLCLKS so that double clicks arrive as
  // WM_LBUTTONDBLCLK.
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = buttonProc;
  wc.cbWndExtra = 4;
  wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
  wc.lpszClassName = "Button";
  registerSystemClass(wc);
}

}  // namespace px::user::controls
