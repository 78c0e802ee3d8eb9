/*
 * Converts text between code page 437, Windows-1252 and UTF-8, and maps letter case within
 * Windows-1252. Each code page's bytes decode to Unicode through a table. The byte-to-byte
 * OEM/ANSI tables are built once, on first use, by encoding each decoded character in the other
 * page: first as the exact character, then through a short chain of best fits, and otherwise as
 * '?'. UTF-8 output comes from the same decoders, and UTF-8 input is encoded into Windows-1252 by
 * the same search.
 */
#include "platform/kernel/codepages.h"

#include <array>
#include <optional>

namespace px {
namespace {

// A byte with no character decodes to this, and conversionTable turns it into '?'.
constexpr char32_t kNoCharacter = 0xFFFD;

// Code page 437, bytes 0x80-0xFF, as the published chart gives them in Unicode.
constexpr std::array<char32_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// What the text screen draws for the control bytes 0x00-0x1F (0x7F is ⌂).
constexpr std::array<char32_t, 32> kCp437ControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
};
constexpr char32_t kCp437DeleteGlyph = 0x2302;

// Windows-1252, bytes 0x80-0x9F (0xA0-0xFF are Latin-1 itself); 0 = undefined.
constexpr std::array<char32_t, 32> kCp1252C1 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98
};

// Best fits for characters one code page lacks: the replacement is tried in the target.
struct BestFit {
  // The character the target page lacks.
  char32_t from;
  // What to try in its place; it may itself need another fit.
  char32_t to;
};
constexpr BestFit kBestFits[] = {
    {0x201A, ','},    {0x201E, '"'},    {0x2026, '.'},    {0x2020, '+'},    {0x2021, '+'},
    {0x02C6, '^'},    {0x2030, '%'},    {0x0160, 'S'},    {0x2039, '<'},    {0x0152, 'O'},
    {0x017D, 'Z'},    {0x2018, '\''},   {0x2019, '\''},   {0x201C, '"'},    {0x201D, '"'},
    {0x2022, 0x2219}, {0x2013, '-'},    {0x2014, '-'},    {0x02DC, '~'},    {0x0161, 's'},
    {0x203A, '>'},    {0x0153, 'o'},    {0x017E, 'z'},    {0x0178, 'Y'},    {0x00A6, '|'},
    {0x00A7, 0x15},   {0x00A9, 'c'},    {0x00AD, '-'},    {0x00AE, 'r'},    {0x00B3, '3'},
    {0x00B4, '\''},   {0x00B6, 0x14},   {0x00B8, ','},    {0x00B9, '1'},    {0x2310, 0x00AC},
    {0x2261, '='},    {0x2265, '>'},    {0x2264, '<'},    {0x2248, '~'},    {0x2219, 0x00B7},
    {0x207F, 'n'},    {0x2502, '|'},    {0x2551, '|'},    {0x2500, '-'},    {0x2550, '-'},
};

// Latin-1 letters U+00C0..U+00FF without their accents ('?' where no plain letter fits).
constexpr std::string_view kLatin1Bases = "AAAAAA?CEEEEIIIIDNOOOOOxOUUUUY??aaaaaa?ceeeeiiiidnooooo?ouuuuy?y";

// Any box-drawing line without an entry of its own in kBestFits falls back to '+'.
bool isBoxDrawing(char32_t c) { return c >= 0x2500 && c <= 0x257F; }

// The explicit table comes first, then the accent-stripped Latin-1 letter, then '+' for box
// drawing; nullopt means there is nothing left to try.
std::optional<char32_t> bestFit(char32_t c) {
  for (const BestFit& fit : kBestFits)
    if (fit.from == c) return fit.to;
  if (c >= 0xC0 && c <= 0xFF && kLatin1Bases[c - 0xC0] != '?') return static_cast<char32_t>(kLatin1Bases[c - 0xC0]);
  if (isBoxDrawing(c)) return U'+';
  return std::nullopt;
}

using ByteTable = std::array<unsigned char, 256>;

// The byte of `target` showing `c`, searching exact characters, then a best fit.
template <typename ToUnicode>
unsigned char encodeIn(char32_t c, ToUnicode toUnicode) {
  // At most three characters are tried: the character, its best fit and that fit's best fit. ASCII
  // is returned directly because both pages agree below 0x80.
  for (char32_t attempt = c, step = 0; step < 3; ++step) {
    if (attempt < 0x80) return static_cast<unsigned char>(attempt);
    // The search is linear over the 128 high bytes, but it runs only while a table is being built
    // or while utf8ToCp1252 encodes a character.
    for (int b = 0x80; b < 0x100; ++b)
      if (toUnicode(static_cast<unsigned char>(b)) == attempt) return static_cast<unsigned char>(b);
    const auto fit = bestFit(attempt);
    if (!fit) break;
    attempt = *fit;
  }
  return '?';
}

// Builds a table from source byte to Unicode to target byte, for all 256 bytes.
template <typename FromUnicode, typename ToUnicode>
ByteTable conversionTable(FromUnicode fromUnicode, ToUnicode toUnicode) {
  ByteTable table{};
  for (int b = 0; b < 0x100; ++b) {
    const char32_t c = fromUnicode(static_cast<unsigned char>(b));
    table[b] = c == kNoCharacter ? '?' : encodeIn(c, toUnicode);
  }
  return table;
}

const ByteTable& oemToAnsiTable() {
  // A function-local static is built once, the first time it is used, even when several threads
  // call it.
  static const ByteTable table = conversionTable(cp437ToUnicode, cp1252ToUnicode);
  return table;
}

const ByteTable& ansiToOemTable() {
  static const ByteTable table = conversionTable(cp1252ToUnicode, cp437ToUnicode);
  return table;
}

// The ranges leave out the one non-letter in each half. The upper range ends before 0xDF, which
// has no upper-case form here.
bool isLatin1Upper(unsigned char c) { return c >= 0xC0 && c <= 0xDE && c != 0xD7; }
bool isLatin1Lower(unsigned char c) { return c >= 0xE0 && c <= 0xFE && c != 0xF7; }

// Pairs outside the Latin-1 block: Š/š, Œ/œ, Ž/ž, Ÿ/ÿ.
struct CasePair {
  unsigned char upper;
  unsigned char lower;
};
constexpr CasePair kExtraPairs[] = {{0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}};
// Lower-case letters without an upper-case partner: ƒ ª µ º ß.
constexpr unsigned char kUnpairedLower[] = {0x83, 0xAA, 0xB5, 0xBA, 0xDF};

}  // namespace

// ASCII and 0xA0..0xFF are their own code points; only the 0x80..0x9F row needs the table.
char32_t cp1252ToUnicode(unsigned char c) {
  if (c < 0x80 || c >= 0xA0) return c;
  const char32_t u = kCp1252C1[c - 0x80];
  return u == 0 ? kNoCharacter : u;
}

// Control bytes decode as themselves here; only cp437ToUtf8 with AsGlyphs shows them as symbols.
char32_t cp437ToUnicode(unsigned char c) { return c < 0x80 ? c : kCp437High[c - 0x80]; }

unsigned char oemToAnsi(unsigned char c) { return oemToAnsiTable()[c]; }
unsigned char ansiToOem(unsigned char c) { return ansiToOemTable()[c]; }

unsigned char cp1252Upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  // A Latin-1 lower-case letter is 32 above its upper-case letter, for example 0xE9 becomes 0xC9.
  // 0xFF is outside the range and goes through kExtraPairs.
  if (isLatin1Lower(c)) return static_cast<unsigned char>(c - 32);
  for (const CasePair& pair : kExtraPairs)
    if (pair.lower == c) return pair.upper;
  return c;
}

unsigned char cp1252Lower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (isLatin1Upper(c)) return static_cast<unsigned char>(c + 32);
  for (const CasePair& pair : kExtraPairs)
    if (pair.upper == c) return pair.lower;
  return c;
}

// A byte counts as upper case exactly when it has a lower-case partner.
bool cp1252IsUpper(unsigned char c) { return cp1252Lower(c) != c; }

// The lower-case letters that have no upper-case form are listed separately, since cp1252Upper
// leaves them unchanged.
bool cp1252IsLower(unsigned char c) {
  if (cp1252Upper(c) != c) return true;
  for (unsigned char lone : kUnpairedLower)
    if (lone == c) return true;
  return false;
}

bool cp1252IsAlpha(unsigned char c) { return cp1252IsUpper(c) || cp1252IsLower(c); }

// Works byte by byte, so the result has the same length; the atom tables use it as their key.
std::string cp1252UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(cp1252Upper(static_cast<unsigned char>(c)));
  return result;
}

bool cp1252EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (cp1252Upper(static_cast<unsigned char>(a[i])) != cp1252Upper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Writes 1 to 4 bytes, depending on the range: U+00E9 gives C3 A9.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// An undefined byte becomes U+FFFD, which takes three bytes.
std::string cp1252ToUtf8(std::string_view text) {
  std::string out;
  for (char c : text) appendUtf8(out, cp1252ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::string cp437ToUtf8(std::string_view text, Cp437Controls controls) {
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    char32_t u = cp437ToUnicode(c);
    if (controls == Cp437Controls::AsGlyphs) {
      if (c < 0x20) u = kCp437ControlGlyphs[c];
      if (c == 0x7F) u = kCp437DeleteGlyph;
    }
    appendUtf8(out, u);
  }
  return out;
}

namespace {

// Decodes one UTF-8 sequence at `pos`; nullopt (and one byte consumed) when malformed.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos) {
  // The lead byte is used up before any check, so a bad sequence advances by exactly one byte and
  // the next byte is tried as a new lead.
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t c = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    c = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // A sequence cut short by the end of the text is malformed.
  if (pos + extra > text.size()) return std::nullopt;
  for (int i = 0; i < extra; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  pos += extra;
  return c;
}

}  // namespace

// Each character is encoded as the exact byte, a best fit or '?', and each malformed byte becomes
// one '?'.
std::string utf8ToCp1252(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto c = decodeUtf8(text, pos);
    out += static_cast<char>(c ? encodeIn(*c, cp1252ToUnicode) : '?');
  }
  return out;
}

}  // namespace px
