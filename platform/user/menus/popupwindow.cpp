// The window of an open popup menu: its size from the items, and its drawing in the
// Windows 3.1 look in the system colours (menu, menu text, grey text, highlight).
#include "platform/core/machine.h"
#include "platform/gdi/gdi.h"
#include "platform/user/classes.h"
#include "platform/user/menus/tracking.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

#include <algorithm>
#include <map>

namespace px::user {

namespace {

// The class name that popup menu windows use in Windows.
constexpr const char* kPopupClassName = "#32768";
// A fixed per-character width used to estimate text widths for sizing and for placing
// accelerators.
constexpr int kCharWidth_px = 8;
constexpr int kMargin_px = 24;
constexpr int kCheckMarkLeft_px = 5;

// Each popup window maps to the tracker and the index of the level it shows, so painting finds its
// menu and highlight.
struct PopupWindows {
  bool registered = false;
  std::map<HWND, std::pair<MenuTracker*, std::size_t>> trackers;
};

PopupWindows& popups() { return px::machine().state<PopupWindows>(); }

int itemHeight(const MenuItem& item) { return item.separator() ? kMenuSeparatorHeight : kMenuItemHeight; }

// The label with its mnemonic marks (DrawText underlines the mnemonic) and the accelerator.
std::string labelText(const std::string& text, std::string* accelerator) {
  // Splits at the first tab. For example, "&Close\tAlt+F4" gives the label "&Close" and the
  // accelerator "Alt+F4". Text with no tab is all label.
  const std::size_t tab = text.find('\t');
  *accelerator = tab == std::string::npos ? "" : text.substr(tab + 1);
  return text.substr(0, tab);
}

void drawItem(HDC dc, const MenuItem& item, const RECT& r, bool highlighted) {
  if (item.separator()) {
    // A separator is a one-pixel line at the middle of its row, 4 pixels below the row's top.
    RECT line{r.left, r.top + kMenuSeparatorHeight / 2, r.right, r.top + kMenuSeparatorHeight / 2 + 1};
    FillRect(dc, &line, px_sysColorBrush(COLOR_MENUTEXT));
    return;
  }
  FillRect(dc, &r, px_sysColorBrush(highlighted ? COLOR_HIGHLIGHT : COLOR_MENU));
  const bool grey = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
  SetBkMode(dc, TRANSPARENT);
  // Grey wins over highlight, so a disabled item under the highlight still draws in grey text.
  const COLORREF ink = GetSysColor(grey ? COLOR_GRAYTEXT : highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  SetTextColor(dc, ink);
  std::string accelerator;
  const std::string label = labelText(item.text, &accelerator);
  if (item.flags & MF_CHECKED)
    look::checkMark(dc, r.left + kCheckMarkLeft_px, r.top + (kMenuItemHeight - look::kCheckMarkSize) / 2, ink);
  RECT labelRect{r.left + 16, r.top + 1, r.right, r.bottom};
  DrawText(dc, label.c_str(), static_cast<int>(label.size()), &labelRect, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
  if (!accelerator.empty()) {
    // Right-aligns the accelerator by the fixed width estimate. For example, "Alt+F4" (6 chars)
    // starts 8 + 48 pixels left of the right edge.
    const int x = r.right - 8 - kCharWidth_px * static_cast<int>(accelerator.size());
    TextOut(dc, x, r.top + 1, accelerator.c_str(), static_cast<int>(accelerator.size()));
  }
  if (item.isPopup()) TextOut(dc, r.right - 12, r.top + 1, ">", 1);
}

void paintPopup(HWND hwnd) {
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(hwnd, &ps);
  auto& trackers = popups().trackers;
  auto it = trackers.find(hwnd);
  if (dc && it != trackers.end()) {
    // Draws the tracker's level for this window, with that level's selected item highlighted.
    const MenuLevel& level = it->second.first->levels[it->second.second];
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, px_sysColorBrush(COLOR_MENU));
    if (const Menu* menu = menuObject(level.menu)) {
      for (std::size_t i = 0; i < menu->items.size(); ++i)
        drawItem(dc, menu->items[i], menuItemRect(*menu, i, client.right), static_cast<int>(i) == level.selected);
    }
  }
  EndPaint(hwnd, &ps);
}

LRESULT popupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      paintPopup(hwnd);
      return 0;
    case WM_MOUSEACTIVATE:
      // Clicking a popup does not activate it, so the owner keeps the focus while tracking.
      return MA_NOACTIVATE;
    case WM_NCDESTROY:
      // The map entry goes when the window does, so a later lookup never reaches a finished
      // tracker.
      popups().trackers.erase(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void ensurePopupClass() {
  PopupWindows& p = popups();
  if (p.registered) return;
  WNDCLASS wc;
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = popupProc;
  wc.lpszClassName = kPopupClassName;
  // A failed registration leaves `registered` false, so the next call tries again.
  p.registered = registerSystemClass(wc) != 0;
}

}  // namespace

RECT menuItemRect(const Menu& menu, std::size_t index, int width) {
  int top = 0;
  // Sums the heights of the rows above. For example, with item, separator, item, index 2 gives top
  // 18 + 9 = 27 and bottom 45. An index past the end gives a zero-height rect.
  for (std::size_t i = 0; i < index && i < menu.items.size(); ++i) top += itemHeight(menu.items[i]);
  const int height = index < menu.items.size() ? itemHeight(menu.items[index]) : 0;
  return RECT{0, top, width, top + height};
}

SIZE popupSize(const Menu& menu) {
  int height = 0;
  std::size_t widest = 0;
  for (const MenuItem& item : menu.items) {
    height += itemHeight(item);
    widest = std::max(widest, item.text.size());
  }
  // The width comes from the longest raw text, counting '&' and the accelerator, plus both
  // margins. For example, 10 chars gives 80 + 48 = 128.
  return SIZE{static_cast<int>(widest) * kCharWidth_px + 2 * kMargin_px, height};
}

int menuItemAt(const Menu& menu, POINT client, int width) {
  // Points left or right of the popup hit nothing. A separator's row returns its own index.
  if (client.x < 0 || client.x >= width) return -1;
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    const RECT r = menuItemRect(menu, i, width);
    if (client.y >= r.top && client.y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

HWND createPopupWindow(HWND owner, const RECT& screen, MenuTracker* tracker, std::size_t level) {
  ensurePopupClass();
  const HWND hwnd = CreateWindowEx(WS_EX_TOPMOST, kPopupClassName, "", WS_POPUP | WS_BORDER, screen.left, screen.top,
                                   screen.right - screen.left, screen.bottom - screen.top, owner, 0, 0, nullptr);
  if (!hwnd) return 0;
  // The window is mapped to its tracker level before it is shown, so its painting can find the
  // menu.
  popups().trackers[hwnd] = {tracker, level};
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  return hwnd;
}

}  // namespace px::user
