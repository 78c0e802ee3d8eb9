// Menu bars: Alt+letter, F10 and Alt alone, Left/Right along the bar, a click on the bar, and
// Alt+Space for the system menu, all through DefWindowProc.
#include "platform/testing/modal.h"
#include "platform/user/input.h"
#include "platform/user/menus/menubar.h"
#include "platform/user/menus/menus.h"
#include "platform/user/tests/recorder.h"

namespace px::testing {
namespace {

namespace scripting = px::user::scripting;

constexpr UINT kNew = 101;
constexpr UINT kCopy = 201;
constexpr UINT kAbout = 301;
constexpr UINT kUndo = 202;

class MenuBarTest : public UserTest {
 protected:
  HWND main = 0;
  HMENU bar = 0;

  // File (&New), Edit (&Undo greyed, a separator, &Copy), Help (&About) on the bar of a focused window with a loop.
  void start() {
    startLoop("app", [this] {
      registerRecorder();
      main = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300);
      bar = CreateMenu();
      const HMENU file = CreatePopupMenu();
      AppendMenu(file, MF_STRING, kNew, "&New");
      const HMENU edit = CreatePopupMenu();
      AppendMenu(edit, MF_STRING | MF_GRAYED, kUndo, "&Undo");
      AppendMenu(edit, MF_SEPARATOR, 0, nullptr);
      AppendMenu(edit, MF_STRING, kCopy, "&Copy");
      const HMENU help = CreatePopupMenu();
      AppendMenu(help, MF_STRING, kAbout, "&About");
      AppendMenu(bar, MF_POPUP, file, "&File");
      AppendMenu(bar, MF_POPUP, edit, "&Edit");
      AppendMenu(bar, MF_POPUP, help, "&Help");
      SetMenu(main, bar);
      SetActiveWindow(main);
      SetFocus(main);
    });
    runUntilIdle();
  }

  // When the next popup idles: presses `keys`.
  static void onPopup(std::vector<int> keys) {
    scripting::ModalHandler handler;
    handler.kind = scripting::ModalKind::Menu;
    handler.onIdle = [keys](const scripting::ModalUi&) {
      for (int k : keys) px::user::pressKey(k);
    };
    scripting::addModalHandler(handler);
  }

  static std::vector<WPARAM> commandIds() {
    std::vector<WPARAM> ids;
    for (const auto& r : only(WM_COMMAND)) ids.push_back(r.wParam);
    return ids;
  }
};

TEST_F(MenuBarTest, AltLetterOpensThatPopupAfterOneInitMenuForTheBar) {
  ModalScript script;
  start();
  onPopup({VK_RETURN});
  EXPECT_TRUE(px::user::pressChord("alt+e"));
  runUntilIdle();
  EXPECT_EQ(commandIds(), std::vector<WPARAM>{kCopy});
  ASSERT_EQ(only(WM_INITMENU).size(), 1u);
  EXPECT_EQ(only(WM_INITMENU)[0].wParam, bar);
  ASSERT_EQ(only(WM_INITMENUPOPUP).size(), 1u);
  EXPECT_EQ(only(WM_INITMENUPOPUP)[0].wParam, GetSubMenu(bar, 1));
  EXPECT_EQ(only(WM_INITMENUPOPUP)[0].lParam, MAKELONG(1, 0));
}

TEST_F(MenuBarTest, F10OpensTheFirstPopupAndArrowsMoveAlongTheBar) {
  ModalScript script;
  start();
  onPopup({VK_RIGHT});         // File -> Edit
  onPopup({VK_RIGHT});         // Edit -> Help
  onPopup({VK_RIGHT});         // Help -> File (wraps)
  onPopup({VK_LEFT});          // File -> Help
  onPopup({'A'});              // About
  px::user::pressKey(VK_F10);
  runUntilIdle();
  std::vector<WPARAM> opened;
  for (const auto& r : only(WM_INITMENUPOPUP)) opened.push_back(r.wParam);
  const std::vector<WPARAM> expected = {GetSubMenu(bar, 0), GetSubMenu(bar, 1), GetSubMenu(bar, 2),
                                        GetSubMenu(bar, 0), GetSubMenu(bar, 2)};
  EXPECT_EQ(opened, expected);
  EXPECT_EQ(commandIds(), std::vector<WPARAM>{kAbout});
  EXPECT_EQ(only(WM_INITMENU).size(), 1u);
}

// A popup opened from the keyboard highlights its first enabled item, so Enter at once takes it:
// Edit's greyed Undo and the separator are passed over.
TEST_F(MenuBarTest, APopupOpenedByKeysHighlightsItsFirstEnabledItem) {
  struct Case {
    const char* what;
    const char* chord;  // or F10 when empty
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"Alt+E", "alt+e", {VK_RETURN}},
      {"F10 then Right along the bar", "", {VK_RIGHT}},
  };
  for (const Case& c : cases) {
    ModalScript script;
    received().clear();
    start();
    onPopup(c.keys);
    if (!c.keys.empty() && c.keys.back() != VK_RETURN) onPopup({VK_RETURN});
    if (*c.chord)
      EXPECT_TRUE(px::user::pressChord(c.chord));
    else
      px::user::pressKey(VK_F10);
    runUntilIdle();
    EXPECT_EQ(commandIds(), std::vector<WPARAM>{kCopy}) << c.what;
    PostMessage(main, WM_CLOSE, 0, 0);
    runUntilIdle();
  }
}

TEST_F(MenuBarTest, AltAloneEntersTheBarAndEscapeLeaves) {
  ModalScript script;
  start();
  onPopup({VK_ESCAPE});
  px::user::pressKey(VK_MENU);
  runUntilIdle();
  EXPECT_EQ(only(WM_INITMENUPOPUP).size(), 1u);
  EXPECT_TRUE(commandIds().empty());
  EXPECT_EQ(log().last("menu")->get("chosen"), "cancel");
}

TEST_F(MenuBarTest, ClickOnTheBarOpensThePopupUnderIt) {
  ModalScript script;
  start();
  const std::vector<RECT> items = px::user::menuBarItemRects(main);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_LT(items[0].right, items[1].right);
  scripting::ModalHandler handler;
  handler.kind = scripting::ModalKind::Menu;
  handler.onIdle = [](const scripting::ModalUi& ui) {
    RECT r;
    GetWindowRect(ui.window, &r);
    px::user::click(POINT{r.left + 10, r.top + 5});
  };
  scripting::addModalHandler(handler);
  const RECT help = items[2];
  px::user::click(POINT{(help.left + help.right) / 2, (help.top + help.bottom) / 2});
  runUntilIdle();
  EXPECT_EQ(commandIds(), std::vector<WPARAM>{kAbout});
}

// The system menu opened by Alt+Space highlights its first enabled item: Restore is greyed on
// a window that is neither minimised nor maximised, so Enter chooses Move.
TEST_F(MenuBarTest, AltSpaceHighlightsTheSystemMenusFirstEnabledItem) {
  ModalScript script;
  start();
  onPopup({VK_RETURN});
  EXPECT_TRUE(px::user::pressChord("alt+space"));
  runUntilIdle();
  std::vector<WPARAM> chosen;
  for (const auto& r : only(WM_SYSCOMMAND))
    if ((r.wParam & 0xFFF0) != SC_KEYMENU) chosen.push_back(r.wParam & 0xFFF0);
  EXPECT_EQ(chosen, std::vector<WPARAM>{SC_MOVE});
}

TEST_F(MenuBarTest, AltSpaceOpensTheSystemMenu) {
  ModalScript script;
  script.chooseMenuItem(static_cast<int>(SC_MINIMIZE));
  start();
  EXPECT_TRUE(px::user::pressChord("alt+space"));
  runUntilIdle();
  EXPECT_TRUE(IsIconic(main));
  const auto popups = only(WM_INITMENUPOPUP);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].wParam, GetSystemMenu(main, FALSE));
  EXPECT_EQ(HIWORD(popups[0].lParam), 1);
}

}  // namespace
}  // namespace px::testing
