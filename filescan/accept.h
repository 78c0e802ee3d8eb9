// What the browse dialog does with the edit's text on OK and on Scan, and the moves of its
// directory list.
#pragma once

#include "filescan/browse_state.h"

namespace filescan {

// OK: 1 when a file was chosen (the last accepted path set), else 0 and the dialog stays.
int accept(HWND dialog, BrowseState& state);

// Scan: the typed directory and name, then the whole tree below the current directory.
void scanTree(HWND dialog, BrowseState& state);

// Directory list: a selection puts the directory and the pattern into the edit; a double
// click changes into it and lists it.
void directorySelected(HWND dialog, BrowseState& state);
void directoryOpened(HWND dialog, BrowseState& state);

// DlgDirList of the directory list and label 126 for `path` (which becomes current); false
// when it cannot be listed.
bool listDirectories(HWND dialog, const std::string& path, std::string* namePart = nullptr);

}  // namespace filescan
