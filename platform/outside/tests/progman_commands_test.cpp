// Program Manager's execute strings: commands one after another, quoted parameters holding
// the characters that would otherwise end them.
#include "platform/outside/progman_commands.h"

#include <gtest/gtest.h>

namespace px::outside {
namespace {

// Each case pairs an execute string with the commands it must give: names come back upper-cased
// and quotes are dropped, so a quoted comma or parenthesis stays inside one parameter. Text that
// is not a bracketed command ends reading and keeps only the commands before it. An unterminated
// quote gives no commands at all.
TEST(ProgmanCommands, ParsesCommandsAndQuotedParameters) {
  struct Case {
    const char* text;
    std::vector<ProgmanCommand> commands;
  };
  const Case cases[] = {
      {"[CreateGroup(Tarvo)]", {{"CREATEGROUP", {"Tarvo"}}}},
      {"[ShowGroup(Tarvo, 1)] [AddItem(C:\\APP\\A.EXE,Recorder,C:\\APP\\A.EXE,2)]",
       {{"SHOWGROUP", {"Tarvo", "1"}}, {"ADDITEM", {"C:\\APP\\A.EXE", "Recorder", "C:\\APP\\A.EXE", "2"}}}},
      {"[AddItem(\"C:\\A,B\\M.EXE\",\"Mix (new)\",,0)]", {{"ADDITEM", {"C:\\A,B\\M.EXE", "Mix (new)", "", "0"}}}},
      {"[ExitProgman(TRUE)]", {{"EXITPROGMAN", {"TRUE"}}}},
      {"[Reload]", {{"RELOAD", {}}}},
      {"[CreateGroup(A)] junk [CreateGroup(B)]", {{"CREATEGROUP", {"A"}}}},
      {"[CreateGroup(\"unterminated)]", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseProgmanCommands(c.text);
    // Sizes are asserted first so the loop below never indexes past the shorter list; streaming
    // c.text names the failing case.
    ASSERT_EQ(parsed.size(), c.commands.size()) << c.text;
    for (std::size_t i = 0; i < parsed.size(); ++i) {
      EXPECT_EQ(parsed[i].name, c.commands[i].name) << c.text;
      EXPECT_EQ(parsed[i].args, c.commands[i].args) << c.text;
    }
  }
}

}  // namespace
}  // namespace px::outside
