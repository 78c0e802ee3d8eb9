/*
 * Tests the text helpers and the field cursor with small worked cases. It covers upper-casing with
 * the three umlauts, the end rules of the token search, path joining and its length cut, and the
 * append cursor's start-then-continue use. It also covers the line and blank walkers, number
 * parsing, and reading a mask and fields in turn from one cursor. Each table-driven test streams
 * the failing input with its expectation.
 */
#include "install/profile/field_cursor.h"
#include "install/profile/text_helpers.h"

#include <gtest/gtest.h>

#include <chrono>

namespace install::profile {
namespace {

TEST(TextHelpers, UpperCaseFoldsTheThreeUmlauts) {
  EXPECT_EQ(ToUpperText("ab\x81\x84\x94z!"), "AB\x9A\x8E\x99Z!");
  EXPECT_TRUE(EqualNoCase("Install Options", "INSTALL OPTIONS"));
  // Different lengths never compare equal, even when one text ends with the other.
  EXPECT_FALSE(EqualNoCase("entries", "load entries"));
}

struct TokenCase {
  const char* token;
  const char* text;
  // The expected position just after the match, or nullopt when no match counts.
  std::optional<std::size_t> end;
};

// Traced ends: "C:\WINDOWS\" is 11 characters, so the match starts at 11 and ends at 11 + 12 = 23.
// "A~C" matches "abc" at 1, giving 4, and is followed by "=". In "#KEY\r\nKEY" the comment runs to
// the CR, so the match is at 6 and ends at 9.
TEST(TextHelpers, TokenSearchFollowsItsEndRules) {
  const TokenCase cases[] = {
      {"CARDFFFF.INI", "C:\\WINDOWS\\cardffff.ini", 23},
      {"CARDFFFF.INI", "C:\\CARDFFFF.INI.BAK", std::nullopt},   // a full stop does not end a token
      {"CARDFFFF.INI", "CARDFFFF.INIX", std::nullopt},
      {"entries", "load entries", 12},
      {"ENTRIES", "entries list", std::nullopt},   // followed by a blank
      {"A~C", "xabc=1", 4},                        // "~" matches any character
      {"KEY", "#KEY\r\nKEY", 9},                   // the comment line is passed over
      {"KEY", ";KEY", std::nullopt},
      {"KEY=", "KEY=value", 4},                    // ends in "=": any follower
      {"x", "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindTokenNoCase(c.token, c.text, 128), c.end) << c.token << " in " << c.text;
  }
  // A limit of 10 keeps only "0123456789", so the "KEY" starting at 10 is never scanned.
  EXPECT_EQ(FindTokenNoCase("KEY", "0123456789KEY", 10), std::nullopt);  // past the limit
}

TEST(TextHelpers, JoinPathAddsBackslashesAndRefusesCutParts) {
  EXPECT_EQ(JoinPath("C:\\TARVO", "", "file.txt"), "C:\\TARVO\\file.txt");
  EXPECT_EQ(JoinPath("C:\\", "", "file.txt"), "C:\\file.txt");
  EXPECT_EQ(JoinPath("C:\\TARVO", "backup", ""), "C:\\TARVO\\backup\\");
  EXPECT_EQ(JoinPath("", "", "file.txt"), "file.txt");
  // A first part of 140 characters is over the 127 limit; the next two cases check the middle
  // part, and then the last part (3 + 130 counted from the middle's start).
  EXPECT_EQ(JoinPath(std::string(140, 'a'), "", "x"), std::nullopt);
  EXPECT_EQ(JoinPath("C:\\", std::string(140, 'm'), "x"), std::nullopt);
  EXPECT_EQ(JoinPath("C:\\", "", std::string(130, 'n')), std::nullopt);
}

TEST(TextHelpers, AppendStringStartsWithADestinationAndGoesOnWithout) {
  AppendCursor cursor;
  // With no destination and nothing started, the text is dropped and nullptr comes back.
  EXPECT_EQ(cursor.AppendString(nullptr, "lost"), nullptr);   // nothing started yet
  std::string first = "old text";
  std::string second;
  EXPECT_EQ(cursor.AppendString(&first, "C:\\"), &first);
  cursor.AppendString(nullptr, "PX4100");
  cursor.AppendString(nullptr, "\\");
  EXPECT_EQ(first, "C:\\PX4100\\");
  // A new destination starts over with "[" and becomes the text being built; the first text is
  // left as it was.
  cursor.AppendString(&second, "[");
  cursor.AppendString(nullptr, "Drivers]");
  EXPECT_EQ(second, "[Drivers]");
  EXPECT_EQ(first, "C:\\PX4100\\");
}

TEST(TextHelpers, LineWalkersStopAtBreaksAndZeros) {
  // Offsets: CR at 3, LF at 4, CR at 5, LF at 6, "b" at 7, "=" at 8. So the first line ends at 3,
  // the next line starts at 7 past both breaks, and its value starts at 9.
  const std::string_view text("a=1\r\n\r\nb=2\n", 11);
  EXPECT_EQ(FindLineEnd(text, 0), 3u);
  EXPECT_EQ(NextLine(text, 0), 7u);
  EXPECT_EQ(SkipToValue(text, 7), 9u);
  EXPECT_EQ(SkipToValue("novalue", 0), 7u);
  // The last break is at 4, so 8 - 4 - 1 = 3 characters follow it.
  EXPECT_EQ(CountPartialLine("abc\r\ndef"), 3u);
  EXPECT_EQ(CountPartialLine("abc\n"), 0u);
  // Two blanks, the comma at 2, and one more blank bring the position to 4.
  EXPECT_EQ(SkipBlanks("  , x", 0), 4u);
  EXPECT_EQ(SkipBlanks(std::string_view("\0x", 2), 0), 1u);
}

struct NumberCase {
  const char* text;
  std::int32_t value;
};

// The table expects a full stop to make thousandths: "1.25" gives 1250, and digits past the third
// decimal are dropped. Hex is read after "0x" or "0X", and empty or non-numeric text gives the
// fallback 77.
TEST(ScriptNumbers, ParseNumberTable) {
  const NumberCase cases[] = {
      {"5", 5},      {"5.0", 5000},  {"1.25", 1250},  {"1.2345", 1234}, {"0x10", 16},  {"-0x10", 16},
      {"-5", -5},    {"-", 1},       {"+", 0},        {"", 77},         {" ,7", 7},    {"1.5", 1500},
      {"16", 16},    {"0xFFFFFFFF", -1}, {"abc", 77}, {"0X4000", 0x4000},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.text, 77), c.value) << '"' << c.text << '"';
}

TEST(ScriptNumbers, FieldsFollowTheMaskOnOneCursor) {
  // The mask 3 is read first. The "=" ends it, each NextField then trims blanks, ",," yields an
  // empty field, "1.5" parses as 1500, and nullopt marks the end.
  FieldCursor cursor("0x0003=disk1, data.arj ,README.TXT,,main,1.5");
  EXPECT_EQ(cursor.ParseNumber(0), 3);
  EXPECT_EQ(cursor.NextField(), "disk1");
  EXPECT_EQ(cursor.NextField(), "data.arj");
  EXPECT_EQ(cursor.NextField(), "README.TXT");
  EXPECT_EQ(cursor.NextField(), "");
  EXPECT_EQ(cursor.NextField(), "main");
  EXPECT_EQ(cursor.ParseNumber(0), 1500);
  EXPECT_EQ(cursor.NextField(), std::nullopt);
}

TEST(ScriptNumbers, FieldIsCutAtItsRoomAndDropsALeadingSeparator) {
  FieldCursor cursor(".abcdef,x");
  // A room of 4 holds 3 characters. The leading full stop is dropped, and "def" is passed over up
  // to the comma.
  EXPECT_EQ(cursor.NextField(4), "abc");
  EXPECT_EQ(cursor.NextField(4), "x");   // the rest of the cut field is not a field of its own
  FieldCursor quoted("@at, *star");
  EXPECT_EQ(quoted.NextField(), "at");
  EXPECT_EQ(quoted.NextField(), "*star");  // only the comma is the separator
}

}  // namespace
}  // namespace install::profile
