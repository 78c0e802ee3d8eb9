// The system menu of a window: Restore, Move, Size, Minimize, Maximize, Close and Switch To for
// overlapped and popup windows; Move and Close for dialogs with a modal frame.
#include "platform/core/machine.h"
#include "platform/user/menus/menuobject.h"
#include "platform/user/window.h"

#include <map>

namespace px::user {

namespace {

// One map per machine from window to its system menu, filled on demand by GetSystemMenu.
struct SystemMenus {
  std::map<HWND, HMENU> byWindow;
};

SystemMenus& systemMenus() { return px::machine().state<SystemMenus>(); }

struct SystemItem {
  UINT command;
  const char* text;
};

// Entries with null text become separators.
constexpr SystemItem kWindowItems[] = {
    {SC_RESTORE, "&Restore"}, {SC_MOVE, "&Move"},       {SC_SIZE, "&Size"},
    {SC_MINIMIZE, "Mi&nimize"}, {SC_MAXIMIZE, "Ma&ximize"}, {0, nullptr},
    {SC_CLOSE, "&Close\tAlt+F4"}, {0, nullptr},           {SC_TASKLIST, "S&witch To...\tCtrl+Esc"},
};

constexpr SystemItem kDialogItems[] = {
    {SC_MOVE, "&Move"},
    {0, nullptr},
    {SC_CLOSE, "&Close\tAlt+F4"},
};

template <std::size_t N>
void fill(HMENU menu, const SystemItem (&items)[N]) {
  for (const SystemItem& item : items) {
    if (item.text)
      AppendMenu(menu, MF_STRING, item.command, item.text);
    else
      AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  }
}

// The menu is marked as a system menu. Windows with a modal dialog frame get the short Move/Close
// list.
HMENU makeSystemMenu(const Window* w) {
  const HMENU menu = CreatePopupMenu();
  if (Menu* m = menuObject(menu)) m->system = true;
  if (w->exStyle & WS_EX_DLGMODALFRAME) {
    fill(menu, kDialogItems);
    return menu;
  }
  fill(menu, kWindowItems);
  return menu;
}

}  // namespace

HMENU existingSystemMenu(HWND hwnd) {
  auto& menus = systemMenus().byWindow;
  auto it = menus.find(hwnd);
  if (it == menus.end()) return 0;
  // Drops the entry when the window or the menu has gone, so a stale handle is never returned.
  if (!IsWindow(hwnd) || !menuObject(it->second)) {
    menus.erase(it);
    return 0;
  }
  return it->second;
}

// Greys what the window's state and style do not allow (done before the menu shows).
void updateSystemMenuStates(HWND hwnd, HMENU menu) {
  const Window* w = window(hwnd);
  // Dialog system menus have no Restore, Size, Minimize or Maximize items, so they are left alone.
  // For example, a maximized window gets Restore enabled and Move, Size and Maximize greyed.
  if (!w || (w->exStyle & WS_EX_DLGMODALFRAME)) return;
  const bool iconic = w->iconic();
  const bool zoomed = (w->style & WS_MAXIMIZE) != 0;
  EnableMenuItem(menu, SC_RESTORE, (iconic || zoomed) ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(menu, SC_MOVE, zoomed ? MF_GRAYED : MF_ENABLED);
  EnableMenuItem(menu, SC_SIZE, ((w->style & WS_THICKFRAME) && !iconic && !zoomed) ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(menu, SC_MINIMIZE, ((w->style & WS_MINIMIZEBOX) && !iconic) ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(menu, SC_MAXIMIZE, ((w->style & WS_MAXIMIZEBOX) && !zoomed) ? MF_ENABLED : MF_GRAYED);
}

void forgetSystemMenu(HWND hwnd) {
  auto& menus = systemMenus().byWindow;
  auto it = menus.find(hwnd);
  if (it == menus.end()) return;
  DestroyMenu(it->second);
  menus.erase(it);
}

}  // namespace px::user

using namespace px::user;

// Windows without WS_SYSMENU have no system menu. Revert destroys the window's copy and answers 0,
// and the next call builds a fresh one.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  Window* w = window(hwnd, "GetSystemMenu");
  if (!w || !(w->style & WS_SYSMENU)) return 0;
  auto& menus = systemMenus().byWindow;
  if (revert) {
    if (const HMENU old = existingSystemMenu(hwnd)) DestroyMenu(old);
    menus.erase(hwnd);
    return 0;
  }
  if (const HMENU menu = existingSystemMenu(hwnd)) return menu;
  const HMENU menu = makeSystemMenu(w);
  menus[hwnd] = menu;
  return menu;
}
