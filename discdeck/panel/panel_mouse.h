// The panel's mouse, keyboard-move and help: press tests in the panel's order, release,
// the seek and volume repeats, dragging (or the host's drag), double clicks and F1 areas.
#pragma once

#include "platform/core/types.h"

namespace discdeck {

struct PanelMouse {
  int PressedElement = 0;       // the pressed picture drawn (its released one is the element
                                // before it), 0 = none
  POINT PressPoint{};
  BOOL LeftButtonDown = 0;
  BOOL MouseMoved = 0;
  BOOL StartupDragGuard = 0;
  BOOL SeekRepeatActive = 0;
  BOOL VolumeRepeatActive = 0;
  BOOL VolumeUpHeld = 0;
  BOOL VolumeDownHeld = 0;
  BOOL PopupMenuOpen = 0;
  POINT MenuPoint{};
  POINT DragRect{};             // the focus rectangle's corner on the screen while dragging
};
PanelMouse& panelMouse();

inline constexpr UINT kVolumeRepeatMs = 250;
inline constexpr UINT kSeekRepeatMs = 500;

void OnPanelPress(HWND window, LPARAM lParam);
void OnPanelRelease(HWND window, LPARAM lParam);
void OnPanelMove(HWND window, WPARAM keys, LPARAM lParam);
void OnPanelDoubleClick(HWND window, LPARAM lParam);
void OnSeekRepeat(HWND window);
void OnVolumeRepeat(HWND window);
void OnKeyboardMoveKey(HWND window, WPARAM key);
void StartKeyboardMove(HWND window);
// The help context of the panel area at a client point, 0 when none.
int GetPanelHelpContext(POINT client);
BOOL IsPointOnControl(POINT client, BOOL drawerOpen);
// One step of the CD line's volume (up or down) by the player's own rule.
DWORD VolumeStep(DWORD lineVolume, bool up);

}  // namespace discdeck
