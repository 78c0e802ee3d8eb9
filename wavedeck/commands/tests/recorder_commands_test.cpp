// The command table inside the running recorder: keys and mouse reach it through the main
// window, and what it does shows on the screen, in the help calls and at the host.
#include "wavedeck/app/resources.h"
#include "wavedeck/commands/command_table.h"

#include "platform/kernel/atoms.h"
#include "platform/kernel/modules.h"
#include "platform/outside/outside.h"
#include "platform/testing/fixture.h"
#include "platform/testing/modal.h"
#include "platform/user/input.h"
#include "platform/user/menus/menus.h"
#include "platform/user/winuser.h"

#include <string>
#include <vector>

namespace wavedeck {
namespace {

class RunningRecorderTest : public px::testing::MachineTest {
 protected:
  // The base machine setup runs first; the recorder module and the outside programs must be
  // registered before any test starts them by name.
  void SetUp() override {
    MachineTest::SetUp();
    registerRecorderModule();
    px::outside::registerOutsidePrograms();
  }

  // Starts the recorder in a task and runs until idle so its main window exists before it is
  // looked up by class name. EXPECT rather than ASSERT lets the caller continue with a zero
  // handle.
  HWND startRecorder() {
    runInTask([] { px::startProgram(std::string(kModuleName), "", SW_SHOWNORMAL); });
    runUntilIdle();
    HWND main = FindWindow("PX-4100 Recorder", nullptr);
    EXPECT_NE(main, 0);
    return main;
  }

  // Returns item IDs in menu order; GetMenuItemID gives 0 for a separator, which the tests rely
  // on.
  static std::vector<UINT> itemIds(HMENU menu) {
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) ids.push_back(GetMenuItemID(menu, i));
    return ids;
  }
};

TEST_F(RunningRecorderTest, AltSpaceOpensThePanelSystemPopupAtItsButton) {
  HWND main = startRecorder();
  std::vector<UINT> shown;
  px::testing::ModalScript script;
  // The callback records the popup's item IDs when it opens, before the script picks item 0.
  script.chooseMenuItem(0, [&](HMENU menu) { shown = itemIds(menu); });
  press("alt+space");
  // Menu 501: Restore, Move, Minimize, Close, Switch to, separator, ...
  ASSERT_GE(shown.size(), 6u);
  EXPECT_EQ(shown[0], CMD_SC_RESTORE);
  EXPECT_EQ(shown[1], CMD_SC_MOVE);
  EXPECT_EQ(shown[2], CMD_SC_MINIMIZE);
  EXPECT_EQ(shown[3], CMD_SC_CLOSE);
  EXPECT_EQ(shown[4], CMD_TASK_LIST);
  EXPECT_EQ(shown[5], 0u);  // separator
  // The last logged menu event shows which window owned the popup; it must be the main window.
  const auto menu = log().last("menu");
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->number("owner"), main);
  // A nonzero count would mean a modal loop opened that the script did not expect.
  EXPECT_EQ(script.unscripted(), 0);
}

TEST_F(RunningRecorderTest, AltSpaceOnTheIconOpensTheIconsSystemMenu) {
  HWND main = startRecorder();
  runInTask([main] { ShowWindow(main, SW_SHOWMINIMIZED); });  // the icon stays active
  runUntilIdle();
  ASSERT_TRUE(IsIconic(main));
  HMENU shown = 0;
  HMENU systemMenu = 0;
  px::testing::ModalScript script;
  script.chooseMenuItem(0, [&](HMENU menu) {
    shown = menu;
    // GetSystemMenu with FALSE returns the window's current system menu without resetting it, so
    // the handle comparison below proves the popup is that same menu.
    systemMenu = GetSystemMenu(main, FALSE);
  });
  press("alt+space");
  EXPECT_NE(shown, 0);
  EXPECT_EQ(shown, systemMenu);
  EXPECT_EQ(script.unscripted(), 0);
}

TEST_F(RunningRecorderTest, AltSpaceWhileHostedAsksTheHostForItsSystemMenu) {
  HWND main = startRecorder();
  HWND host = 0;
  runInTask([] { px::startProgram("ZVASM"); });
  runUntilIdle();
  host = px::outside::hostWindow();
  ASSERT_NE(host, 0);
  runInTask([main] { px::outside::hostAdopt(main); });
  runUntilIdle();
  runInTask([main] { SetActiveWindow(main); });
  runUntilIdle();
  // The script has no steps, so any popup would count as unscripted.
  px::testing::ModalScript script;  // no popup may open
  press("alt+space");
  bool asked = false;
  // Only incoming host messages with the expected subcode show that the recorder asked the host.
  for (const auto& e : log().ofKind("host")) {
    if (e["direction"] == "in" && e.number("sub") == 23) asked = true;
  }
  EXPECT_TRUE(asked);
  EXPECT_EQ(script.unscripted(), 0);
}

TEST_F(RunningRecorderTest, F1OverThePlayButtonOpensItsTopicInTheSecondaryHelpWindow) {
  HWND main = startRecorder();
  // Client coordinates are converted to screen coordinates inside a task before the mouse moves
  // there.
  POINT play{500, 130};
  runInTask([&] { ClientToScreen(main, &play); });
  px::user::injectMouseMove(play);
  runUntilIdle();
  press("f1");
  const auto call = log().last("winhelp");
  ASSERT_TRUE(call);
  // The ">hp" suffix names the help window the topic is shown in.
  EXPECT_EQ((*call)["file"], "C:\\PX4100\\PX-4100.HLP>hp");
  EXPECT_EQ(call->number("command"), 1);  // HELP_CONTEXT
  EXPECT_EQ(call->number("data"), 3020);
}

TEST_F(RunningRecorderTest, F1InThePanelFileMenuShowsTheTopicOfTheHighlightedItem) {
  HWND main = startRecorder();
  POINT fileButton{480, 30};
  runInTask([&] { ClientToScreen(main, &fileButton); });
  click(fileButton.x, fileButton.y);  // the File popup stays open: nothing chooses from it
  press("down");                       // the first item, New
  // The key-down is run to idle while the popup is still open, so help is requested for the
  // highlighted item.
  px::user::injectKey(VK_F1, true);
  runUntilIdle();
  px::user::injectKey(VK_F1, false);
  press("escape");
  press("escape");
  // The first call is checked because later help calls may follow it.
  const auto calls = log().ofKind("winhelp");
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front()["file"], "C:\\PX4100\\PX-4100.HLP");
  EXPECT_EQ(calls.front().number("command"), 1);  // HELP_CONTEXT
  EXPECT_EQ(calls.front().number("data"), 3200);
}

TEST_F(RunningRecorderTest, ShiftF10OpensHowToUseHelp) {
  startRecorder();
  press("shift+f10");
  const auto call = log().last("winhelp");
  ASSERT_TRUE(call);
  // This help call names WINHELP.HLP, not the recorder's help file.
  EXPECT_EQ((*call)["file"], "WINHELP.HLP");
  EXPECT_EQ(call->number("command"), 3);  // HELP_INDEX
}

}  // namespace
}  // namespace wavedeck
