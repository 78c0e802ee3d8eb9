/*
 * Turns SDL2 key reports into two kinds of program input: Windows virtual-key codes and BIOS keys
 * for DOS programs, plus the check for the disk-swap chord. Letters, digits and function keys are
 * computed from ranges that run in the same order on both sides, and every other key is found by a
 * linear search of a constant table, where the first matching row wins. For DOS keys this file
 * only builds the chord text and leaves dosKeyForChord to turn it into a key.
 */
#include "platform/frontend/sdl_keys.h"

#include "platform/frontend/dos_input.h"

#include "platform/user/winuser.h"

#include <array>
#include <string>

namespace px::frontend {

namespace {

// One table row; several SDL keys may share one virtual key, as both Shift keys or both Enter keys
// do.
struct KeyPair {
  SDL_Keycode sdl;
  int vk;
};

// Keys that are neither letters, digits nor function keys (those follow from their ranges).
constexpr std::array kKeys = {
    KeyPair{SDLK_RETURN, VK_RETURN},       KeyPair{SDLK_ESCAPE, VK_ESCAPE},
    KeyPair{SDLK_BACKSPACE, VK_BACK},      KeyPair{SDLK_TAB, VK_TAB},
    KeyPair{SDLK_SPACE, VK_SPACE},         KeyPair{SDLK_MINUS, 0xBD},
    KeyPair{SDLK_EQUALS, 0xBB},            KeyPair{SDLK_LEFTBRACKET, 0xDB},
    KeyPair{SDLK_RIGHTBRACKET, 0xDD},      KeyPair{SDLK_BACKSLASH, 0xDC},
    KeyPair{SDLK_SEMICOLON, 0xBA},         KeyPair{SDLK_QUOTE, 0xDE},
    KeyPair{SDLK_BACKQUOTE, 0xC0},         KeyPair{SDLK_COMMA, 0xBC},
    KeyPair{SDLK_PERIOD, 0xBE},            KeyPair{SDLK_SLASH, 0xBF},
    KeyPair{SDLK_CAPSLOCK, VK_CAPITAL},    KeyPair{SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    KeyPair{SDLK_SCROLLLOCK, VK_SCROLL},   KeyPair{SDLK_PAUSE, VK_PAUSE},
    KeyPair{SDLK_INSERT, VK_INSERT},       KeyPair{SDLK_DELETE, VK_DELETE},
    KeyPair{SDLK_HOME, VK_HOME},           KeyPair{SDLK_END, VK_END},
    KeyPair{SDLK_PAGEUP, VK_PRIOR},        KeyPair{SDLK_PAGEDOWN, VK_NEXT},
    KeyPair{SDLK_LEFT, VK_LEFT},           KeyPair{SDLK_RIGHT, VK_RIGHT},
    KeyPair{SDLK_UP, VK_UP},               KeyPair{SDLK_DOWN, VK_DOWN},
    KeyPair{SDLK_LSHIFT, VK_SHIFT},        KeyPair{SDLK_RSHIFT, VK_SHIFT},
    KeyPair{SDLK_LCTRL, VK_CONTROL},       KeyPair{SDLK_RCTRL, VK_CONTROL},
    KeyPair{SDLK_LALT, VK_MENU},           KeyPair{SDLK_RALT, VK_MENU},
    KeyPair{SDLK_KP_DIVIDE, VK_DIVIDE},    KeyPair{SDLK_KP_MULTIPLY, VK_MULTIPLY},
    KeyPair{SDLK_KP_MINUS, VK_SUBTRACT},   KeyPair{SDLK_KP_PLUS, VK_ADD},
    KeyPair{SDLK_KP_ENTER, VK_RETURN},     KeyPair{SDLK_KP_PERIOD, VK_DECIMAL},
    KeyPair{SDLK_KP_0, VK_NUMPAD0},        KeyPair{SDLK_KP_1, VK_NUMPAD0 + 1},
    KeyPair{SDLK_KP_2, VK_NUMPAD0 + 2},    KeyPair{SDLK_KP_3, VK_NUMPAD0 + 3},
    KeyPair{SDLK_KP_4, VK_NUMPAD0 + 4},    KeyPair{SDLK_KP_5, VK_NUMPAD0 + 5},
    KeyPair{SDLK_KP_6, VK_NUMPAD0 + 6},    KeyPair{SDLK_KP_7, VK_NUMPAD0 + 7},
    KeyPair{SDLK_KP_8, VK_NUMPAD0 + 8},    KeyPair{SDLK_KP_9, VK_NUMPAD0 + 9},
};

}  // namespace

int virtualKeyForSdlKey(SDL_Keycode key) {
  // SDL reports a letter key as its lower-case character and virtual keys use the upper-case one,
  // so the offset carries over: SDLK_c gives 'A' + 2, which is 'C'.
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  // F1 to F12 run in order on both sides, so F5 gives VK_F1 + 4.
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
  for (const auto& k : kKeys)
    if (k.sdl == key) return k.vk;
  // Reached by keys outside the ranges and the table, such as F13.
  return 0;
}

namespace {

struct DosKeyName {
  SDL_Keycode sdl;
  const char* name;   // as dosKeyForChord knows it
};

constexpr std::array kDosKeyNames = {
    DosKeyName{SDLK_RETURN, "enter"},   DosKeyName{SDLK_KP_ENTER, "enter"},  DosKeyName{SDLK_ESCAPE, "esc"},
    DosKeyName{SDLK_BACKSPACE, "backspace"}, DosKeyName{SDLK_TAB, "tab"}, DosKeyName{SDLK_UP, "up"},
    DosKeyName{SDLK_DOWN, "down"},      DosKeyName{SDLK_LEFT, "left"},       DosKeyName{SDLK_RIGHT, "right"},
    DosKeyName{SDLK_HOME, "home"},      DosKeyName{SDLK_END, "end"},         DosKeyName{SDLK_PAGEUP, "pageup"},
    DosKeyName{SDLK_PAGEDOWN, "pagedown"}, DosKeyName{SDLK_INSERT, "insert"}, DosKeyName{SDLK_DELETE, "delete"},
};

}  // namespace

// Named keys come first: Enter, Esc, Tab and Backspace have keycodes below 32 and would otherwise
// be turned away at the printable check. Modifiers are ignored for them.
std::optional<DosKey> dosKeyForSdlKey(const SDL_Keysym& key) {
  for (const auto& k : kDosKeyNames)
    if (k.sdl == key.sym) return dosKeyForChord(k.name);
  // Only F1 to F10; F11 and F12 fall through and are refused as not printable. F3 gives the chord
  // "f3".
  if (key.sym >= SDLK_F1 && key.sym <= SDLK_F10) return dosKeyForChord("f" + std::to_string(key.sym - SDLK_F1 + 1));
  // What remains must be printable ASCII; SDL reports the unshifted character, so Shift+a arrives
  // as 'a' with the Shift modifier.
  if (key.sym < 32 || key.sym > 126) return std::nullopt;
  std::string chord(1, static_cast<char>(key.sym));
  if (key.mod & KMOD_CTRL) chord = "ctrl+" + chord;
  // The Shift prefix goes on outside the Ctrl one, so Ctrl+Shift+a becomes "shift+ctrl+a"; Alt is
  // not looked at.
  if (key.mod & KMOD_SHIFT) chord = "shift+" + chord;
  return dosKeyForChord(chord);
}

// KMOD_CTRL covers either Ctrl key, and no other modifier is checked, so Ctrl+Shift+F4 counts too.
bool isSwapDiskKey(const SDL_Keysym& key) { return key.sym == SDLK_F4 && (key.mod & KMOD_CTRL) != 0; }

}  // namespace px::frontend
