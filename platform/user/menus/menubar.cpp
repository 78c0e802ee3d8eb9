/*
 * Lays out and paints a top-level window's menu bar and turns the menu keys and clicks that reach
 * default window handling into menu tracking. defaultMenuMessage answers WM_NCHITTEST over the bar
 * with HTMENU. It turns Alt alone, F10, Alt+letter and bar clicks into WM_SYSCOMMAND SC_KEYMENU or
 * SC_MOUSEMENU, which it also handles by opening the bar's popups or the system menu. Alt alone is
 * recognised only if keyTaken has seen every key down a task takes. menuBarItemRects and
 * paintMenuBar both start at the bar's left edge and advance by the same text width plus padding,
 * so clicks line up with the drawn items.
 */
#include "platform/user/menus/menubar.h"

#include "platform/core/machine.h"
#include "platform/gdi/gdi.h"
#include "platform/user/input.h"
#include "platform/user/menus/tracking.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"


namespace px::user {

namespace {

constexpr int kItemPadding_px = 8;

// Alt alone (down then up, no other key down between) enters the menu bar. Every key down a
// task takes from the queue counts, whether a control handles it itself or it reaches
// DefWindowProc: Alt+Down in a combo box drops its list and enters no menu.
struct MenuKeys {
  // The last key down a task took. It is VK_MENU only while Alt has had no other key after it.
  WPARAM lastKeyDown = 0;
};

MenuKeys& menuKeys() { return px::machine().state<MenuKeys>(); }

std::string shownText(const std::string& text) { return withoutMnemonicMarks(text, true); }

int textWidth(const std::string& text) {
  const HDC dc = CreateCompatibleDC(0);
  const DWORD extent = GetTextExtent(dc, text.c_str(), static_cast<int>(text.size()));
  DeleteDC(dc);
  // The text width is the low word of GetTextExtent, measured on a fresh memory DC.
  return LOWORD(static_cast<LPARAM>(extent));
}

HWND topLevel(HWND hwnd) {
  Window* w = window(hwnd);
  return w ? topLevelOf(w)->handle : 0;
}

RECT barRectOnScreen(const Window* w) {
  const RECT outer = screenRect(w);
  const RECT insets = nonClientInsets(w);
  // The bar sits directly above the client area, inside the top inset.
  const int top = outer.top + insets.top - GetSystemMetrics(SM_CYMENU);
  return RECT{outer.left + insets.left, top, outer.right - insets.right, top + GetSystemMetrics(SM_CYMENU)};
}

int barItemWithMnemonic(HMENU bar, char key) {
  const Menu* menu = menuObject(bar);
  if (!menu) return -1;
  for (std::size_t i = 0; i < menu->items.size(); ++i)
    if (hasMnemonic(menu->items[i].text, key)) return static_cast<int>(i);
  return -1;
}

// Opens the bar's popups from `index` on, moving along the bar while the user asks to.
void trackBar(HWND hwnd, int index, bool byKeyboard) {
  const HMENU bar = GetMenu(hwnd);
  const Menu* menu = menuObject(bar);
  // A negative index, a missing bar or an empty bar opens nothing.
  if (!menu || menu->items.empty() || index < 0) return;
  SendMessage(hwnd, WM_INITMENU, bar, 0);
  const int count = static_cast<int>(menu->items.size());
  // The loop stops after 64 moves along the bar, even if the user keeps switching.
  for (int guard = 0; guard < 64; ++guard) {
    menu = menuObject(bar);
    if (!menu || !IsWindow(hwnd)) return;
    // The item is copied, so a handler that changes the menu during tracking does not alter this
    // item.
    const MenuItem item = menu->items[static_cast<std::size_t>(index % count)];
    if (!item.isPopup()) {
      // A top-level item without a popup sends its command when it is selectable and then ends
      // tracking.
      if (item.selectable()) PostMessage(hwnd, WM_COMMAND, static_cast<WPARAM>(item.id), 0);
      return;
    }
    const std::vector<RECT> rects = menuBarItemRects(hwnd);
    const RECT r = rects[static_cast<std::size_t>(index % count)];
    TrackOptions options;
    options.skipInit = true;
    options.position = static_cast<WORD>(index % count);
    options.barNeighbours = true;
    // The first popup selects its first item only when opened from the keyboard; later popups
    // reached by moving along the bar always do.
    options.selectFirst = byKeyboard || guard > 0;
    options.upwardFrom = r.top;
    int switchBy = 0;
    trackMenu(item.popup, POINT{r.left, r.bottom}, hwnd, options, &switchBy);
    if (switchBy == 0) return;
    // The wrap keeps the index inside the bar when moving past either end: with 4 items, index 0
    // and a move of -1 give ((-1 % 4) + 4) % 4 = 3.
    index = ((index + switchBy) % count + count) % count;
  }
}

void trackSystemMenu(HWND hwnd) {
  const HMENU menu = GetSystemMenu(hwnd, FALSE);
  Window* w = window(hwnd);
  if (!menu || !w) return;
  const RECT outer = screenRect(w);
  const RECT insets = nonClientInsets(w);
  TrackOptions options;
  options.system = true;
  options.upwardFrom = outer.top + insets.left;
  options.selectFirst = true;  // opened from the keyboard (Alt+Space, Alt alone, F10)
  trackMenu(menu, POINT{outer.left + insets.left, outer.top + insets.left + GetSystemMetrics(SM_CYCAPTION) - 1}, hwnd,
            options);
}

void onKeyMenu(HWND hwnd, WPARAM key) {
  if (key == ' ') {
    trackSystemMenu(hwnd);
    return;
  }
  const HMENU bar = GetMenu(hwnd);
  if (!bar) {
    // Without a menu bar, Alt alone (key 0) opens the system menu if the window has one, and other
    // keys do nothing.
    if (key == 0 && (GetWindowLong(hwnd, GWL_STYLE) & WS_SYSMENU)) trackSystemMenu(hwnd);
    return;
  }
  if (key == 0) {
    trackBar(hwnd, 0, true);
    return;
  }
  // A letter that no bar item has as its mnemonic beeps.
  const int index = barItemWithMnemonic(bar, static_cast<char>(key));
  if (index >= 0)
    trackBar(hwnd, index, true);
  else
    MessageBeep(0);
}

void onMouseMenu(HWND hwnd, LPARAM lParam) {
  // The point's coordinates are read as signed 16-bit values, so negative screen positions stay
  // negative.
  const POINT p{static_cast<std::int16_t>(LOWORD(lParam)), static_cast<std::int16_t>(HIWORD(lParam))};
  const std::vector<RECT> rects = menuBarItemRects(hwnd);
  for (std::size_t i = 0; i < rects.size(); ++i)
    if (PtInRect(&rects[i], p)) {
      trackBar(hwnd, static_cast<int>(i), false);
      return;
    }
}

}  // namespace

std::vector<RECT> menuBarItemRects(HWND hwnd) {
  std::vector<RECT> rects;
  Window* w = window(hwnd);
  const Menu* menu = w ? menuObject(w->menu) : nullptr;
  // Child windows get no rectangles, whatever their menu field holds.
  if (!menu || w->isChild()) return rects;
  const RECT bar = barRectOnScreen(w);
  int x = bar.left;
  for (const MenuItem& item : menu->items) {
    const int width = textWidth(shownText(item.text)) + 2 * kItemPadding_px;
    // The item's rectangle stops one pixel above the bar's bottom edge.
    rects.push_back(RECT{x, bar.top, x + width, bar.bottom - 1});
    x += width;
  }
  return rects;
}

void paintMenuBar(HWND hwnd, HDC hdc, const RECT& bar) {
  Window* w = window(hwnd);
  const Menu* menu = w ? menuObject(w->menu) : nullptr;
  if (!menu) return;
  SetBkMode(hdc, TRANSPARENT);
  int x = bar.left;
  for (const MenuItem& item : menu->items) {
    const std::string text = shownText(item.text);
    const bool grey = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    SetTextColor(hdc, grey ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_MENUTEXT));
    // The label keeps its mnemonic mark, so DrawText underlines the mnemonic.
    const std::string label = item.text.substr(0, item.text.find('\t'));
    RECT labelRect{x + kItemPadding_px, bar.top + 1, bar.right, bar.bottom};
    DrawText(hdc, label.c_str(), static_cast<int>(label.size()), &labelRect, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
    // The label is drawn with its mark, but the step uses the shown text's width, as
    // menuBarItemRects does, so both agree.
    x += textWidth(text) + 2 * kItemPadding_px;
  }
}

void menusWindowDestroying(HWND hwnd) {
  forgetSystemMenu(hwnd);
  Window* w = window(hwnd);
  // Only a top-level window's bar is destroyed, and the window's field is cleared first, so
  // nothing later reads the freed handle.
  if (!w || w->isChild() || !w->menu) return;
  const HMENU bar = w->menu;
  w->menu = 0;
  if (menuObject(bar)) DestroyMenu(bar);
}

void installMenuBarPainter() {
  UserState& s = state();
  // An existing painter is kept.
  if (!s.menuBarPainter) s.menuBarPainter = paintMenuBar;
}

void keyTaken(const MSG& msg) {
  if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) menuKeys().lastKeyDown = msg.wParam;
}

bool defaultMenuMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  MenuKeys& keys = menuKeys();
  *result = 0;
  switch (msg) {
    case WM_NCHITTEST: {
      Window* w = window(hwnd);
      if (!w || w->isChild() || !menuObject(w->menu) || w->iconic()) return false;
      const RECT bar = barRectOnScreen(w);
      const POINT p{static_cast<std::int16_t>(LOWORD(lParam)), static_cast<std::int16_t>(HIWORD(lParam))};
      if (!PtInRect(&bar, p)) return false;
      *result = HTMENU;
      return true;
    }
    case WM_SYSKEYDOWN:
      // Plain F10 opens the menu. Alt+F10 carries the Alt context bit and is left to other
      // handling.
      if (wParam == VK_F10 && !(static_cast<DWORD>(lParam) & kKeyAltContext)) {
        SendMessage(topLevel(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
        return true;
      }
      return false;
    case WM_SYSKEYUP:
      // The Alt release opens the menu only if no other key went down after Alt. Clearing
      // lastKeyDown keeps a second release from opening it again.
      if (wParam == VK_MENU && keys.lastKeyDown == VK_MENU) {
        keys.lastKeyDown = 0;
        SendMessage(topLevel(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
        return true;
      }
      return false;
    case WM_SYSCHAR:
      if (wParam == ' ') return false;  // Alt+Space comes through WM_SYSKEYDOWN
      // Any other Alt+character goes to the top-level window as a mnemonic for onKeyMenu.
      SendMessage(topLevel(hwnd), WM_SYSCOMMAND, SC_KEYMENU, wParam);
      return true;
    case WM_NCLBUTTONDOWN:
      if (wParam != HTMENU) return false;
      SendMessage(topLevel(hwnd), WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
      return true;
    case WM_SYSCOMMAND:
      // The low four bits of the command are masked off before comparing.
      if ((wParam & 0xFFF0) == SC_KEYMENU) {
        onKeyMenu(hwnd, LOWORD(lParam));
        return true;
      }
      if ((wParam & 0xFFF0) == SC_MOUSEMENU) {
        onMouseMenu(hwnd, lParam);
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace px::user
