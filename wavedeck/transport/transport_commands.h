// The transport commands of the main window: Play (101), Stop (102), Pause and resume (103),
// Record (106) and Stop recording (107), on wave and MIDI documents.
#pragma once

#include "platform/core/types.h"

namespace wavedeck {

void OnPlayCommand(HWND window);
void OnStopCommand(HWND window);
void OnPauseCommand(HWND window);
void OnRecordCommand(HWND window);
void OnStopRecordingCommand(HWND window);

}  // namespace wavedeck
