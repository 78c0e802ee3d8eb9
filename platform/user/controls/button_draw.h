// The state of a button window and its Windows 3.1 drawing.
#pragma once

#include "platform/user/winuser.h"

namespace px::user::controls {

struct ButtonState {
  WORD check = 0;            // 0 unchecked, 1 checked, 2 indeterminate
  bool pressed = false;      // highlighted (BM_SETSTATE, a press in progress)
  bool focus = false;
  bool mouseTracking = false;
  bool spaceDown = false;
  HFONT font = 0;
};

// WM_PAINT: the whole button (owner-drawn ones through WM_DRAWITEM, ODA_DRAWENTIRE).
void paintButton(HWND hwnd, const ButtonState& s);
// Draws at once, outside WM_PAINT: owner-drawn buttons get WM_DRAWITEM with `action`.
void drawButtonNow(HWND hwnd, const ButtonState& s, UINT action);

}  // namespace px::user::controls
