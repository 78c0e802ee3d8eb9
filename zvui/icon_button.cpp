// ZVIconButton: a push button whose face is a piece of a bitmap, a text, or what its parent
// draws, with push, latch, toggle and radio behaviour.
#include "zvui/icon_button.h"

#include "zvui/capture.h"
#include "zvui/control_text.h"
#include "zvui/library_state.h"
#include "zvui/window_dc.h"
#include "zvui/zvui.h"

#include "platform/user/boxes/messagebox.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"

#include <cstring>
#include <string>

namespace zvui {

namespace {

// Window words.
constexpr int kStateWord = 0;
constexpr int kKindWord = 2;
constexpr int kBitmapIdWord = 4;
constexpr int kImageXWord = 6;
constexpr int kImageYWord = 8;
constexpr int kImageCxWord = 10;
constexpr int kImageCyWord = 12;
// Holds kFlag* bits copied from the style at creation or resize.
constexpr int kFlagsWord = 14;

// Flags word bits.
constexpr WORD kFlagNotify = 0x01;
constexpr WORD kFlagStrip = 0x20;
constexpr WORD kFlagFlat = 0x40;
constexpr WORD kFlagThin = 0x80;

// Same bit as kIbfPressed, so the capture's live state can go straight into the face flags.
constexpr WORD kPressedBit = 0x04;
constexpr int kTextLimit = 128;
constexpr int kFaceTextLimit = 20;
// Caps the group walk if it never comes back to this button.
constexpr int kGroupWalkLimit = 1024;

WORD word(HWND hwnd, int offset) { return GetWindowWord(hwnd, offset); }
void setWord(HWND hwnd, int offset, WORD value) { SetWindowWord(hwnd, offset, value); }
WORD styleBits(HWND hwnd) { return static_cast<WORD>(GetWindowLong(hwnd, GWL_STYLE) & 0xFF); }
bool isBitmapButton(HWND hwnd) { return !(styleBits(hwnd) & kIbsText); }

void refuseText() {
  MessageBeep(0);
  MessageBox(GetActiveWindow(), "IconButton Bitmap Info error", "IconButton", MB_OK);
}

// Reads style and text (creation, and a size change of a bitmap button).
void readStyleAndText(HWND hwnd, bool atSize) {
  const WORD style = styleBits(hwnd);
  WORD flags = 0;
  if (style & kIbsNotify) flags |= kFlagNotify;
  if (style & kIbsStrip) flags |= kFlagStrip;
  if (style & kIbsFlat) flags |= kFlagFlat;
  if (style & kIbsThin) flags |= kFlagThin;
  setWord(hwnd, kStateWord, 0);
  setWord(hwnd, kFlagsWord, flags);
  setWord(hwnd, kKindWord, style & kIbsKindMask);
  if (style & kIbsText) {
    setWord(hwnd, kBitmapIdWord, 0);
    return;
  }
  const std::string text = windowText(hwnd, kTextLimit);
  // On a resize with empty text, the words read at creation stay.
  if (atSize && text.empty()) return;
  std::size_t pos = 0;
  ImageNumbers numbers = parseImageNumbers(text, &pos);
  // Fewer than five numbers sets the bitmap id to 0, so paint draws nothing, and the user gets a
  // beep and a message box.
  if (numbers.found < 5) {
    setWord(hwnd, kBitmapIdWord, 0);
    refuseText();
    return;
  }
  RECT client;
  GetClientRect(hwnd, &client);
  const int room = (style & kIbsFlat) ? 0 : 6;
  if (client.right - room < numbers.values[3] || client.bottom - room < numbers.values[4])
    numbers = parseImageNumbers(text, &pos);
  setWord(hwnd, kBitmapIdWord, numbers.values[0]);
  setWord(hwnd, kImageXWord, numbers.values[1]);
  setWord(hwnd, kImageYWord, numbers.values[2]);
  setWord(hwnd, kImageCxWord, numbers.values[3]);
  setWord(hwnd, kImageCyWord, numbers.values[4]);
}

// The client area, inset by one pixel for a bitmap button that is not thin.
void invalidateFace(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  if (isBitmapButton(hwnd) && !(word(hwnd, kFlagsWord) & kFlagThin)) InflateRect(&r, -1, -1);
  InvalidateRect(hwnd, &r, TRUE);
}

WORD faceFlags(HWND hwnd) {
  // While this button holds the capture, the face follows the live pressed state rather than the
  // stored one.
  WORD f = holdsCapture(hwnd) ? library().capture.liveState : word(hwnd, kStateWord);
  if (!IsWindowEnabled(hwnd)) f |= kIbfDisabled;
  if (word(hwnd, kKindWord) == 0) f |= kIbfPushKind;
  const WORD flags = word(hwnd, kFlagsWord);
  if (flags & kFlagStrip) f |= kIbfStrip;
  if (flags & kFlagFlat) f |= kIbfFlat;
  if (flags & kFlagThin) f |= kIbfThin;
  return f;
}

// The face bitmap from the button's own module, else from each parent's module in turn.
HBITMAP loadFaceBitmap(HWND hwnd, WORD id) {
  // Walks up the parent chain until some module has the bitmap. The bitmap is loaded on each paint
  // and deleted right after drawing.
  for (HWND w = hwnd; w; w = GetParent(w)) {
    const HINSTANCE instance = GetWindowWord(w, GWW_HINSTANCE);
    if (const HBITMAP bitmap = LoadBitmap(instance, MAKEINTRESOURCE(id))) return bitmap;
  }
  return 0;
}

void paint(HWND hwnd) {
  PaintDC paintDc(hwnd);
  const HDC hdc = paintDc.get();
  const WORD flags = faceFlags(hwnd);
  RECT client;
  GetClientRect(hwnd, &client);
  if (isBitmapButton(hwnd)) {
    const WORD id = word(hwnd, kBitmapIdWord);
    const HBITMAP bitmap = id ? loadFaceBitmap(hwnd, id) : 0;
    if (!bitmap) return;
    const int x = word(hwnd, kImageXWord);
    const int y = word(hwnd, kImageYWord);
    const RECT image{x, y, x + word(hwnd, kImageCxWord), y + word(hwnd, kImageCyWord)};
    DRAWICONBUTTON(hdc, bitmap, &client, &image, flags);
    DeleteObject(bitmap);
    return;
  }
  const std::string text = windowText(hwnd, kFaceTextLimit);
  // An empty text hands drawing to the parent. WM_DRAWITEM carries the control id and a pointer to
  // this paint's PAINTSTRUCT.
  if (text.empty()) {
    SendMessage(GetParent(hwnd), WM_DRAWITEM, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
                reinterpret_cast<LPARAM>(&paintDc.paint()));
    return;
  }
  // Draws the face alone, then the centred text in bold. The text is skipped when there is no bold
  // font.
  DRAWICONBUTTON(hdc, 0, &client, &client, flags);
  prepareText(hdc, (flags & kIbfDisabled) ? 0 : 1);
  if (const HFONT bold = library().objects.boldFont) {
    Selected font(hdc, bold);
    DrawText(hdc, text.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

// Exact class name match. The 31-byte buffer cuts off longer names, so they never match.
bool isIconButton(HWND hwnd) {
  char className[31] = {};
  GetClassName(hwnd, className, sizeof className);
  return std::strcmp(className, "ZVIconButton") == 0;
}

// Does nothing when the state is unchanged. When a radio (kind 4) is set, every other icon button
// in its dialog group that is set gets a clear. Those clears do not walk the group again, because
// their state is 0.
void setState(HWND hwnd, WPARAM state) {
  if (state == word(hwnd, kStateWord)) return;
  setWord(hwnd, kStateWord, static_cast<WORD>(state));
  invalidateFace(hwnd);
  if (state == 0 || word(hwnd, kKindWord) != 4) return;
  const HWND dialog = GetParent(hwnd);
  HWND member = GetNextDlgGroupItem(dialog, hwnd, TRUE);
  for (int i = 0; member && member != hwnd && i < kGroupWalkLimit; ++i) {
    if (isIconButton(member) && word(member, kStateWord) != 0) SendMessage(member, kIbmSetState2, 0, 0);
    member = GetNextDlgGroupItem(dialog, member, TRUE);
  }
}

// Sign-extended, so a pointer left or above the captured button gives negative coordinates.
POINT pointOf(LPARAM lParam) { return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

// With IBS_NOTIFY the parent hears of presses as middle-button messages at its own point.
void tellParent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!(word(hwnd, kFlagsWord) & kFlagNotify)) return;
  POINT p = pointOf(lParam);
  const HWND parent = GetParent(hwnd);
  // Converts the point to the parent's client coordinates. wParam passes through unchanged.
  MapWindowPoints(hwnd, parent, &p, 1);
  SendMessage(parent, message, wParam, MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

// Focus and parent notice come first. Then the capture starts with the stored state plus the
// pressed bit over the whole client area, and the face repaints at once.
void buttonDown(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  SetFocus(hwnd);
  tellParent(hwnd, WM_MBUTTONDOWN, wParam, lParam);
  CaptureRecord& c = library().capture;
  takeCapture(hwnd);
  c.liveState = word(hwnd, kStateWord) | kPressedBit;
  GetClientRect(hwnd, &c.pressRect);
  invalidateFace(hwnd);
  UpdateWindow(hwnd);
}

// Repaints only when the pointer crosses the press rectangle's edge, setting or clearing the
// pressed bit.
void mouseMove(HWND hwnd, LPARAM lParam) {
  if (!holdsCapture(hwnd)) return;
  CaptureRecord& c = library().capture;
  const bool inside = PtInRect(&c.pressRect, pointOf(lParam)) != FALSE;
  const bool pressed = (c.liveState & kPressedBit) != 0;
  if (inside == pressed) return;
  c.liveState = inside ? (c.liveState | kPressedBit) : (c.liveState & ~kPressedBit);
  invalidateFace(hwnd);
  UpdateWindow(hwnd);
}

// The rectangle is copied before the capture is dropped. A release inside it sets the new state:
// push 0, toggle kinds 2 and 3 flip, all others 1. The state goes through the button's own
// message, so radios clear their group. The parent then gets WM_COMMAND with the id, and the
// handle and state packed in lParam. A release outside changes nothing.
void buttonUp(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  tellParent(hwnd, WM_MBUTTONUP, wParam, lParam);
  if (holdsCapture(hwnd)) {
    const RECT pressRect = library().capture.pressRect;
    dropCapture(hwnd);
    invalidateFace(hwnd);
    if (PtInRect(&pressRect, pointOf(lParam))) {
      const WORD kind = word(hwnd, kKindWord);
      const WORD previous = word(hwnd, kStateWord);
      WORD state = 1;
      if (kind == 0) state = 0;
      if (kind == 2 || kind == 3) state = previous ? 0 : 1;
      SendMessage(hwnd, kIbmSetState2, state, 0);
      PostMessage(GetParent(hwnd), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)), MAKELONG(hwnd, state));
    }
  }
  UpdateWindow(hwnd);
}

bool isFlat(HWND hwnd) { return (word(hwnd, kFlagsWord) & kFlagFlat) != 0; }

}  // namespace

}  // namespace zvui

LRESULT ICONBUTTONWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace zvui;
  // Runs first on every message, before any handler looks at the capture.
  forgetStaleCapture(hwnd, message);
  switch (message) {
    case WM_CREATE: readStyleAndText(hwnd, false); return 0;
    case WM_SIZE:
      // Only bitmap buttons that parsed successfully re-read their text, and this also clears
      // their state.
      if (isBitmapButton(hwnd) && word(hwnd, kBitmapIdWord) != 0) readStyleAndText(hwnd, true);
      return 0;
    case WM_ENABLE:
      invalidateFace(hwnd);
      UpdateWindow(hwnd);
      return 0;
    case WM_PAINT: paint(hwnd); return 0;
    case WM_GETDLGCODE: return DLGC_BUTTON;
    case WM_LBUTTONDOWN:
      // Flat buttons ignore the mouse entirely.
      if (!isFlat(hwnd)) buttonDown(hwnd, wParam, lParam);
      return 0;
    case WM_MOUSEMOVE:
      if (!isFlat(hwnd)) mouseMove(hwnd, lParam);
      return 0;
    case WM_LBUTTONUP:
      if (!isFlat(hwnd)) buttonUp(hwnd, wParam, lParam);
      return 0;
    case kIbmGetState:
    case kIbmGetState2:
      // During a press, a text button (bitmap id 0) reports the live state, pressed bit included.
      // Other buttons report the stored state.
      if (holdsCapture(hwnd) && word(hwnd, kBitmapIdWord) == 0) return library().capture.liveState;
      return word(hwnd, kStateWord);
    case kIbmSetState:
    case kIbmSetState2: setState(hwnd, wParam); return 0;
    default: break;
  }
  // Mouse messages from left double-click through middle double-click that reach this point become
  // a WM_COMMAND to the parent, with the message number in the high word of lParam, when the
  // button notifies and is not flat.
  if (message >= WM_LBUTTONDBLCLK && message <= WM_MBUTTONDBLCLK && (word(hwnd, kFlagsWord) & kFlagNotify) &&
      !isFlat(hwnd)) {
    SendMessage(GetParent(hwnd), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)), MAKELONG(wParam, static_cast<WORD>(message)));
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}
