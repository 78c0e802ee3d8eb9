// The orderly end of the recorder: the main window's WM_DESTROY, the end of the Windows
// session, and the host's close. Devices are always stopped and waited for before any
// document, buffer or transfer block is freed.
#pragma once

#include "platform/core/types.h"

namespace wavedeck {

// Stops wave output, wave input (a take already recorded is merged first) and the MIDI
// sequencer at once, waiting for every header to come back, and closes the devices.
void StopDevicesSynchronously();

// Devices stopped, then every document closed without questions.
void CloseEverythingWithoutQuestions();

// WM_ENDSESSION with the session ending: devices stopped, documents closed, settings written,
// the wave store freed (its temporary files go with it).
void OnSessionEnding(HWND window);

// WM_DESTROY of the main window: the shutdown steps in order, ending with the quit message.
void OnDestroyMainWindow(HWND window);

}  // namespace wavedeck
