// ZVSpinButton: one or two arrow faces that step a value between a minimum and a maximum,
// optionally writing it into a buddy edit control, repeating faster and faster while held.
// The repeat waits by polling the clock and the queue, as a held button must answer its
// release at once.
#include "zvui/capture.h"
#include "zvui/library_state.h"
#include "zvui/shared_drawing.h"
#include "zvui/spin_button.h"
#include "zvui/window_dc.h"
#include "zvui/zvui.h"

#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"

#include <algorithm>

namespace zvui {

namespace {

// Window words.
constexpr int kPressedPartWord = 0;
// Besides the pressed part at 0 (0 none, 1 first face, 2 second face), the words hold the low
// style byte, the buddy control ID and the signed min, max and current value.
constexpr int kStyleBitsWord = 2;
constexpr int kBuddyIdWord = 4;
constexpr int kMinWord = 6;
constexpr int kMaxWord = 8;
constexpr int kValueWord = 10;

// Caps repeatCount; repeatDelay_ms only tells counts below 2, below 4 and the rest apart.
constexpr int kMaxRepeatCount = 10;

// The words a press and a step read, taken once.
struct SpinWords {
  WORD styleBits;
  WORD buddyId;
  int min;
  int max;
};

int signedWord(HWND hwnd, int offset) { return static_cast<short>(GetWindowWord(hwnd, offset)); }
void setWord(HWND hwnd, int offset, int value) { SetWindowWord(hwnd, offset, static_cast<WORD>(value)); }

SpinWords wordsOf(HWND hwnd) {
  return {GetWindowWord(hwnd, kStyleBitsWord), GetWindowWord(hwnd, kBuddyIdWord), signedWord(hwnd, kMinWord),
          signedWord(hwnd, kMaxWord)};
}

bool isVertical(WORD styleBits) { return (styleBits & kSpsVertMask) != 0; }

// Measures the faces once for the whole library from the shared bitmaps; each strip holds two
// faces side by side (the pressed one at source x = face width), so a face is half the width.
// While a bitmap is 0 nothing is measured and the next create tries again.
void measureFaces() {
  SpinRecord& spin = library().spin;
  if (spin.sizesMeasured) return;
  BITMAP up;
  BITMAP left;
  const SharedObjects& o = library().objects;
  if (!o.spinU || !o.spinL || !GetObject(o.spinU, sizeof up, &up) || !GetObject(o.spinL, sizeof left, &left)) return;
  spin.verticalFaceWidth = up.bmWidth / 2;
  spin.verticalFaceHeight = up.bmHeight;
  spin.horizontalFaceWidth = left.bmWidth / 2;
  spin.horizontalFaceHeight = left.bmHeight;
  spin.sizesMeasured = TRUE;
}

void create(HWND hwnd) {
  // Only the low byte of the window style is kept as style bits.
  const WORD styleBits = static_cast<WORD>(GetWindowLong(hwnd, GWL_STYLE) & 0xFF);
  setWord(hwnd, kPressedPartWord, 0);
  setWord(hwnd, kStyleBitsWord, styleBits);
  setWord(hwnd, kBuddyIdWord, 0);
  setWord(hwnd, kMinWord, 0);
  setWord(hwnd, kMaxWord, 100);
  setWord(hwnd, kValueWord, 0);
  measureFaces();
  const SpinRecord& spin = library().spin;
  // Without face sizes the window keeps the size it was created with.
  if (!spin.sizesMeasured) return;

  RECT r;
  GetWindowRect(hwnd, &r);
  POINT topLeft{r.left, r.top};
  if (const HWND parent = GetParent(hwnd)) ScreenToClient(parent, &topLeft);
  int x = topLeft.x;
  int y = topLeft.y;
  int width = r.right - r.left;
  int height = r.bottom - r.top;
  const bool vertical = isVertical(styleBits);
  // A vertical button is made as wide as one face, a horizontal one as high as one face.
  if (vertical)
    width = spin.verticalFaceWidth;
  else
    height = spin.horizontalFaceHeight;
  // Unless SPS_KEEPSIZE, room is made for a one-pixel etched border: the button moves up one and
  // grows two taller, a vertical one also one wider, and a horizontal one ends face height + 3
  // tall.
  if (!(styleBits & kSpsKeepSize)) {
    y -= 1;
    height += 2;
    if (vertical)
      width += 1;
    else
      height = spin.horizontalFaceHeight + 3;
  }
  SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

// A memory context over a bitmap of the button's size, copied to the screen when it goes.
class Offscreen {
 public:
  // The target gets the finished picture in one BitBlt from the destructor; when the DC or the
  // bitmap could not be made, nothing is selected or copied.
  Offscreen(HDC target, int width, int height)
      : target_(target), width_(width), height_(height), dc_(CreateCompatibleDC(target)),
        bitmap_(CreateCompatibleBitmap(target, width, height)) {
    if (dc_ && bitmap_) previous_ = SelectObject(dc_, bitmap_);
  }
  ~Offscreen() {
    // The copy comes first, then the old object is put back so the bitmap can be deleted.
    if (previous_) {
      BitBlt(target_, 0, 0, width_, height_, dc_, 0, 0, SRCCOPY);
      SelectObject(dc_, previous_);
    }
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
  }
  Offscreen(const Offscreen&) = delete;
  Offscreen& operator=(const Offscreen&) = delete;
  bool ready() const { return previous_ != 0; }
  HDC dc() const { return dc_; }

 private:
  HDC target_;
  int width_;
  int height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_ = 0;
};

void fillBlack(HDC hdc, int left, int top, int right, int bottom) {
  const RECT r{left, top, right, bottom};
  fillWithSharedBrush(hdc, r, library().stock.blackBrush);
}

void paintVertical(HDC hdc, WORD styleBits, int part, int w, int h) {
  const SharedObjects& o = library().objects;
  const SpinRecord& spin = library().spin;
  const int faceW = spin.verticalFaceWidth;
  const int faceH = spin.verticalFaceHeight;
  RECT area{0, 0, w, h};
  if (!(styleBits & kSpsKeepSize)) {
    // The border is a grey top line and white right and bottom lines; the faces go inside it.
    if (library().objects.greyPen) {
      Selected pen(hdc, o.greyPen);
      line(hdc, 0, 0, w, 0);
    }
    if (library().stock.whitePen) {
      Selected pen(hdc, library().stock.whitePen);
      line(hdc, w - 1, 0, w - 1, h);
      line(hdc, 0, h - 1, w, h - 1);
    }
    area = RECT{0, 1, w - 1, h - 1};
  }
  // Masked value 2 shows the down face alone; 3 shows up at the top and down at the bottom; any
  // other value shows the up face alone.
  const WORD faces = styleBits & kSpsVertMask;
  const HBITMAP first = faces == 2 ? o.spinD : o.spinU;
  // Part 1 takes the pressed half (source x = face width) of the first face; part 2 takes that of
  // the second.
  drawSharedBitmap(hdc, first, area.left, area.top, part == 1 ? faceW : 0, faceW, faceH);
  if (faces != 3) return;
  if (area.bottom - area.top > 2 * faceH) fillBlack(hdc, area.left, area.top + faceH, area.left + faceW, area.bottom - faceH);
  drawSharedBitmap(hdc, o.spinD, area.left, area.bottom - faceH, part == 2 ? faceW : 0, faceW, faceH);
}

void paintHorizontal(HDC hdc, WORD styleBits, int part, int w) {
  const SharedObjects& o = library().objects;
  const SpinRecord& spin = library().spin;
  const int faceW = spin.horizontalFaceWidth;
  const int faceH = spin.horizontalFaceHeight;
  // Masked value 0x20 shows the right face alone, 0x30 both faces, any other value the left face
  // alone.
  const WORD faces = styleBits & kSpsHorzMask;
  const HBITMAP first = faces == 0x20 ? o.spinR : o.spinL;
  drawSharedBitmap(hdc, first, 0, 0, part == 1 ? faceW : 0, faceW, faceH);
  if (faces != 0x30) return;
  // Room between two faces is filled black.
  if (w > 2 * faceW) fillBlack(hdc, faceW, 0, w - faceW, faceH);
  drawSharedBitmap(hdc, o.spinR, w - faceW, 0, part == 2 ? faceW : 0, faceW, faceH);
}

void paint(HWND hwnd) {
  PaintDC paintDc(hwnd);
  RECT client;
  GetClientRect(hwnd, &client);
  Offscreen off(paintDc.get(), client.right, client.bottom);
  // Nothing is drawn when the offscreen context failed or the face sizes are unknown.
  if (!off.ready() || !library().spin.sizesMeasured) return;
  fillWithSharedBrush(off.dc(), client, library().stock.lightGreyBrush);
  const WORD styleBits = GetWindowWord(hwnd, kStyleBitsWord);
  const int part = GetWindowWord(hwnd, kPressedPartWord);
  if (isVertical(styleBits))
    paintVertical(off.dc(), styleBits, part, client.right, client.bottom);
  else
    paintHorizontal(off.dc(), styleBits, part, client.right);
}

// Ends a press: frees the capture, shows the faces unpressed and, with SPS_NOTIFYUP, sends
// WM_COMMAND with high word 0, unlike step notices, whose high word holds the step.
void release(HWND hwnd) {
  dropCapture(hwnd);
  setWord(hwnd, kPressedPartWord, 0);
  InvalidateRect(hwnd, nullptr, FALSE);
  if (GetWindowWord(hwnd, kStyleBitsWord) & kSpsNotifyUp)
    SendMessage(GetParent(hwnd), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)), MAKELONG(hwnd, 0));
}

// step has already counted the current step: count 1 waits a full double-click time, counts 2 and
// 3 a quarter of it, later counts an eighth, so 500 ms gives 500, 125, 125, 62 ms.
DWORD repeatDelay_ms(int repeatCount) {
  const DWORD doubleClick = GetDoubleClickTime();
  if (repeatCount < 2) return doubleClick;
  if (repeatCount < 4) return doubleClick / 4;
  return doubleClick / 8;
}

// Waits for the next repeat: a mouse message for the button ends the wait so it is handled;
// when the delay has passed, the next step is posted as a press.
void waitForRepeat(HWND hwnd, WPARAM pressKeys) {
  SpinRecord& spin = library().spin;
  const DWORD delay = repeatDelay_ms(spin.repeatCount);
  MSG pending;
  for (;;) {
    // A pending mouse message ends the busy loop without being removed, so the window procedure
    // handles it; a move comes back here through WM_MOUSEMOVE and the wait resumes.
    if (PeekMessage(&pending, hwnd, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE)) return;
    // Stops when the window is gone or it no longer holds the capture.
    if (!IsWindow(hwnd) || !holdsCapture(hwnd)) return;
    const DWORD now = GetTickCount();
    // Unsigned subtraction stays correct when the tick count wraps around.
    if (now - spin.stepTime_ms > delay) {
      spin.stepTime_ms = now;
      // The repeat is a posted WM_LBUTTONDOWN with lParam 0; buttonDown sees the held capture and
      // steps without a new press, so that point is never hit-tested.
      PostMessage(hwnd, WM_LBUTTONDOWN, pressKeys, 0);
      return;
    }
  }
}

void step(HWND hwnd, WPARAM pressKeys) {
  SpinRecord& spin = library().spin;
  const SpinWords w = wordsOf(hwnd);
  spin.repeatCount = std::min(spin.repeatCount + 1, kMaxRepeatCount);
  // The upper bound is raised to min when max is below min, so std::clamp's precondition holds and
  // the value sticks at min. With 0..10, current 10 and step +1, it stays 10.
  spin.current = std::clamp(spin.current + spin.step, w.min, std::max(w.min, w.max));
  setWord(hwnd, kValueWord, spin.current);
  const HWND parent = GetParent(hwnd);
  // With SPS_SETBUDDY and a buddy, a changed value is written into the buddy; otherwise, including
  // a value stuck at a bound, the parent gets WM_COMMAND with the step (+1 or -1) in the high
  // word.
  if ((w.styleBits & kSpsSetBuddy) && w.buddyId && spin.current != spin.lastWritten) {
    // The text is signed only when min is negative.
    SetDlgItemInt(parent, w.buddyId, static_cast<UINT>(spin.current), w.min < 0);
  } else {
    SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
                MAKELONG(hwnd, static_cast<WORD>(spin.step)));
    // If the capture was lost while the parent handled the notice, the press ends here.
    if (GetCapture() != hwnd) {
      release(hwnd);
      return;
    }
  }
  if (w.buddyId)
    if (const HWND buddy = GetDlgItem(parent, w.buddyId)) UpdateWindow(buddy);
  spin.lastWritten = spin.current;
  waitForRepeat(hwnd, pressKeys);
}

// The first press: which face, the starting value from the buddy or the button; FALSE when
// the buddy holds no number.
bool press(HWND hwnd, LPARAM lParam) {
  SpinRecord& spin = library().spin;
  const SpinWords w = wordsOf(hwnd);
  RECT client;
  GetClientRect(hwnd, &client);
  const int x = static_cast<short>(LOWORD(lParam));
  const int y = static_cast<short>(HIWORD(lParam));
  int part = 2;
  if (isVertical(w.styleBits)) {
    // Vertical: only the upper half with style bit 0x01 is the up face (+1); every other press
    // steps down as part 2. Horizontal: only the left half with bit 0x10 steps down (-1).
    const bool up = y < client.bottom / 2 && (w.styleBits & 0x01);
    spin.step = up ? 1 : -1;
    part = up ? 1 : 2;
  } else {
    const bool left = x < client.right / 2 && (w.styleBits & 0x10);
    spin.step = left ? -1 : 1;
    part = left ? 1 : 2;
  }
  int start = signedWord(hwnd, kValueWord);
  if (w.buddyId) {
    const HWND parent = GetParent(hwnd);
    const HWND buddy = GetDlgItem(parent, w.buddyId);
    BOOL translated = FALSE;
    // The buddy's text is read signed only when min is negative; unreadable text focuses the
    // buddy, beeps and cancels the press.
    const UINT read = GetDlgItemInt(parent, w.buddyId, &translated, w.min < 0);
    if (!translated) {
      SetFocus(buddy);
      MessageBeep(0);
      return false;
    }
    if (GetFocus() != buddy) SetFocus(buddy);
    // Signed reads are narrowed to 16 bits, as the window words are.
    start = w.min < 0 ? static_cast<short>(read) : static_cast<int>(read);
  }
  spin.current = start;
  spin.lastWritten = start;
  setWord(hwnd, kPressedPartWord, part);
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  takeCapture(hwnd);
  // repeatCount starts at 0, so the first step waits the full delay.
  spin.repeatCount = 0;
  return true;
}

void buttonDown(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // The step clock restarts on every press, real or posted, so each wait counts from the last
  // step.
  library().spin.stepTime_ms = GetTickCount();
  if (!holdsCapture(hwnd)) {
    // A fresh press needs no capture held elsewhere and a readable buddy; a posted repeat finds
    // the capture held and goes straight to step.
    if (anyCaptured() || !press(hwnd, lParam)) return;
  }
  step(hwnd, wParam);
}

}  // namespace

}  // namespace zvui

LRESULT SPINBUTTONWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace zvui;
  forgetStaleCapture(hwnd, message);
  switch (message) {
    case WM_CREATE: create(hwnd); return 0;
    case WM_PAINT: paint(hwnd); return 0;
    case WM_GETDLGCODE: return DLGC_BUTTON;
    case WM_LBUTTONDOWN: buttonDown(hwnd, wParam, lParam); return 0;
    case WM_LBUTTONUP:
      if (holdsCapture(hwnd)) release(hwnd);
      return 0;
    case WM_MOUSEMOVE:
      // Moves while held resume the repeat wait that a pending mouse message interrupted, posting
      // later presses with MK_LBUTTON.
      if (holdsCapture(hwnd)) waitForRepeat(hwnd, MK_LBUTTON);
      return 0;
    case kSpmGetPressed: return GetWindowWord(hwnd, kPressedPartWord);
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void SETSPINBUTTONATTR(HWND hwnd, int min, int max, DWORD valueAndBuddy) {
  using namespace zvui;
  // The value (sign-extended) is in the low word and the buddy ID in the high word.
  const int value = static_cast<short>(LOWORD(valueAndBuddy));
  const WORD buddyId = HIWORD(valueAndBuddy);
  SetWindowWord(hwnd, kBuddyIdWord, buddyId);
  SetWindowWord(hwnd, kMinWord, static_cast<WORD>(min));
  SetWindowWord(hwnd, kMaxWord, static_cast<WORD>(max));
  SetWindowWord(hwnd, kValueWord, static_cast<WORD>(value));
  // The buddy is written only in SPS_SETBUDDY mode; min, truncated to 16 bits, decides whether the
  // text is signed.
  if ((GetWindowWord(hwnd, kStyleBitsWord) & kSpsSetBuddy) && buddyId)
    SetDlgItemInt(GetParent(hwnd), buddyId, static_cast<UINT>(value), static_cast<short>(min) < 0);
}

int GETSPINBUTTONATTR(HWND hwnd, int* min, int* max, int* value) {
  using namespace zvui;
  // Null pointers are skipped; the value is returned in every case.
  if (min) *min = signedWord(hwnd, kMinWord);
  if (max) *max = signedWord(hwnd, kMaxWord);
  const int current = signedWord(hwnd, kValueWord);
  if (value) *value = current;
  return current;
}
