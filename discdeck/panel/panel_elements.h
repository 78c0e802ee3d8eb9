// The panel's pictures as the player draws them: the 59 elements loaded at start, the 14
// tray and door frames loaded only while drawn, and the sign bookkeeping the transport uses.
#pragma once

#include "platform/core/types.h"

#include <string_view>

namespace discdeck {

struct PanelElement {
  std::string_view name;
  int width, height, x, y;
};

inline constexpr int kPanelElementCount = 59;
inline constexpr int kTrayFrameCount = 14;
inline constexpr int kPanelWidth = 577;
inline constexpr int kPanelHeight = 149;

// The elements by index, as the panel table gives them.
const PanelElement& panelElement(int index);
const PanelElement& trayFrame(int index);

// Element indices the core draws.
inline constexpr int ELEM_BACKGROUND = 0;
inline constexpr int ELEM_PLAY_UP = 1;
inline constexpr int ELEM_SKIP_FORWARD_UP = 11;
inline constexpr int ELEM_SKIP_BACK_UP = 13;
inline constexpr int ELEM_PLAY_LIT = 21;
inline constexpr int ELEM_PROGRAM_SIGN = 24;
inline constexpr int ELEM_PLAY_SIGN = 25;
inline constexpr int ELEM_INTRO_SIGN = 38;
inline constexpr int ELEM_SHUFFLE_SIGN = 39;
inline constexpr int ELEM_ENTRY_SIGN = 40;
inline constexpr int ELEM_PAUSE_SIGN = 41;
inline constexpr int ELEM_LED_O = 42;
inline constexpr int ELEM_LED_LABEL_FIRST = 46;

// Loads the 59 elements; 0 (with nothing kept) when one is missing.
BOOL LoadPanelBitmaps(HINSTANCE instance);
// Deletes the loaded elements (also those loaded before a failure).
void FreePanelBitmaps();
// Copies element `index` to its place (a window DC is taken when `dc` is 0).
void DrawPanelElement(HWND window, HDC dc, int index);
// Copies element `index` to (x, y) instead of its own place (the LED digits).
void DrawPanelElementAt(HWND window, int index, int x, int y);
// Copies a piece of element `index` (w x h from sourceX, sourceY) to (x, y).
void DrawPanelElementPart(HWND window, HDC dc, int index, int sourceX, int sourceY, int width, int height, int x, int y);
// Loads tray or door frame `index`, copies it to its place and frees it.
void DrawTrayFrame(HWND window, int index);
// Fills the rectangle (right and bottom exclusive) with black.
void BlackOut(HWND window, int left, int top, int right, int bottom);
// Draws a sign and remembers that it is shown, so that ClearModeSigns takes it away again:
// the mode signs (program, intro, shuffle, program entry) and the play and pause signs.
void ShowSign(HWND window, int element);
// Blacks out the shown mode, play and RP signs; with `setNormal`, the normal play mode.
void ClearModeSigns(HWND window, BOOL setNormal);
// Normal play mode, the play sign gone, the play and skip buttons released.
void ResetPlayMode(HWND window);
// The window's picture (WM_PAINT).
void PaintPanel(HWND window);

// Which signs are shown.
struct PanelSigns {
  BOOL ModeSignShown = 0;
  BOOL PlaySignShown = 0;
  BOOL RpSignShown = 0;
  BOOL ButtonDown = 0;
};
PanelSigns& panelSigns();

}  // namespace discdeck
