// The panel's displays: the six LED digits with their label (the caption while iconic), the
// green title line with the disc title, a description or the row of track numbers, the
// program being entered, and the one-second digit animation that starts shuffle play.
#pragma once

#include "platform/core/types.h"

namespace discdeck {

// The two fonts and the digit cell of the track-number row (window creation), and their end.
void CreateDisplayFonts(HWND window);
void DeleteDisplayFonts();

// number, minutes, seconds on the LEDs (or in the caption while iconic).
void ShowTrackTime(HWND window, int number, int minutes, int seconds);
// Digit 0-9 at place 0-5; other digits draw nothing.
void DrawLedDigit(HWND window, int digit, int place);
// Reads the position and shows it by the time mode.
void ShowTimeDisplay(HWND window);
// The track number with 00:00 on the LEDs.
void ShowTrackStart(HWND window);
// The current mode's label, right-aligned in cyan; DrawLabelText draws another.
void DrawTimeModeLabel(HWND window);
void DrawLabelText(HWND window, const char* text);
// The label area blacked out, then the current mode's label, or the program entry's label
// "TOTAL  TIME" (the count and total time of the entered tracks).
void RedrawTimeModeLabel(HWND window);
void DrawEntryLabel(HWND window);
// The title line: the description of `track`, or (track 0) the disc title; an empty or
// "Untitled" text shows the row of track numbers.
void DrawTitleLine(HWND window, int track);
void DrawTitleText(HWND window, const char* text);
void ClearTitleLine(HWND window);
void DrawTrackNumberRow(HWND window);
void DrawProgramEntryList(HWND window);
// Random digits in the six places for one second.
void AnimateShuffleDigits(HWND window);

// The values last shown on the LEDs.
struct LedValues {
  int number = 1, minutes = 0, seconds = 0;
};
LedValues& shownLeds();

}  // namespace discdeck
