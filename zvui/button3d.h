// Helpers of ZV_Radio and ZV_Check that the group walks use.
#pragma once

#include "platform/core/types.h"
#include "platform/user/winuser.h"

namespace zvui {

// Sent to a ZV_Radio or ZV_Check: a click at (0, 0), as the mouse gives it.
inline constexpr UINT kBm3DClick = WM_USER + 99;

// Whether the window is a ZV_Radio or a ZV_Check (whose window words the walks may read).
bool isButton3D(HWND hwnd);

// The checked member of a radio's dialog group, or the control itself (for other kinds, and
// when no member is checked).
HWND findCheckedRadio(HWND hwnd);

}  // namespace zvui
