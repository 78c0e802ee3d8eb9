// F1 in the open panel menu: the topic of the highlighted command, one answer per press.
#include "discdeck/tests/player_fixture.h"

#include "discdeck/player_state.h"

#include "platform/user/help/winhelp.h"
#include "platform/user/input.h"
#include "platform/user/scripting.h"

#include <map>
#include <set>

namespace discdeck::testing {
namespace {

// Each command id maps to the help context and the file-name ending that F1 must produce while
// that command is highlighted.
struct Topic {
  long long context;   // 0: the help index
  const char* fileEnd; // what the help file's name ends with
};

class MenuHelpTest : public PlayerTest {
 protected:
  // Lets the app handle the key-down fully before the key-up, so each press reaches the menu as
  // one complete stroke.
  void press(int vk) {
    px::user::injectKey(vk, true);
    runUntilIdle();
    px::user::injectKey(vk, false);
    runUntilIdle();
  }
};

TEST_F(MenuHelpTest, F1InThePanelMenuShowsTheHighlightedCommandsTopic) {
  insertDisc(writeDisc("HELP", {minutes(0, 20)}));
  startPlayer();
  for (const bool hosted : {false, true}) {
    SCOPED_TRACE(hosted ? "hosted" : "alone");
    // Only the second pass posts the host message; in that pass command 305 expects context 1040
    // instead of 1039.
    if (hosted) post(playerWindow(), iacMessage(), 22, 0);
    const std::map<int, Topic> topics = {
        {300, {1035, ".HLP>d"}}, {301, {1036, ".HLP>d"}}, {302, {1037, ".HLP>d"}},
        {305, {hosted ? 1040 : 1039, ".HLP"}},
        {306, {1029, ".HLP"}},   {307, {1031, ".HLP"}},   {308, {1030, ".HLP"}},
        {309, {1028, ".HLP"}},   {310, {1032, ".HLP"}},   {311, {1033, ".HLP"}},
        {313, {1038, ".HLP"}},
    };
    postCommand(CMD_PANEL_MENU);
    // The key presses below go to this menu, so the test stops if it did not open.
    ASSERT_NE(px::user::scripting::topModalUi(px::user::scripting::ModalKind::Menu), nullptr);
    std::set<int> seen;
    // Sixteen steps are more than the eleven mapped commands, so a highlight that skips any of
    // them shows up in the size of seen.
    for (int step = 0; step < 16; ++step) {
      press(VK_DOWN);
      const int highlighted = player().LastMenuCommand;
      const auto topic = topics.find(highlighted);
      // An unmapped command (or none) under the highlight fails here.
      ASSERT_NE(topic, topics.end()) << highlighted;
      seen.insert(highlighted);
      // Cleared so that only this F1 press's help calls are counted.
      log().clear();
      px::user::injectKey(VK_F1, true);
      runUntilIdle();
      advance(100);   // the menu idles again while the key is held: still one answer
      px::user::injectKey(VK_F1, false);
      runUntilIdle();
      const auto calls = log().ofKind("winhelp");
      ASSERT_EQ(calls.size(), 1u) << highlighted;
      EXPECT_EQ(calls[0].number("command"), HELP_CONTEXT) << highlighted;
      EXPECT_EQ(calls[0].number("data"), topic->second.context) << highlighted;
      const std::string file = calls[0]["file"];
      EXPECT_TRUE(file.ends_with(topic->second.fileEnd)) << highlighted << " " << file;
    }
    // Closes the menu so the next pass can open it again.
    press(VK_ESCAPE);
    EXPECT_EQ(px::user::scripting::topModalUi(px::user::scripting::ModalKind::Menu), nullptr);
    EXPECT_EQ(seen.size(), hosted ? 10u : 11u);
  }
}

}  // namespace
}  // namespace discdeck::testing
