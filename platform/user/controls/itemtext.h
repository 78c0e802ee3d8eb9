// The text of one item of a list box or combo box, through the control's own messages (so a
// superclass such as ZVUI's answers too); "" for a bad index.
#pragma once

#include "platform/user/winuser.h"

#include <string>

namespace px::user {

std::string listBoxItemText(HWND list, int index);
std::string comboBoxItemText(HWND combo, int index);

}  // namespace px::user
