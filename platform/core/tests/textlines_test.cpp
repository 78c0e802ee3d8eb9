/*
 * Runs splitLines and lineTexts over a table of inputs covering LF, CR LF, a lone CR, mixed ends,
 * a last line without an end and empty lines, then checks that the texts and ends joined again
 * give back the input exactly.
 */
#include "platform/core/textlines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace px::text {
namespace {

struct Case {
  const char* name;
  std::string bytes;
  std::vector<std::string> texts;
  std::vector<std::string> ends;
};

TEST(TextLinesTest, EveryLineEndSplitsTheSameWay) {
  const std::vector<Case> cases = {
      {"empty", "", {}, {}},
      {"lf", "a\nb\n", {"a", "b"}, {"\n", "\n"}},
      {"crlf", "a\r\nb\r\n", {"a", "b"}, {"\r\n", "\r\n"}},
      {"cr only", "a\rb\r", {"a", "b"}, {"\r", "\r"}},
      {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}, {"\r\n", "\n", "\r", ""}},
      {"last line without end", "a\nb", {"a", "b"}, {"\n", ""}},
      {"empty lines kept", "\n\r\n\r", {"", "", ""}, {"\n", "\r\n", "\r"}},
      {"lf cr is two ends", "a\n\rb", {"a", "", "b"}, {"\n", "\r", ""}},
      {"cr cr lf", "a\r\r\nb", {"a", "", "b"}, {"\r", "\r\n", ""}},
  };
  for (const Case& c : cases) {
    // One loop runs every case, so the trace tags each failure with its case name.
    SCOPED_TRACE(c.name);
    const std::vector<Line> lines = splitLines(c.bytes);
    ASSERT_EQ(lines.size(), c.texts.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].text, c.texts[i]);
      EXPECT_EQ(lines[i].end, c.ends[i]);
    }
    // lineTexts must match the text fields that splitLines gives for every case.
    const std::vector<std::string_view> texts = lineTexts(c.bytes);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.end()), c.texts);
  }
}

TEST(TextLinesTest, LinesAndEndsPutBackTogetherGiveTheBytes) {
  // Each kind of end, an empty line and a last line without an end appear here, so any byte
  // dropped or merged would show in the joined string.
  const std::string bytes = "one\r\ntwo\rthree\n\nfour";
  std::string joined;
  for (const Line& line : splitLines(bytes)) {
    joined += line.text;
    joined += line.end;
  }
  EXPECT_EQ(joined, bytes);
}

}  // namespace
}  // namespace px::text
