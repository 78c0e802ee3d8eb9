// Mouse and keyboard input: routing, double clicks, key state and the US layout.
#include "platform/user/input.h"

#include "platform/core/eventlog.h"
#include "platform/user/window.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

namespace px::user {

namespace {

// One row of the layout table: the virtual key, its scan code, and the characters it types without
// and with Shift. A 0 character means the key types nothing.
struct KeyInfo {
  int vk;
  UINT scan;
  char plain;
  char shifted;
};

// US keyboard: virtual key, scan code and the characters it types.
constexpr KeyInfo kKeys[] = {
    {VK_ESCAPE, 0x01, 27, 27},   {'1', 0x02, '1', '!'},     {'2', 0x03, '2', '@'},     {'3', 0x04, '3', '#'},
    {'4', 0x05, '4', '$'},       {'5', 0x06, '5', '%'},     {'6', 0x07, '6', '^'},     {'7', 0x08, '7', '&'},
    {'8', 0x09, '8', '*'},       {'9', 0x0A, '9', '('},     {'0', 0x0B, '0', ')'},     {0xBD, 0x0C, '-', '_'},
    {0xBB, 0x0D, '=', '+'},      {VK_BACK, 0x0E, 8, 8},     {VK_TAB, 0x0F, 9, 9},      {'Q', 0x10, 'q', 'Q'},
    {'W', 0x11, 'w', 'W'},       {'E', 0x12, 'e', 'E'},     {'R', 0x13, 'r', 'R'},     {'T', 0x14, 't', 'T'},
    {'Y', 0x15, 'y', 'Y'},       {'U', 0x16, 'u', 'U'},     {'I', 0x17, 'i', 'I'},     {'O', 0x18, 'o', 'O'},
    {'P', 0x19, 'p', 'P'},       {0xDB, 0x1A, '[', '{'},    {0xDD, 0x1B, ']', '}'},    {VK_RETURN, 0x1C, 13, 13},
    {VK_CONTROL, 0x1D, 0, 0},    {'A', 0x1E, 'a', 'A'},     {'S', 0x1F, 's', 'S'},     {'D', 0x20, 'd', 'D'},
    {'F', 0x21, 'f', 'F'},       {'G', 0x22, 'g', 'G'},     {'H', 0x23, 'h', 'H'},     {'J', 0x24, 'j', 'J'},
    {'K', 0x25, 'k', 'K'},       {'L', 0x26, 'l', 'L'},     {0xBA, 0x27, ';', ':'},    {0xDE, 0x28, '\'', '"'},
    {0xC0, 0x29, '`', '~'},      {VK_SHIFT, 0x2A, 0, 0},    {0xDC, 0x2B, '\\', '|'},   {'Z', 0x2C, 'z', 'Z'},
    {'X', 0x2D, 'x', 'X'},       {'C', 0x2E, 'c', 'C'},     {'V', 0x2F, 'v', 'V'},     {'B', 0x30, 'b', 'B'},
    {'N', 0x31, 'n', 'N'},       {'M', 0x32, 'm', 'M'},     {0xBC, 0x33, ',', '<'},    {0xBE, 0x34, '.', '>'},
    {0xBF, 0x35, '/', '?'},      {VK_MULTIPLY, 0x37, '*', '*'}, {VK_MENU, 0x38, 0, 0}, {VK_SPACE, 0x39, ' ', ' '},
    {VK_CAPITAL, 0x3A, 0, 0},    {VK_F1, 0x3B, 0, 0},       {VK_F2, 0x3C, 0, 0},       {VK_F3, 0x3D, 0, 0},
    {VK_F4, 0x3E, 0, 0},         {VK_F5, 0x3F, 0, 0},       {VK_F6, 0x40, 0, 0},       {VK_F7, 0x41, 0, 0},
    {VK_F8, 0x42, 0, 0},         {VK_F9, 0x43, 0, 0},       {VK_F10, 0x44, 0, 0},      {VK_NUMLOCK, 0x45, 0, 0},
    {VK_SCROLL, 0x46, 0, 0},     {VK_HOME, 0x47, 0, 0},     {VK_UP, 0x48, 0, 0},       {VK_PRIOR, 0x49, 0, 0},
    {VK_SUBTRACT, 0x4A, '-', '-'}, {VK_LEFT, 0x4B, 0, 0},   {VK_RIGHT, 0x4D, 0, 0},    {VK_ADD, 0x4E, '+', '+'},
    {VK_END, 0x4F, 0, 0},        {VK_DOWN, 0x50, 0, 0},     {VK_NEXT, 0x51, 0, 0},     {VK_INSERT, 0x52, 0, 0},
    {VK_DELETE, 0x53, 0, 0},     {VK_F11, 0x57, 0, 0},      {VK_F12, 0x58, 0, 0},      {VK_DIVIDE, 0x35, '/', '/'},
    {VK_DECIMAL, 0x53, '.', '.'}, {VK_NUMPAD0, 0x52, '0', '0'}, {0x61, 0x4F, '1', '1'}, {0x62, 0x50, '2', '2'},
    {0x63, 0x51, '3', '3'},      {0x64, 0x4B, '4', '4'},    {0x65, 0x4C, '5', '5'},    {0x66, 0x4D, '6', '6'},
    {0x67, 0x47, '7', '7'},      {0x68, 0x48, '8', '8'},    {0x69, 0x49, '9', '9'},    {VK_CANCEL, 0x46, 3, 3},
};

// A linear scan that returns the first entry with this virtual key, or nullptr.
const KeyInfo* keyInfo(int vk) {
  for (const auto& k : kKeys)
    if (k.vk == vk) return &k;
  return nullptr;
}

// Bit 0x80 of a state byte means the key is down. The key is masked to 0..255, so any int indexes
// inside the 256-byte tables.
bool down(const BYTE* table, int vk) { return (table[vk & 0xFF] & 0x80) != 0; }

void setKey(BYTE* table, int vk, bool isDown) {
  BYTE& b = table[vk & 0xFF];
  // The toggle flips only on an up-to-down transition, so auto-repeat downs leave it alone.
  // Example for Caps Lock from 0x00: press gives 0x81, release 0x01, the next press 0x80.
  if (isDown && !(b & 0x80)) b ^= 0x01;  // the toggle bit flips at each press
  b = isDown ? static_cast<BYTE>(b | 0x80) : static_cast<BYTE>(b & ~0x80);
}

// The MK_ flags come from the asynchronous table, which injectMouseButton has already updated for
// the button being pressed or released.
WPARAM mouseKeys() {
  UserState& s = state();
  WPARAM mk = 0;
  if (down(s.asyncKeyState, VK_LBUTTON)) mk |= MK_LBUTTON;
  if (down(s.asyncKeyState, VK_RBUTTON)) mk |= MK_RBUTTON;
  if (down(s.asyncKeyState, VK_MBUTTON)) mk |= MK_MBUTTON;
  if (down(s.asyncKeyState, VK_SHIFT)) mk |= MK_SHIFT;
  if (down(s.asyncKeyState, VK_CONTROL)) mk |= MK_CONTROL;
  return mk;
}

// Right and bottom are exclusive, so a point on the right edge is outside.
bool contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Each coordinate is cut to 16 signed bits, so negatives survive packing: x = -5 is stored as
// 0xFFFB.
LPARAM packPoint(int x, int y) { return MAKELONG(static_cast<WORD>(static_cast<std::int16_t>(x)), static_cast<WORD>(static_cast<std::int16_t>(y))); }

// The window under the point: children before parents, topmost first; a window answering
// HTTRANSPARENT passes the point on to what lies below it.
Window* hitWindow(Window* parent, POINT screen, LRESULT* hit) {
  // The child list is copied so the walk stays valid when a WM_NCHITTEST handler creates or
  // destroys children. Each child is also checked again with window().
  const std::vector<Window*> children = parent->children;
  for (Window* c : children) {
    if (!window(c->handle) || !c->visible() || !contains(screenRect(c), screen)) continue;
    if (c->isChild() && !c->enabled()) continue;  // a disabled child lets its parent take it
    // The descent into the children happens before this window's own hit test, so a child under
    // the point wins over its parent.
    if (contains(clientRectOnScreen(c), screen) || c->iconic()) {
      if (Window* inner = hitWindow(c, screen, hit)) return inner;
    }
    const LRESULT code = send(c->handle, WM_NCHITTEST, 0, packPoint(screen.x, screen.y));
    if (code == HTTRANSPARENT) continue;
    // The hit-test handler may have destroyed the window, and a destroyed window is skipped.
    if (!window(c->handle)) continue;
    *hit = (!c->isChild() && !c->enabled()) ? HTERROR : code;
    return c;
  }
  return nullptr;
}

UINT buttonMessage(MouseButton button, bool isDown) {
  switch (button) {
    case MouseButton::Left: return isDown ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case MouseButton::Right: return isDown ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case MouseButton::Middle: return isDown ? WM_MBUTTONDOWN : WM_MBUTTONUP;
  }
  // These fallbacks only return for values outside the enumeration.
  return WM_LBUTTONDOWN;
}

int buttonKey(MouseButton button) {
  switch (button) {
    case MouseButton::Left: return VK_LBUTTON;
    case MouseButton::Right: return VK_RBUTTON;
    case MouseButton::Middle: return VK_MBUTTON;
  }
  return VK_LBUTTON;
}

// A second press within the double-click time and area on the same window of a CS_DBLCLKS
// class becomes WM_xBUTTONDBLCLK.
UINT doubleClickFor(Window* target, UINT message, POINT screen) {
  UserState& s = state();
  const std::uint64_t now = clock().now();
  // A third quick press is not a double click, because lastDownWasDouble is set by the second.
  // Example with a 500 ms time: presses at 1000, 1300 and 1400 give down, double click, down. The
  // point must stay within 2 pixels on each axis.
  const bool isDouble = s.lastDownWindow == target->handle && s.lastDownMessage == message && !s.lastDownWasDouble &&
                        now - s.lastDownTime <= s.doubleClickTime_ms && std::abs(screen.x - s.lastDownPoint.x) <= 2 &&
                        std::abs(screen.y - s.lastDownPoint.y) <= 2 && (target->cls->wc.style & CS_DBLCLKS);
  s.lastDownWindow = target->handle;
  s.lastDownMessage = message;
  s.lastDownTime = now;
  s.lastDownPoint = screen;
  s.lastDownWasDouble = isDouble;
  // The remembered press is always updated, so any press ends a pending double click on another
  // window or button.
  return isDouble ? static_cast<UINT>(message + 2) : message;  // DOWN + 2 = DBLCLK
}

bool isButtonDown(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

// The window a mouse event goes to, after hit testing, activation and the cursor; nullptr
// when it goes nowhere (no window there, a disabled owner, eaten by the activation).
Window* routeMouse(UINT clientMessage, POINT screen, LRESULT* hit) {
  UserState& s = state();
  *hit = HTCLIENT;
  // A captured window takes every event, with no hit test, and the hit stays HTCLIENT.
  Window* target = window(s.capture);
  if (!target) target = hitWindow(desktop(), screen, hit);
  if (!target) return nullptr;
  const HWND hwnd = target->handle;
  // The hit is HTERROR for a disabled top-level window: it only gets WM_SETCURSOR, and the event
  // is dropped.
  if (*hit == HTERROR) {
    send(hwnd, WM_SETCURSOR, hwnd, MAKELONG(static_cast<WORD>(HTERROR), clientMessage));
    return nullptr;
  }
  // Activation is offered only on a button press without capture, and only when the press is not
  // already inside the active top-level window. MA_ACTIVATEANDEAT swallows the click.
  if (isButtonDown(clientMessage) && !s.capture) {
    Window* top = topLevelOf(target);
    if (top && top->handle != s.active &&
        send(hwnd, WM_MOUSEACTIVATE, top->handle, MAKELONG(static_cast<WORD>(*hit), clientMessage)) == MA_ACTIVATEANDEAT)
      return nullptr;
  }
  if (!s.capture && window(hwnd)) send(hwnd, WM_SETCURSOR, hwnd, MAKELONG(static_cast<WORD>(*hit), clientMessage));
  // The target is looked up again because the WM_MOUSEACTIVATE or WM_SETCURSOR handlers may have
  // destroyed it.
  return window(hwnd);
}

void deliverMouse(UINT clientMessage, POINT screen, int vk, bool vkDown) {
  LRESULT hit = HTCLIENT;
  Window* target = routeMouse(clientMessage, screen, &hit);
  if (!target) {
    // With no target the button's down state is still recorded in keyState, so GetKeyState
    // reflects the button.
    if (vk) applyKeyTransition(vk, vkDown);  // the button went down or up all the same
    return;
  }
  UINT message = clientMessage;
  // Only presses are checked for double clicks. Moves and releases pass through unchanged.
  if (isButtonDown(clientMessage)) message = doubleClickFor(target, clientMessage, screen);
  if (hit == HTCLIENT) {
    const POINT origin = clientOrigin(target);
    postInput(target, message, mouseKeys(), packPoint(screen.x - origin.x, screen.y - origin.y), vk, vkDown);
  } else {
    // The non-client message keeps the client message's offset from WM_MOUSEMOVE. Its wParam is
    // the hit code and its point stays in screen coordinates, while client messages carry the MK_
    // flags and client-relative points.
    const UINT nc = static_cast<UINT>(message - WM_MOUSEMOVE + WM_NCMOUSEMOVE);
    postInput(target, nc, static_cast<WPARAM>(hit), packPoint(screen.x, screen.y), vk, vkDown);
  }
}

POINT clipped(POINT p) {
  UserState& s = state();
  // The cursor stays on the 640 by 480 screen before any clip rectangle applies.
  p.x = std::clamp(p.x, 0, 639);
  p.y = std::clamp(p.y, 0, 479);
  if (s.cursorClipped) {
    // The rectangle's right and bottom are exclusive, hence the -1. The max keeps an empty
    // rectangle from inverting the clamp: with left = right = 100, x is held at 100.
    p.x = std::clamp(p.x, s.cursorClip.left, std::max(s.cursorClip.left, s.cursorClip.right - 1));
    p.y = std::clamp(p.y, s.cursorClip.top, std::max(s.cursorClip.top, s.cursorClip.bottom - 1));
  }
  return p;
}

}  // namespace

// This changes only the synchronous keyState that GetKeyState and TranslateMessage read.
void applyKeyTransition(int vk, bool down) { setKey(state().keyState, vk, down); }

int charForKey(int vk, bool shift, bool ctrl, bool capsLock) {
  if (ctrl) {
    // Ctrl with a letter gives its control code, so Ctrl+C gives 3. Ctrl with any key not listed
    // here gives 0.
    if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
    if (vk == VK_RETURN) return 10;
    if (vk == VK_BACK) return 127;
    if (vk == 0xDB) return 27;
    if (vk == 0xDC) return 28;
    if (vk == 0xDD) return 29;
    return 0;
  }
  const KeyInfo* k = keyInfo(vk);
  if (!k || k->plain == 0) return 0;
  // For letters, Caps Lock inverts Shift: Shift with Caps Lock types lower case. Other keys ignore
  // Caps Lock.
  if (vk >= 'A' && vk <= 'Z') return (shift != capsLock) ? k->shifted : k->plain;
  // The unsigned char cast keeps characters above 127 from turning negative.
  return static_cast<unsigned char>(shift ? k->shifted : k->plain);
}

UINT scanCodeFor(int vk) {
  const KeyInfo* k = keyInfo(vk);
  return k ? k->scan : 0;
}

void injectMouseMove(POINT screen) {
  UserState& s = state();
  const POINT p = clipped(screen);
  // A move that clips to the current position sends no WM_MOUSEMOVE.
  if (p.x == s.cursor.x && p.y == s.cursor.y) return;
  s.cursor = p;
  deliverMouse(WM_MOUSEMOVE, p, 0, false);
}

void injectMouseButton(MouseButton button, bool isDown, POINT screen) {
  UserState& s = state();
  const POINT p = clipped(screen);
  // The cursor first moves to the point, so the window sees WM_MOUSEMOVE before the button
  // message.
  if (p.x != s.cursor.x || p.y != s.cursor.y) injectMouseMove(p);
  // The asynchronous state changes before delivery, so the message's MK_ flags include a button
  // being pressed and exclude one being released.
  setKey(s.asyncKeyState, buttonKey(button), isDown);
  deliverMouse(buttonMessage(button, isDown), p, buttonKey(button), isDown);
}

void injectKey(int vk, bool isDown) {
  UserState& s = state();
  const bool wasDown = down(s.asyncKeyState, vk);
  setKey(s.asyncKeyState, vk, isDown);
  // On the Alt release, asyncKeyState has already cleared Alt, so the vk check keeps that release
  // a system key.
  const bool alt = down(s.asyncKeyState, VK_MENU) || (vk == VK_MENU && !isDown);
  const bool ctrl = down(s.asyncKeyState, VK_CONTROL);
  // With neither a focus nor an active window, the key only updates keyState and no message is
  // posted.
  if (!window(s.focus) && !window(s.active)) {
    applyKeyTransition(vk, isDown);
    return;
  }
  // Alt without Ctrl makes a system key, and so does F10 alone.
  const bool sys = (alt && !ctrl) || vk == VK_F10;
  // The lParam is a repeat count of 1, the scan code from bit 16, and the Alt context bit.
  DWORD lp = 1u | (scanCodeFor(vk) << 16);
  if (alt && !ctrl) lp |= kKeyAltContext;
  // Bit 30 is the previous state, so a repeated down sets it. A release sets both bit 30 and the
  // transition bit 31.
  if (wasDown) lp |= 1u << 30;
  if (!isDown) lp |= (1u << 30) | (1u << 31);
  // The window is chosen when a task takes the key (queue.cpp).
  postKeyInput(isDown ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk), static_cast<LPARAM>(static_cast<LONG>(lp)), vk,
               isDown, sys);
}

// The event runs later from the clock, not now.
void injectAt(TimeMs due, std::function<void()> event) { clock().schedule(due, std::move(event)); }

void click(POINT screen, MouseButton button) {
  injectMouseButton(button, true, screen);
  // Two clicks in a row at one point on a CS_DBLCLKS window, within the double-click time, give a
  // double click on the second press.
  injectMouseButton(button, false, screen);
}

void pressKey(int vk) {
  injectKey(vk, true);
  injectKey(vk, false);
}

namespace {

int keyByName(const std::string& name) {
  static const std::map<std::string, int> names = {
      {"ctrl", VK_CONTROL}, {"control", VK_CONTROL}, {"shift", VK_SHIFT},   {"alt", VK_MENU},
      {"enter", VK_RETURN}, {"return", VK_RETURN},   {"esc", VK_ESCAPE},    {"escape", VK_ESCAPE},
      {"tab", VK_TAB},      {"space", VK_SPACE},     {"backspace", VK_BACK}, {"insert", VK_INSERT},
      {"ins", VK_INSERT},   {"delete", VK_DELETE},   {"del", VK_DELETE},    {"home", VK_HOME},
      {"end", VK_END},      {"pageup", VK_PRIOR},    {"pagedown", VK_NEXT}, {"left", VK_LEFT},
      {"right", VK_RIGHT},  {"up", VK_UP},           {"down", VK_DOWN},     {"plus", VK_ADD},
      {"add", VK_ADD},      {"minus", VK_SUBTRACT},  {"subtract", VK_SUBTRACT}, {"break", VK_CANCEL},
  };
  auto it = names.find(name);
  if (it != names.end()) return it->second;
  // "f1" to "f12" map by number; "f13" or "f0" give 0. A bare "f" falls through to the
  // single-character case and gives the F key.
  if (name.size() >= 2 && name[0] == 'f' && std::isdigit(static_cast<unsigned char>(name[1]))) {
    const int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 12) return VK_F1 + n - 1;
  }
  if (name.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    // Letters and digits use their upper-case code as the virtual key.
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    // Other single characters take the first table entry that types them unshifted, so "+" gives a
    // key even though it is also the chord separator.
    for (const auto& k : kKeys)
      if (k.plain == name[0]) return k.vk;
  }
  return 0;
}

}  // namespace

bool pressChord(const std::string& chord) {
  std::vector<int> keys;
  std::string part;
  for (std::size_t i = 0; i <= chord.size(); ++i) {
    // A '+' splits parts only after a non-empty part, so "ctrl++" parses as "ctrl" and "+". The
    // end of the string always flushes a part, so an empty chord or a trailing '+' looks up an
    // empty name and returns false.
    if (i == chord.size() || (chord[i] == '+' && !part.empty())) {
      std::string lower;
      for (char c : part) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const int vk = keyByName(lower);
      // The whole chord is parsed before any key is sent, so an unknown name injects nothing.
      if (!vk) return false;
      keys.push_back(vk);
      part.clear();
    } else {
      part += chord[i];
    }
  }
  if (keys.empty()) return false;
  for (int vk : keys) injectKey(vk, true);
  // Keys are released in reverse order, so "ctrl+shift+a" lets go of A, then Shift, then Ctrl.
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) injectKey(*it, false);
  return true;
}

void typeText(const std::string& text) {
  for (char ch : text) {
    int vk = 0;
    bool shift = false;
    for (const auto& k : kKeys) {
      // The keypad entries, VK_NUMPAD0 to VK_DIVIDE by code, are skipped, so digits and operators
      // type through the main block.
      if (k.vk >= VK_NUMPAD0 && k.vk <= VK_DIVIDE) continue;  // the main block first
      if (k.plain == ch) {
        vk = k.vk;
        break;
      }
      // A character found only as a shifted glyph is typed with Shift held: "!" gives Shift down,
      // then the 1 key down and up, then Shift up.
      if (k.shifted == ch) {
        vk = k.vk;
        shift = true;
        break;
      }
    }
    // A character that no key types, such as a newline, is skipped.
    if (!vk) continue;
    if (shift) injectKey(VK_SHIFT, true);
    pressKey(vk);
    if (shift) injectKey(VK_SHIFT, false);
  }
}

}  // namespace px::user

using namespace px::user;

BOOL TranslateMessage(const MSG* msg) {
  // Only key-down messages are translated, and keys that type nothing return FALSE.
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  UserState& s = state();
  // The modifiers come from the synchronous keyState, as it was when this message was taken, not
  // from the asynchronous state.
  const bool shift = (s.keyState[VK_SHIFT] & 0x80) != 0;
  const bool ctrl = (s.keyState[VK_CONTROL] & 0x80) != 0;
  const bool caps = (s.keyState[VK_CAPITAL] & 0x01) != 0;
  const int ch = charForKey(msg->wParam, shift, ctrl, caps);
  if (ch == 0) return FALSE;
  Window* w = window(msg->hwnd);
  if (!w) return FALSE;
  // The character is posted at the front of the queue, so it arrives before any later input. It
  // keeps the key message's lParam.
  postFront(w, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(ch), msg->lParam);
  return TRUE;
}

int GetKeyState(int vk) {
  const BYTE b = state().keyState[vk & 0xFF];
  // A down key gives 0xFF80, which is negative as a 16-bit value, and bit 0 carries the toggle.
  // Example: byte 0x81 gives 0xFF81, which is -127.
  return static_cast<std::int16_t>(((b & 0x80) ? 0xFF80 : 0) | (b & 0x01));
}

int GetAsyncKeyState(int vk) {
  const BYTE b = state().asyncKeyState[vk & 0xFF];
  // This reads the asynchronous table, which changes as soon as input is injected, and reports
  // only the down bit.
  return static_cast<std::int16_t>((b & 0x80) ? 0x8000 : 0);
}

void GetKeyboardState(BYTE* keys) {
  if (keys) std::copy(std::begin(state().keyState), std::end(state().keyState), keys);
}

void SetKeyboardState(const BYTE* keys) {
  // The caller must pass 256 bytes.
  if (keys) std::copy(keys, keys + 256, state().keyState);
}

UINT MapVirtualKey(UINT code, UINT mapType) {
  switch (mapType) {
    case 0: return scanCodeFor(code);
    case 1:
      for (const auto& k : kKeys)
        if (k.scan == code) return static_cast<UINT>(k.vk);
      return 0;
    case 2: {
      const int ch = charForKey(code, false, false, false);
      // The mapping is the unshifted character with letters in upper case: 'a' becomes 'A'.
      return static_cast<UINT>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    }
    default: return 0;
  }
}

void GetCursorPos(POINT* point) {
  if (point) *point = state().cursor;
}

// The move goes through injectMouseMove, so it is clipped and sends WM_MOUSEMOVE like a real move.
void SetCursorPos(int x, int y) { injectMouseMove(POINT{x, y}); }

void ClipCursor(const RECT* rect) {
  UserState& s = state();
  // A null rectangle removes the clip without moving the cursor.
  s.cursorClipped = rect != nullptr;
  if (rect) {
    s.cursorClip = *rect;
    const POINT p = clipped(s.cursor);
    // A cursor outside the new rectangle is moved into it through a real mouse move.
    if (p.x != s.cursor.x || p.y != s.cursor.y) injectMouseMove(p);
  }
}

UINT GetDoubleClickTime() { return state().doubleClickTime_ms; }

// A time of 0 restores 500 ms.
void SetDoubleClickTime(UINT ms) { state().doubleClickTime_ms = ms ? ms : 500; }

void MessageBeep(UINT type) { px::eventLog().add("beep", {{"type", static_cast<int>(type)}}); }
