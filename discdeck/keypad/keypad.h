// The drawer's keypad: digits, +10 and PGM. Outside program entry a number picks and plays
// a track; in entry it is appended to the keypad program, which PGM, play, program play or
// stop store for the disc.
#pragma once

#include "platform/core/types.h"

namespace discdeck {

void OnKeypadCommand(HWND window, WORD command);
void AddProgramTrack(HWND window, int track);
// The position of `track` in the program (also made the order index), or -1.
int FindProgramEntry(int track);

}  // namespace discdeck
