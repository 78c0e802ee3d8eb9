// A sampling rate as kilohertz text and back, as the recorder's dialogs and panel show it.
#pragma once

#include "platform/core/types.h"

#include <string>

namespace wavedeck {

// The whole kilohertz (a single digit after a blank), ".", then rate mod 1000 as exactly three
// digits: 11025 "11.025", 8000 " 8.000", 192000 "192.000".
std::string FormatKHz(DWORD rate);

// Kilohertz text to a rate in Hz: leading blanks and zeros skipped, an optional '-', digits, an
// optional point followed by digits only (cut or padded to three). Bad text, an empty text and
// a number that does not fit 32 bits give 0. "22.05" 22050, "48" 48000, "-5" -5000.
LONG ParseKHz(const char* text);

}  // namespace wavedeck
