// Speed (3080) and Pitch (3060): the splice of segments of a hundred-and-twentieth of a second.
#pragma once

#include "platform/core/types.h"

#include <cstdint>

namespace wavedeck {

// Settings -9..9: Speed below 0 faster (shorter), above 0 slower (longer); Pitch above 0
// higher, below 0 lower. 0 does nothing (and keeps the undo state).
BOOL ChangeSpeed(std::int16_t setting);
BOOL ChangePitch(std::int16_t setting);

// The routines with their parameter a (0..8) as the settings give it.
BOOL SpeedFaster(WORD a);
BOOL SpeedSlower(WORD a);
BOOL PitchHigher(WORD a);
BOOL PitchLower(WORD a);

// The current document when Speed or Pitch can work on it, or -1 after the refusal box (a
// format sample code does not take, a rate below 120 Hz, whose segment would be empty, or one
// whose segment is longer than a transfer block).
int SpliceDocument();

// The change of a range of `length` frames that the Speed dialog shows for a setting.
LONG SpeedLengthChange(LONG length, DWORD segment, std::int16_t setting);

BOOL FASTERSLOWERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL HIGHERLOWERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace wavedeck
