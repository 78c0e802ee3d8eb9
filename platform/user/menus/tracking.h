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
// Tracks a popup at a screen point for `owner` until a choice or a cancel; false for a bad
// menu or owner.
bool trackMenu(HMENU menu, UINT flags, POINT at, HWND owner, bool system);
}  // namespace px::user
