// The browse dialog's file list: Refresh (scan the current directory for the pattern and
// list what was found), the list fill in index order, the sort controls, the re-sort and the
// details of the selected file.
#pragma once

#include "filescan/browse_state.h"

#include <string>

namespace filescan {

// Rebuilds the store and the list for the current directory and the pattern, the whole tree
// below it when library().recursive is set. False when the dialog had to end.
bool refresh(HWND dialog, BrowseState& state);

// Writes the list lines of all entries in index order.
void fillList(HWND dialog, BrowseState& state);

// Enables or disables the sort buttons, their group and line; unchecks the buttons.
// Disabling also disables OK and takes the focus from a sort button to the edit.
void enableSortControls(HWND dialog, bool enable);

// Label 134: "%d &files found:".
void showCount(HWND dialog, std::size_t count);

// Sorts by the dialog's key and direction and lists again.
void resort(HWND dialog, BrowseState& state);

// Labels 154 and 153: size, date and time of the selected entry.
void showDetails(HWND dialog, BrowseState& state);

// The full path of the selected entry, lower case ("" when nothing is selected).
std::string selectedPath(HWND dialog, BrowseState& state);

// The current directory as label 126 shows it: ANSI, lower case, no '\' at the end but a
// root's.
std::string shownDirectory(const std::string& oemDirectory);

// Ends the dialog with 0 after box `textId` (a block could not be had or locked).
void endForMemory(HWND dialog, const BrowseState& state, WORD textId);

}  // namespace filescan
