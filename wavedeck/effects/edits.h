// The whole-range edits of the Edit menu that the effects component carries out: Mute, Retain,
// Trim Silence and Insert Silence (with the silence writer Echo shares), Split, Merge, Mix and
// Cross Fade (new documents out of open ones), and Convert To.
#pragma once

#include "platform/core/types.h"

#include <cstdint>

namespace wavedeck {

// Error area of the silence edits' boxes.
inline constexpr UINT AREA_SILENCE = 6012;

inline constexpr UINT IDS_DATA_TOO_COMPLEX = 2032;
inline constexpr UINT IDS_USE_SMALLER_SEGMENT = 2033;
inline constexpr UINT IDS_INVALID_SILENCE_LENGTH = 2037;
inline constexpr UINT IDS_LENGTH_ILLEGAL = 2058;

// Runs the edit command `command` (2060-2130) on the current document; 1 when something changed
// (the caller then adjusts the document's position and selection).
int RunEditCommand(HWND window, UINT command);

// --- Silence (128 in 8-bit data, 0 in 16-bit data, in every channel) ---
// Writes `count` frames of silence into the buffer from frame `first` (opens and closes it).
BOOL FillSilence(UINT buffer, DWORD first, DWORD count);
BOOL MuteSelection();
BOOL RetainSelection();
BOOL TrimSilence();
// Inserts the remembered silence length behind the cursor (no dialog).
BOOL InsertSilence();
// Whether every character is a decimal digit (true for an empty text).
bool IsAllDigits(const char* text);

// --- Dialogs ---
BOOL INSERTSILENCESAMPLEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL INSERTSILENCETIMEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL INSERTSILENCESMPTEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace wavedeck
