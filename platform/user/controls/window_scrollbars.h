// The scroll bars in the frame of a window with WS_HSCROLL / WS_VSCROLL: the room they take
// from the client area, their drawing with the frame, hit testing and the press on them
// (run from the default window procedure), which sends WM_HSCROLL/WM_VSCROLL to the window
// with 0 in the high word of lParam.
#pragma once

#include "platform/user/controls/scrollbar_geometry.h"
#include "platform/user/winuser.h"

namespace px::user {

constexpr int kWindowScrollBarSize = 17;  // SM_CXVSCROLL, SM_CYHSCROLL

// Adds the bars' room to the frame's insets (right for WS_VSCROLL, bottom for WS_HSCROLL).
void addScrollBarInsets(DWORD style, RECT& insets);
// Draws the bars on a DC over the whole window (window coordinates).
void drawWindowScrollBars(HWND hwnd, HDC windowDc);
// HTVSCROLL or HTHSCROLL for a screen point on one of the window's bars, else HTNOWHERE.
LRESULT hitWindowScrollBar(HWND hwnd, POINT screen);
// The press on a bar (WM_NCLBUTTONDOWN with HTVSCROLL / HTHSCROLL): a loop of its own until
// the button goes up, with the arrow repeat and thumb tracking of scroll-bar controls.
void trackWindowScrollBar(HWND hwnd, LRESULT hit, POINT screen);

namespace controls {
// The range of a window's bar (SB_HORZ or SB_VERT), made on first use; nullptr for a dead
// window.
ScrollRange* windowBarRange(HWND hwnd, int bar, UINT** disabledArrows);
}  // namespace controls

}  // namespace px::user
