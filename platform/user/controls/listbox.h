// The state of a list box window, shared by its message handling, its drawing and the combo
// box that uses a list box for its list.
#pragma once

#include "platform/user/winuser.h"

#include <string>
#include <vector>

namespace px::user::controls {

struct ListItem {
  std::string text;
  DWORD data = 0;
  bool selected = false;
};

struct ListState {
  std::vector<ListItem> items;
  // The items' strings with a terminator each, as LB_ERRSPACE counts them; kept as items come
  // and go, so that adding to a long list does not count every string again.
  std::size_t textBytes = 0;
  int caret = -1;            // the focus item; in single selection also the selected one
  int anchor = -1;           // where an extended selection started
  int top = 0;               // first visible item
  int itemHeight = 16;
  int horizontalExtent = 0;
  int scrollX = 0;
  std::vector<int> tabStops;  // dialog units; empty: every 32
  bool redraw = true;
  bool focus = false;
  bool mouseTracking = false;
  HFONT font = 0;
  int askedHeight = 0;       // the window height asked for, before trimming to whole items
  int trimmedHeight = -1;    // the height the list gave itself from it
  // A combo box's list: notifications and mouse results go to the combo.
  HWND combo = 0;
};

// Messages the list of a combo box sends to its combo box (private to USER).
constexpr UINT kListPicked = WM_USER + 0x200;      // wParam: one of the kPick* below
constexpr UINT kListSelChanged = WM_USER + 0x201;  // the selection changed by mouse or key
// Keys the edit of a combo box hands to its combo box first; non-zero when the combo took it.
constexpr UINT kComboEditKey = WM_USER + 0x202;
constexpr WPARAM kPickCancel = 0;
constexpr WPARAM kPickItem = 1;
constexpr WPARAM kPickReleasedOutside = 2;

ListState* listState(HWND list);
// Makes `list` the list of `combo`.
void attachListToCombo(HWND list, HWND combo);
bool isMultiSelect(HWND list);
int visibleItems(HWND list, const ListState& s);
// Scrolls so that `index` is visible.
void showItem(HWND list, ListState& s, int index);
void paintList(HWND list, const ListState& s);
// Adds the directory listing of `spec` with the DDL_* attributes; the index of the last item
// added, LB_ERR for a bad path, LB_ERRSPACE when the list is full.
LRESULT addDirectory(HWND list, UINT attributes, const std::string& spec);

}  // namespace px::user::controls
