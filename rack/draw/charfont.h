// The 5 by 8 dot-matrix font of the displays: 221 glyphs of 8 bytes for the character codes 32
// to 252 (Windows Latin-1), glyph of code c at byte (c - 32) * 8. A byte is one row, top row
// first; bit 4 is the leftmost of the five columns, bit 0 the rightmost, bits 5-7 are 0.
#pragma once

#include <array>
#include <cstddef>

namespace rack {

inline constexpr int kFirstFontCode = 32;
inline constexpr int kLastFontCode = 252;
inline constexpr std::size_t kGlyphRows = 8;
inline constexpr std::size_t kCharfontBytes = (kLastFontCode - kFirstFontCode + 1) * kGlyphRows;  // 1768

extern const std::array<unsigned char, kCharfontBytes> charfont;

// The 8 rows of the glyph of `code`; codes outside 32..252 give the blank glyph.
const unsigned char* glyphOf(unsigned char code);

}  // namespace rack
