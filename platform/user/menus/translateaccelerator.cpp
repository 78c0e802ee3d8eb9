// TranslateAccelerator: a key-down (or a character, for character entries) that matches an
// entry of the table becomes WM_COMMAND(id, MAKELONG(0, 1)) sent to the window. Alt comes from
// the message's context bit (F10 is a system key without Alt); Shift and Ctrl from the key
// state.
#include "platform/kernel/accelerators.h"
#include "platform/user/input.h"
#include "platform/user/menus/menuobject.h"

namespace px::user {

namespace {

struct KeyEvent {
  bool virtualKey = false;  // a key-down (else a character)
  WORD key = 0;
  bool shift = false;
  bool control = false;
  bool alt = false;
};

bool readEvent(const MSG& msg, KeyEvent* event) {
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      event->virtualKey = true;
      break;
    case WM_CHAR:
    case WM_SYSCHAR:
      event->virtualKey = false;
      break;
    default:
      return false;
  }
  event->key = msg.wParam;
  event->shift = GetKeyState(VK_SHIFT) < 0;
  event->control = GetKeyState(VK_CONTROL) < 0;
  event->alt = (static_cast<DWORD>(msg.lParam) & kKeyAltContext) != 0;
  return true;
}

bool matches(const AcceleratorEntry& entry, const KeyEvent& event) {
  const bool virtualEntry = (entry.flags & FVIRTKEY) != 0;
  if (virtualEntry != event.virtualKey) return false;
  if (virtualEntry) {
    if (entry.key != event.key) return false;
    return ((entry.flags & FSHIFT) != 0) == event.shift && ((entry.flags & FCONTROL) != 0) == event.control &&
           ((entry.flags & FALT) != 0) == event.alt;
  }
  // Character entries: the character itself; Alt must agree.
  return entry.key == event.key && ((entry.flags & FALT) != 0) == event.alt;
}

// A command that is a greyed item of the window's menu is swallowed without WM_COMMAND.
bool commandGreyed(HWND hwnd, WORD command) {
  const HMENU menu = GetMenu(hwnd);
  if (!menu) return false;
  const ItemRef ref = findMenuItem(menu, command, MF_BYCOMMAND);
  return ref.menu && (ref.item()->flags & (MF_GRAYED | MF_DISABLED));
}

}  // namespace

}  // namespace px::user

using namespace px::user;

int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) {
  if (!msg || !IsWindow(hwnd)) return 0;
  const auto* entries = px::acceleratorEntries(table);
  if (!entries) return 0;
  KeyEvent event;
  if (!readEvent(*msg, &event)) return 0;
  for (const px::AcceleratorEntry& entry : *entries) {
    if (!matches(entry, event)) continue;
    const HMENU menu = GetMenu(hwnd);
    if (menu && !IsIconic(hwnd)) SendMessage(hwnd, WM_INITMENU, menu, 0);
    if (!commandGreyed(hwnd, entry.command)) SendMessage(hwnd, WM_COMMAND, entry.command, MAKELONG(0, 1));
    return 1;
  }
  return 0;
}
