// The edit control's side of the clipboard: CF_TEXT in a global block.
#pragma once

#include "platform/user/controls/edit_text.h"
#include "platform/user/winuser.h"

#include <string>

namespace px::user::controls {

// Puts the selection on the clipboard as CF_TEXT; false when there is none or the clipboard
// cannot be opened.
bool copySelection(HWND hwnd, const EditText& model);
// The clipboard's CF_TEXT; false when there is none.
bool clipboardText(HWND hwnd, std::string* text);

}  // namespace px::user::controls
