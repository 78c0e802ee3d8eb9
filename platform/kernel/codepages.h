// The two code pages of the suite: Windows-1252 (the ANSI code page of the Windows programs)
// and 437 (the OEM code page of DOS and its text screen), with their case rules and the
// conversions between them and to UTF-8 (for the front end and the logs).
//
// OEM <-> ANSI conversion goes through Unicode: a character present in both code pages maps
// exactly, so such characters survive a round trip; ASCII (0x00-0x7F) is the identity both
// ways. A character with no equivalent takes a best fit (accents dropped: 'À' -> 'A'; quotes,
// dashes and box-drawing lines to their ASCII shapes; '§' and '¶' to the DOS glyphs 0x15 and
// 0x14) or, failing that, '?'. The five bytes Windows-1252 leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become '?' in OEM and U+FFFD in UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace px {

// Windows-1252 case rules: ASCII, the Latin-1 letters, and Š/š, Œ/œ, Ž/ž, Ÿ/ÿ. Letters
// without a partner in the code page (ß, µ, ƒ, ª, º) are lower case and map to themselves.
unsigned char cp1252Upper(unsigned char c);
unsigned char cp1252Lower(unsigned char c);
bool cp1252IsAlpha(unsigned char c);
bool cp1252IsUpper(unsigned char c);
bool cp1252IsLower(unsigned char c);

// Upper-cased copy / comparison without regard to case, by the rules above.
std::string cp1252UpperCase(std::string_view text);
bool cp1252EqualNoCase(std::string_view a, std::string_view b);

unsigned char oemToAnsi(unsigned char c);
unsigned char ansiToOem(unsigned char c);

// Unicode code point of a byte (U+FFFD for the undefined 1252 bytes).
char32_t cp1252ToUnicode(unsigned char c);
char32_t cp437ToUnicode(unsigned char c);

enum class Cp437Controls {
  AsControls,  // 0x00-0x1F and 0x7F stay control characters (file and pipe text)
  AsGlyphs     // shown as the screen draws them: ☺ ☻ ♥ ... ⌂ (cells of the text screen)
};

std::string cp1252ToUtf8(std::string_view text);
std::string cp437ToUtf8(std::string_view text, Cp437Controls controls = Cp437Controls::AsControls);
// UTF-8 (typed text, scripts) to Windows-1252; characters outside it become a best fit or
// '?', malformed sequences '?'.
std::string utf8ToCp1252(std::string_view text);

void appendUtf8(std::string& out, char32_t code_point);

}  // namespace px
