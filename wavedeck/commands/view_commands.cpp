// The edit view's keys: those that open its menus (a click on the menu bar's hot spot) and
// those that zoom and scroll it.
#include "wavedeck/commands/command_table.h"
#include "wavedeck/editview/edit_view.h"

#include "platform/user/winuser.h"

#include <array>
#include <string>

namespace wavedeck {

namespace {

constexpr char kViewMenuClass[] = "ProMenu";

bool hasClass(HWND window, const char* name) {
  std::array<char, 32> text{};
  GetClassName(window, text.data(), static_cast<int>(text.size()));
  return std::string(text.data()) == name;
}

// The first window of the class among the descendants of `parent` (0 when none).
HWND findDescendant(HWND parent, const char* className) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (hasClass(child, className)) return child;
    if (HWND found = findDescendant(child, className)) return found;
  }
  return 0;
}

}  // namespace

void OnViewMenuKey(HWND window, UINT id, LPARAM) {
  const std::size_t spot = id - CMD_VIEW_MENU_FILE;
  if (spot >= kViewMenuHotSpots.size()) return;
  HWND menuBar = findDescendant(window, kViewMenuClass);
  if (!menuBar) return;
  const RECT& r = kViewMenuHotSpots[spot];
  const LPARAM centre = MAKELONG(static_cast<WORD>((r.left + r.right) / 2), static_cast<WORD>((r.top + r.bottom) / 2));
  PostMessage(menuBar, WM_LBUTTONDOWN, MK_LBUTTON, centre);
  PostMessage(menuBar, WM_LBUTTONUP, 0, centre);
}

void OnViewKey(HWND, UINT id, LPARAM) {
  switch (id) {
    case CMD_VIEW_ZOOM_IN: ZoomIn(); break;
    case CMD_VIEW_ZOOM_OUT: ZoomOut(); break;
    case CMD_VIEW_SCROLL_BACK: ScrollLeft(); break;
    case CMD_VIEW_SCROLL_FORWARD: ScrollRight(); break;
    default: break;
  }
}

}  // namespace wavedeck
