// The library-wide capture record of the icon button, slider and spin button: set by the
// press of one of them and cleared by its release. A record whose owner no longer holds the
// mouse (destroyed, cancelled, or a box took the capture) is forgotten at the next message
// of any of the three controls, so the others never stay locked out.
#pragma once

#include "platform/core/types.h"
#include "platform/user/winuser.h"

namespace zvui {

// Called first by each of the three window procedures.
void forgetStaleCapture(HWND hwnd, UINT message);

// Captures the mouse for `owner` and sets the record.
void takeCapture(HWND owner);
// Clears the record and releases the mouse when `owner` holds it.
void dropCapture(HWND owner);

bool anyCaptured();
bool holdsCapture(HWND hwnd);

}  // namespace zvui
