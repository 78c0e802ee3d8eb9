// The panel's displays: the LED time, the title line and the shuffle digits. Drawn by the
// panel displays; until they are there these calls draw nothing (the shuffle digits still
// take their second on the clock).
#pragma once

#include "platform/core/types.h"

namespace discdeck {

// Refreshes the time display (the caption while iconic).
void ShowTimeDisplay(HWND window);
// The track number with 00:00 on the LEDs.
void ShowTrackStart(HWND window);
// The title line: the description of `track`, or (track 0) the disc title; nullptr clears it.
void DrawTitleLine(HWND window, int track);
void ClearTitleLine(HWND window);
// Random digits for one second.
void AnimateShuffleDigits(HWND window);
// The time-mode label.
void DrawTimeModeLabel(HWND window, const char* label);

}  // namespace discdeck
