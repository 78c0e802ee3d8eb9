// Positions and lengths of wave documents as the user reads them: samples, minutes:seconds.
// milliseconds or minutes:seconds:frames, by the time format of the recorder's settings, and
// the Preferences dialog (TIMEFORMAT) that sets the format, the SMPTE frame rate and the three
// behaviour flags.
#pragma once

#include "platform/core/types.h"

namespace wavedeck {

// String ids of the two time texts.
inline constexpr UINT IDS_TIME_MSM = 1044;    // "%02d:%02d.%03d"
inline constexpr UINT IDS_TIME_SMPTE = 1052;  // "%02d:%02d:%02d"
inline constexpr UINT IDS_INVALID_FRAME_RATE = 2036;

// Controls of TIMEFORMAT.
inline constexpr int IDC_TIME_MSM = 301;
inline constexpr int IDC_TIME_SMPTE = 302;
inline constexpr int IDC_TIME_SAMPLES = 303;
inline constexpr int IDC_SMPTE_24 = 201;
inline constexpr int IDC_SMPTE_25 = 202;
inline constexpr int IDC_SMPTE_30 = 203;
inline constexpr int IDC_SMPTE_USER = 204;
inline constexpr int IDC_USER_FRAME_RATE = 210;
inline constexpr int IDC_DISABLE_ANIMATION = 220;
inline constexpr int IDC_SILENT_PLAY = 221;
inline constexpr int IDC_PLAY_LIST = 222;

inline constexpr char kTimeFormatDialogName[] = "TIMEFORMAT";

// The text of a frame position or count at `rate` in the current time format, in a buffer of
// the running copy that the next call overwrites. Arithmetic is 32-bit with truncating
// division; a rate of 0 shows zero time (the samples format still shows the number), and a
// time format outside 301-303 formats as 301.
const char* FormatSamplePosition(LONG position, DWORD rate);

// The number of decimal digits of `value` (0 for 0).
int CountDigits(LONG value);

// Width in pixels of a right-aligned readout field in `dc`'s font: in the time formats the
// format text printed with three zeros, in the samples format as many zeros as the document's
// length in frames has digits; 4 pixels more in both.
int ReadoutFieldWidth(HDC dc, LONG documentFrames);

// Command 1073: runs TIMEFORMAT; after OK with a document open, the edit view is redrawn.
// Answers 1.
int RunPreferencesDialog();
BOOL TIMEFORMATDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);


}  // namespace wavedeck
