// The transport commands of the main window: Play (101), Stop (102), Pause and resume (103),
// Record (106) and Stop recording (107), on wave and MIDI documents.
#pragma once

#include "platform/core/types.h"

namespace wavedeck {

inline constexpr WPARAM CMD_PLAY = 101;
inline constexpr WPARAM CMD_STOP = 102;
inline constexpr WPARAM CMD_PAUSE = 103;
inline constexpr WPARAM CMD_RECORD = 106;
inline constexpr WPARAM CMD_STOP_RECORDING = 107;
inline constexpr WPARAM CMD_EXIT = 1060;

void OnPlayCommand(HWND window);
void OnStopCommand(HWND window);
void OnPauseCommand(HWND window);
void OnRecordCommand(HWND window);
void OnStopRecordingCommand(HWND window);

}  // namespace wavedeck
