// What playback, recording and MIDI share inside the transport: their message boxes, the
// quiet-please broadcasts around streaming, and small redraws of the front panel.
#pragma once

#include "platform/core/types.h"

namespace wavedeck::transport_detail {

// The recorder's main window once it exists, else `window`.
HWND MainOr(HWND window);

// A box of playback and MIDI (area 6005) or of recording (area 6006): caption 1001, the given
// place, detail and texts, exclamation style. Answers what ShowMessageById answers.
int ShowPlaybackBox(HWND owner, UINT place, UINT detail, UINT text, UINT text2 = 0);
int ShowRecordingBox(HWND owner, UINT place, UINT detail, UINT text, UINT text2 = 0, UINT style = 48);

// With DisableAnimation on: broadcasts WAVD_IAC 20 and waits for it to be handled; answers
// whether it was sent.
bool SuspendOtherPrograms();
// With DisableAnimation on: posts the WAVD_IAC 19 broadcast.
void ResumeOtherPrograms();

// Has a field or a button of the front panel redrawn.
void RedrawPanelField(HWND window, int field);
void RedrawPanelButton(HWND window, int button);
// The four time digits are painted again from the panel's stored time.
void RedrawPanelTime(HWND window);
// Both level meters go dark: their remembered widths become 0 and they are painted again.
void RedrawLevelMeters(HWND window);
// The next document in open order (wrapping) becomes current and is played.
void PlayNextInList(HWND window);
// The panel's minutes and seconds become 0.
void ResetPanelTime();

}  // namespace wavedeck::transport_detail
