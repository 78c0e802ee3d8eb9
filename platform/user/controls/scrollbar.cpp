// The "ScrollBar" class and the scroll-bar calls. A control tells its parent what the user
// does with WM_HSCROLL/WM_VSCROLL (code, MAKELONG(pos, control)); the parent moves the thumb
// with SetScrollPos. Arrows and page areas repeat while held: the first repeat after
// kScrollFirstRepeat_ms, then every kScrollRepeat_ms; the thumb sends SB_THUMBTRACK while
// dragged and SB_THUMBPOSITION where it is let go; every action ends with SB_ENDSCROLL.
#include "platform/user/classes.h"
#include "platform/user/controls/common.h"
#include "platform/user/controls/draw.h"
#include "platform/user/controls/scrollbar_geometry.h"
#include "platform/user/controls/window_scrollbars.h"
#include "platform/user/window.h"

#include <algorithm>

namespace px::user::controls {

namespace {

// The only timer a bar sets; WM_TIMER with any other id is ignored.
constexpr UINT kRepeatTimer = 1;

// One record per bar window, made at WM_NCCREATE and dropped at WM_NCDESTROY; `held` stays set
// from a button press until endHold, and `trackPos` only counts while the thumb is held.
struct ScrollBarState {
  ScrollRange range;
  UINT disabledArrows = ESB_ENABLE_BOTH;
  ScrollPart held = ScrollPart::None;
  int along = 0;          // the pointer along the bar while held
  int grabOffset = 0;     // pointer minus thumb start when the thumb was grabbed
  int trackPos = 0;       // the thumb's position while dragged
  bool keyHeld = false;
};

using ScrollBars = PerWindow<ScrollBarState>;

bool vertical(HWND hwnd) { return (styleOf(hwnd) & SBS_VERT) != 0; }

// While the thumb is dragged the geometry is built from trackPos, so hit testing and the focus
// frame follow the dragged thumb rather than the position the parent last set; a vertical bar
// passes its height as the length and its width as the thickness.
ScrollGeometry geometryOf(HWND hwnd, const ScrollBarState& s) {
  RECT r;
  GetClientRect(hwnd, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  ScrollRange shown = s.range;
  if (s.held == ScrollPart::Thumb) shown.pos = s.trackPos;
  return vertical(hwnd) ? scrollGeometry(h, w, shown) : scrollGeometry(w, h, shown);
}

int alongOf(HWND hwnd, POINT p) { return vertical(hwnd) ? p.y : p.x; }

void tellParent(HWND hwnd, WPARAM code, int pos) {
  const HWND parent = GetParent(hwnd);
  if (!parent) return;
  // The position goes through a 16-bit signed value into the low word, so -5 arrives as 0xFFFB,
  // and the bar's handle fills the high word.
  SendMessage(parent, vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, code,
              MAKELONG(static_cast<WORD>(static_cast<std::int16_t>(pos)), hwnd));
}

// Only the two arrows can be disabled; page areas and the thumb always respond.
bool arrowDisabled(const ScrollBarState& s, ScrollPart part) {
  if (part == ScrollPart::LineUp) return (s.disabledArrows & ESB_DISABLE_LTUP) != 0;
  if (part == ScrollPart::LineDown) return (s.disabledArrows & ESB_DISABLE_RTDN) != 0;
  return false;
}

// Arrows repeat while the pointer stays on them; page areas while the thumb has not yet
// reached the pointer.
void repeatStep(HWND hwnd, ScrollBarState& s) {
  // Only the code is sent, with position 0; the timer keeps running, so repeating resumes if the
  // pointer comes back onto the held part.
  if (scrollPartAt(geometryOf(hwnd, s), s.along) == s.held) tellParent(hwnd, scrollCodeOf(s.held), 0);
}

LRESULT onButtonDown(HWND hwnd, ScrollBarState& s, POINT p) {
  const ScrollGeometry g = geometryOf(hwnd, s);
  const ScrollPart part = scrollPartAt(g, alongOf(hwnd, p));
  // A press off the bar, on a disabled arrow or while another part is already held does nothing,
  // and no capture is taken.
  if (part == ScrollPart::None || arrowDisabled(s, part) || s.held != ScrollPart::None) return 0;
  SetCapture(hwnd);
  s.held = part;
  s.along = alongOf(hwnd, p);
  if (part == ScrollPart::Thumb) {
    // Keeps the grab point on the thumb: with the pointer at 50 and the thumb starting at 40 the
    // offset is 10, so a later pointer at 70 asks for the thumb to start at 60.
    s.grabOffset = s.along - g.thumbStart;
    s.trackPos = s.range.pos;
    return 0;
  }
  // Arrows and page areas act once at once, then start the slower first-repeat timer.
  tellParent(hwnd, scrollCodeOf(part), 0);
  SetTimer(hwnd, kRepeatTimer, kScrollFirstRepeat_ms, nullptr);
  InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

LRESULT onMouseMove(HWND hwnd, ScrollBarState& s, POINT p) {
  if (s.held == ScrollPart::None) return 0;
  s.along = alongOf(hwnd, p);
  // For arrows and page areas only the pointer position is kept, for repeatStep to test.
  if (s.held != ScrollPart::Thumb) return 0;
  const int pos = scrollPosForThumb(geometryOf(hwnd, s), s.range, s.along - s.grabOffset);
  // SB_THUMBTRACK goes out only when the dragged position changes, not on every pixel of movement.
  if (pos == s.trackPos) return 0;
  s.trackPos = pos;
  InvalidateRect(hwnd, nullptr, FALSE);
  tellParent(hwnd, SB_THUMBTRACK, pos);
  return 0;
}

void endHold(HWND hwnd, ScrollBarState& s) {
  const ScrollPart held = s.held;
  // `held` is cleared before the parent hears of the end, so paints and geometry from then on use
  // range.pos; the bar never moves range.pos itself, which is left to the parent's SetScrollPos on
  // SB_THUMBPOSITION.
  s.held = ScrollPart::None;
  KillTimer(hwnd, kRepeatTimer);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (held == ScrollPart::Thumb) tellParent(hwnd, SB_THUMBPOSITION, s.trackPos);
  tellParent(hwnd, SB_ENDSCROLL, 0);
  InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT onTimer(HWND hwnd, ScrollBarState& s) {
  // A timer left over after the release, or during a thumb drag, stops itself.
  if (s.held == ScrollPart::None || s.held == ScrollPart::Thumb) {
    KillTimer(hwnd, kRepeatTimer);
    return 0;
  }
  // Each tick re-arms at kScrollRepeat_ms, so only the first wait uses the longer delay.
  SetTimer(hwnd, kRepeatTimer, kScrollRepeat_ms, nullptr);
  repeatStep(hwnd, s);
  return 0;
}

LRESULT onKey(HWND hwnd, ScrollBarState& s, UINT msg, WPARAM vk) {
  if (msg == WM_KEYUP) {
    // SB_ENDSCROLL only follows a key that sent a scroll code; an ignored key's release sends
    // nothing.
    if (s.keyHeld) tellParent(hwnd, SB_ENDSCROLL, 0);
    s.keyHeld = false;
    return 0;
  }
  const bool vert = vertical(hwnd);
  WPARAM code;
  switch (vk) {
    // Arrow keys across the bar's direction are ignored; a vertical bar takes Up and Down, a
    // horizontal one Left and Right, while Page Up, Page Down, Home and End work on both.
    case VK_UP: if (!vert) return 0; code = SB_LINEUP; break;
    case VK_LEFT: if (vert) return 0; code = SB_LINEUP; break;
    case VK_DOWN: if (!vert) return 0; code = SB_LINEDOWN; break;
    case VK_RIGHT: if (vert) return 0; code = SB_LINEDOWN; break;
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_END: code = SB_BOTTOM; break;
    default: return 0;
  }
  s.keyHeld = true;
  tellParent(hwnd, code, 0);
  return 0;
}

// A bar with the focus shows it: a dotted frame inside its thumb (where Windows 3.1 blinks
// the thumb), so a keyboard user can see which control the arrows move.
void drawThumbFocus(HDC hdc, const ScrollGeometry& g, bool isVertical) {
  // A thumb with no length gets no focus frame.
  if (g.thumb <= 0) return;
  constexpr int kInset = 3;
  // A thumb from 40 to 60 gets its frame from 43 to 57; a thumb shorter than twice the inset gives
  // an empty rectangle and no frame.
  const int from = g.thumbStart + kInset, to = g.thumbStart + g.thumb - kInset;
  const RECT r = isVertical ? RECT{kInset, from, g.thickness - kInset, to} : RECT{from, kInset, to, g.thickness - kInset};
  if (r.right > r.left && r.bottom > r.top) DrawFocusRect(hdc, &r);
}

void paintScrollBar(HWND hwnd, const ScrollBarState& s) {
  Painting paint(hwnd);
  const HDC hdc = paint.dc();
  RECT area;
  GetClientRect(hwnd, &area);
  ScrollDrawing d;
  d.vertical = vertical(hwnd);
  d.range = s.range;
  if (s.held == ScrollPart::Thumb) d.range.pos = s.trackPos;
  d.held = s.held;
  d.disabledArrows = s.disabledArrows;
  d.enabled = IsWindowEnabled(hwnd) != FALSE;
  d.track = askCtlColor(hwnd, hdc, CTLCOLOR_SCROLLBAR);
  drawScrollBar(hdc, area, d);
  if (GetFocus() == hwnd) drawThumbFocus(hdc, geometryOf(hwnd, s), d.vertical);
}

LRESULT scrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The record is made before the lookup so WM_NCCREATE itself finds it; a window without a record
  // gets default handling for everything.
  if (msg == WM_NCCREATE) ScrollBars::get().make(hwnd);
  ScrollBarState* s = ScrollBars::get().find(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY: ScrollBars::get().drop(hwnd); return 0;
    case WM_CREATE: s->range = ScrollRange{0, 0, 0}; return 0;
    case WM_PAINT: paintScrollBar(hwnd, *s); return 0;
    // Reports the background as erased; WM_PAINT covers the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return onButtonDown(hwnd, *s, mousePoint(lParam));
    case WM_MOUSEMOVE: return onMouseMove(hwnd, *s, mousePoint(lParam));
    case WM_LBUTTONUP:
      if (s->held != ScrollPart::None) {
        // Applies the release point first, so SB_THUMBPOSITION carries where the thumb was let go.
        onMouseMove(hwnd, *s, mousePoint(lParam));
        endHold(hwnd, *s);
      }
      return 0;
    case WM_CANCELMODE:
      // Ends a hold the bar did not see released, with the same closing messages as a release.
      if (s->held != ScrollPart::None) endHold(hwnd, *s);
      return 0;
    case WM_TIMER: return wParam == kRepeatTimer ? onTimer(hwnd, *s) : 0;
    case WM_KEYDOWN:
    case WM_KEYUP: return onKey(hwnd, *s, msg, wParam);
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// The range record of a bar: the control's own, or one of a window's two.
ScrollRange* rangeOf(HWND hwnd, int bar, UINT** arrows) {
  if (!IsWindow(hwnd)) return nullptr;
  if (bar == SB_CTL) {
    ScrollBarState* s = ScrollBars::get().find(hwnd);
    if (!s) return nullptr;
    if (arrows) *arrows = &s->disabledArrows;
    return &s->range;
  }
  return windowBarRange(hwnd, bar, arrows);
}

void redrawBar(HWND hwnd, int bar) {
  if (bar == SB_CTL)
    InvalidateRect(hwnd, nullptr, FALSE);
  else if (IsWindowVisible(hwnd))
    SendMessage(hwnd, WM_NCPAINT, 0, 0);  // the frame, with the bars, again
}

}  // namespace

void registerScrollBar() {
  WNDCLASS wc;
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = scrollBarProc;
  wc.cbWndExtra = 6;
  wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
  wc.lpszClassName = "ScrollBar";
  registerSystemClass(wc);
}

}  // namespace px::user::controls

using namespace px::user::controls;

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  ScrollRange* r = rangeOf(hwnd, bar, nullptr);
  if (!r) return 0;
  const int old = r->pos;
  // The range may run backwards, so the clamp uses the smaller and larger ends: with min 10, max 0
  // and a request of 20, pos becomes 10. The old position is returned, or 0 when there is no bar.
  r->pos = std::clamp(pos, std::min(r->min, r->max), std::max(r->min, r->max));
  if (redraw && r->pos != old) redrawBar(hwnd, bar);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  const ScrollRange* r = rangeOf(hwnd, bar, nullptr);
  return r ? r->pos : 0;
}

void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  ScrollRange* r = rangeOf(hwnd, bar, nullptr);
  if (!r) return;
  // Ends are cut to 16 bits, so 70000 becomes 4464; the current position is then clamped into the
  // new range.
  r->min = static_cast<std::int16_t>(minPos);
  r->max = static_cast<std::int16_t>(maxPos);
  r->pos = std::clamp(r->pos, std::min(r->min, r->max), std::max(r->min, r->max));
  if (redraw) {
    redrawBar(hwnd, bar);
  } else if (bar != SB_CTL) {
    // Without a redraw a window's bars still get their frame recomputed.
    px::user::frameChanged(px::user::window(hwnd));
  }
}

void GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  const ScrollRange* r = rangeOf(hwnd, bar, nullptr);
  if (minPos) *minPos = r ? r->min : 0;
  if (maxPos) *maxPos = r ? r->max : 0;
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!IsWindow(hwnd)) return;
  if (bar == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return;
  }
  DWORD bits = 0;
  if (bar == SB_HORZ || bar == SB_BOTH) bits |= WS_HSCROLL;
  if (bar == SB_VERT || bar == SB_BOTH) bits |= WS_VSCROLL;
  const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  const DWORD wanted = show ? (style | bits) : (style & ~bits);
  // Nothing is redrawn when the style bits are already as asked.
  if (wanted == style) return;
  SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(wanted));
  // Any window bar repaints the whole frame, so SB_HORZ serves for SB_VERT and SB_BOTH as well.
  redrawBar(hwnd, SB_HORZ);
}

BOOL EnableScrollBar(HWND hwnd, int bar, UINT arrows) {
  // SB_BOTH walks from SB_HORZ to SB_VERT, covering both of a window's bars.
  const int first = bar == SB_BOTH ? SB_HORZ : bar;
  const int last = bar == SB_BOTH ? SB_VERT : bar;
  BOOL changedAny = FALSE;
  for (int b = first; b <= last; ++b) {
    UINT* disabled = nullptr;
    // A missing record returns FALSE at once, even if an earlier bar in the loop was already
    // changed and redrawn.
    if (!rangeOf(hwnd, b, &disabled) || !disabled) return FALSE;
    if (*disabled != arrows) changedAny = TRUE;
    *disabled = arrows;
    redrawBar(hwnd, b);
  }
  // TRUE only when some bar's flags actually changed; each bar found is redrawn either way.
  return changedAny;
}
