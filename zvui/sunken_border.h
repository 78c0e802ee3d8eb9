// The sunken border of the list, combo and edit superclasses, drawn on the parent's surface
// one to two pixels outside the control, and its erasing when the control is hidden.
#pragma once

#include "platform/core/types.h"
#include "platform/gdi/gdi_types.h"
#include "platform/user/winuser.h"

namespace zvui {

inline constexpr COLORREF kBorderGrey = RGB(128, 128, 128);
inline constexpr COLORREF kBorderWhite = RGB(255, 255, 255);
inline constexpr COLORREF kDialogGrey = RGB(192, 192, 192);

// The control's window rectangle with right and bottom on its last pixel, in `target`'s
// client coordinates.
RECT lastPixelRect(HWND control, HWND target);

// After the system procedure painted: grey top and left, white bottom and right on the
// parent, and the control's own inner bottom and right edge softened to light grey.
void drawSunkenBorder(HWND control);

// Before the system procedure hides the control: the window grown by 2 on every side,
// filled light grey on the parent.
void eraseSunkenBorder(HWND control);

// Passes a message to the system class's procedure (kept at the library's start), drawing
// the border after a paint and erasing it before a hide.
LRESULT passWithBorder(WNDPROC base, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace zvui
