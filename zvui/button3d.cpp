// ZV_Radio and ZV_Check: radio buttons and check boxes drawn as bitmaps beside a bold text.
// They answer the button messages at WM_USER+0..+4 and post BN_CLICKED like the system's
// buttons, so dialog code written for those works with them.
#include "zvui/bitmap_art.h"
#include "zvui/button3d.h"
#include "zvui/control_text.h"
#include "zvui/library_state.h"
#include "zvui/shared_drawing.h"
#include "zvui/window_dc.h"
#include "zvui/zvui.h"

#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"

#include <algorithm>
#include <cstring>

namespace zvui {

namespace {

// Window words.
constexpr int kCheckedWord = 2;
constexpr int kPressedWord = 4;
// 1 while the focus rectangle is on screen.
constexpr int kFocusShownWord = 6;
// The low four bits of the style at creation, or BM_SETSTYLE's wParam later.
constexpr int kKindWord = 8;
// 1 from a button press until its release, a focus loss or a completed click.
constexpr int kTrackingWord = 10;
// The class word: the dialog code.
constexpr int kDialogCodeClassWord = 0;

constexpr int kTextLimit = 128;
// A dialog group never holds more controls than this; a walk that does not come back to its
// start within it stops.
constexpr int kGroupWalkLimit = 1024;

WORD word(HWND hwnd, int offset) { return GetWindowWord(hwnd, offset); }
void setWord(HWND hwnd, int offset, WORD value) { SetWindowWord(hwnd, offset, value); }

// Kinds 4 and 9 draw as radios and 2 and 3 as check boxes; any other kind gets no image.
bool isRadioKind(WORD kind) { return kind == 4 || kind == 9; }
bool isCheckKind(WORD kind) { return kind == 2 || kind == 3; }

HWND dialogOf(HWND hwnd) { return GetParent(hwnd); }

// The shared bitmap for a state (table of the class's images); 0 for other kinds.
HBITMAP imageFor(WORD kind, bool checked, bool pressed, bool enabled) {
  const SharedObjects& o = library().objects;
  if (isRadioKind(kind)) {
    // A pressed radio shows the same image checked or not; the enabled flag matters only for a
    // checked box, so an unchecked box looks the same enabled or disabled.
    if (pressed) return o.radioUS;
    return checked ? o.radioU : o.radioD;
  }
  if (isCheckKind(kind)) {
    if (!checked) return o.checkD;
    return enabled ? o.checkU : o.checkUG;
  }
  return 0;
}

void drawImage(HWND hwnd, HDC hdc, bool pressed) {
  const HBITMAP image = imageFor(word(hwnd, kKindWord), word(hwnd, kCheckedWord) != 0, pressed,
                                 word(hwnd, kEnabledWord) != 0);
  drawSharedBitmap(hdc, image, 0, 0, 0, kButtonBitmapWidth_pixels, kButtonBitmapHeight_pixels);
}

void drawImageNow(HWND hwnd) {
  WindowDC dc(hwnd);
  drawImage(hwnd, dc.get(), word(hwnd, kPressedWord) != 0);
}

// The text's rectangle beside the image, measured in the bold font.
RECT textRect(HWND hwnd, HDC hdc, const std::string& text) {
  Selected font(hdc, library().objects.boldFont);
  SIZE extent{0, 0};
  GetTextExtentPoint(hdc, text.c_str(), static_cast<int>(text.size()), &extent);
  RECT client;
  GetClientRect(hwnd, &client);
  RECT r;
  r.left = kButtonBitmapWidth_pixels + 2;
  // For example a text 40 wide and 16 high in a 100 x 13 client gives left 21, right min(100, 63)
  // = 63 and bottom min(13, 18) = 13.
  r.right = std::min<int>(client.right, kButtonBitmapWidth_pixels + extent.cx + 4);
  r.top = 0;
  r.bottom = std::min<int>(client.bottom, extent.cy + 2);
  return r;
}

RECT focusRect(HWND hwnd, HDC hdc, const std::string& text) {
  RECT r = textRect(hwnd, hdc, text);
  // Two pixels further left reaches x 19, the right edge of the image.
  r.left -= 2;
  return r;
}

void paintButton(HWND hwnd) {
  PaintDC paint(hwnd);
  const HDC hdc = paint.get();
  RECT client;
  GetClientRect(hwnd, &client);
  fillWithSharedBrush(hdc, client, library().stock.lightGreyBrush);
  drawImage(hwnd, hdc, false);
  const std::string text = windowText(hwnd, kTextLimit);
  if (text.empty()) return;
  RECT r = textRect(hwnd, hdc, text);
  prepareText(hdc, word(hwnd, kEnabledWord));
  if (const HFONT bold = library().objects.boldFont) {
    Selected font(hdc, bold);
    DrawText(hdc, text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER);
  }
  // The paint has covered the old rectangle, so it is drawn again only while the flag says it is
  // shown.
  if (word(hwnd, kFocusShownWord) == 1) {
    RECT f = focusRect(hwnd, hdc, text);
    DrawFocusRect(hdc, &f);
  }
}

void postClicked(HWND hwnd) {
  // The low word of lParam holds the control's handle and the high word the notification; posting
  // queues it for the parent instead of calling it now.
  PostMessage(GetParent(hwnd), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)), MAKELONG(hwnd, BN_CLICKED));
}

void setCheck(HWND hwnd, WPARAM check) {
  // Returning on an unchanged value saves a redraw and keeps the group walk below from recursing:
  // each radio it unchecks arrives with check 0 and stops at this test or the next.
  if (check == word(hwnd, kCheckedWord)) return;
  setWord(hwnd, kCheckedWord, static_cast<WORD>(check));
  drawImageNow(hwnd);
  if (check == 0 || !isRadioKind(word(hwnd, kKindWord))) return;
  const HWND dialog = dialogOf(hwnd);
  HWND member = GetNextDlgGroupItem(dialog, hwnd, TRUE);
  // Walks forward until it comes back to this control, finds no next item or reaches the limit;
  // only ZV radios are unchecked, since the window words of other windows mean something else.
  for (int i = 0; member && member != hwnd && i < kGroupWalkLimit; ++i) {
    if (isButton3D(member) && isRadioKind(word(member, kKindWord))) SendMessage(member, BM_SETCHECK, 0, 0);
    member = GetNextDlgGroupItem(dialog, member, TRUE);
  }
}

void setState(HWND hwnd, WPARAM state) {
  // BM_SETSTATE arrives with every mouse move while tracking, so an unchanged state must not
  // redraw.
  if (state == word(hwnd, kPressedWord)) return;
  setWord(hwnd, kPressedWord, static_cast<WORD>(state));
  drawImageNow(hwnd);
}

void completeClick(HWND hwnd) {
  const WORD kind = word(hwnd, kKindWord);
  // Only kind 3 toggles itself, sending 0 when checked and 1 when not; kind 2 only notifies, and a
  // radio is always checked, which unchecks the rest of its group.
  if (kind == 3) SendMessage(hwnd, BM_SETCHECK, word(hwnd, kCheckedWord) ? 0 : 1, 0);
  if (isRadioKind(kind)) SendMessage(hwnd, BM_SETCHECK, 1, 0);
  postClicked(hwnd);
  SendMessage(hwnd, BM_SETSTATE, 0, 0);
  setWord(hwnd, kTrackingWord, 0);
}

bool pointInClient(HWND hwnd, LPARAM lParam) {
  RECT client;
  GetClientRect(hwnd, &client);
  // The short casts keep negative coordinates negative: a captured pointer 3 pixels left of the
  // control gives low word 0xFFFD, read as -3 and so outside.
  const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  return PtInRect(&client, p);
}

// Moves the focus rectangle from the group's checked radio to this control.
void takeFocusFromChecked(HWND hwnd) {
  const HWND checked = findCheckedRadio(hwnd);
  // Nothing moves when this control is itself the checked radio or the group has none checked.
  if (checked == hwnd) return;
  SendMessage(checked, WM_KILLFOCUS, hwnd, 0);
  SendMessage(hwnd, WM_SETFOCUS, checked, 0);
}

void buttonDown(HWND hwnd) {
  SetFocus(hwnd);
  setWord(hwnd, kTrackingWord, 1);
  SendMessage(hwnd, BM_SETSTATE, 1, 0);
  SetCapture(hwnd);
  takeFocusFromChecked(hwnd);
}

void buttonUp(HWND hwnd, LPARAM lParam) {
  const WORD tracking = word(hwnd, kTrackingWord);
  if (tracking) ReleaseCapture();
  // The click completes only for a release inside the client area while tracking is 1; a release
  // outside unpresses without notifying.
  if (pointInClient(hwnd, lParam) && tracking == 1) {
    completeClick(hwnd);
    return;
  }
  SendMessage(hwnd, BM_SETSTATE, 0, 0);
  setWord(hwnd, kTrackingWord, 0);
}

bool isArrowKey(WPARAM key) { return key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN; }

// Space presses the control with the focus, so a radio the focus reached unchecked (a shared
// mnemonic, a group with none checked) is checked by it, as by a click.
void keyUp(HWND hwnd, WPARAM key) {
  if (key == VK_SPACE) {
    completeClick(hwnd);
    return;
  }
  // Must be found before the BM_SETCHECK below, after which the search would return this control
  // itself.
  const HWND target = findCheckedRadio(hwnd);
  if (!isArrowKey(key) || !isRadioKind(word(hwnd, kKindWord))) return;
  if (target != hwnd) SendMessage(target, WM_KILLFOCUS, hwnd, 0);
  SendMessage(hwnd, BM_SETCHECK, 1, 0);
  postClicked(hwnd);
}

void showFocus(HWND hwnd, bool gaining) {
  // Losing the focus in the middle of a press ends it without a click.
  if (!gaining && word(hwnd, kTrackingWord)) {
    ReleaseCapture();
    setWord(hwnd, kTrackingWord, 0);
    SendMessage(hwnd, BM_SETSTATE, 0, 0);
  }
  // While Tab is held down (GetKeyState negative), the rectangle goes to the group's checked radio
  // instead of this control.
  const HWND target = GetKeyState(VK_TAB) < 0 ? findCheckedRadio(hwnd) : hwnd;
  const WORD shown = gaining ? 1 : 0;
  // DrawFocusRect inverts, so drawing the rectangle twice would erase it; an unchanged state
  // returns without drawing.
  if (word(target, kFocusShownWord) == shown) return;
  setWord(target, kFocusShownWord, shown);
  const std::string text = windowText(target, kTextLimit);
  // An empty text has no rectangle, as in paintButton, though the flag above has already changed.
  if (text.empty()) return;
  WindowDC dc(target);
  RECT f = focusRect(target, dc.get(), text);
  DrawFocusRect(dc.get(), &f);
}

void create(HWND hwnd) {
  const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  setWord(hwnd, kEnabledWord, 1);
  setWord(hwnd, kCheckedWord, 0);
  setWord(hwnd, kPressedWord, 0);
  setWord(hwnd, kFocusShownWord, 0);
  setWord(hwnd, kKindWord, static_cast<WORD>(style & 0xF));
  setWord(hwnd, kTrackingWord, 0);
  char className[16] = {};
  GetClassName(hwnd, className, sizeof className);
  // Every control answers as a button; ZV_Radio adds the radio code, and kinds 0 and 1 add the
  // undefault and default push-button codes.
  WORD code = DLGC_BUTTON;
  if (std::strcmp(className, "ZV_Radio") == 0) code |= DLGC_RADIOBUTTON;
  if ((style & 0xF) == 0) code |= DLGC_UNDEFPUSHBUTTON;
  if ((style & 0xF) == 1) code |= DLGC_DEFPUSHBUTTON;
  SetClassWord(hwnd, kDialogCodeClassWord, code);
}

}  // namespace

bool isButton3D(HWND hwnd) {
  char className[16] = {};
  GetClassName(hwnd, className, sizeof className);
  return std::strcmp(className, "ZV_Radio") == 0 || std::strcmp(className, "ZV_Check") == 0;
}

HWND findCheckedRadio(HWND hwnd) {
  // Check boxes and every other kind answer with themselves.
  if (!isRadioKind(word(hwnd, kKindWord))) return hwnd;
  const HWND dialog = dialogOf(hwnd);
  HWND current = hwnd;
  for (int i = 0; i < kGroupWalkLimit; ++i) {
    // The control itself is tested first, then the walk goes backwards (FALSE) through the group.
    if (isButton3D(current) && word(current, kCheckedWord) != 0) return current;
    current = GetNextDlgGroupItem(dialog, current, FALSE);
    if (!current || current == hwnd) return hwnd;
  }
  return hwnd;
}

}  // namespace zvui

LRESULT BUTTON3DWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace zvui;
  switch (message) {
    case WM_CREATE: create(hwnd); return 0;
    case WM_ENABLE: enableAndRepaint(hwnd, wParam); return 0;
    // Falls through to DefWindowProc, which stores the new text; the invalidation makes the next
    // paint show it.
    case WM_SETTEXT: InvalidateRect(hwnd, nullptr, TRUE); break;
    case WM_PAINT: paintButton(hwnd); return 0;
    case WM_GETDLGCODE: return GetClassWord(hwnd, kDialogCodeClassWord);
    case WM_SETFOCUS: showFocus(hwnd, true); break;
    case WM_KILLFOCUS: showFocus(hwnd, false); break;
    case WM_KEYDOWN:
      // Space only presses the image; the click completes on key-up.
      if (wParam == VK_SPACE) SendMessage(hwnd, BM_SETSTATE, 1, 0);
      return 0;
    case WM_KEYUP: keyUp(hwnd, wParam); return 0;
    case WM_LBUTTONDOWN: buttonDown(hwnd); return 0;
    case WM_MOUSEMOVE:
      // While tracking, the pressed look follows the pointer in and out of the client area.
      if (word(hwnd, kTrackingWord)) SendMessage(hwnd, BM_SETSTATE, pointInClient(hwnd, lParam) ? 1 : 0, 0);
      return 0;
    case WM_LBUTTONUP: buttonUp(hwnd, lParam); return 0;
    case WM_LBUTTONDBLCLK:
      // Notification code 5 instead of BN_CLICKED, so a double click neither checks nor toggles
      // the control.
      PostMessage(GetParent(hwnd), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)), MAKELONG(hwnd, 5));
      return 0;
    case BM_GETCHECK: return word(hwnd, kCheckedWord);
    case BM_SETCHECK: setCheck(hwnd, wParam); break;
    case BM_GETSTATE: return word(hwnd, kPressedWord);
    case BM_SETSTATE: setState(hwnd, wParam); break;
    case BM_SETSTYLE:
      // Unlike create, the whole wParam is stored as the kind; a nonzero lParam repaints.
      setWord(hwnd, kKindWord, static_cast<WORD>(wParam));
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case kBm3DClick:
      // lParam 0 puts both at (0, 0), inside any non-empty client, so the press and release
      // complete a click as the mouse would.
      SendMessage(hwnd, WM_LBUTTONDOWN, 0, 0);
      SendMessage(hwnd, WM_LBUTTONUP, 0, 0);
      return 0;
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}
