// The state of a popup menu being tracked: the open levels (the popup and the submenus opened
// from it), each with its window and highlighted item.
#pragma once

#include "platform/user/menus/menuobject.h"

#include <vector>

namespace px::user {

struct MenuLevel {
  HMENU menu = 0;
  HWND window = 0;
  int selected = -1;
  RECT screen;               // the popup window on the screen
};

struct MenuTracker {
  HWND owner = 0;
  bool system = false;       // the system menu: choices arrive as WM_SYSCOMMAND
  bool rightButton = false;  // TPM_RIGHTBUTTON: the right button chooses too
  std::vector<MenuLevel> levels;
  bool done = false;
  bool chose = false;
  UINT chosen = 0;
  bool barNeighbours = false;  // opened from a menu bar: Left/Right go to the next bar popup
  int switchBy = 0;            // -1 / +1: the user moved to a neighbouring bar popup
};

// Item rows of a popup window, in its client coordinates.
constexpr int kMenuItemHeight = 18;
constexpr int kMenuSeparatorHeight = 9;
RECT menuItemRect(const Menu& menu, std::size_t index, int width);
SIZE popupSize(const Menu& menu);
// Which item a client point falls on, -1 for none.
int menuItemAt(const Menu& menu, POINT client, int width);

// The popup window class (registered on first use) and its drawing.
HWND createPopupWindow(HWND owner, const RECT& screen, MenuTracker* tracker, std::size_t level);
void updateSystemMenuStates(HWND hwnd, HMENU menu);

}  // namespace px::user

namespace px::user {
struct TrackOptions {
  UINT flags = 0;              // TPM_*
  bool system = false;         // the system menu
  HMENU initMenu = 0;          // WM_INITMENU's menu (0: the popup itself; none when `skipInit`)
  bool skipInit = false;       // a menu bar sent WM_INITMENU once already
  WORD position = 0;           // WM_INITMENUPOPUP's position of the popup
  bool barNeighbours = false;
  bool selectFirst = false;    // opened from the keyboard: the first item is highlighted
  // A popup that would pass the screen's bottom opens upward, its bottom at this screen y
  // (the top of the bar item or caption it drops from); -1: at the point itself.
  int upwardFrom = -1;
};

// Tracks a popup at a screen point for `owner` until a choice or a cancel; false for a bad
// menu or owner. `switchBy` (when given) says whether the user moved to a neighbouring bar popup.
bool trackMenu(HMENU menu, POINT at, HWND owner, const TrackOptions& options, int* switchBy = nullptr);
}  // namespace px::user
