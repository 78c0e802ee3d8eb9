// The player's pictures, drawn by code from the panel's element table: the panel with every
// button released, the pressed and lit buttons, the LED digits and letters, the signs, the
// drawer with its keys, the door and tray frames, and the two icons.
#pragma once

#include "platform/gdi/surface.h"

#include <string_view>

namespace discdeck::art {

// The picture of panel element `index` (0-58).
px::gdi::Surface elementPicture(int index);
// The picture of tray or door frame `index` (0-13); tray frames are one column wider than
// they are drawn (the copy starts at source x 1).
px::gdi::Surface trayFramePicture(int index);
// "AppIcon" (false) and "AppIcon1" (true): 32 x 32.
px::gdi::Surface iconPicture(bool hosted);

}  // namespace discdeck::art
