// The menu objects behind HMENU.
#pragma once

#include "platform/core/handles.h"
#include "platform/user/menus/menus.h"
#include "platform/user/mnemonics.h"

#include <string>
#include <vector>

namespace px::user {

struct MenuItem {
  UINT flags = 0;          // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR, breaks, MF_HELP
  UINT id = 0;             // command id (normal items)
  HMENU popup = 0;         // MF_POPUP items
  std::string text;

  bool separator() const { return (flags & MF_SEPARATOR) != 0; }
  bool isPopup() const { return (flags & MF_POPUP) != 0; }
  bool selectable() const { return !separator() && !(flags & (MF_GRAYED | MF_DISABLED)); }
};

struct Menu : HandleObject {
  std::vector<MenuItem> items;
  bool popup = false;      // made by CreatePopupMenu (or a popup of a template)
  bool system = false;     // a window's system menu
};

Menu* menuObject(HMENU menu, const char* api = nullptr);

struct ItemRef {
  Menu* menu = nullptr;
  std::size_t index = 0;
  MenuItem* item() const { return menu ? &menu->items[index] : nullptr; }
};

// MF_BYPOSITION: the item at the position; MF_BYCOMMAND: the first item with that command id,
// searching popups depth first as Windows does.
ItemRef findMenuItem(HMENU menu, UINT item, UINT flags);

// A window's system menu when it has one (no creation).
HMENU existingSystemMenu(HWND hwnd);
// Destroys a window's system menu, if it has one.
void forgetSystemMenu(HWND hwnd);

}  // namespace px::user
