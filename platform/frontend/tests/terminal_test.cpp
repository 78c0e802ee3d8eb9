// The terminal front end's drawing of the DOS text screen and its reading of terminal keys.
#include "platform/frontend/terminal.h"

#include <gtest/gtest.h>

namespace px::frontend {
namespace {

// The low nibble picks the foreground and bits 4 to 6 the background; foregrounds 8 to 15 become
// the 90s codes. So 0x4E gives 93 on 41, and 0xF1 keeps background 7, giving 47.
TEST(Terminal, AttributesBecomeAnsiColours) {
  const std::pair<std::uint8_t, const char*> cases[] = {
      {0x07, "\x1b[0;37;40m"},   // grey on black
      {0x0F, "\x1b[0;97;40m"},   // bright white
      {0x1F, "\x1b[0;97;44m"},   // white on blue
      {0x4E, "\x1b[0;93;41m"},   // yellow on red
      {0x30, "\x1b[0;30;46m"},   // black on cyan
      {0xF1, "\x1b[0;34;47m"},   // blue on grey, the blink bit ignored
  };
  for (const auto& [attribute, sequence] : cases) EXPECT_EQ(attributeSequence(attribute), sequence) << int(attribute);
}

// textColor(14) and textBackground(1) should come out as 93 and 44. The bytes 0xB0 and 0x01 are
// expected as U+2591 and U+263A.
TEST(Terminal, TheScreenIsDrawnRowByRowWithColoursGlyphsAndTheCursor) {
  dos::TextScreen screen;
  screen.gotoXY(3, 2);
  screen.textColor(14);
  screen.textBackground(1);
  screen.cputs("Hi\xb0\x01");
  const std::string out = renderTextScreen(screen);
  // Using rfind from position 0 checks only that the output starts by moving to row 1, column 1.
  EXPECT_EQ(out.rfind("\x1b[1;1H", 0), 0u);
  for (int row = 1; row <= 25; ++row)
    EXPECT_NE(out.find("\x1b[" + std::to_string(row) + ";1H"), std::string::npos) << "row " << row << " is placed";
  EXPECT_EQ(out.find('\n'), std::string::npos) << "no new line that could scroll the terminal";
  EXPECT_NE(out.find("\x1b[0;93;44mHi\u2591\u263a\x1b[0;37;40m"), std::string::npos) << "colour changes only where the attribute does";
  // The last ten characters are a reset and then the cursor: row 2, and column 3 plus the four
  // characters written, which is 7.
  EXPECT_EQ(out.substr(out.size() - 10), "\x1b[0m\x1b[2;7H");
}

// A terminal smaller than the screen shows its top-left part, and the cursor stays on it.
TEST(Terminal, ASmallTerminalShowsWhatFitsWithoutScrolling) {
  dos::TextScreen screen;
  screen.gotoXY(1, 1);
  screen.cputs("PROGRAM ABORTED !");
  screen.gotoXY(60, 25);
  screen.cputs("x");
  const std::string out = renderTextScreen(screen, TerminalSize{24, 40});
  EXPECT_NE(out.find("\x1b[24;1H"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[25;1H"), std::string::npos) << "the 25th row is not drawn";
  EXPECT_NE(out.find("PROGRAM ABORTED !"), std::string::npos);
  const std::size_t row2 = out.find("\x1b[2;1H");
  const std::size_t row3 = out.find("\x1b[3;1H");
  ASSERT_NE(row3, std::string::npos);
  EXPECT_EQ(out.substr(row2, row3 - row2), "\x1b[2;1H\x1b[0;37;40m" + std::string(40, ' ')) << "rows are cut to 40 columns";
  EXPECT_EQ(out.substr(out.size() - 12), "\x1b[0m\x1b[24;40H") << "the cursor on the last cell shown";
}

// Each key is a character and a scan code, and extended keys carry character 0. An escape not
// followed by [ or O is a lone Escape (27, 0x01), and so is the first of two escapes.
TEST(Terminal, KeysAndEscapeSequencesBecomeBiosKeys) {
  const std::pair<const char*, std::vector<DosKey>> cases[] = {
      {"ab", {{'a', 0}, {'b', 0}}},
      {"\r", {{13, 0x1C}}},
      {"\x7f", {{8, 0x0E}}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {{0, 0x48}, {0, 0x50}, {0, 0x4D}, {0, 0x4B}}},
      {"\x1bOP\x1b[21~", {{0, 0x3B}, {0, 0x44}}},
      {"\x1b[3~x", {{0, 0x53}, {'x', 0}}},
      {"\x1bq", {{27, 0x01}, {'q', 0}}},
      {"\x1b\x1b[5~", {{27, 0x01}, {0, 0x49}}},
  };
  for (const auto& [bytes, keys] : cases) {
    // A fresh decoder for each case keeps leftover bytes from one case out of the next.
    TerminalKeyDecoder decoder;
    EXPECT_EQ(decoder.feed(bytes), keys) << bytes + 1;
    EXPECT_TRUE(decoder.flush().empty());
  }
}

// ESC[1 is held until 5~ completes ESC[15~, which gives scan code 0x3F. A trailing lone escape is
// held as well and only comes out on flush.
TEST(Terminal, ASequenceSplitAcrossReadsWaitsAndALoneEscapeComesOnFlush) {
  TerminalKeyDecoder decoder;
  EXPECT_TRUE(decoder.feed("\x1b[1").empty());
  EXPECT_EQ(decoder.feed("5~"), (std::vector<DosKey>{{0, 0x3F}}));
  EXPECT_TRUE(decoder.feed("\x1b").empty());
  EXPECT_EQ(decoder.flush(), (std::vector<DosKey>{{27, 0x01}}));
}

}  // namespace
}  // namespace px::frontend
