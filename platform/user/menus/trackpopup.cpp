// TrackPopupMenu: a modal loop over the task's queue that owns the mouse and keyboard while a
// popup menu is open. The owner hears WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT for every
// highlight (and (0xFFFF, 0) at the close) and WM_ENTERIDLE(MSGF_MENU); the chosen item is
// posted as WM_COMMAND, or WM_SYSCOMMAND for the system menu.
#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/menus/tracking.h"
#include "platform/user/modalloop.h"
#include "platform/user/window.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace px::user {

namespace {

// Popups are fitted inside this fixed 640 by 480 screen when they are placed.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// Resolves a level's menu handle to its Menu object; every caller treats a null result as nothing
// to do.
Menu* levelMenu(const MenuLevel& level) { return menuObject(level.menu); }

// Builds the flag word of WM_MENUSELECT from the item's state bits that the owner cares about,
// always with MF_HILITE, plus MF_SYSMENU while the system menu is tracked and MF_MOUSESELECT when
// the mouse made the highlight.
UINT selectFlags(const MenuTracker& t, const MenuItem& item, bool byMouse) {
  UINT flags = (item.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_BITMAP |
                              MF_OWNERDRAW)) | MF_HILITE;
  if (t.system) flags |= MF_SYSMENU;
  if (byMouse) flags |= MF_MOUSESELECT;
  return flags;
}

// Repaints a level's whole popup so its drawn highlight follows `selected`; a level whose window
// is gone is skipped.
void redraw(const MenuLevel& level) {
  if (IsWindow(level.window)) InvalidateRect(level.window, nullptr, TRUE);
}

// For a popup item wParam is the submenu handle, otherwise the command id. A negative index (none)
// or one past the items is still stored and repainted, but sends no WM_MENUSELECT.
void select(MenuTracker& t, std::size_t levelIndex, int item, bool byMouse) {
  MenuLevel& level = t.levels[levelIndex];
  // Highlighting the item that is already highlighted does nothing, so mouse moves within one row
  // neither repaint nor notify the owner again.
  if (level.selected == item) return;
  level.selected = item;
  redraw(level);
  const Menu* menu = levelMenu(level);
  if (!menu || item < 0 || static_cast<std::size_t>(item) >= menu->items.size()) return;
  const MenuItem& it = menu->items[static_cast<std::size_t>(item)];
  const WPARAM wParam = it.isPopup() ? it.popup : static_cast<WPARAM>(it.id);
  SendMessage(t.owner, WM_MENUSELECT, wParam, MAKELONG(static_cast<WORD>(selectFlags(t, it, byMouse)), level.menu));
}

// Where a popup goes along one axis: from `from` when it fits before `limit`; else back from
// `backFrom` (ending there: upward from a bar item, leftward from a parent popup) so it never
// covers what opened it; with no way back, or no room there, pushed in as far as needed.
int placeAlong(int from, int size, int limit, std::optional<int> backFrom) {
  // Example: a 100-pixel popup from x 600 with limit 640 and backFrom 610 does not fit (700 >
  // 640), so it ends at 610 and starts at 510. With no backFrom, or a backFrom under 100, it is
  // clamped into [0, 540] instead, giving 540.
  if (from + size <= limit || !backFrom || *backFrom - size < 0) return std::clamp(from, 0, std::max(0, limit - size));
  return *backFrom - size;
}

// Where a popup is anchored: `at` is the requested point, alignFlags carries the TPM_ alignment
// bits, and the optional edges are where it may end when it must go back upward or leftward.
struct PopupPlace {
  POINT at;
  UINT alignFlags = 0;
  std::optional<int> upwardFrom;
  std::optional<int> leftwardFrom;
};

// Alignment moves the anchor first: right-aligned puts the popup's right edge at `at.x`, centred
// puts its middle there. Both axes are then fitted with placeAlong.
RECT placeOnScreen(const PopupPlace& place, SIZE size) {
  int x = place.at.x;
  if (place.alignFlags & TPM_RIGHTALIGN)
    x -= size.cx;
  else if (place.alignFlags & TPM_CENTERALIGN)
    x -= size.cx / 2;
  x = placeAlong(x, size.cx, kScreenWidth, place.leftwardFrom);
  const int y = placeAlong(place.at.y, size.cy, kScreenHeight, place.upwardFrom);
  return RECT{x, y, x + size.cx, y + size.cy};
}

// `position`: where the popup sits in its parent menu (WM_INITMENUPOPUP's low word).
bool openLevel(MenuTracker& t, HMENU menu, const PopupPlace& place, WORD position) {
  Menu* m = menuObject(menu);
  if (!m) return false;
  SendMessage(t.owner, WM_INITMENUPOPUP, menu, MAKELONG(position, t.system ? 1 : 0));
  const SIZE content = popupSize(*m);
  // One pixel of border on each side; hit subtracts it again when it maps a point to an item.
  const SIZE outer{content.cx + 2, content.cy + 2};
  MenuLevel level;
  level.menu = menu;
  level.screen = placeOnScreen(place, outer);
  // The level is pushed before its window exists, so the window is created with the index of a
  // level that is already in the tracker.
  t.levels.push_back(level);
  const std::size_t index = t.levels.size() - 1;
  // The level is reached again by index, not through the local `level`, which is only the copy
  // that was pushed.
  t.levels[index].window = createPopupWindow(t.owner, t.levels[index].screen, &t, index);
  return true;
}

// Destroys popups from the top down until `keep` levels remain, so closeLevelsAbove(t, 0) closes
// them all; a window already destroyed is just dropped.
void closeLevelsAbove(MenuTracker& t, std::size_t keep) {
  while (t.levels.size() > keep) {
    if (IsWindow(t.levels.back().window)) DestroyWindow(t.levels.back().window);
    t.levels.pop_back();
  }
}

// A level opened from the keyboard highlights its first enabled item (its first item when all
// are greyed), where Enter takes effect at once.
void selectFirstItem(MenuTracker& t, std::size_t levelIndex) {
  const Menu* menu = levelMenu(t.levels[levelIndex]);
  if (!menu) return;
  const auto& items = menu->items;
  auto first = std::find_if(items.begin(), items.end(), [](const MenuItem& i) { return i.selectable(); });
  // With nothing selectable, the first item that is not a separator is highlighted instead; a menu
  // of only separators keeps no highlight.
  if (first == items.end())
    first = std::find_if(items.begin(), items.end(), [](const MenuItem& i) { return !i.separator(); });
  if (first != items.end()) select(t, levelIndex, static_cast<int>(first - items.begin()), false);
}

// Opens the highlighted item's popup as the level just above this one, closing any deeper levels
// first; a non-popup item, a greyed or disabled one, or no highlight opens nothing.
void openSubmenu(MenuTracker& t, std::size_t levelIndex, bool selectFirst) {
  MenuLevel& level = t.levels[levelIndex];
  const Menu* menu = levelMenu(level);
  if (!menu || level.selected < 0) return;
  const MenuItem& item = menu->items[static_cast<std::size_t>(level.selected)];
  if (!item.isPopup() || (item.flags & (MF_GRAYED | MF_DISABLED))) return;
  closeLevelsAbove(t, levelIndex + 1);
  const RECT row = menuItemRect(*menu, static_cast<std::size_t>(level.selected), 0);
  PopupPlace place;
  // The child starts 4 pixels inside its parent's right edge, level with the highlighted row's
  // top; when it overflows the screen it goes back to end 4 pixels inside the parent's left edge,
  // so the parent's items stay visible.
  place.at = POINT{level.screen.right - 4, level.screen.top + row.top};
  place.leftwardFrom = level.screen.left + 4;
  // The parent item's index becomes the position word of WM_INITMENUPOPUP.
  if (openLevel(t, item.popup, place, static_cast<WORD>(level.selected)) && selectFirst)
    selectFirstItem(t, t.levels.size() - 1);
}

// Only records the choice and ends the loop; the command is posted by deliver after every popup is
// closed.
void choose(MenuTracker& t, UINT id) {
  t.chose = true;
  t.chosen = id;
  t.done = true;
}

// Enter, a click or a unique mnemonic on the highlighted item of a level.
void activateSelected(MenuTracker& t, std::size_t levelIndex, bool byMouse) {
  const MenuLevel& level = t.levels[levelIndex];
  const Menu* menu = levelMenu(level);
  if (!menu || level.selected < 0) return;
  const MenuItem& item = menu->items[static_cast<std::size_t>(level.selected)];
  if (item.isPopup()) {
    openSubmenu(t, levelIndex, !byMouse);
    return;
  }
  if (item.selectable()) choose(t, item.id);
}

// Moves the top level's highlight by `step`, wrapping and skipping separators; with nothing
// highlighted Down starts at the first item and Up at the last. After n tries a menu of only
// separators is left as it was.
void moveSelection(MenuTracker& t, int step) {
  const std::size_t top = t.levels.size() - 1;
  const Menu* menu = levelMenu(t.levels[top]);
  if (!menu || menu->items.empty()) return;
  const int n = static_cast<int>(menu->items.size());
  int i = t.levels[top].selected;
  for (int tries = 0; tries < n; ++tries) {
    // Example: 5 items, i = 0, step -1: ((0 - 1) % 5 + 5) % 5 = 4, the last item; adding n keeps
    // the negative remainder of C++ in range.
    i = i < 0 ? (step > 0 ? 0 : n - 1) : ((i + step) % n + n) % n;
    if (!menu->items[static_cast<std::size_t>(i)].separator()) {
      select(t, top, i, false);
      return;
    }
  }
}

// Only the top level is searched. With several matches each press moves to the next match and
// activates nothing; a single match is highlighted and activated at once.
void onMnemonic(MenuTracker& t, char key) {
  const std::size_t top = t.levels.size() - 1;
  const Menu* menu = levelMenu(t.levels[top]);
  if (!menu) return;
  std::vector<int> matches;
  for (std::size_t i = 0; i < menu->items.size(); ++i)
    if (!menu->items[i].separator() && hasMnemonic(menu->items[i].text, key))
      matches.push_back(static_cast<int>(i));
  if (matches.empty()) {
    // With no match the owner answers WM_MENUCHAR: a high word of 2 highlights and activates the
    // item whose index is in the low word, 1 closes the menu unchosen, anything else beeps and
    // leaves the menu as it is.
    const LRESULT answer =
        SendMessage(t.owner, WM_MENUCHAR, static_cast<WPARAM>(key), MAKELONG(t.system ? MF_SYSMENU : 0, t.levels[top].menu));
    if (HIWORD(answer) == 2) {
      select(t, top, LOWORD(answer), false);
      activateSelected(t, top, false);
    } else if (HIWORD(answer) == 1) {
      t.done = true;
    } else {
      MessageBeep(0);
    }
    return;
  }
  // Example: matches {1, 4, 6} with item 4 highlighted go to 6; with 6 highlighted no match is
  // greater, so it wraps to 1.
  auto next = std::find_if(matches.begin(), matches.end(), [&](int i) { return i > t.levels[top].selected; });
  const int target = next == matches.end() ? matches.front() : *next;
  select(t, top, target, false);
  if (matches.size() == 1) activateSelected(t, top, false);
}

// The owner whose popup a Left or Right closed to move to its neighbour: the popup it opens
// next comes from the keyboard too, so its first enabled item is highlighted.
struct NeighbourRequest {
  HWND owner = 0;
};
NeighbourRequest& neighbourRequest() { return px::machine().state<NeighbourRequest>(); }

// Left or Right at the top level with nothing to open or close: along the menu bar, or for a
// popup of its own the owner is asked (WM_NEXTMENU) and a nonzero answer closes it unchosen.
void toNeighbour(MenuTracker& t, int by) {
  if (t.barNeighbours) {
    t.switchBy = by;
    t.done = true;
    return;
  }
  if (t.system) return;
  const WPARAM vk = by > 0 ? VK_RIGHT : VK_LEFT;
  if (SendMessage(t.owner, WM_NEXTMENU, vk, MAKELONG(t.levels.front().menu, 0)) == 0) return;
  t.done = true;
  neighbourRequest().owner = t.owner;
}

// Keys act on the top level. Left and Escape close only the top level while deeper levels exist;
// at level 0 Left goes to the neighbour and Escape closes the menu. Alt and F10 close the whole
// menu at any depth.
void onKey(MenuTracker& t, WPARAM vk) {
  const std::size_t top = t.levels.size() - 1;
  switch (vk) {
    case VK_DOWN: moveSelection(t, 1); break;
    case VK_UP: moveSelection(t, -1); break;
    case VK_RIGHT: {
      const Menu* menu = levelMenu(t.levels[top]);
      const int selected = t.levels[top].selected;
      const bool opensSubmenu = menu && selected >= 0 && menu->items[static_cast<std::size_t>(selected)].isPopup();
      // Only level 0 goes to a neighbour; a deeper level with nothing to open reaches openSubmenu,
      // which then does nothing.
      if (!opensSubmenu && top == 0) {
        toNeighbour(t, 1);
      } else {
        openSubmenu(t, top, true);
      }
      break;
    }
    case VK_LEFT:
      if (top > 0)
        closeLevelsAbove(t, top);
      else
        toNeighbour(t, -1);
      break;
    case VK_ESCAPE:
      if (top > 0)
        closeLevelsAbove(t, top);
      else
        t.done = true;
      break;
    case VK_RETURN: activateSelected(t, top, false); break;
    case VK_MENU:
    case VK_F10: t.done = true; break;
    default: break;
  }
}

// The level and item under a screen point; false when outside every popup.
bool hit(const MenuTracker& t, POINT screen, std::size_t* levelIndex, int* item) {
  // Searched from the top level down, so where a child popup overlaps its parent the child gets
  // the point.
  for (std::size_t i = t.levels.size(); i-- > 0;) {
    const MenuLevel& level = t.levels[i];
    if (!PtInRect(&level.screen, screen)) continue;
    const Menu* menu = levelMenu(level);
    *levelIndex = i;
    // The point is made relative to the inside of the popup, past its one-pixel border, and
    // menuItemAt is given the inner width; its -1 means no item there.
    const POINT client{screen.x - level.screen.left - 1, screen.y - level.screen.top - 1};
    *item = menu ? menuItemAt(*menu, client, level.screen.right - level.screen.left - 2) : -1;
    return true;
  }
  return false;
}

// A press outside every popup closes the menu; moves and releases outside change nothing. Inside,
// over an item that is not a separator, the highlight follows the pointer. Releasing the left
// button, or the right one with TPM_RIGHTBUTTON, activates the item; a press activates only a
// popup item, which opens its submenu.
void onMouse(MenuTracker& t, const MSG& msg) {
  std::size_t levelIndex = 0;
  int item = -1;
  const bool inside = hit(t, msg.pt, &levelIndex, &item);
  const bool chooseButtonUp = msg.message == WM_LBUTTONUP || (t.rightButton && msg.message == WM_RBUTTONUP);
  const bool buttonDown = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN;
  if (!inside) {
    if (buttonDown) t.done = true;
    return;
  }
  if (item < 0) return;
  const Menu* menu = levelMenu(t.levels[levelIndex]);
  if (!menu || menu->items[static_cast<std::size_t>(item)].separator()) return;
  // Staying on the popup item whose submenu is open keeps every level; otherwise levels above this
  // one close. Example: levels 0 to 2 open and the pointer on a plain item of level 0 keeps 1
  // level, closing 1 and 2.
  closeLevelsAbove(t, menu->items[static_cast<std::size_t>(item)].isPopup() &&
                              t.levels[levelIndex].selected == item ? t.levels.size() : levelIndex + 1);
  select(t, levelIndex, item, true);
  if (chooseButtonUp || (buttonDown && menu->items[static_cast<std::size_t>(item)].isPopup()))
    activateSelected(t, levelIndex, true);
}

// Every mouse, non-client mouse and key message is consumed here, so none reaches other windows
// while the menu is open; anything else goes back to the loop for dispatch.
bool preprocess(MenuTracker& t, const MSG& msg) {
  if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
    onMouse(t, msg);
    return true;
  }
  if (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK) {
    // A press outside the popups closes them; the release of the click that opened a bar
    // popup arrives here too and changes nothing.
    if (msg.message == WM_NCLBUTTONDOWN || msg.message == WM_NCRBUTTONDOWN || msg.message == WM_NCMBUTTONDOWN)
      t.done = true;
    return true;
  }
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      onKey(t, msg.wParam);
      // Other key-downs are translated so typed letters come back as WM_CHAR for mnemonics; Escape
      // and Enter, already handled, would otherwise return as characters and go through mnemonic
      // matching.
      if (msg.wParam != VK_ESCAPE && msg.wParam != VK_RETURN) TranslateMessage(&msg);
      return true;
    case WM_CHAR:
    case WM_SYSCHAR:
      onMnemonic(t, static_cast<char>(msg.wParam));
      return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return true;
    default:
      return false;
  }
}

// The scripting path: the command is chosen only when findMenuItem finds the id in `menu` and the
// item is selectable; otherwise false and the menu stays open.
bool chooseById(MenuTracker& t, HMENU menu, UINT id) {
  const ItemRef ref = findMenuItem(menu, id, MF_BYCOMMAND);
  if (!ref.menu || !ref.item()->selectable()) return false;
  choose(t, id);
  return true;
}

// Posted, not sent, so the owner handles the command after trackMenu has returned. A system-menu
// command carries the cursor position as two 16-bit words in lParam. A cancelled menu or a
// destroyed owner posts nothing.
void deliver(const MenuTracker& t) {
  if (!t.chose || !IsWindow(t.owner)) return;
  if (t.system) {
    POINT cursor;
    GetCursorPos(&cursor);
    PostMessage(t.owner, WM_SYSCOMMAND, static_cast<WPARAM>(t.chosen),
                MAKELONG(static_cast<WORD>(cursor.x), static_cast<WORD>(cursor.y)));
  } else {
    PostMessage(t.owner, WM_COMMAND, static_cast<WPARAM>(t.chosen), 0);
  }
}

}  // namespace

// False means nothing was tracked: an invalid menu or owner, an owner destroyed by WM_INITMENU, or
// a first level that cannot open. True is returned whether or not an item was chosen. Afterwards
// every popup is closed and capture restored before the closing WM_MENUSELECT, and the command is
// posted last.
bool trackMenu(HMENU menu, POINT at, HWND owner, const TrackOptions& options, int* switchBy) {
  if (!menuObject(menu, "TrackPopupMenu") || !IsWindow(owner)) return false;
  // The neighbour request is read and cleared in one step, so it serves one tracking call of the
  // same owner and is dropped for any other owner.
  const bool neighbour = std::exchange(neighbourRequest().owner, HWND{0}) == owner;
  MenuTracker t;
  t.owner = owner;
  t.system = options.system;
  t.rightButton = (options.flags & TPM_RIGHTBUTTON) != 0;
  t.barNeighbours = options.barNeighbours;
  if (options.system) updateSystemMenuStates(owner, menu);
  const HWND oldCapture = GetCapture();
  if (!options.skipInit) SendMessage(owner, WM_INITMENU, options.initMenu ? options.initMenu : menu, 0);
  // The first popup may go back upward to end at upwardFrom, or at the anchor's y when none is
  // given (negative); it never goes back leftward.
  const PopupPlace place{at, options.flags, options.upwardFrom >= 0 ? options.upwardFrom : at.y, std::nullopt};
  if (!IsWindow(owner) || !openLevel(t, menu, place, options.position)) return false;
  if (options.selectFirst || neighbour) selectFirstItem(t, 0);
  {
    scripting::ModalUi ui;
    ui.kind = scripting::ModalKind::Menu;
    ui.window = t.levels.front().window;
    ui.owner = owner;
    ui.menu = menu;
    // Scripting cancels or chooses only by setting the tracker's state, which the loop's done test
    // reads on its next turn.
    ui.cancel = [&t] { t.done = true; };
    ui.choose = [&t, menu](int id) { return chooseById(t, menu, static_cast<UINT>(id)); };
    scripting::ModalScope scope(ui);
    // The first popup takes the mouse capture for the loop; the capture held before is saved above
    // and restored after.
    if (t.levels.front().window) SetCapture(t.levels.front().window);
    ModalLoop loop;
    loop.idleCode = MSGF_MENU;
    loop.idleTarget = owner;
    loop.ui = t.levels.front().window;
    // The loop also ends when the owner is destroyed while the menu is open.
    loop.done = [&t, owner] { return t.done || !IsWindow(owner); };
    loop.preprocess = [&t](MSG& msg) { return preprocess(t, msg); };
    runModalLoop(loop, scope);
  }
  closeLevelsAbove(t, 0);
  // Capture is only reset when it changed; a former capture window that has since been destroyed
  // gets nothing back.
  if (GetCapture() != oldCapture) {
    ReleaseCapture();
    if (oldCapture && IsWindow(oldCapture)) SetCapture(oldCapture);
  }
  // The closing WM_MENUSELECT (flags 0xFFFF, menu 0) follows the last popup's destruction.
  if (IsWindow(owner)) SendMessage(owner, WM_MENUSELECT, 0, MAKELONG(0xFFFF, 0));
  // A chosen item always reports 0, so a caller moves along the bar only after an unchosen close.
  if (switchBy) *switchBy = t.chose ? 0 : t.switchBy;
  px::eventLog().add("menu", {{"owner", static_cast<int>(owner)},
                              {"menu", static_cast<int>(menu)},
                              {"chosen", t.chose ? std::to_string(t.chosen) : std::string("cancel")}});
  deliver(t);
  return true;
}

}  // namespace px::user

// The reserved and rectangle arguments are ignored. A menu marked as a system menu is tracked as
// one, so its choice arrives as WM_SYSCOMMAND. TRUE means tracking ran, not that an item was
// chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  const px::user::Menu* m = px::user::menuObject(menu);
  px::user::TrackOptions options;
  options.flags = flags;
  options.system = m && m->system;
  return px::user::trackMenu(menu, POINT{x, y}, owner, options) ? TRUE : FALSE;
}
