// Input as the front ends and tests deliver it: mouse and keyboard events at screen points,
// routed as Windows 3.1 routes them (capture, hit testing, activation, double clicks).
#pragma once

#include "platform/core/clock.h"
#include "platform/user/winuser.h"

#include <string>

namespace px::user {

// The context bit of a key message's lParam: Alt was held.
inline constexpr DWORD kKeyAltContext = 1u << 29;

enum class MouseButton { Left, Right, Middle };

void injectMouseMove(POINT screen);
void injectMouseButton(MouseButton button, bool down, POINT screen);
void injectKey(int vk, bool down);
// Enters the event when the clock reaches `due` (also by the 1 ms read steps of a busy wait).
void injectAt(TimeMs due, std::function<void()> event);

// Convenience for tests and scripts.
void click(POINT screen, MouseButton button = MouseButton::Left);
void pressKey(int vk);                      // down and up
// A key chord as scripts write it: "ctrl+o", "alt+f4", "shift+insert", "enter", "f1", "a".
// False when a part is not a known key name.
bool pressChord(const std::string& chord);
void typeText(const std::string& text);     // each character through its key (US layout)

// The character a key gives on the US layout with the given shift states (0: none).
int charForKey(int vk, bool shift, bool ctrl, bool capsLock);
UINT scanCodeFor(int vk);

}  // namespace px::user
