// The caret: owned by one window, hidden until shown, drawn by inverting its rectangle in
// the owner's client area.
#include "platform/core/machine.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

namespace px::user {

namespace {

// A single caret per machine, kept in machine state; owner 0 means no caret exists, and every
// public call except the blink-time pair checks that before doing anything.
struct Caret {
  HWND owner = 0;
  POINT position;
  int width = 0;
  int height = 0;
  // Each HideCaret adds one and each ShowCaret takes one away, stopping at zero; the caret is
  // drawn only at zero, so two hides need two shows.
  int hideCount = 1;     // hidden until ShowCaret
  bool drawn = false;    // inverted on the screen now
  UINT blinkTime_ms = 530;
};

Caret& caret() { return machine().state<Caret>(); }

// A second DSTINVERT over the same rectangle restores the pixels, so drawing and erasing are the
// same call; drawn flips only after a DC was obtained, so it keeps matching the screen when GetDC
// fails.
void invert(Caret& c) {
  HDC hdc = GetDC(c.owner);
  if (!hdc) return;
  PatBlt(hdc, c.position.x, c.position.y, c.width, c.height, DSTINVERT);
  ReleaseDC(c.owner, hdc);
  c.drawn = !c.drawn;
}

// Callers erase before moving or hiding; the old rectangle is then restored at its old position
// before the position changes.
void erase(Caret& c) {
  if (c.drawn) invert(c);
}

void drawIfShown(Caret& c) {
  if (c.owner && c.hideCount == 0 && !c.drawn && IsWindowVisible(c.owner)) invert(c);
}

}  // namespace

void caretWindowDestroyed(HWND hwnd) {
  Caret& c = caret();
  if (c.owner != hwnd) return;
  // Only the blink time survives the reset, because it belongs to the machine rather than to the
  // owner.
  c = Caret{0, {}, 0, 0, 1, false, c.blinkTime_ms};
}

// Hiding around painting means the painted pixels are never inverted later by an erase that
// assumes the caret is still on screen.
void caretPaintBegins(HWND hwnd) {
  if (caret().owner == hwnd) HideCaret(hwnd);
}

void caretPaintEnds(HWND hwnd) {
  if (caret().owner == hwnd) ShowCaret(hwnd);
}

}  // namespace px::user

using namespace px::user;

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
  if (!IsWindow(hwnd)) return FALSE;
  // There is only one caret, so creating one first destroys the caret that already exists, erasing
  // it from its window.
  DestroyCaret();
  Caret& c = caret();
  c.owner = hwnd;
  // A width or height of zero or less falls back to the border metric; for example, width 0 gives
  // SM_CXBORDER pixels.
  c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
  c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
  c.position = POINT{0, 0};
  c.hideCount = 1;
  c.drawn = false;
  return TRUE;
}

BOOL DestroyCaret() {
  Caret& c = caret();
  if (!c.owner) return FALSE;
  if (IsWindow(c.owner)) erase(c);
  caretWindowDestroyed(c.owner);
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  Caret& c = caret();
  if (!c.owner) return FALSE;
  erase(c);
  c.position = POINT{x, y};
  drawIfShown(c);
  return TRUE;
}

void GetCaretPos(POINT* point) {
  if (point) *point = caret().position;
}

BOOL ShowCaret(HWND hwnd) {
  Caret& c = caret();
  if (!c.owner || (hwnd && hwnd != c.owner)) return FALSE;
  if (c.hideCount > 0) --c.hideCount;
  drawIfShown(c);
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  Caret& c = caret();
  if (!c.owner || (hwnd && hwnd != c.owner)) return FALSE;
  erase(c);
  ++c.hideCount;
  return TRUE;
}

void SetCaretBlinkTime(UINT ms) { caret().blinkTime_ms = ms; }

UINT GetCaretBlinkTime() { return caret().blinkTime_ms; }
