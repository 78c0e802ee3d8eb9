// Menus: building and editing, item states, menu bars, the system menu, popup tracking with its
// messages and their Win16 packing, and accelerators.
#include "platform/gdi/screen.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/resources.h"
#include "platform/testing/modal.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/input.h"
#include "platform/user/menus/menus.h"
#include "platform/user/tests/recorder.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"

#include <memory>

namespace px::testing {
namespace {

using namespace px::user;

// Command ids for the items these tests build. kEcho and kResonance are used only in the
// shared-letter test.
constexpr UINT kOpen = 101;
constexpr UINT kSave = 102;
constexpr UINT kGreyed = 103;
constexpr UINT kExit = 104;
constexpr UINT kInner = 201;
constexpr UINT kEcho = 301;
constexpr UINT kResonance = 302;

// Reads an item's label into a 64-byte buffer; flags choose between MF_BYCOMMAND and
// MF_BYPOSITION.
std::string itemText(HMENU menu, UINT item, UINT flags) {
  char buffer[64];
  GetMenuString(menu, item, buffer, sizeof buffer, flags);
  return buffer;
}

class MenusTest : public UserTest {
 protected:
  // File popup: &Open, &Save, separator, &Greyed (greyed), Mo&re > (&Inner), E&xit.
  static HMENU filePopup() {
    // The resulting positions are 0 Open, 1 Save, 2 separator, 3 Greyed, 4 More (a popup holding
    // Inner) and 5 Exit. The tests address items by these positions.
    const HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, kOpen, "&Open...\tCtrl+O");
    AppendMenu(popup, MF_STRING, kSave, "&Save");
    AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenu(popup, MF_STRING | MF_GRAYED, kGreyed, "&Greyed");
    const HMENU inner = CreatePopupMenu();
    AppendMenu(inner, MF_STRING, kInner, "&Inner");
    AppendMenu(popup, MF_POPUP, inner, "Mo&re");
    AppendMenu(popup, MF_STRING, kExit, "E&xit");
    return popup;
  }

  // A visible owner with the focus, in the running task.
  static HWND focusedOwner() {
    registerRecorder();
    const HWND owner = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
    SetActiveWindow(owner);
    SetFocus(owner);
    return owner;
  }

  // Tracks `menu` for `owner` while `keys` are pressed once the menu idles.
  static void trackWithKeys(HMENU menu, HWND owner, std::vector<int> keys) {
    // Queues a handler for the next menu modal loop, then tracks at (50,40) until the keys close
    // the menu. A chosen command is posted, not sent, so callers pump afterwards to deliver it.
    scripting::ModalHandler handler;
    handler.kind = scripting::ModalKind::Menu;
    handler.onIdle = [keys](const scripting::ModalUi&) {
      for (int k : keys) pressKey(k);
    };
    scripting::addModalHandler(handler);
    TrackPopupMenu(menu, TPM_LEFTBUTTON, 50, 40, 0, owner, nullptr);
  }

  // Dispatches whatever is queued without yielding to other tasks, so posted commands reach the
  // recorder within the same task.
  static void pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) DispatchMessage(&msg);
  }

  // The wParams of the recorded messages in order: WM_COMMAND by default, or WM_SYSCOMMAND when
  // that is asked for.
  static std::vector<UINT> commands(UINT message = WM_COMMAND) {
    std::vector<UINT> ids;
    for (const auto& r : only(message)) ids.push_back(r.wParam);
    return ids;
  }
};

TEST_F(MenusTest, ItemsAreEditedByPositionAndByCommand) {
  runInTask([] {
    const HMENU popup = filePopup();
    // Six items, counting the separator and the popup.
    EXPECT_EQ(GetMenuItemCount(popup), 6);
    EXPECT_EQ(itemText(popup, kOpen, MF_BYCOMMAND), "&Open...\tCtrl+O");
    EXPECT_EQ(itemText(popup, 1, MF_BYPOSITION), "&Save");
    EXPECT_EQ(GetMenuItemID(popup, 0), kOpen);
    // GetMenuItemID returns 0 for a separator, and 0xFFFF both for a popup item and for a position
    // past the end such as 9.
    EXPECT_EQ(GetMenuItemID(popup, 2), 0u);       // separator
    EXPECT_EQ(GetMenuItemID(popup, 4), 0xFFFFu);  // popup
    EXPECT_EQ(GetMenuItemID(popup, 9), 0xFFFFu);
    const HMENU inner = GetSubMenu(popup, 4);
    ASSERT_NE(inner, 0);
    EXPECT_EQ(GetSubMenu(popup, 0), 0);
    // By command reaches into popups.
    EXPECT_EQ(itemText(popup, kInner, MF_BYCOMMAND), "&Inner");
    // The state of a popup item is MF_POPUP with its submenu's item count (1) in the high byte.
    EXPECT_EQ(GetMenuState(popup, 4, MF_BYPOSITION), (1u << 8) | MF_POPUP);

    // Inserting before kSave by command places the new item at position 1. Position 0xFFFF appends
    // at the end.
    EXPECT_TRUE(InsertMenu(popup, kSave, MF_BYCOMMAND | MF_STRING, 150, "&New"));
    EXPECT_EQ(GetMenuItemID(popup, 1), 150u);
    EXPECT_TRUE(InsertMenu(popup, 0xFFFF, MF_BYPOSITION | MF_STRING, 151, "Last"));
    EXPECT_EQ(GetMenuItemID(popup, GetMenuItemCount(popup) - 1), 151u);
    // 999 matches no command, so nothing is inserted.
    EXPECT_FALSE(InsertMenu(popup, 999, MF_BYCOMMAND, 152, "x"));
    // ModifyMenu changes the id from 150 to 153, so 150 no longer finds an item.
    EXPECT_TRUE(ModifyMenu(popup, 150, MF_BYCOMMAND | MF_STRING | MF_CHECKED, 153, "&Fresh"));
    EXPECT_EQ(GetMenuState(popup, 153, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(GetMenuState(popup, 150, MF_BYCOMMAND), kMenuItemMissing);

    // RemoveMenu keeps a popup alive; DeleteMenu destroys it.
    const int innerPos = 5;
    // The insert at position 1 moved the More popup from position 4 to 5.
    ASSERT_EQ(GetSubMenu(popup, innerPos), inner);
    EXPECT_TRUE(RemoveMenu(popup, innerPos, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(inner));
    EXPECT_TRUE(AppendMenu(popup, MF_POPUP, inner, "Again"));
    // The popup is appended again at the end, and DeleteMenu on that item destroys it.
    EXPECT_TRUE(DeleteMenu(popup, GetMenuItemCount(popup) - 1, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(inner));
    EXPECT_FALSE(DeleteMenu(popup, 4242, MF_BYCOMMAND));
    EXPECT_TRUE(DestroyMenu(popup));
    // A second DestroyMenu fails, and the destroyed handle reports -1 items.
    EXPECT_FALSE(DestroyMenu(popup));
    EXPECT_EQ(GetMenuItemCount(popup), -1);
    EXPECT_FALSE(AppendMenu(0x1234, MF_STRING, 1, "x"));
  });
}

TEST_F(MenusTest, EnableAndCheckReturnThePreviousState) {
  runInTask([] {
    const HMENU popup = filePopup();
    struct Case {
      UINT item;
      UINT flags;
      UINT previous;
    };
    // Each call returns the state before it, so the cases chain: Open goes enabled, greyed,
    // disabled, enabled. Position 3 is Greyed, which the fourth case enabled. 4242 matches no
    // item.
    const Case enables[] = {
        {kOpen, MF_BYCOMMAND | MF_GRAYED, MF_ENABLED},
        {kOpen, MF_BYCOMMAND | MF_DISABLED, MF_GRAYED},
        {kOpen, MF_BYCOMMAND | MF_ENABLED, MF_DISABLED},
        {kGreyed, MF_BYCOMMAND | MF_ENABLED, MF_GRAYED},
        {3, MF_BYPOSITION | MF_GRAYED, MF_ENABLED},
        {4242, MF_BYCOMMAND | MF_GRAYED, kMenuItemMissing},
    };
    for (const Case& c : enables) EXPECT_EQ(EnableMenuItem(popup, c.item, c.flags), c.previous) << c.item;
    // Checking Save returns its earlier MF_UNCHECKED, and unchecking it returns MF_CHECKED.
    EXPECT_EQ(CheckMenuItem(popup, kSave, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(popup, kSave, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(popup, 4242, MF_BYCOMMAND), kMenuItemMissing);
    // kGreyed ends up greyed: the fourth case enabled it and the fifth, by position 3, greyed it
    // again.
    EXPECT_EQ(GetMenuState(popup, kGreyed, MF_BYCOMMAND), MF_GRAYED);
  });
}

TEST_F(MenusTest, LoadMenuBuildsFromTheModuleTemplateAndMenuBarTakesClientHeight) {
  ModuleDescription program;
  program.name = "MENUTEST";
  program.fileName = "MENUTEST.EXE";
  auto table = std::make_shared<ResourceTable>();
  MenuDescription bar;
  // The template holds a File popup of Open, a separator and a greyed Exit, followed by a plain
  // Help item with id 300.
  bar.items = {menuPopup("&File", {menuItem("&Open", kOpen), menuSeparator(), menuItem("E&xit", kExit, MF_GRAYED)}),
               menuItem("&Help", 300)};
  table->addMenu("MainMenu", bar);
  program.resources = table;
  bool ran = false;
  program.winMain = [&](HINSTANCE instance, HINSTANCE, LPSTR, int) {
    ran = true;
    // The lower-case name finds "MainMenu".
    const HMENU menu = LoadMenu(instance, "mainmenu");
    EXPECT_NE(menu, 0);
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    const HMENU file = GetSubMenu(menu, 0);
    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuState(file, kExit, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuItemID(menu, 1), 300u);
    EXPECT_EQ(LoadMenu(instance, "NoSuchMenu"), 0);
    // With the "user.resource" failure armed, even an existing menu fails to load.
    px::failures().arm("user.resource", FailureRule::always());
    EXPECT_EQ(LoadMenu(instance, "MainMenu"), 0);
    px::failures().disarm("user.resource");

    registerRecorder();
    const HWND hwnd = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    RECT before;
    GetClientRect(hwnd, &before);
    EXPECT_TRUE(SetMenu(hwnd, menu));
    EXPECT_EQ(GetMenu(hwnd), menu);
    RECT after;
    GetClientRect(hwnd, &after);
    // Attaching the bar takes SM_CYMENU off the client height and sends WM_SIZE. Removing the bar
    // gives the height back.
    EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
    EXPECT_FALSE(only(WM_SIZE).empty());
    EXPECT_TRUE(SetMenu(hwnd, 0));
    GetClientRect(hwnd, &after);
    EXPECT_EQ(after.bottom, before.bottom);
    // 0x1234 is not a menu handle, so SetMenu fails.
    EXPECT_FALSE(SetMenu(hwnd, 0x1234));

    // The same bytes through LoadMenuIndirect, and a dialog template naming the menu.
    const auto bytes = buildMenuTemplate(bar);
    const HMENU indirect = LoadMenuIndirect(bytes.data());
    EXPECT_EQ(GetMenuItemCount(indirect), 2);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(indirect, 0)), 3);
    DialogDescription d;
    d.style = WS_POPUP | WS_CAPTION;
    d.cx = 100;
    d.cy = 40;
    // The template names the menu, and CreateDialogIndirect loads it from the instance's
    // resources.
    d.menu = "MainMenu";
    const auto dialogBytes = buildDialogTemplate(d);
    const HWND dialog = CreateDialogIndirect(instance, dialogBytes.data(), 0, nullptr);
    EXPECT_NE(dialog, 0);
    EXPECT_EQ(GetMenuItemCount(GetMenu(dialog)), 2);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.bottom, 80);  // the menu bar is outside the template's client area
    DestroyWindow(dialog);
    return 0;
  };
  // startProgram runs winMain in its own task, and ran confirms that it did.
  registerModule(std::move(program));
  ASSERT_NE(startProgram("MENUTEST"), 0);
  runUntilIdle();
  EXPECT_TRUE(ran);
}

TEST_F(MenusTest, DestroyedWindowTakesItsMenuBarAndSystemMenuWithIt) {
  runInTask([] {
    registerRecorder();
    // Counts menu handles first, so the final check shows that nothing was left behind.
    const std::size_t before = px::handles().liveCount(HandleType::Menu);
    const HWND hwnd = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    const HMENU bar = CreateMenu();
    const HMENU file = filePopup();
    AppendMenu(bar, MF_POPUP, file, "&File");
    SetMenu(hwnd, bar);
    const HMENU system = GetSystemMenu(hwnd, FALSE);
    const HMENU kept = filePopup();  // not attached: stays
    // Destroying the window also destroys its bar, the popup on that bar, and its system menu.
    DestroyWindow(hwnd);
    EXPECT_FALSE(IsMenu(bar));
    EXPECT_FALSE(IsMenu(file));
    EXPECT_FALSE(IsMenu(system));
    EXPECT_TRUE(IsMenu(kept));
    DestroyMenu(kept);
    EXPECT_EQ(px::handles().liveCount(HandleType::Menu), before);
  });
}

TEST_F(MenusTest, SystemMenusHoldTheStandardItems) {
  runInTask([] {
    registerRecorder();
    const HWND main = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    const HMENU menu = GetSystemMenu(main, FALSE);
    ASSERT_NE(menu, 0);
    EXPECT_EQ(GetSystemMenu(main, FALSE), menu);
    // A 0 marks a separator.
    const std::vector<UINT> expected = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE, 0,
                                        SC_TASKLIST};
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) ids.push_back(GetMenuItemID(menu, i));
    EXPECT_EQ(ids, expected);

    // A popup with a modal frame, caption and system menu gets the shorter menu: Move, a
    // separator, Close.
    const HWND dialog = CreateWindowEx(WS_EX_DLGMODALFRAME, "Recorder", "Dlg", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
                                       0, 100, 100, 0, 0, 0x21, nullptr);
    const HMENU dialogMenu = GetSystemMenu(dialog, FALSE);
    ASSERT_EQ(GetMenuItemCount(dialogMenu), 3);
    EXPECT_EQ(GetMenuItemID(dialogMenu, 0), SC_MOVE);
    EXPECT_EQ(GetMenuState(dialogMenu, 1, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(dialogMenu, 2), SC_CLOSE);
    // Passing TRUE returns 0 and destroys the menu that was handed out.
    EXPECT_EQ(GetSystemMenu(dialog, TRUE), 0);
    EXPECT_FALSE(IsMenu(dialogMenu));

    const HWND plain = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    // A window without WS_SYSMENU has no system menu.
    EXPECT_EQ(GetSystemMenu(plain, FALSE), 0);
  });
}

TEST_F(MenusTest, KeyboardTrackingSendsWin16PackedMessagesAndPostsTheCommand) {
  ModalScript script;
  HMENU popup = 0;
  HWND owner = 0;
  HWND popupWindow = 0;
  runInTask([&] {
    owner = focusedOwner();
    popup = filePopup();
    received().clear();
    scripting::ModalHandler handler;
    handler.kind = scripting::ModalKind::Menu;
    // Runs when the menu first idles. It keeps the popup window for the WM_ENTERIDLE and lifetime
    // checks, then presses keys.
    handler.onIdle = [&](const scripting::ModalUi& ui) {
      popupWindow = ui.window;
      // From no highlight, Down goes to Open and then to Save; Enter chooses Save.
      for (int k : {VK_DOWN, VK_DOWN, VK_RETURN}) pressKey(k);
    };
    scripting::addModalHandler(handler);
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTBUTTON, 50, 40, 0, owner, nullptr));
    EXPECT_TRUE(commands().empty());  // posted, not yet delivered
    pump();
  });
  // Keeps only the menu messages, in arrival order.
  const std::vector<UINT> order = [&] {
    std::vector<UINT> out;
    for (const auto& r : received())
      if (r.message == WM_INITMENU || r.message == WM_INITMENUPOPUP || r.message == WM_MENUSELECT ||
          r.message == WM_ENTERIDLE || r.message == WM_COMMAND)
        out.push_back(r.message);
    return out;
  }();
  // The keys arrive together, so the loop does not idle between them.
  const std::vector<UINT> expectedOrder = {WM_INITMENU,   WM_INITMENUPOPUP, WM_ENTERIDLE, WM_MENUSELECT,
                                           WM_MENUSELECT, WM_MENUSELECT,    WM_COMMAND};
  EXPECT_EQ(order, expectedOrder);
  EXPECT_EQ(only(WM_INITMENU).front().wParam, popup);
  EXPECT_EQ(only(WM_INITMENUPOPUP).front().wParam, popup);
  // Position 0 is in the low word and 0 in the high word, so this is not the system menu.
  EXPECT_EQ(only(WM_INITMENUPOPUP).front().lParam, MAKELONG(0, 0));
  EXPECT_EQ(only(WM_ENTERIDLE).front().wParam, MSGF_MENU);
  EXPECT_EQ(only(WM_ENTERIDLE).front().lParam, static_cast<LPARAM>(popupWindow));
  const auto selects = only(WM_MENUSELECT);
  ASSERT_EQ(selects.size(), 3u);
  EXPECT_EQ(selects[0].wParam, kOpen);
  // WM_MENUSELECT puts the item id in wParam, and the flags and menu handle in the low and high
  // words of lParam.
  EXPECT_EQ(selects[0].lParam, MAKELONG(MF_HILITE, popup));
  EXPECT_EQ(selects[1].wParam, kSave);
  // The closing WM_MENUSELECT has id 0, 0xFFFF as its flags and 0 as its menu.
  EXPECT_EQ(selects[2].wParam, 0);
  EXPECT_EQ(selects[2].lParam, MAKELONG(0xFFFF, 0));
  EXPECT_EQ(commands(), std::vector<UINT>{kSave});
  // A menu command carries 0 in lParam; accelerator commands carry 1 in its high word instead.
  EXPECT_EQ(only(WM_COMMAND).front().lParam, 0);
  EXPECT_EQ(log().last("menu")->get("chosen"), std::to_string(kSave));
  // The popup window is destroyed when tracking ends.
  EXPECT_FALSE(IsWindow(popupWindow));
}

TEST_F(MenusTest, KeyboardChoicesTable) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    std::vector<UINT> commands;
  };
  // Three Downs from no highlight go Open, Save, Greyed, skipping the separator, so a following Up
  // returns to Save. 'R' is the mnemonic of Mo&re and opens its submenu.
  const Case cases[] = {
      {"a mnemonic chooses its item", {'S'}, {kSave}},
      {"Up wraps to the last item", {VK_UP, VK_RETURN}, {kExit}},
      {"separators are skipped both ways", {VK_DOWN, VK_DOWN, VK_DOWN, VK_UP, VK_RETURN}, {kSave}},
      {"Enter on a greyed item reached by arrows", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN, VK_ESCAPE}, {}},
      {"Enter on a greyed item chooses nothing; Escape closes", {'G', VK_RETURN, VK_ESCAPE}, {}},
      {"Escape closes without a command", {VK_DOWN, VK_ESCAPE}, {}},
      {"Right opens a submenu whose item is chosen", {'R', VK_RETURN}, {kInner}},
      {"Left closes the submenu, Escape the popup", {'R', VK_LEFT, VK_ESCAPE}, {}},
      {"a mnemonic in the submenu", {'R', 'I'}, {kInner}},
  };
  for (const Case& c : cases) {
    ModalScript script;
    received().clear();
    runInTask([&] {
      const HWND owner = focusedOwner();
      trackWithKeys(filePopup(), owner, c.keys);
      pump();
    });
    EXPECT_EQ(commands(), c.commands) << c.what;
    // The log's "chosen" field holds the chosen id, or "cancel".
    EXPECT_EQ(log().last("menu")->get("chosen"), c.commands.empty() ? "cancel" : std::to_string(c.commands[0]))
        << c.what;
  }
}

// A letter several items share moves the highlight round them and chooses nothing; Enter
// then takes the highlighted one.
TEST_F(MenusTest, ALetterSharedByItemsMovesTheHighlightRoundThem) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    std::vector<UINT> commands;
  };
  const Case cases[] = {
      {"the first press reaches the first holder", {'E', VK_RETURN}, {kEcho}},
      {"the second the next", {'E', 'E', VK_RETURN}, {kResonance}},
      {"the third goes round", {'E', 'E', 'E', VK_RETURN}, {kEcho}},
      {"a press alone chooses nothing", {'E', 'E', VK_ESCAPE}, {}},
  };
  for (const Case& c : cases) {
    ModalScript script;
    received().clear();
    runInTask([&] {
      const HWND owner = focusedOwner();
      // E is the mnemonic of both "&Echo" and "R&esonance". "&Long Echo" is marked on L, so its E
      // does not count.
      const HMENU popup = CreatePopupMenu();
      AppendMenu(popup, MF_STRING, kOpen, "&Amplify");
      AppendMenu(popup, MF_STRING, kEcho, "&Echo");
      AppendMenu(popup, MF_STRING, kSave, "&Long Echo");
      AppendMenu(popup, MF_STRING, kResonance, "R&esonance");
      trackWithKeys(popup, owner, c.keys);
      DestroyMenu(popup);
      pump();
    });
    EXPECT_EQ(commands(), c.commands) << c.what;
  }
}

// Left and Right at a popup's top level with nothing to open or close ask its owner with
// WM_NEXTMENU: a nonzero answer closes the popup unchosen (the owner opens the neighbour), a
// zero answer leaves it open; Right on a submenu item still opens the submenu.
TEST_F(MenusTest, LeftAndRightAskTheOwnerForTheNeighbouringPopup) {
  struct Case {
    const char* what;
    LRESULT answer;
    std::vector<int> keys;
    std::vector<WPARAM> asked;
    std::vector<UINT> commands;
    std::string chosen;
  };
  const Case cases[] = {
      {"Right taken by the owner closes the popup", 1, {VK_RIGHT}, {VK_RIGHT}, {}, "cancel"},
      {"Left likewise", 1, {VK_DOWN, VK_LEFT}, {VK_LEFT}, {}, "cancel"},
      {"an owner answering 0 keeps the popup open", 0, {VK_RIGHT, VK_DOWN, VK_RETURN}, {VK_RIGHT}, {kOpen},
       std::to_string(kOpen)},
      {"Right on a submenu item opens it, asking nothing", 1, {'R', VK_RETURN}, {}, {kInner},
       std::to_string(kInner)},
      {"Left in a submenu closes it, asking nothing", 1, {'R', VK_LEFT, VK_ESCAPE}, {}, {}, "cancel"},
  };
  for (const Case& c : cases) {
    ModalScript script;
    received().clear();
    HMENU popup = 0;
    // Answers every WM_NEXTMENU with the case's value.
    override() = [&c](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
      if (message != WM_NEXTMENU) return false;
      *result = c.answer;
      return true;
    };
    runInTask([&] {
      const HWND owner = focusedOwner();
      popup = filePopup();
      trackWithKeys(popup, owner, c.keys);
      pump();
    });
    // Cleared after each case; the next case sets its own.
    override() = nullptr;
    std::vector<WPARAM> asked;
    for (const auto& r : only(WM_NEXTMENU)) {
      asked.push_back(r.wParam);
      // The low word of lParam carries the handle of the popup that asked.
      EXPECT_EQ(LOWORD(r.lParam), popup) << c.what;
    }
    EXPECT_EQ(asked, c.asked) << c.what;
    EXPECT_EQ(commands(), c.commands) << c.what;
    EXPECT_EQ(log().last("menu")->get("chosen"), c.chosen) << c.what;
  }
}

// The popup an owner opens for the neighbour a Right asked for comes from the keyboard too:
// its first enabled item is highlighted; a popup opened afterwards by other means is not.
TEST_F(MenusTest, APopupOpenedForTheNeighbourHighlightsItsFirstEnabledItem) {
  ModalScript script;
  received().clear();
  bool asked = false;
  // Answers the first popup's Right with 1, which closes it without a choice.
  override() = [&asked](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
    if (message != WM_NEXTMENU) return false;
    asked = true;
    *result = 1;
    return true;
  };
  std::vector<UINT> chosen;
  runInTask([&] {
    const HWND owner = focusedOwner();
    trackWithKeys(filePopup(), owner, {VK_RIGHT});
    // Cleared before the second popup, which stands in for the neighbour that the owner opens.
    override() = nullptr;
    trackWithKeys(filePopup(), owner, {VK_RETURN});  // the neighbour: Enter takes its first item
    pump();
    chosen = commands();
    received().clear();
    // A third popup, not following a WM_NEXTMENU, starts with nothing highlighted.
    trackWithKeys(filePopup(), owner, {VK_RETURN});  // opened anew: nothing highlighted
    pump();
    EXPECT_TRUE(commands().empty()) << "Enter with no item highlighted chooses nothing";
  });
  EXPECT_TRUE(asked);
  EXPECT_EQ(chosen, std::vector<UINT>{kOpen});
}

TEST_F(MenusTest, SubmenuOpensWithItsPositionAndSelectsByPopupHandle) {
  ModalScript script;
  HMENU popup = 0;
  runInTask([&] {
    const HWND owner = focusedOwner();
    popup = filePopup();
    // 'R' opens More at position 4; the two Escapes close the submenu and then the popup.
    trackWithKeys(popup, owner, {'R', VK_ESCAPE, VK_ESCAPE});
  });
  const auto popups = only(WM_INITMENUPOPUP);
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_EQ(popups[1].wParam, GetSubMenu(popup, 4));
  // The low word of lParam is the submenu's position, 4, in its parent.
  EXPECT_EQ(popups[1].lParam, MAKELONG(4, 0));
  const auto selects = only(WM_MENUSELECT);
  ASSERT_GE(selects.size(), 2u);
  EXPECT_EQ(selects[0].wParam, GetSubMenu(popup, 4));
  // Highlighting a popup item sends the submenu handle in wParam, with MF_POPUP|MF_HILITE and the
  // parent menu in lParam.
  EXPECT_EQ(selects[0].lParam, MAKELONG(MF_POPUP | MF_HILITE, popup));
}

TEST_F(MenusTest, MouseClickOnAnItemChoosesItAndOutsideCancels) {
  for (const bool inside : {true, false}) {
    ModalScript script;
    received().clear();
    runInTask([&] {
      const HWND owner = focusedOwner();
      scripting::ModalHandler handler;
      handler.kind = scripting::ModalKind::Menu;
      handler.onIdle = [inside](const scripting::ModalUi& ui) {
        RECT r;
        GetWindowRect(ui.window, &r);
        // The second row (Save) is 18..36 below the top border.
        const POINT p = inside ? POINT{r.left + 20, r.top + 1 + 18 + 5} : POINT{r.right + 50, r.bottom + 50};
        px::user::click(p);
      };
      scripting::addModalHandler(handler);
      TrackPopupMenu(filePopup(), TPM_LEFTBUTTON, 60, 60, 0, owner, nullptr);
      pump();
    });
    EXPECT_EQ(commands(), inside ? std::vector<UINT>{kSave} : std::vector<UINT>{}) << inside;
    if (inside) {
      const auto selects = only(WM_MENUSELECT);
      ASSERT_FALSE(selects.empty());
      // The high word is compared with itself, so only the flags MF_HILITE|MF_MOUSESELECT are
      // checked.
      EXPECT_EQ(selects.front().lParam, MAKELONG(MF_HILITE | MF_MOUSESELECT, LOWORD(selects.front().lParam >> 16)));
    }
  }
}

TEST_F(MenusTest, SystemMenuChoiceArrivesAsSysCommand) {
  ModalScript script;
  // The script chooses SC_CLOSE in the next menu.
  script.chooseMenuItem(static_cast<int>(SC_CLOSE));
  runInTask([&] {
    const HWND owner = focusedOwner();
    // Swallows WM_SYSCOMMAND so the owner survives the Close.
    override() = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* result) {
      if (msg != WM_SYSCOMMAND) return false;
      *result = 0;  // keep the window
      return true;
    };
    TrackPopupMenu(GetSystemMenu(owner, FALSE), TPM_LEFTBUTTON, 10, 10, 0, owner, nullptr);
    pump();
  });
  // A system-menu choice arrives as WM_SYSCOMMAND, and no WM_COMMAND is sent.
  EXPECT_EQ(commands(WM_SYSCOMMAND), std::vector<UINT>{SC_CLOSE});
  EXPECT_TRUE(commands().empty());
  const auto popups = only(WM_INITMENUPOPUP);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(HIWORD(popups[0].lParam), 1);  // the system menu flag
  // A normal, unsized window: Restore and Maximize states follow the window.
  EXPECT_EQ(script.unscripted(), 0);
}

TEST_F(MenusTest, PopupIsDrawnInTheMenuColoursWithTheHighlightedRow) {
  ModalScript script;
  COLORREF highlighted = 0;
  COLORREF plain = 0;
  int idles = 0;
  runInTask([&] {
    const HWND owner = focusedOwner();
    // The first idle presses Down to highlight Open. The second idle samples the middle of row 1
    // (1 + 9) and of row 2 (1 + 18 + 9), which follow the 18-pixel rows below a 1-pixel border,
    // then presses Escape.
    override() = [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT*) {
      if (msg != WM_ENTERIDLE || wParam != MSGF_MENU) return false;
      ++idles;
      if (idles == 1) {
        pressKey(VK_DOWN);
        return false;
      }
      RECT r;
      GetWindowRect(static_cast<HWND>(lParam), &r);
      const HDC screen = GetDC(0);
      highlighted = GetPixel(screen, r.left + 5, r.top + 1 + 9);
      plain = GetPixel(screen, r.left + 5, r.top + 1 + 18 + 9);
      ReleaseDC(0, screen);
      pressKey(VK_ESCAPE);
      return false;
    };
    // Scripted without actions: the owner's WM_ENTERIDLE handling drives the menu.
    scripting::ModalHandler quiet;
    quiet.kind = scripting::ModalKind::Menu;
    scripting::addModalHandler(quiet);
    TrackPopupMenu(filePopup(), TPM_LEFTBUTTON, 50, 40, 0, owner, nullptr);
  });
  EXPECT_GE(idles, 2);
  EXPECT_EQ(highlighted, GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(plain, GetSysColor(COLOR_MENU));
  // Save's label appears in the log.
  EXPECT_TRUE(log().contains("Save"));
}

// A checked item shows the tick of Windows 3.1 (not a character), and an item's mnemonic is
// underlined: the same label with and without its mark differs by one short line under the
// mnemonic letter, in the text colour.
TEST_F(MenusTest, CheckedItemsShowTheTickAndMnemonicsAreUnderlined) {
  // The expected 7×7 tick, where '#' marks a pixel in the menu text colour.
  constexpr const char* kTick[] = {
      "......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#....",
  };
  ModalScript script;
  std::vector<std::string> tick;
  std::vector<std::pair<int, int>> differing;  // (x, y) in the item, where the rows differ
  runInTask([&] {
    const HWND owner = focusedOwner();
    override() = [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT*) {
      // Samples only once; tick is filled on the first idle.
      if (msg != WM_ENTERIDLE || wParam != MSGF_MENU || !tick.empty()) return false;
      POINT client{0, 0};
      ClientToScreen(static_cast<HWND>(lParam), &client);
      RECT r;
      GetClientRect(static_cast<HWND>(lParam), &r);
      // Reads the 7×7 square at (5,5) from the popup's client origin, where the checked item's
      // tick is drawn.
      for (int y = 0; y < 7; ++y) {
        std::string row;
        for (int x = 0; x < 7; ++x)
          row += gdi::screenPixel(client.x + 5 + x, client.y + 5 + y) == GetSysColor(COLOR_MENUTEXT) ? '#' : '.';
        tick.push_back(row);
      }
      // Items 1 and 2 carry one label, with and without its mnemonic mark.
      for (int y = 0; y < 18; ++y)
        for (int x = 0; x < r.right; ++x)
          if (gdi::screenPixel(client.x + x, client.y + 18 + y) != gdi::screenPixel(client.x + x, client.y + 36 + y))
            differing.emplace_back(x, y);
      // Escape ends tracking without a choice.
      pressKey(VK_ESCAPE);
      return false;
    };
    scripting::ModalHandler quiet;
    quiet.kind = scripting::ModalKind::Menu;
    scripting::addModalHandler(quiet);
    const HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING | MF_CHECKED, kOpen, "Checked");
    AppendMenu(popup, MF_STRING, kSave, "&Mark");
    AppendMenu(popup, MF_STRING, kExit, "Mark");
    TrackPopupMenu(popup, TPM_LEFTBUTTON, 50, 40, 0, owner, nullptr);
    DestroyMenu(popup);
  });
  EXPECT_EQ(tick, std::vector<std::string>(std::begin(kTick), std::end(kTick)));
  ASSERT_FALSE(differing.empty());
  // Every differing pixel must lie on a single row and form one unbroken run.
  const int row = differing.front().second;
  int left = 1000, right = -1;
  for (const auto& [x, y] : differing) {
    EXPECT_EQ(y, row) << "the labels differ at " << x << ", " << y;
    left = std::min(left, x);
    right = std::max(right, x);
  }
  EXPECT_EQ(static_cast<int>(differing.size()), right - left + 1);  // one unbroken line
  EXPECT_GE(right - left + 1, 6);                                    // as wide as the M
  EXPECT_GE(left, 16);                                               // under the label's first letter
  EXPECT_LE(left, 18);
  EXPECT_GT(row, 9);                                                 // below the letter's middle
}

TEST_F(MenusTest, UnscriptedPopupIsReportedAndCancelled) {
  ModalScript script;
  // allowUnscripted lets an unhandled popup go ahead; it is counted and cancelled.
  script.allowUnscripted();
  runInTask([&] {
    const HWND owner = focusedOwner();
    TrackPopupMenu(filePopup(), TPM_LEFTBUTTON, 10, 10, 0, owner, nullptr);
    pump();
  });
  EXPECT_EQ(script.unscripted(), 1);
  EXPECT_TRUE(commands().empty());
  EXPECT_EQ(log().last("menu")->get("chosen"), "cancel");
  // 0x1234 is not a menu handle, so TrackPopupMenu fails.
  runInTask([] { EXPECT_FALSE(TrackPopupMenu(0x1234, 0, 0, 0, 0, 0, nullptr)); });
}

// --- Accelerators ---

class AcceleratorTest : public UserTest {};

TEST_F(AcceleratorTest, KeysWithModifiersBecomeCommandsWithHighWordOne) {
  struct Case {
    const char* what;
    UINT message;
    WPARAM key;
    bool shift;
    bool ctrl;
    int command;          // 0: not translated
    bool altHeld = true;  // a system key's context bit (F10 is a system key without Alt)
  };
  // A command of -1 means the key is translated but no WM_COMMAND follows, because F2's command is
  // greyed on the bar.
  const Case cases[] = {
      {"Ctrl+O", WM_KEYDOWN, 'O', false, true, 101},
      {"plain O is no accelerator", WM_KEYDOWN, 'O', false, false, 0},
      {"Ctrl+Shift+O is another entry", WM_KEYDOWN, 'O', true, true, 102},
      {"Shift+Insert", WM_KEYDOWN, VK_INSERT, true, false, 103},
      {"Alt+Backspace comes as a system key", WM_SYSKEYDOWN, VK_BACK, false, false, 104},
      {"Backspace without Alt", WM_KEYDOWN, VK_BACK, false, false, 0},
      {"F1 alone", WM_KEYDOWN, VK_F1, false, false, 105},
      {"Shift+F1 is not F1", WM_KEYDOWN, VK_F1, true, false, 0},
      {"a character entry", WM_CHAR, '?', false, false, 106},
      {"a key-up never translates", WM_KEYUP, VK_F1, false, false, 0},
      {"the greyed menu command is swallowed", WM_KEYDOWN, VK_F2, false, false, -1},
      {"Shift+F10 comes as a system key without Alt", WM_SYSKEYDOWN, VK_F10, true, false, 108, false},
      {"Alt+Shift+F10 is not Shift+F10", WM_SYSKEYDOWN, VK_F10, true, false, 0, true},
  };
  ModuleDescription program;
  program.name = "ACCTEST";
  program.fileName = "ACCTEST.EXE";
  auto table = std::make_shared<ResourceTable>();
  // Entries by id: Ctrl+O 101, Ctrl+Shift+O 102, Shift+Insert 103, Alt+Backspace 104, F1 105, the
  // character '?' 106, F2 107 (greyed on the bar), Shift+F10 108.
  table->addAccelerators("Keys", {{FVIRTKEY | FCONTROL, 'O', 101},
                                  {FVIRTKEY | FCONTROL | FSHIFT, 'O', 102},
                                  {FVIRTKEY | FSHIFT, VK_INSERT, 103},
                                  {FVIRTKEY | FALT, VK_BACK, 104},
                                  {FVIRTKEY, VK_F1, 105},
                                  {0, '?', 106},
                                  {FVIRTKEY, VK_F2, 107},
                                  {FVIRTKEY | FSHIFT, VK_F10, 108}});
  program.resources = table;
  program.winMain = [&](HINSTANCE instance, HINSTANCE, LPSTR, int) {
    const HACCEL keys = LoadAccelerators(instance, "Keys");
    EXPECT_NE(keys, 0);
    // Loading the same table again returns the same handle.
    EXPECT_EQ(LoadAccelerators(instance, "Keys"), keys);
    registerRecorder();
    const HWND hwnd = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    const HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING | MF_GRAYED, 107, "&Greyed");
    SetMenu(hwnd, bar);
    for (const Case& c : cases) {
      received().clear();
      // Shift and Ctrl are read from the key-state table, set directly for each case; 0x80 marks a
      // key as down.
      px::user::state().keyState[VK_SHIFT] = c.shift ? 0x80 : 0;
      px::user::state().keyState[VK_CONTROL] = c.ctrl ? 0x80 : 0;
      MSG msg;
      msg.hwnd = hwnd;
      msg.message = c.message;
      msg.wParam = c.key;
      // Bit 29 of lParam is the Alt context bit. It is set only for WM_SYSKEYDOWN cases with
      // altHeld, so Shift+F10 arrives without it.
      msg.lParam = c.message == WM_SYSKEYDOWN && c.altHeld ? (1 << 29) : 0;
      // Any match returns nonzero, including the swallowed greyed command (-1).
      EXPECT_EQ(TranslateAccelerator(hwnd, keys, &msg) != 0, c.command != 0) << c.what;
      const auto commands = only(WM_COMMAND);
      if (c.command > 0) {
        EXPECT_EQ(commands.size(), 1u) << c.what;
        if (commands.empty()) continue;
        EXPECT_EQ(commands[0].wParam, c.command) << c.what;
        // An accelerator command carries 1 in the high word of lParam, and translating it sends
        // one WM_INITMENU first.
        EXPECT_EQ(commands[0].lParam, MAKELONG(0, 1)) << c.what;
        EXPECT_EQ(only(WM_INITMENU).size(), 1u) << c.what;
      } else {
        EXPECT_TRUE(commands.empty()) << c.what;
      }
    }
    px::user::state().keyState[VK_SHIFT] = 0;
    px::user::state().keyState[VK_CONTROL] = 0;
    MSG msg;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_F1;
    // A table handle that names no table, and a null MSG, both make translation return 0.
    EXPECT_EQ(TranslateAccelerator(hwnd, 0x1234, &msg), 0);
    EXPECT_EQ(TranslateAccelerator(hwnd, keys, nullptr), 0);
    return 0;
  };
  registerModule(std::move(program));
  ASSERT_NE(startProgram("ACCTEST"), 0);
  runUntilIdle();
}

}  // namespace
}  // namespace px::testing
