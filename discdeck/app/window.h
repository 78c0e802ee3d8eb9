// The player's main window: its class, procedure and the pieces other parts reach.
#pragma once

#include "platform/core/types.h"

namespace discdeck {

LRESULT ZVCDWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HWND CreatePlayerWindow(int show);
// The panel menu's popup (the loaded menu's first popup), 0 before the window exists.
HMENU PanelPopupMenu();
// Carries out a close the window was asked for (IAC_CLOSE, SC_CLOSE, WM_CLOSE): the message
// loop calls it between messages, where no dialog, box or menu loop of the player runs.
void CarryOutRequestedClose();

// Modal state around the About box and the Edit dialogs: the host hears 15 on the first
// entry and 16 when the last one leaves.
void EnterModalState(HWND window);
void LeaveModalState(HWND window);

// Settings in PX-4100.INI [CD Player]. Writing: false when the file did not take them.
void ReadIniSettings();
bool WriteIniSettings();

// The About box (command 305).
void ShowAboutBox(HWND window);

}  // namespace discdeck
