// The library's message boxes: caption = string idCaption of the caller's module, owner = the
// given window or else the active one, the mouse cursor shown while a box is up.
#pragma once

#include "filescan/browse_state.h"

#include <string>

namespace filescan {

// One of the library's strings.
std::string libraryString(WORD id);

// Text = the library's string, hand icon, OK.
void errorBox(HWND owner, const BrowseState& state, WORD textId);
// Text = the library's string with its "%s" filled in, exclamation icon, OK.
void warningBox(HWND owner, const BrowseState& state, WORD textId, const std::string& argument);
// The same with the hand icon (OK with a path that does not exist).
void errorBoxWith(HWND owner, const BrowseState& state, WORD textId, const std::string& argument);
// Text 1025 with the path, exclamation icon, Yes and No: true for Yes.
bool askToContinueScanning(HWND owner, const BrowseState& state, const std::string& path);

}  // namespace filescan
