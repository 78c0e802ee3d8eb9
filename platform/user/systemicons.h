// The system's own 32 x 32 icons in the Windows 3.1 look, drawn by code.
#pragma once

#include "platform/gdi/surface.h"
#include "platform/user/winuser.h"

namespace px::user {

inline constexpr int kSystemIconSize = 32;

// Paints icon `id` (IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK, IDI_APPLICATION)
// into a colour image and its AND mask (black where the icon covers the screen).
void paintSystemIcon(WORD id, gdi::Surface& image, gdi::Surface& mask);

}  // namespace px::user
