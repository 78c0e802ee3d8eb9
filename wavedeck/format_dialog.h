// The wave format chosen in a dialog: the sampling rate (11.025, 22.05 or 44.1 kHz, or a user
// rate typed in kilohertz), the channels and the sample size. "Create Wave File" (NEW) and
// "Convert To" (CONVERTTO) are this one dialog with different captions.
#pragma once

#include "platform/core/types.h"
#include "platform/mmsystem/wave.h"

namespace wavedeck {

// The messages both dialogs handle alike. WM_INITDIALOG shows `format`; OK checks a user rate
// (2025 for text that is no rate, 2026 outside 5.125 to 48 kHz, the focus back on the rate
// edit) and otherwise writes the choice into `format` (its format tag kept) and ends the
// dialog with 1; Cancel ends it with 0. Answers whether the message was handled.
BOOL WaveFormatDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, PCMWAVEFORMAT& format);

}  // namespace wavedeck
