/*
 * Gives windows with WS_HSCROLL or WS_VSCROLL scroll bars in their frame: a per-window pair of
 * ranges and disabled-arrow flags, the bars' place inside the non-client insets, their drawing,
 * hit testing and a modal press loop. A press enters through trackWindowScrollBar, which builds a
 * BarPress. The press captures the mouse and sends the arrow or page code at once and then on a
 * repeating timer, or turns thumb drags into SB_THUMBTRACK positions. It ends with
 * SB_THUMBPOSITION for the thumb and SB_ENDSCROLL. Layout and parts come from the shared
 * scroll-bar geometry, so frame bars and controls measure alike.
 */
#include "platform/user/controls/window_scrollbars.h"

#include "platform/user/controls/common.h"
#include "platform/user/controls/draw.h"
#include "platform/user/window.h"

namespace px::user {

namespace {

using controls::ScrollPart;
using controls::ScrollRange;

// Matched in handled() to tell repeat ticks from the window's own timers.
constexpr UINT kTrackTimer = 0xFEFE;  // the window's own timer while a bar is held

struct WindowBars {
  // Indexed by SB_HORZ and SB_VERT; each bar starts at range 0..100, position 0, both arrows
  // enabled.
  ScrollRange bars[2] = {{0, 100, 0}, {0, 100, 0}};
  UINT disabledArrows[2] = {ESB_ENABLE_BOTH, ESB_ENABLE_BOTH};
};

using AllWindowBars = controls::PerWindow<WindowBars>;

// A bar's rectangle in window coordinates, empty when the window has none.
RECT barRect(const Window* w, int bar) {
  const RECT outer = screenRect(w);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  const RECT in = nonClientInsets(w);
  // The insets already include the bar's room, so the bar starts where the right inset begins.
  // With a width of 300 and in.right of 21, the bar spans x 279..296.
  if (bar == SB_VERT && (w->style & WS_VSCROLL))
    return RECT{width - in.right, in.top, width - in.right + kWindowScrollBarSize, height - in.bottom};
  // The horizontal bar stops where the vertical one starts; drawWindowScrollBars fills the corner
  // square between them.
  if (bar == SB_HORZ && (w->style & WS_HSCROLL))
    return RECT{in.left, height - in.bottom, width - in.right, height - in.bottom + kWindowScrollBarSize};
  return RECT{};
}

controls::ScrollGeometry geometryOf(const RECT& r, int bar, const ScrollRange& range) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  return bar == SB_VERT ? controls::scrollGeometry(h, w, range) : controls::scrollGeometry(w, h, range);
}

int alongOf(const RECT& r, int bar, POINT windowPoint) {
  return bar == SB_VERT ? windowPoint.y - r.top : windowPoint.x - r.left;
}

POINT toWindow(const Window* w, POINT screen) {
  const RECT outer = screenRect(w);
  return POINT{screen.x - outer.left, screen.y - outer.top};
}

void tell(HWND hwnd, int bar, WPARAM code, int pos) {
  // The position is cut to a signed 16-bit low word; the high word is 0.
  SendMessage(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, code, MAKELONG(static_cast<WORD>(static_cast<std::int16_t>(pos)), 0));
}

// One press on a bar, from the button going down to it coming up.
class BarPress {
 public:
  // Part and grab are fixed at the press. grab_ is the pointer's distance from the thumb start, so
  // a dragged thumb keeps that offset under the pointer.
  BarPress(HWND hwnd, int bar, POINT screen) : hwnd_(hwnd), bar_(bar) {
    Window* w = window(hwnd);
    range_ = *controls::windowBarRange(hwnd, bar, nullptr);
    rect_ = barRect(w, bar);
    along_ = alongOf(rect_, bar, toWindow(w, screen));
    const auto g = geometryOf(rect_, bar, range_);
    part_ = controls::scrollPartAt(g, along_);
    grab_ = along_ - g.thumbStart;
    trackPos_ = range_.pos;
  }

  void run() {
    if (part_ == ScrollPart::None) return;
    SetCapture(hwnd_);
    if (part_ != ScrollPart::Thumb) {
      // Arrows and page areas act once at the press, then the timer repeats after the longer first
      // delay.
      tell(hwnd_, bar_, controls::scrollCodeOf(part_), 0);
      SetTimer(hwnd_, kTrackTimer, kScrollFirstRepeat_ms, nullptr);
    }
    MSG msg;
    // The loop also ends if another window takes the capture or GetMessage returns WM_QUIT.
    while (GetCapture() == hwnd_ && GetMessage(&msg, 0, 0, 0)) {
      if (handled(msg)) {
        // The button-up is consumed here and ends the loop; other handled input is dropped.
        if (msg.message == WM_LBUTTONUP) break;
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    // Reposts the quit so the outer message loop ends too.
    if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
    finish();
  }

 private:
  bool handled(const MSG& msg) {
    if (msg.message == WM_TIMER && msg.hwnd == hwnd_ && msg.wParam == kTrackTimer) {
      // After the first tick the timer re-arms at the shorter repeat delay.
      SetTimer(hwnd_, kTrackTimer, kScrollRepeat_ms, nullptr);
      range_ = *controls::windowBarRange(hwnd_, bar_, nullptr);
      // The range is re-read because the window may have moved the position. The code is sent only
      // while the held offset still lies on the pressed part, so paging stops once the thumb
      // reaches the pointer.
      if (controls::scrollPartAt(geometryOf(rect_, bar_, range_), along_) == part_) tell(hwnd_, bar_, controls::scrollCodeOf(part_), 0);
      return true;
    }
    if (msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST) return false;
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
      Window* w = window(hwnd_);
      if (!w) return true;
      const POINT o = clientOrigin(w);
      const POINT client = controls::mousePoint(msg.lParam);
      // Captured mouse messages carry client coordinates; adding the client origin gives screen
      // coordinates, and toWindow then gives window ones.
      along_ = alongOf(rect_, bar_, toWindow(w, POINT{client.x + o.x, client.y + o.y}));
      if (part_ == ScrollPart::Thumb) followThumb();
    }
    return true;  // other mouse input is swallowed while the bar is held
  }

  void followThumb() {
    // Uses the range read at the press; no timer runs for a thumb drag.
    const int pos = controls::scrollPosForThumb(geometryOf(rect_, bar_, range_), range_, along_ - grab_);
    // Moves that stay within one position send nothing.
    if (pos == trackPos_) return;
    trackPos_ = pos;
    tell(hwnd_, bar_, SB_THUMBTRACK, pos);
  }

  void finish() {
    KillTimer(hwnd_, kTrackTimer);
    if (GetCapture() == hwnd_) ReleaseCapture();
    // The last tracked position, which is the press-time position if the thumb never moved.
    if (part_ == ScrollPart::Thumb) tell(hwnd_, bar_, SB_THUMBPOSITION, trackPos_);
    tell(hwnd_, bar_, SB_ENDSCROLL, 0);
  }

  HWND hwnd_;
  int bar_;
  ScrollRange range_;
  RECT rect_;
  int along_ = 0;
  int grab_ = 0;
  int trackPos_ = 0;
  ScrollPart part_ = ScrollPart::None;
};

}  // namespace

namespace controls {

ScrollRange* windowBarRange(HWND hwnd, int bar, UINT** disabledArrows) {
  // A dead window or a bar other than SB_HORZ or SB_VERT gets nullptr; otherwise the record is
  // made with its defaults on first use.
  if (!IsWindow(hwnd) || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
  AllWindowBars& all = AllWindowBars::get();
  WindowBars* w = all.find(hwnd);
  if (!w) w = &all.make(hwnd);
  // The disabled-arrow slot is handed out only when the caller asks for it.
  if (disabledArrows) *disabledArrows = &w->disabledArrows[bar];
  return &w->bars[bar];
}

}  // namespace controls

// The added room comes out of the client area.
void addScrollBarInsets(DWORD style, RECT& insets) {
  if (style & WS_VSCROLL) insets.right += kWindowScrollBarSize;
  if (style & WS_HSCROLL) insets.bottom += kWindowScrollBarSize;
}

void drawWindowScrollBars(HWND hwnd, HDC windowDc) {
  Window* w = window(hwnd);
  if (!w || !(w->style & (WS_VSCROLL | WS_HSCROLL))) return;
  for (int bar : {SB_HORZ, SB_VERT}) {
    const RECT r = barRect(w, bar);
    // barRect is empty for a bar the style lacks.
    if (r.right <= r.left) continue;
    UINT* disabled = nullptr;
    controls::ScrollDrawing d;
    d.vertical = bar == SB_VERT;
    d.range = *controls::windowBarRange(hwnd, bar, &disabled);
    d.disabledArrows = *disabled;
    d.enabled = w->enabled();
    controls::drawScrollBar(windowDc, r, d);
  }
  // Fills the corner square that neither bar covers.
  if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL)) {
    const RECT v = barRect(w, SB_VERT), h = barRect(w, SB_HORZ);
    look::fillFace(windowDc, RECT{v.left, h.top, v.right, h.bottom});
  }
}

LRESULT hitWindowScrollBar(HWND hwnd, POINT screen) {
  Window* w = window(hwnd);
  if (!w || !(w->style & (WS_VSCROLL | WS_HSCROLL))) return HTNOWHERE;
  const POINT p = toWindow(w, screen);
  // The vertical bar is tested first; a point on neither bar gives HTNOWHERE.
  for (int bar : {SB_VERT, SB_HORZ}) {
    const RECT r = barRect(w, bar);
    if (PtInRect(&r, p)) return bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
  }
  return HTNOWHERE;
}

void trackWindowScrollBar(HWND hwnd, LRESULT hit, POINT screen) {
  // Any other hit code is ignored.
  if (hit != HTVSCROLL && hit != HTHSCROLL) return;
  if (!window(hwnd)) return;
  BarPress(hwnd, hit == HTVSCROLL ? SB_VERT : SB_HORZ, screen).run();
}

}  // namespace px::user
