#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/core/machine.h"

#include <gtest/gtest.h>

#include <sstream>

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

}  // namespace
}  // namespace px
