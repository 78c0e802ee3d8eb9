// The push button XRK_CDIGITAL, its auto-repeat twin XRK_CDELAYDIGITAL and the power switch
// XRK_CPOWER: one raised face with an optional lamp strip, label or face picture, and one
// press, release and lamp logic.
#include "rack/controls/controls.h"
#include "rack/controls/protocol.h"
#include "rack/draw/brush_scope.h"
#include "rack/draw/draw.h"
#include "rack/server/skin.h"

#include "platform/gdi/gdi.h"

#include <array>

namespace rack {

namespace {

// Plain backs ButtonFunction, Delay backs DelayButtonFunction and Power backs PowerFunction.
enum class ButtonKind { Plain, Delay, Power };

// Window-byte offsets; -1 where the class has no such word.
struct ButtonBytes {
  // Each field is a window-word byte offset. Code checks an offset is >= 0 before touching a word
  // that only some kinds have.
  int text, label, notify, changed, hover, latch, lampFollow, lamp, lampState, value, face, pressing, pressNotify,
      broadcast;
};
// clang-format off
//                                      text label notify changed hover latch follow lamp lampState value face pressing pressNotify broadcast
constexpr ButtonBytes kButtonBytes   = {4,   8,    10,    12,     14,   16,   18,    20,  22,       24,   26,  30,      32,         -1};
// The power switch has no notify, face or pressNotify word, but it has the broadcast flag at 18,
// and its text sits at 24.
constexpr ButtonBytes kPowerBytes    = {24,  4,    -1,    8,      10,   12,   14,    16,  20,       22,   -1,  32,      -1,         18};
// clang-format on

constexpr WORD kPressing = 2;
// The knob is drawn inside this frame on both sides, hence w - 4 and h - 4.
constexpr int kBorder = 2;

// Face pictures by index (style bits 8-11); the delay button knows 1 to 11.
constexpr std::array<const char*, 15> kFaceFiles = {
    nullptr,        "b_play.bmp",  "b_pause.bmp", "b_stop.bmp",   "b_forwd.bmp",
    "b_revers.bmp", "b_fforwd.bmp", "b_frevrs.bmp", "b_up.bmp",    "b_down.bmp",
    "b_user.bmp",   "b_circle.bmp", "b_mute.bmp",  "b_minus.bmp", "b_plus.bmp"};
// For the delay button, indexes 12 to 14 get no picture.
constexpr int kDelayFaceCount = 11;

const ButtonBytes& bytesOf(ButtonKind kind) { return kind == ButtonKind::Power ? kPowerBytes : kButtonBytes; }

// Index 0, or one past the kind's limit, returns 0 for no picture. For example, style bits 0x0C00
// give index 12: b_mute.bmp for the plain button, nothing for the delay button.
HBITMAP loadFace(ButtonKind kind, DWORD style) {
  const int index = static_cast<int>((style & RKS_FACEMASK) >> 8);
  const int known = kind == ButtonKind::Delay ? kDelayFaceCount : static_cast<int>(kFaceFiles.size()) - 1;
  if (index < 1 || index > known) return 0;
  return skinPicture(kFaceFiles[static_cast<std::size_t>(index)]);
}

void onCreate(ButtonKind kind, HWND hwnd, const CREATESTRUCT* create) {
  const ButtonBytes& b = bytesOf(kind);
  const DWORD style = static_cast<DWORD>(create->style);
  storeCreation(hwnd, create, b.text);
  setFlag(hwnd, b.label, style, RKS_LABEL);
  if (b.notify >= 0) setFlag(hwnd, b.notify, style, RKS_NOTIFY);
  setFlag(hwnd, b.changed, style, RKS_CHANGED);
  setFlag(hwnd, b.hover, style, RKS_HOVER);
  setFlag(hwnd, b.latch, style, RKS_LATCH);
  setFlag(hwnd, b.lampFollow, style, RKS_LAMPFOLLOW);
  setFlag(hwnd, b.lamp, style, RKS_LAMP);
  if (b.pressNotify >= 0) setFlag(hwnd, b.pressNotify, style, RKS_PRESSNOTIFY);
  if (b.broadcast >= 0) setFlag(hwnd, b.broadcast, style, RKS_BROADCAST);
  // Every button starts released, with its lamp off and no press in progress.
  setWord(hwnd, b.lampState, 0);
  setWord(hwnd, b.value, 0);
  setWord(hwnd, b.pressing, 0);
  // The loaded picture's handle stays in the face word until onDestroy deletes it.
  if (b.face >= 0) setWord(hwnd, b.face, loadFace(kind, style));
}

void onDestroy(ButtonKind kind, HWND hwnd) {
  const ButtonBytes& b = bytesOf(kind);
  // Every kind may have a hover timer running; only the delay button has a repeat timer.
  KillTimer(hwnd, kHoverTimer);
  if (kind == ButtonKind::Delay) KillTimer(hwnd, kRepeatTimer);
  if (b.face >= 0) deleteObjectWord(hwnd, b.face);
  freeBlock(hwnd, b.text);
}

void onPaint(ButtonKind kind, HWND hwnd) {
  const ButtonBytes& b = bytesOf(kind);
  const Skin& s = skin();
  PaintScope paint(hwnd);
  const HDC hdc = paint.dc();
  const int w = paint.client().right;
  const int h = paint.client().bottom;
  // A nonzero value shifts the label, lamp and face by one pixel and adds the thicker frame below,
  // giving the pressed look.
  const int run = word(hwnd, b.value) != 0 ? 1 : 0;
  // The lamp follows lampState, not value, so it shows the press state only when lampFollow copies
  // it across.
  const HBRUSH lampBrush = word(hwnd, b.lampState) != 0 ? s.PAT_SIGON : s.PAT_SIGOFF;
  BrushScope brushes(hdc);
  brushes.use(s.PAT_SHADOW);
  DrawBackgnd(hdc, RECT{0, 0, w, h}, s.PAT_BACKGND);
  DrawFrame(hdc, 0, 0, w, h, kBorder, s.PAT_SHADOW, 0);
  DrawKnob(hdc, kBorder, kBorder, w - 4, h - 4, s.PAT_FOREGND, s.PAT_SHADOW, run);
  if (flag(hwnd, b.label))
    drawLabel(hdc, word(hwnd, b.text), s.FON_LABEL, s.PAT_TEXTCOLOR[3], w / 2 + run, h - 2 - h / 5 - 10 + run,
              TA_CENTER | TA_TOP);
  if (flag(hwnd, b.lamp)) {
    brushes.use(lampBrush);
    // A 2-pixel strip inset 12 pixels on each side. With w=56 and h=40 it spans x=12 to 44 at y=8
    // when released.
    fill(hdc, 12 + run, 5 + (h - 2) / 10 + run, w - 24, 2);
  }
  if (b.face >= 0) DrawBitmap(hdc, 2 + run, 2 + run, w - 4, h - 4, word(hwnd, b.face));
  // The pressed frame is 3 pixels wide and reaches one pixel below the client area.
  if (run != 0) DrawFrame(hdc, 0, 0, w, h + 1, 3, s.PAT_SHADOW, 0);
}

// Invalidates with erasing, redraws the control and updates its parent.
void repaintButton(HWND hwnd) {
  repaint(hwnd, true);
  if (HWND parent = GetParent(hwnd)) UpdateWindow(parent);
}

// Writes the value and, when lampFollow is set, copies it to the lamp.
void setState(HWND hwnd, const ButtonBytes& b, WORD value) {
  setWord(hwnd, b.value, value);
  if (flag(hwnd, b.lampFollow)) setWord(hwnd, b.lampState, value);
}

// Captures the mouse first, so the release arrives even outside the button. A press on a set
// button clears it; a press on a clear button sets it to 1.
void onLeftDown(ButtonKind kind, HWND hwnd) {
  const ButtonBytes& b = bytesOf(kind);
  SetCapture(hwnd);
  if (word(hwnd, b.value) != 0) {
    setState(hwnd, b, 0);
  } else {
    setWord(hwnd, b.value, 1);
    // If the parent's RKN_PRESSED notification comes back false, the press stops here with
    // pressing still 0. The button-up then only ends the press.
    if (kind != ButtonKind::Power && flag(hwnd, b.pressNotify) && !notify(hwnd, RKN_PRESSED)) return;
    if (flag(hwnd, b.lampFollow)) setWord(hwnd, b.lampState, 1);
  }
  repaintButton(hwnd);
  // pressing marks a press begun here; onLeftUp and the hover tick check it.
  setWord(hwnd, b.pressing, kPressing);
  if (kind == ButtonKind::Delay) {
    // The delay button sends RKN_RELEASED as soon as it is pressed, and again on each repeat tick.
    if (flag(hwnd, b.notify) && !notify(hwnd, RKN_RELEASED)) return;
    SetTimer(hwnd, kRepeatTimer, kRepeatPeriod_ms, nullptr);
  }
}

// The power switch's click: to every top-level window with RKS_BROADCAST, else its parent.
bool notifyPower(HWND hwnd, const ButtonBytes& b) {
  // Returns false once the switch window no longer exists, and callers then stop touching it.
  if (!flag(hwnd, b.broadcast)) return notify(hwnd, RKN_POWER);
  SendMessage(HWND_BROADCAST, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)), MAKELONG(RKN_POWER, 0));
  // The broadcast can destroy the switch, so its window is checked before the caller goes on.
  return IsWindow(hwnd) != FALSE;
}

void endPress(HWND hwnd, const ButtonBytes& b) {
  ReleaseCapture();
  repaintButton(hwnd);
  setWord(hwnd, b.pressing, 0);
  // The hover timer restarts after each press.
  SetTimer(hwnd, kHoverTimer, kHoverPeriod_ms, nullptr);
}

void onLeftUp(ButtonKind kind, HWND hwnd, LPARAM lParam) {
  const ButtonBytes& b = bytesOf(kind);
  if (kind == ButtonKind::Delay) KillTimer(hwnd, kRepeatTimer);
  // The value changes only when the press began here; a stray button-up just ends the press.
  if (word(hwnd, b.pressing) != 0) {
    const bool latch = flag(hwnd, b.latch);
    if (pointInside(hwnd, lParam)) {
      const bool pressed = word(hwnd, b.value) != 0;
      // Released inside, the new value is 1 when pressed equals latch. Without latch, down set 1,
      // so the button returns to 0. With latch, a first press leaves it at 1, and a second press
      // (down cleared it) gives 0.
      setState(hwnd, b, pressed == latch ? 1 : 0);
      // The delay button notifies nothing on release. The power switch always notifies, whatever
      // its notify flag.
      if (kind == ButtonKind::Plain && flag(hwnd, b.notify) && !notify(hwnd, RKN_RELEASED)) return;
      if (kind == ButtonKind::Power && !notifyPower(hwnd, b)) return;
    } else {
      // Released outside, the value is inverted, undoing the toggle onLeftDown made.
      setState(hwnd, b, word(hwnd, b.value) != 0 ? 0 : 1);
    }
  }
  endPress(hwnd, b);
}

void onTimer(ButtonKind kind, HWND hwnd, WPARAM id) {
  const ButtonBytes& b = bytesOf(kind);
  if (id == kHoverTimer) {
    // Hover ticks are ignored while a press is in progress.
    if (word(hwnd, b.pressing) == 0) activeHoverTick(hwnd, flag(hwnd, b.hover));
    return;
  }
  if (id != kRepeatTimer || kind != ButtonKind::Delay) return;
  // A release that never arrived (capture taken away, button up elsewhere) ends the repeat:
  // the press is undone as a release outside would, without a notification.
  if ((GetKeyState(VK_LBUTTON) & 0x8000) == 0 || GetCapture() != hwnd) {
    KillTimer(hwnd, kRepeatTimer);
    if (word(hwnd, b.pressing) != 0) {
      setState(hwnd, b, word(hwnd, b.value) != 0 ? 0 : 1);
      if (GetCapture() == hwnd) ReleaseCapture();
      setWord(hwnd, b.pressing, 0);
      repaintButton(hwnd);
    }
    return;
  }
  // While the button is held and captured, each repeat tick sends RKN_RELEASED again if the notify
  // flag is set.
  if (flag(hwnd, b.notify)) notify(hwnd, RKN_RELEASED);
}

LRESULT onRackMessage(ButtonKind kind, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const ButtonBytes& b = bytesOf(kind);
  switch (msg) {
    case RKM_GETVALUE:
      return word(hwnd, b.value);
    case RKM_SETVALUE:
      // A nonzero wParam replaces the stored text block. The value is written directly, so the
      // lamp does not follow it here.
      if (wParam != 0) replaceBlock(hwnd, b.text, static_cast<HGLOBAL>(wParam));
      setWord(hwnd, b.value, LOWORD(lParam));
      repaintButton(hwnd);
      return 1;
    case RKM_SETLAMP:
      // Without the lamp style, the lamp state is neither changed nor reported, yet the message
      // still returns 1.
      if (flag(hwnd, b.lamp)) {
        setWord(hwnd, b.lampState, LOWORD(lParam));
        repaintButton(hwnd);
      }
      return 1;
    case RKM_GETLAMP:
      return flag(hwnd, b.lamp) ? word(hwnd, b.lampState) : 0;
    default:
      return positionMessage(hwnd, msg, lParam, true);
  }
}

LRESULT buttonProc(ButtonKind kind, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      onCreate(kind, hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));
      return 1;
    case WM_DESTROY:
      onDestroy(kind, hwnd);
      return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      hoverOnFocus(hwnd, msg);
      return 0;
    case WM_PAINT:
      onPaint(kind, hwnd);
      return 0;
    case WM_TIMER:
      onTimer(kind, hwnd, wParam);
      return 0;
    // Mouse moves are ignored, so dragging does not change the look; where the button is released
    // decides the result.
    case WM_MOUSEMOVE:
      return 0;
    case WM_LBUTTONDOWN:
      onLeftDown(kind, hwnd);
      return 0;
    case WM_LBUTTONUP:
      onLeftUp(kind, hwnd, lParam);
      return 0;
    case WM_RBUTTONDOWN:
      // The power switch ignores the right button.
      if (kind != ButtonKind::Power) SetCapture(hwnd);
      return 0;
    case WM_RBUTTONUP:
      if (kind != ButtonKind::Power) {
        // Capture is released only when the RKN_PRESSED notification comes back true.
        if (!notify(hwnd, RKN_PRESSED)) return 0;
        ReleaseCapture();
      }
      return 0;
    default:
      break;
  }
  const bool lampMessages = msg == RKM_SETLAMP || msg == RKM_GETLAMP;
  // Only the position, value and lamp messages go to onRackMessage; everything else goes to the
  // default handling.
  if (isPositionMessage(msg) || msg == RKM_GETVALUE || msg == RKM_SETVALUE || lampMessages)
    return onRackMessage(kind, hwnd, msg, wParam, lParam);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Each exported procedure fixes the button kind and shares a single message handler.
LRESULT ButtonFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return buttonProc(ButtonKind::Plain, hwnd, msg, wParam, lParam);
}
LRESULT DelayButtonFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return buttonProc(ButtonKind::Delay, hwnd, msg, wParam, lParam);
}
LRESULT PowerFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return buttonProc(ButtonKind::Power, hwnd, msg, wParam, lParam);
}

}  // namespace rack
