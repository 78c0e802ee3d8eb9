// Making and editing menus: CreateMenu, LoadMenu from template bytes, AppendMenu and friends,
// item states and texts, and the menu bar of a window.
#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/kernel/resources.h"
#include "platform/user/menus/menubar.h"
#include "platform/user/menus/menuobject.h"
#include "platform/user/window.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace px::user {

namespace {

constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_MENUBREAK |
                            MF_MENUBARBREAK | MF_HELP | MF_BITMAP | MF_OWNERDRAW;

// Each new menu also installs the frame's menu-bar painter, so a bar set later with SetMenu can
// already be drawn.
HMENU newMenu(bool popup) {
  installMenuBarPainter();
  auto menu = std::make_unique<Menu>();
  menu->popup = popup;
  return px::handles().allocate(HandleType::Menu, std::move(menu));
}

// Searches depth first: a popup's subtree is searched before the items after it. A popup item is
// never matched by its own id, and a separator never matches. Past kMaxMenuDepth levels the search
// gives up and reports no item.
ItemRef findByCommand(Menu* menu, UINT id, int depth) {
  if (!menu || depth > kMaxMenuDepth) return {};
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    const MenuItem& item = menu->items[i];
    if (item.isPopup()) {
      if (ItemRef inner = findByCommand(menuObject(item.popup), id, depth + 1); inner.menu) return inner;
    } else if (!item.separator() && item.id == id) {
      return ItemRef{menu, i};
    }
  }
  return {};
}

// Builds the top menu with popup false and each nested popup with popup true. MF_END and MF_POPUP
// from the template are cleared, and MF_POPUP is set again only for entries that have a popup. An
// entry with id 0 and empty text becomes a separator.
HMENU buildMenu(const std::vector<MenuItemDescription>& items, bool popup) {
  const HMENU handle = newMenu(popup);
  Menu* menu = menuObject(handle);
  if (!menu) return 0;
  for (const MenuItemDescription& d : items) {
    MenuItem item;
    item.text = d.text;
    item.flags = d.flags & ~(MF_END | MF_POPUP);
    if (d.popup) {
      item.flags |= MF_POPUP;
      item.popup = buildMenu(d.items, true);
    } else if (d.id == 0 && d.text.empty()) {
      item.flags |= MF_SEPARATOR;
    } else {
      item.id = d.id;
    }
    menu->items.push_back(std::move(item));
  }
  return handle;
}

// A template that fails to parse is logged to the event log with the parser's message, and no menu
// is made.
HMENU menuFromBytes(std::span<const BYTE> bytes) {
  std::string error;
  const auto parsed = parseMenuTemplate(bytes, &error);
  if (!parsed) {
    px::eventLog().add("menu.error", {{"error", error}});
    return 0;
  }
  return buildMenu(parsed->items, false);
}

// Only the state and kind bits in kStateBits are stored. Text is kept only for string items.
// IS_INTRESOURCE keeps a small integer passed as `text` from being read as a string pointer.
MenuItem makeItem(UINT flags, UINT idOrPopup, LPCSTR text) {
  MenuItem item;
  item.flags = flags & kStateBits;
  if (flags & MF_POPUP)
    item.popup = static_cast<HMENU>(idOrPopup);
  else if (!(flags & MF_SEPARATOR))
    item.id = idOrPopup;
  if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text && !IS_INTRESOURCE(text)) item.text = text;
  return item;
}

// Releases the popups before the menu that holds them. The depth cap ends the walk on a menu tree
// that nests too deeply.
void destroyMenuTree(HMENU handle, int depth) {
  Menu* menu = menuObject(handle);
  if (!menu || depth > kMaxMenuDepth) return;
  for (const MenuItem& item : menu->items)
    if (item.isPopup()) destroyMenuTree(item.popup, depth + 1);
  px::handles().release(handle, HandleType::Menu);
}

BOOL removeItem(HMENU menu, UINT position, UINT flags, bool destroyPopup) {
  const ItemRef ref = findMenuItem(menu, position, flags);
  if (!ref.menu) return FALSE;
  // The item is copied before erase, because erase invalidates the reference. DeleteMenu then
  // destroys the popup tree. RemoveMenu leaves the popup handle alive for the caller.
  const MenuItem item = *ref.item();
  ref.menu->items.erase(ref.menu->items.begin() + static_cast<std::ptrdiff_t>(ref.index));
  if (destroyPopup && item.isPopup()) destroyMenuTree(item.popup, 0);
  return TRUE;
}

// Sends WM_SIZE with the current client size so the window can lay itself out again after the bar
// changes. The width and height are narrowed to WORDs for the packed lParam.
void menuBarChanged(HWND hwnd) {
  Window* w = window(hwnd);
  if (!w) return;
  RECT client;
  GetClientRect(hwnd, &client);
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELONG(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  if (reallyVisible(w)) invalidateWindow(w, nullptr, true);
}

}  // namespace

// Passes the calling API's name, or an empty view when there is none, to the handle table lookup.
Menu* menuObject(HMENU menu, const char* api) {
  return px::handles().get<Menu>(menu, HandleType::Menu, api ? std::string_view(api) : std::string_view());
}

// MF_BYPOSITION looks only at the given menu's own items. A position at or past the end finds
// nothing.
ItemRef findMenuItem(HMENU handle, UINT item, UINT flags) {
  Menu* menu = menuObject(handle);
  if (!menu) return {};
  if (flags & MF_BYPOSITION) {
    if (item >= menu->items.size()) return {};
    return ItemRef{menu, item};
  }
  return findByCommand(menu, item, 0);
}

}  // namespace px::user

using namespace px;
using namespace px::user;

HMENU CreateMenu() { return newMenu(false); }

HMENU CreatePopupMenu() { return newMenu(true); }

// When the "user.resource" failure is set, answers 0 just as a missing resource would.
HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
  if (px::failures().shouldFail("user.resource")) return 0;
  const auto bytes = px::menuTemplate(instance, name);
  if (!bytes) return 0;
  return menuFromBytes(*bytes);
}

HMENU LoadMenuIndirect(const void* templateBytes) {
  if (!templateBytes) return 0;
  // The parser stops at the template's last item; the bound only keeps it inside 64 KB.
  return menuFromBytes(std::span<const BYTE>(static_cast<const BYTE*>(templateBytes), 0xFFFF));
}

// Validates the handle under this API's name, then destroys the menu and every popup beneath it.
BOOL DestroyMenu(HMENU menu) {
  if (!menuObject(menu, "DestroyMenu")) return FALSE;
  destroyMenuTree(menu, 0);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return menuObject(menu) ? TRUE : FALSE; }

BOOL AppendMenu(HMENU menu, UINT flags, UINT idOrPopup, LPCSTR text) {
  Menu* m = menuObject(menu, "AppendMenu");
  if (!m) return FALSE;
  m->items.push_back(makeItem(flags, idOrPopup, text));
  return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR text) {
  Menu* m = menuObject(menu, "InsertMenu");
  if (!m) return FALSE;
  // By command, the found item may sit in a submenu, and the new item goes before it in that
  // submenu. By position, a miss appends to `menu`. For example, position 5 in a 3-item menu
  // inserts at index 3.
  const ItemRef before = findMenuItem(menu, position, flags);
  Menu* target = before.menu ? before.menu : m;
  const std::size_t at = before.menu ? before.index : target->items.size();
  // A position past the end (or -1) appends, as in Windows.
  if (!before.menu && !(flags & MF_BYPOSITION)) return FALSE;
  target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(at), makeItem(flags, idOrPopup, text));
  return TRUE;
}

// Replaces the whole item, flags, id and text. A popup the old item held is not destroyed.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR text) {
  const ItemRef ref = findMenuItem(menu, position, flags);
  if (!ref.menu) return FALSE;
  *ref.item() = makeItem(flags, idOrPopup, text);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return removeItem(menu, position, flags, true); }

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return removeItem(menu, position, flags, false); }

// Only the grayed and disabled bits change. MF_ENABLED (0) clears both. The bits held before the
// call are returned.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  const ItemRef ref = findMenuItem(menu, item, flags);
  if (!ref.menu) return kMenuItemMissing;
  MenuItem* it = ref.item();
  const UINT previous = it->flags & (MF_GRAYED | MF_DISABLED);
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return previous;
}

UINT CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  const ItemRef ref = findMenuItem(menu, item, flags);
  if (!ref.menu) return kMenuItemMissing;
  MenuItem* it = ref.item();
  const UINT previous = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return previous;
}

BOOL HiliteMenuItem(HWND, HMENU menu, UINT item, UINT flags) {
  const ItemRef ref = findMenuItem(menu, item, flags);
  if (!ref.menu) return FALSE;
  // Stores MF_HILITE on the item itself, leaving every other flag as it was.
  ref.item()->flags = (ref.item()->flags & ~MF_HILITE) | (flags & MF_HILITE);
  return TRUE;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  const ItemRef ref = findMenuItem(menu, item, flags);
  if (!ref.menu) return kMenuItemMissing;
  const MenuItem* it = ref.item();
  if (it->isPopup()) {
    // A popup answers its item count in the high byte and its own flags in the low byte.
    const Menu* sub = menuObject(it->popup);
    const UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
    // For example, a popup of 3 items whose low flag byte is 0x10 answers 0x0310. A popup handle
    // that no longer resolves counts as 0 items.
    return static_cast<UINT>((count << 8) | (it->flags & 0xFF));
  }
  return it->flags;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
  const ItemRef ref = findMenuItem(menu, item, flags);
  // The buffer is emptied first, so a missing item still leaves an empty string.
  if (buffer && size > 0) buffer[0] = '\0';
  if (!ref.menu) return 0;
  const std::string& text = ref.item()->text;
  // With no buffer, the full text length is returned. Otherwise the text is cut to size - 1 chars:
  // "Open" with size 4 copies "Ope" and returns 3.
  if (!buffer || size <= 0) return static_cast<int>(text.size());
  const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

HMENU GetSubMenu(HMENU menu, int position) {
  // A negative position casts to a huge UINT, which findMenuItem rejects. The position < 0 check
  // also covers it.
  const ItemRef ref = findMenuItem(menu, static_cast<UINT>(position), MF_BYPOSITION);
  if (!ref.menu || position < 0 || !ref.item()->isPopup()) return 0;
  return ref.item()->popup;
}

int GetMenuItemCount(HMENU menu) {
  const Menu* m = menuObject(menu, "GetMenuItemCount");
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  const ItemRef ref = findMenuItem(menu, static_cast<UINT>(position), MF_BYPOSITION);
  // Missing items and popups answer 0xFFFF, and separators answer 0.
  if (!ref.menu || position < 0 || ref.item()->isPopup()) return 0xFFFF;
  return ref.item()->separator() ? 0 : ref.item()->id;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  Window* w = window(hwnd, "SetMenu");
  // Child windows cannot have a menu bar. A null menu removes the bar.
  if (!w || w->isChild()) return FALSE;
  if (menu && !menuObject(menu, "SetMenu")) return FALSE;
  w->menu = menu;
  if (menu) installMenuBarPainter();
  menuBarChanged(hwnd);
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  Window* w = window(hwnd);
  if (!w || w->isChild()) return 0;
  // A stored handle that has since been destroyed reads as no menu.
  return menuObject(w->menu) ? w->menu : 0;
}

void DrawMenuBar(HWND hwnd) {
  Window* w = window(hwnd);
  if (!w || !w->menu || !reallyVisible(w)) return;
  // frameChanged recomputes the frame that holds the bar. The whole window is then repainted
  // without erasing.
  frameChanged(w);  // the bar lies in the frame
  invalidateWindow(w, nullptr, false);
}
