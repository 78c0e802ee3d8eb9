/*
 * Tests the 16-bit string helpers: wsprintf formatting with 16-bit int rules and a 1023-character
 * cap, lstr copy, concatenation and ordering, in-place case changes by code page 1252, character
 * classes, and conversions between the OEM code page 437, ANSI code page 1252 and UTF-8. Cases are
 * tables of inputs and expected outputs run in loops, with the input printed when an expectation
 * fails. The last test checks the code-page tables against the iconv tool when it is installed,
 * and skips otherwise.
 */
#include "platform/kernel/strings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace px {
namespace {

std::string format(const char* fmt, int value) {
  // The 16 spare bytes past the output cap keep a capped result inside the buffer.
  char buffer[kWsprintfMaxBytes + 16];
  const int length = wsprintf(buffer, fmt, value);
  // The returned length must equal the length of the text written, so the count and the terminator
  // agree.
  EXPECT_EQ(length, lstrlen(buffer)) << fmt;
  return buffer;
}

struct IntegerCase {
  const char* format;
  int value;
  const char* expected;
};

// Without 'l', %d and %u take only the low 16 bits, e.g. 0x12345 keeps 0x2345 = 9029 and 70000 -
// 65536 = 4464; with 'l' the full 32 bits are used.
TEST(Wsprintf, IntegerConversionsWidthsFlagsAndSixteenBitRules) {
  const IntegerCase cases[] = {
      {"%d", 42, "42"},
      {"%i", -7, "-7"},
      {"%d", 32767, "32767"},
      {"%d", 32768, "-32768"},        // a 16-bit int: the top bit is the sign
      {"%d", 0x12345, "9029"},        // only the low 16 bits travel
      {"%d", 65535, "-1"},
      {"%u", -1, "65535"},
      {"%u", 70000, "4464"},
      {"%x", 0xABCD, "abcd"},
      {"%X", 0xABCD, "ABCD"},
      {"%x", 0x1ABCD, "abcd"},
      {"%ld", 100000, "100000"},
      {"%ld", -100000, "-100000"},
      {"%lu", -1, "4294967295"},
      {"%lx", 0x12345678, "12345678"},
      {"%lX", static_cast<int>(0xDEADBEEF), "DEADBEEF"},
      {"%.8lx", 0xBEEF, "0000beef"},
      {"%02d", 5, "05"},
      {"%02d", 123, "123"},           // width is a minimum
      {"%03d", 7, "007"},
      {"%3d", 7, "  7"},
      {"%-3d|", 7, "7  |"},
      {"%05u", 42, "00042"},
      {"%05d", -42, "-0042"},
      {"%-05d|", 42, "42   |"},        // '-' wins over '0'
      {"%5.3d", 7, "  007"},
      {"%#x", 255, "0xff"},
      {"%#X", 255, "0XFF"},
      {"%c", 'A', "A"},
      {"%3c", 'z', "  z"},
      {"100%%", 0, "100%"},
      {"%q", 0, "q"},                 // unknown conversion: the character itself
      {"end%", 0, "end"},
  };
  // A lone '%' at the end of the format writes nothing, and an unknown letter after '%' is written
  // as itself.
  for (const IntegerCase& c : cases) EXPECT_EQ(format(c.format, c.value), c.expected) << c.format << " " << c.value;
}

// Arguments are taken in order and of mixed types; a precision cuts a string, and a width pads it
// on the left unless '-' is given.
TEST(Wsprintf, StringsWithWidthAndPrecisionAndSeveralArguments) {
  char buffer[200];
  EXPECT_EQ(wsprintf(buffer, "%s - %d", "Untitled", 3), 12);
  EXPECT_STREQ(buffer, "Untitled - 3");
  wsprintf(buffer, "[%8s][%-8s][%.3s][%-6.2s]", "abc", "abc", "abcdef", "abcdef");
  EXPECT_STREQ(buffer, "[     abc][abc     ][abc][ab    ]");
  wsprintf(buffer, "%s  %02d:%02d.%3d", "take1", 3, 7, 45);
  // "%3d" pads 45 to " 45" with a blank, not a zero, since there is no '0' flag.
  EXPECT_STREQ(buffer, "take1  03:07. 45");
  wsprintf(buffer, "%s  %ld", "x", static_cast<LONG>(123456789));
  EXPECT_STREQ(buffer, "x  123456789");
  wsprintf(buffer, "%c:\\%s", 'D', "PX4100");
  EXPECT_STREQ(buffer, "D:\\PX4100");
  // A null string argument prints as "(null)" rather than being read.
  wsprintf(buffer, "[%s]", static_cast<const char*>(nullptr));
  EXPECT_STREQ(buffer, "[(null)]");
  wsprintf(buffer, "%d%s%02d%s%02d %s", 9, ":", 5, ":", 0, "AM");
  EXPECT_STREQ(buffer, "9:05:00 AM");
}

// The 2000 characters plus "tail" exceed the cap, so output stops after 1023 characters and the
// terminator at index 1023; "tail" never appears.
TEST(Wsprintf, OutputStopsAt1023CharactersPlusTheTerminator) {
  const std::string long_text(2000, 'a');
  std::vector<char> buffer(3000, '#');
  EXPECT_EQ(wsprintf(buffer.data(), "%s%s", long_text.c_str(), "tail"), 1023);
  EXPECT_EQ(buffer[1022], 'a');
  EXPECT_EQ(buffer[1023], 0);
  EXPECT_EQ(buffer[1024], '#');  // nothing written past the 1024 bytes
  // A width larger than the cap is cut to the same 1023 characters.
  EXPECT_EQ(wsprintf(buffer.data(), "%2000d", 1), 1023);
}

TEST(LstrFunctions, CopyConcatenateAndLengthLikeTheCLibrary) {
  char buffer[16] = "xxxxxxxxxxxxxxx";
  // lstrcpy and lstrcat return the destination pointer, which allows chained calls.
  EXPECT_EQ(lstrcpy(buffer, "abc"), buffer);
  EXPECT_EQ(lstrcat(buffer, "de"), buffer);
  EXPECT_STREQ(buffer, "abcde");
  EXPECT_EQ(lstrlen(buffer), 5);
  // Null arguments give a length of 0 and a null result instead of a copy.
  EXPECT_EQ(lstrlen(nullptr), 0);
  EXPECT_EQ(lstrcpy(nullptr, "a"), nullptr);
  EXPECT_EQ(lstrcat(buffer, nullptr), nullptr);

  struct CopynCase {
    int max;
    const char* expected;
  };
  // max counts the terminator: 3 copies "he", and any max above 5 copies all of "hello".
  for (const CopynCase& c : {CopynCase{1, ""}, CopynCase{3, "he"}, CopynCase{6, "hello"}, CopynCase{50, "hello"}}) {
    char out[8] = "-------";
    lstrcpyn(out, "hello", c.max);
    EXPECT_STREQ(out, c.expected) << c.max;
  }
  char untouched[4] = "abc";
  // A max of 0 writes nothing, not even a terminator.
  lstrcpyn(untouched, "zz", 0);
  EXPECT_STREQ(untouched, "abc");
}

TEST(LstrFunctions, OrderingByLowerCaseBytesWithTheCaseTieBreak) {
  struct Case {
    const char* a;
    const char* b;
    int cmp;
    int cmpi;
  };
  // lstrcmp compares lower-cased bytes first and, on a tie, falls back to case, where lower case
  // sorts first; lstrcmpi stops at the first step. Both return -1, 0 or 1.
  const Case cases[] = {
      {"abc", "abc", 0, 0},
      {"abc", "ABC", -1, 0},   // tie on letters: lower case first
      {"ABC", "abc", 1, 0},
      {"aBc", "abC", 1, 0},    // the first differing character decides
      {"abc", "abd", -1, -1},
      {"ABD", "abc", 1, 1},    // letters before case
      {"ab", "abc", -1, -1},   // a prefix first
      {"_a", "Za", -1, -1},    // '_' 0x5F is below 'z' 0x7A once lowered
      {"a", "[", 1, 1},        // '[' 0x5B sorts before every letter
      {"\xC4rger", "\xE4rger", 1, 0},  // Ä vs ä: same primary key
      {"\xE4", "z", 1, 1},     // ä (0xE4) after z (0x7A)
      {"", "", 0, 0},
      {"", "a", -1, -1},
  };
  // Each pair is checked with both functions, so each case shows where case decides and where it
  // does not.
  for (const Case& c : cases) {
    EXPECT_EQ(lstrcmp(c.a, c.b), c.cmp) << c.a << " / " << c.b;
    EXPECT_EQ(lstrcmpi(c.a, c.b), c.cmpi) << c.a << " / " << c.b;
  }
}

TEST(AnsiCase, StringsAndSingleCharactersFollowCodePage1252) {
  char text[] = "Stra\xDF" "e \xE4\xF6\xFC \x9A\xFF \xB5 x1";
  // Only letters that have a capital in code page 1252 change; digits, blanks and letters without
  // a capital stay.
  AnsiUpper(text);
  EXPECT_STREQ(text, "STRA\xDF" "E \xC4\xD6\xDC \x8A\x9F \xB5 X1");  // ß and µ have no capital
  AnsiLower(text);
  EXPECT_STREQ(text, "stra\xDF" "e \xE4\xF6\xFC \x9A\xFF \xB5 x1");

  // A character in the low word of the pointer comes back the same way.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(std::uintptr_t{'a'}))), 'A');
  // A pointer whose high part is zero is treated as a character, and the converted character comes
  // back the same way: 0xC9 lowers to 0xE9.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(AnsiLower(reinterpret_cast<LPSTR>(std::uintptr_t{0xC9}))), 0xE9u);

  char buffer[] = {'a', 'b', 0, 'c', 'd'};
  // The length, not a NUL, ends a buffer conversion: four bytes include 'c' past the NUL, and 'd'
  // at index 4 is left.
  EXPECT_EQ(AnsiUpperBuff(buffer, 4), 4);  // NULs do not stop a buffer conversion
  EXPECT_EQ(std::string(buffer, 5), std::string("AB\0Cd", 5));
  // A length of 0 converts nothing and returns 0.
  EXPECT_EQ(AnsiLowerBuff(buffer, 0), 0);
  EXPECT_EQ(buffer[0], 'A');
}

TEST(AnsiCase, CharacterClasses) {
  struct Case {
    unsigned char c;
    bool alpha, upper, lower;
  };
  // Classes follow code page 1252, so bytes above 0x7F can be letters, while the multiplication
  // and division signs are not.
  const Case cases[] = {
      {'a', true, false, true},    {'Z', true, true, false},    {'5', false, false, false},
      {'_', false, false, false},  {0xC0, true, true, false},   {0xD7, false, false, false},  // ×
      {0xDF, true, false, true},   {0xF7, false, false, false}, {0x8A, true, true, false},    // Š
      {0x9F, true, true, false},   {0x83, true, false, true},   {0xA9, false, false, false},  // ©
  };
  for (const Case& c : cases) {
    const char ch = static_cast<char>(c.c);
    EXPECT_EQ(IsCharAlpha(ch), c.alpha) << int(c.c);
    EXPECT_EQ(IsCharUpper(ch), c.upper) << int(c.c);
    EXPECT_EQ(IsCharLower(ch), c.lower) << int(c.c);
  }
  EXPECT_TRUE(IsCharAlphaNumeric('7'));
  EXPECT_FALSE(IsCharAlphaNumeric('-'));
}

TEST(AnsiCase, NextAndPreviousStopAtTheEnds) {
  const char text[] = "ab";
  EXPECT_EQ(AnsiNext(text), text + 1);
  // AnsiNext at the terminator stays there instead of stepping past the string.
  EXPECT_EQ(AnsiNext(text + 2), text + 2);
  EXPECT_EQ(AnsiPrev(text, text + 2), text + 1);
  // AnsiPrev at the start of the string returns the start.
  EXPECT_EQ(AnsiPrev(text, text), text);
}

TEST(CodePages, AsciiIsTheIdentityBothWays) {
  // Every 7-bit byte maps to itself in both directions.
  for (int c = 0; c < 0x80; ++c) {
    EXPECT_EQ(oemToAnsi(static_cast<unsigned char>(c)), c);
    EXPECT_EQ(ansiToOem(static_cast<unsigned char>(c)), c);
  }
}

TEST(CodePages, KnownCharactersAndBestFits) {
  struct Case {
    unsigned char oem;
    unsigned char ansi;
  };
  // Present in both code pages: exact both ways.
  const Case exact[] = {{0x81, 0xFC}, {0x84, 0xE4}, {0x8E, 0xC4}, {0x94, 0xF6}, {0x99, 0xD6},
                        {0x9A, 0xDC}, {0xE1, 0xDF}, {0x82, 0xE9}, {0x87, 0xE7}, {0x9C, 0xA3},
                        {0x9F, 0x83}, {0xF8, 0xB0}, {0xE6, 0xB5}, {0xFF, 0xA0}, {0xAE, 0xAB}};
  for (const Case& c : exact) {
    EXPECT_EQ(oemToAnsi(c.oem), c.ansi) << int(c.oem);
    EXPECT_EQ(ansiToOem(c.ansi), c.oem) << int(c.ansi);
  }
  // One-way best fits.
  const Case oemOnly[] = {{0xB3, '|'}, {0xC4, '-'}, {0xDA, '+'}, {0xC9, '+'}, {0xB0, '?'},
                          {0xE0, '?'}, {0xF9, 0xB7}, {0xA9, 0xAC}, {0xF2, '>'}};
  // These OEM bytes have no exact ANSI match and map to a look-alike or '?', so converting back
  // does not return them.
  for (const Case& c : oemOnly) EXPECT_EQ(oemToAnsi(c.oem), c.ansi) << int(c.oem);
  const Case ansiOnly[] = {{'A', 0xC0}, {'a', 0xE3}, {'o', 0xF8}, {'S', 0x8A}, {'"', 0x93},
                           {'-', 0x96}, {0xF9, 0x95}, {0x15, 0xA7}, {'?', 0x81}, {'?', 0x80}, {'?', 0xFE}};
  // Several ANSI bytes can share one OEM result, e.g. three different bytes all become '?'.
  for (const Case& c : ansiOnly) EXPECT_EQ(ansiToOem(c.ansi), c.oem) << int(c.ansi);
}

TEST(CodePages, EveryCharacterPresentInBothSurvivesARoundTrip) {
  int shared = 0;
  for (int b = 0x80; b < 0x100; ++b) {
    const auto c = static_cast<unsigned char>(b);
    // Comparing both bytes' Unicode values decides whether a character exists in both code pages;
    // only such characters must survive a round trip.
    if (cp1252ToUnicode(oemToAnsi(c)) == cp437ToUnicode(c)) {
      ++shared;
      EXPECT_EQ(ansiToOem(oemToAnsi(c)), c) << b;
    }
    // The same check runs from the ANSI side, so the round trip is tested in both directions.
    if (cp437ToUnicode(ansiToOem(c)) == cp1252ToUnicode(c)) {
      EXPECT_EQ(oemToAnsi(ansiToOem(c)), c) << b;
    }
  }
  EXPECT_EQ(shared, 54);  // the upper-half characters the two code pages have in common
}

TEST(CodePages, StringConversionsRunInPlace) {
  char text[] = "M\x81nchen \x9A";  // OEM "München Ü"
  // Source and destination may be the same buffer, and the conversion runs in place.
  OemToAnsi(text, text);
  EXPECT_STREQ(text, "M\xFCnchen \xDC");
  AnsiToOem(text, text);
  EXPECT_STREQ(text, "M\x81nchen \x9A");
  char buffer[3] = {'\x84', 0, '\x94'};
  // The Buff form converts by length and carries the NUL through unchanged.
  OemToAnsiBuff(buffer, buffer, 3);
  EXPECT_EQ(std::string(buffer, 3), std::string("\xE4\0\xF6", 3));
}

TEST(CodePages, Utf8ForTheFrontEndAndLogs) {
  // An undefined byte in code page 1252 (0x81 here) becomes U+FFFD in UTF-8.
  EXPECT_EQ(cp1252ToUtf8("caf\xE9 \x80 \x81"), "café € \xEF\xBF\xBD");
  EXPECT_EQ(cp437ToUtf8("\x81\xC9\xCD"), "ü╔═");
  // By default control bytes pass through as themselves; AsGlyphs turns them into the code page
  // 437 pictures.
  EXPECT_EQ(cp437ToUtf8("\x01\x7F\n", Cp437Controls::AsGlyphs), "☺⌂◙");
  EXPECT_EQ(cp437ToUtf8("\x01\n"), "\x01\n");
  EXPECT_EQ(utf8ToCp1252("café €"), "caf\xE9 \x80");
  // Each character with no 1252 form and each cut UTF-8 sequence becomes one '?'.
  EXPECT_EQ(utf8ToCp1252("π\xC3"), "??");  // no such character; a cut sequence
  EXPECT_EQ(utf8ToCp1252("Ł"), "?");
}

// The tables against an independent converter: iconv's CP437 and CP1252.
std::string iconvToUtf8(const std::string& charset, const std::string& bytes) {
  // The bytes go through a temporary file made by mkstemp, iconv reads it, and its UTF-8 output is
  // collected through popen; an empty string comes back if the file cannot be made.
  char path[] = "/tmp/pxcpXXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  FILE* file = fdopen(fd, "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  const std::string command = "iconv -f " + charset + " -t UTF-8 " + path + " 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[256];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
    pclose(pipe);
  }
  // The temporary file is removed whether or not iconv ran.
  std::remove(path);
  return out;
}

TEST(CodePages, TablesAgreeWithIconv) {
  // Without iconv on the path the test is skipped rather than failed.
  if (std::system("command -v iconv >/dev/null 2>&1") != 0) GTEST_SKIP() << "iconv missing";
  std::string all437;
  for (int b = 0; b < 0x100; ++b) all437 += static_cast<char>(b);
  EXPECT_EQ(cp437ToUtf8(all437), iconvToUtf8("CP437", all437));
  std::string defined1252;
  // Only bytes code page 1252 defines are passed to iconv, since the table maps the others to
  // U+FFFD.
  for (int b = 0; b < 0x100; ++b)
    if (cp1252ToUnicode(static_cast<unsigned char>(b)) != 0xFFFD) defined1252 += static_cast<char>(b);
  EXPECT_EQ(cp1252ToUtf8(defined1252), iconvToUtf8("CP1252", defined1252));
}

}  // namespace
}  // namespace px
