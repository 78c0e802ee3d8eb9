#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/core/machine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace px {
namespace {

class EventLogTest : public ::testing::Test {
 protected:
  void SetUp() override { machine().reset({}); }
  void TearDown() override { machine().shutdown(); }
};

TEST_F(EventLogTest, EntriesAreQueryableAndWrittenAsJsonLines) {
  eventLog().add("winexec", {{"cmdline", "PXMIXER.EXE"}, {"result", 33}});
  eventLog().add("beep", {{"type", 0}});
  eventLog().add("winexec", {{"cmdline", "TASKMAN.EXE \"x\""}, {"result", 2}});
  EXPECT_EQ(eventLog().count("winexec"), 2u);
  auto last = eventLog().last("winexec");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->number("result"), 2);
  EXPECT_EQ((*last)["cmdline"], "TASKMAN.EXE \"x\"");
  EXPECT_TRUE(eventLog().contains("PXMIXER"));

  std::ostringstream out;
  eventLog().writeJsonLines(out);
  EXPECT_NE(out.str().find(R"("kind":"winexec","cmdline":"TASKMAN.EXE \"x\"","result":2})"), std::string::npos);
}

// One entry's line whole: its numbers, each escaped character and a byte outside ASCII.
TEST(LogEntryTest, AnEntryIsWrittenAsOneJsonObject) {
  LogEntry entry;
  entry.sequence = 18446744073709551615ull;
  entry.time_ms = 1234567890123;
  entry.task = 65535;
  entry.kind = "te\"xt";
  entry.fields = {{"text", "a\"b\\c\nd\re\tf\x01g\xe9"}, {"left", -3}, {"color", 4294967295u}, {"k\\ey", ""}};
  EXPECT_EQ(entry.json(), R"({"seq":18446744073709551615,"time":1234567890123,"task":65535,"kind":"te\"xt",)"
                          R"("text":"a\"b\\c\nd\re\tf\u0001g\u00e9","left":-3,"color":4294967295,"k\\ey":""})");
  LogEntry bare;
  EXPECT_EQ(bare.json(), R"({"seq":0,"time":0,"task":0,"kind":""})");
}

// A text escaped one byte at a time, as the log spells each byte: the two-character escapes,
// \u00XX for the other controls and everything outside ASCII, the byte itself otherwise.
std::string escapedByteByByte(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

// Plain runs are copied whole: the line must be what escaping each byte on its own makes,
// for runs at the start, the end, between escapes, none at all, and every byte value.
TEST(LogEntryTest, EachTextIsEscapedAsItsBytesOneByOneWouldBe) {
  std::string everyByte;
  for (int c = 0; c < 256; ++c) everyByte += static_cast<char>(c);
  const std::string cases[] = {"",
                               "plain",
                               "a plain text longer than a short string's own buffer",
                               "\"",
                               "\"\"\\\\",
                               "\\starts",
                               "ends\"",
                               "in\nthe\rmid\tdle",
                               std::string("nul\0byte", 8),
                               "\x01\x1f\x20\x7e\x7f\x80\xff",
                               "caf\xe9 na\xefve",
                               everyByte,
                               everyByte.substr(32, 90) + everyByte};
  for (const std::string& text : cases) {
    const std::string escaped = escapedByteByByte(text);
    EXPECT_EQ(jsonEscape(text), escaped);
    LogEntry entry;
    entry.kind = text;
    entry.fields = {{text, text}, {"n", 5}, {"k", text}};
    const std::string line = entry.json();
    EXPECT_EQ(line, "{\"seq\":0,\"time\":0,\"task\":0,\"kind\":\"" + escaped + "\",\"" + escaped + "\":\"" + escaped +
                        "\",\"n\":5,\"k\":\"" + escaped + "\"}");
    // Appended to what a writer's buffer already holds, the same bytes follow it.
    std::string buffer = "kept|";
    entry.appendJson(buffer);
    EXPECT_EQ(buffer, "kept|" + line);
  }
}

TEST_F(EventLogTest, ABoundedLogKeepsTheNewestEntriesWhileItsSinkSeesAll) {
  std::vector<std::uint64_t> streamed;
  eventLog().setSink([&](const LogEntry& e) { streamed.push_back(e.sequence); });
  for (int i = 0; i < 3; ++i) eventLog().add("early", {{"i", i}});
  eventLog().keepNewest(4);
  EXPECT_EQ(eventLog().entries().size(), 3u);
  for (int i = 0; i < 5; ++i) eventLog().add("late", {{"i", i}});
  ASSERT_EQ(eventLog().entries().size(), 4u);
  EXPECT_EQ(eventLog().entries().front().sequence, 5u);
  EXPECT_EQ(eventLog().entries().back().sequence, 8u);
  EXPECT_EQ(eventLog().count("early"), 0u);
  EXPECT_EQ(eventLog().last("late")->number("i"), 4);
  EXPECT_EQ(streamed.size(), 8u);
  eventLog().setSink(nullptr);
}

TEST(FailuresTest, RulesFailTheNamedCalls) {
  struct Case {
    FailureRule rule;
    std::vector<bool> expected;  // calls 1..5
  };
  const Case cases[] = {
      {FailureRule{}, {false, false, false, false, false}},
      {FailureRule::nth(2), {false, true, false, false, false}},
      {FailureRule::fromNth(4), {false, false, false, true, true}},
      {FailureRule::always(), {true, true, true, true, true}},
  };
  for (const auto& c : cases) {
    Failures f;
    f.arm("kernel.global", c.rule);
    std::vector<bool> got;
    for (int i = 0; i < 5; ++i) got.push_back(f.shouldFail("kernel.global"));
    EXPECT_EQ(got, c.expected);
    EXPECT_FALSE(f.shouldFail("kernel.local"));
  }
  Failures f;
  f.arm("kernel.global", FailureRule::aboveSize(1000, 8));
  EXPECT_FALSE(f.shouldFail("kernel.global", 1000));
  EXPECT_TRUE(f.shouldFail("kernel.global", 1001));
  EXPECT_EQ(f.code("kernel.global"), 8);
  EXPECT_EQ(f.calls("kernel.global"), 2u);
}

// Calls are counted by name wherever the name is held: many names asked in turn (more than
// are remembered at once), names that differ only at their end, one buffer holding one name
// after another, names armed after they were counted and a cleared table.
TEST(FailuresTest, CallsAreCountedByNameWhereverTheNameIsHeld) {
  Failures f;
  std::map<std::string, std::uint64_t> expected;
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("kernel.file.point" + std::to_string(i));
  char buffer[32] = {};
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      for (std::size_t n = 0; n <= i % 3; ++n) {
        EXPECT_FALSE(f.shouldFail(names[i]));
        ++expected[names[i]];
      }
      // The same address now holds another name.
      const std::string& other = names[(i * 7 + 3) % names.size()];
      std::snprintf(buffer, sizeof buffer, "%s", other.c_str());
      EXPECT_FALSE(f.shouldFail(std::string_view(buffer)));
      ++expected[other];
    }
  }
  for (const auto& [name, calls] : expected) EXPECT_EQ(f.calls(name), calls) << name;

  f.arm(names[5], FailureRule::always(9));
  EXPECT_TRUE(f.shouldFail(names[5]));
  EXPECT_EQ(f.calls(names[5]), 1u);
  f.disarm(names[5]);
  EXPECT_FALSE(f.shouldFail(names[5]));

  f.clear();
  EXPECT_EQ(f.calls(names[5]), 0u);
  EXPECT_FALSE(f.shouldFail(names[5]));
  EXPECT_EQ(f.calls(names[5]), 1u);
  EXPECT_EQ(f.code(names[5]), 0);
}

}  // namespace
}  // namespace px
