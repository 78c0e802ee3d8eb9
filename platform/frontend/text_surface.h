// The BIOS 80 x 25 text screen shown on the 640 x 480 screen: each cell 8 x 16 pixels in its
// attribute's colours (the 16 colours of the PC text mode), the character drawn from code page
// 437 through the platform's fixed-pitch face. The cells fill the top 400 rows.
#pragma once

#include "platform/dos/textscreen.h"
#include "platform/gdi/surface.h"

#include <string>
#include <vector>

namespace px::frontend {

inline constexpr int kCellWidth_px = 8;
inline constexpr int kCellHeight_px = 16;

// The colour of a text-mode colour number (0..15).
gdi::Pixel textModeColour(int colour);

// Draws every cell of `screen` onto `surface`.
void paintTextScreen(const dos::TextScreen& screen, gdi::Surface& surface);

// While a DOS program has run on this machine, draws the console onto the platform's screen
// (at once when the cells changed since the last call).
void showDosConsole();

// The console's rows as UTF-8 text (code page 437 shown as Unicode), for expect-text; empty
// when no DOS program has run.
std::vector<std::string> dosConsoleRows();

}  // namespace px::frontend
