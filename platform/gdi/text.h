// Pieces of text output shared by TextOut and DrawText.
#pragma once

#include "platform/gdi/font.h"
#include "platform/gdi/paint.h"

#include <string_view>

namespace px::gdi {

// Draws one line with its cell's top-left at (x, y), underlining the character at
// `mnemonic` (npos for none), with the background box when the DC is OPAQUE.
void drawTextLine(const Drawable& d, RealFont& font, int x, int y, std::string_view line, std::size_t mnemonic,
                  const Region& clip);
void logDrawText(const Dc& dc, std::string_view text, const RECT& screenRect);

}  // namespace px::gdi
