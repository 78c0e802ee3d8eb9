// Menu bars: their layout and drawing inside the frame, and tracking them from the keyboard
// (Alt, F10, Alt+letter), from a click on the bar, and the system menu from Alt+Space.
#pragma once

#include "platform/user/winuser.h"

#include <vector>

namespace px::user {

// The bar items of a window's menu, in screen coordinates.
std::vector<RECT> menuBarItemRects(HWND hwnd);
// Draws the bar's items into `bar` (window DC coordinates); the frame painter calls it.
void paintMenuBar(HWND hwnd, HDC hdc, const RECT& bar);
// DefWindowProc's menu keys, the menu bar's hit test and clicks, SC_KEYMENU and SC_MOUSEMENU;
// true (with the message's result) when handled.
bool defaultMenuMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
// The queue calls this for every key message a task takes: a key down other than Alt between
// Alt's down and up keeps Alt's release from entering the menu bar.
void keyTaken(const MSG& msg);
// Makes the frame painter draw menu bars (SetMenu calls it).
void installMenuBarPainter();
// DestroyWindow calls this: a window's menu bar and system menu go with it.
void menusWindowDestroying(HWND hwnd);

}  // namespace px::user
