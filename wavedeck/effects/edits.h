// The whole-range edits of the Edit menu that the effects component carries out: Mute, Retain,
// Trim Silence and Insert Silence (with the silence writer Echo shares), Split, Merge, Mix and
// Cross Fade (new documents out of open ones), and Convert To.
#pragma once

#include "platform/core/types.h"
#include "platform/mmsystem/wave.h"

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

// --- Convert To ---
// The format CONVERTTO chose (starts as a copy of the document's).
PCMWAVEFORMAT& ConvertTarget();
// Converts the current document to ConvertTarget(); 0 when it failed or nothing changed (the
// undo state is dropped then).
BOOL ConvertTo();
// The passes, each from a source read whole into a new destination of the right length:
// rate (nearest lower source frame), sample size, channel count.
BOOL ConvertRate(UINT dest, UINT src);
BOOL ConvertBits(UINT dest, UINT src);
BOOL ConvertChannels(UINT dest, UINT src);
void MonoToStereo8(BYTE* dest, const BYTE* src, DWORD n);
void MonoToStereo16(std::int16_t* dest, const std::int16_t* src, DWORD n);
// Each output sample left / 2 + right / 2, each halving truncated toward zero.
void StereoToMono16(std::int16_t* dest, const std::int16_t* src, DWORD n);

// --- Dialogs ---
BOOL CONVERTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL INSERTSILENCESAMPLEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL INSERTSILENCETIMEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL INSERTSILENCESMPTEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace wavedeck
