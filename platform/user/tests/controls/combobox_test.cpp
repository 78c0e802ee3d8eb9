/*
 * Drives combo boxes of the three kinds through messages, mouse clicks, drags and keys inside the
 * running control task. It checks the selection, the edit text, the dropped state and the
 * WM_COMMAND notification codes the parent records, in order. Each test builds its controls
 * through start or makeCombo and clears the recorded messages, so only the action under test is
 * counted. It then reads state back by message. The helpers find the dropped list by probing the
 * screen under its rectangle and turn item indexes into screen points, so they only work while the
 * list is dropped.
 */
#include "control_test.h"

#include "platform/gdi/screen.h"

namespace px::testing {
namespace {

class ComboBoxTest : public ControlTest {
 protected:
  // CBS_SORT orders the four strings case-insensitively as alpha, bravo, Charlie, Delta (indexes 0
  // to 3), and every test below relies on those indexes. The messages from creating and filling
  // the combo are cleared before it is returned, so a test sees only its own actions.
  HWND makeCombo(DWORD kind, int cy = 120) {
    HWND combo = 0;
    start([&] {
      // cy is the full height including the dropped list, not just the field; id 6 is the control
      // id carried in the notifications.
      combo = child("ComboBox", "", kind | CBS_SORT | WS_VSCROLL, 20, 20, 150, cy, 6);
      for (const char* t : {"Delta", "alpha", "Charlie", "bravo"})
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    });
    received().clear();
    return combo;
  }
  // The combo's first child window is its edit; a drop-down list has no edit, so this returns 0
  // for it, as the first test checks.
  static HWND editOf(HWND combo) { return GetWindow(combo, GW_CHILD); }
  // Asks what window lies 5 pixels inside the top-left of the dropped rectangle, so the result is
  // the list only while it is dropped and on top there.
  static HWND droppedList(HWND combo) {
    RECT r;
    SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
    return WindowFromPoint(POINT{r.left + 5, r.top + 5});
  }
  // The screen point of item `index` in the dropped list.
  static POINT itemPoint(HWND combo, int index) {
    const HWND list = droppedList(combo);
    // Items are rows of the combo's item height from the list's client top; with a height of 16,
    // item 2 is at y = 2 * 16 + 8 = 40, 10 pixels in from the left, assuming the list is scrolled
    // to its first item.
    const int h = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
    return at(list, 10, index * h + h / 2);
  }
  // Eight pixels in from the client's right edge at mid-height lands on the drop button at the
  // field's right.
  static POINT buttonPoint(HWND combo) {
    RECT r;
    GetClientRect(combo, &r);
    return at(combo, r.right - 8, r.bottom / 2);
  }
};

TEST_F(ComboBoxTest, DropDownHasAnEditChildAndDropDownListHasNone) {
  WNDCLASS wc;
  // The class must be registered system-wide (instance 0) before any combo box exists.
  EXPECT_TRUE(GetClassInfo(0, "ComboBox", &wc));
  HWND dropDown = 0, dropList = 0, simple = 0;
  start([&] {
    dropDown = child("ComboBox", "", CBS_DROPDOWN, 10, 10, 120, 100, 1);
    dropList = child("ComboBox", "", CBS_DROPDOWNLIST, 10, 40, 120, 100, 2);
    simple = child("ComboBox", "", CBS_SIMPLE, 10, 70, 120, 100, 3);
  });
  char name[20] = {};
  // Both the drop-down and the simple combo get an Edit child; the drop-down list's empty result
  // is checked in between.
  GetClassName(editOf(dropDown), name, sizeof name);
  EXPECT_STREQ(name, "Edit");
  EXPECT_EQ(editOf(dropList), 0);
  GetClassName(editOf(simple), name, sizeof name);
  EXPECT_STREQ(name, "Edit");
  // A drop-down keeps only its field's height; the simple combo keeps its list below.
  RECT r;
  GetWindowRect(dropDown, &r);
  EXPECT_LT(r.bottom - r.top, 40);
  GetWindowRect(simple, &r);
  EXPECT_EQ(r.bottom - r.top, 100);
}

// Runs the list messages on the sorted combo; the notification check after them covers every
// programmatic change made in this test.
TEST_F(ComboBoxTest, ListMessagesAndTheEditShowingTheSelection) {
  HWND combo = makeCombo(CBS_DROPDOWN);
  EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 4);
  char text[32] = {};
  // CB_GETLBTEXT returns the copied length without the terminator: "bravo" is 5.
  EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 5);
  EXPECT_STREQ(text, "bravo");
  EXPECT_EQ(SendMessage(combo, CB_GETLBTEXTLEN, 3, 0), 5);
  // Adding strings selects nothing.
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  // Setting the selection returns the index and copies the item's text into the edit, so both the
  // edit's and the combo's window text read "Charlie".
  EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(textOf(editOf(combo)), "Charlie");
  EXPECT_EQ(textOf(combo), "Charlie");
  // With -1 the search starts from the top and matches a case-insensitive prefix: "del" finds
  // Delta at 3 and selects it.
  EXPECT_EQ(SendMessage(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("del")), 3);
  EXPECT_EQ(textOf(combo), "Delta");
  // The exact search ignores case, so "ALPHA" finds alpha at 0; 77 shows a prefix matching nothing
  // gives CB_ERR.
  EXPECT_EQ(SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ALPHA")), 0);
  EXPECT_EQ(SendMessage(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("z")), CB_ERR);
  SendMessage(combo, CB_SETITEMDATA, 1, 77);
  EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 1, 0), 77);
  // CB_DELETESTRING returns the count left: 4 - 1 = 3.
  EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 0, 0), 3);
  // Programs' own changes notify nothing but the edit's text is not an edit change.
  for (WORD code : notifications(combo)) EXPECT_NE(code, CBN_EDITCHANGE);
  // Resetting empties both the list and the edit text.
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(textOf(combo), "");
}

TEST_F(ComboBoxTest, ClickingAnItemOfTheDroppedListNotifiesInOrder) {
  HWND combo = makeCombo(CBS_DROPDOWN);
  // A click on the button both focuses the combo and drops the list, in that order.
  clickAt(buttonPoint(combo));
  EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(notifications(combo), (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN}));
  const HWND list = droppedList(combo);
  EXPECT_TRUE(IsWindowVisible(list));
  // Cleared so the next check holds only the codes from picking the item.
  received().clear();
  // Clicking item 2 changes the selection, confirms it and closes the list, giving the three codes
  // in that order.
  clickAt(itemPoint(combo, 2));
  EXPECT_EQ(notifications(combo), (std::vector<WORD>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(textOf(combo), "Charlie");
  // Closing the list releases its mouse capture and hides the list.
  EXPECT_EQ(GetCapture(), 0);
  EXPECT_FALSE(IsWindowVisible(list));
}

TEST_F(ComboBoxTest, PressOnTheButtonDragAndReleaseOnAnItemPicksIt) {
  HWND combo = makeCombo(CBS_DROPDOWNLIST);
  // The button is held while the list drops, so the release later lands over the list rather than
  // making a separate click.
  press(buttonPoint(combo));
  // Each move onto a different item selects it, so items 0 and 1 give the two CBN_SELCHANGE codes.
  moveTo(itemPoint(combo, 0));
  moveTo(itemPoint(combo, 1));
  release(itemPoint(combo, 1));
  std::vector<WORD> codes;
  // Focus notifications are left out so the check covers only the drop-and-pick sequence.
  for (WORD c : notifications(combo))
    if (c != CBN_SETFOCUS) codes.push_back(c);
  EXPECT_EQ(codes, (std::vector<WORD>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(textOf(combo), "bravo");
}

TEST_F(ComboBoxTest, ClickOutsideCancels) {
  HWND combo = makeCombo(CBS_DROPDOWN);
  // Item 0 is selected first so the cancel can be seen to keep it.
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  clickAt(buttonPoint(combo));
  received().clear();
  // (500, 300) is inside the 600 by 400 parent but away from the combo and its dropped list.
  clickAt(POINT{500, 300});
  EXPECT_EQ(notifications(combo), (std::vector<WORD>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ComboBoxTest, KeyboardDropsMovesAndPicks) {
  HWND combo = makeCombo(CBS_DROPDOWN);
  // Keys for a drop-down go to its edit child; the focus notifications are cleared afterwards.
  SetFocus(editOf(combo));
  runUntilIdle();
  received().clear();
  // Down on a closed combo only sends CBN_SELCHANGE; there is no drop and no confirm.
  key(VK_DOWN);  // closed: selects the first item
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
  key(VK_F4);
  EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  // Down inside the dropped list moves to item 1 and Enter confirms and closes. That gives
  // SELCHANGE, SELENDOK, CLOSEUP after the CBN_DROPDOWN from F4.
  key(VK_DOWN);
  key(VK_RETURN);
  EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(textOf(combo), "bravo");
  EXPECT_EQ(notifications(combo),
            (std::vector<WORD>{CBN_SELCHANGE, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
}

// Alt+Down drops the list of either kind (from the drop-down's edit too) and Alt+Up closes
// it again; the Alt release after a key the combo box took enters no menu.
TEST_F(ComboBoxTest, AltDownAndAltUpToggleTheListAndEnterNoMenu) {
  HWND dropDown = 0, dropList = 0;
  start([&] {
    // Neither combo is sorted, and the ids 1 and 2 keep their notifications apart.
    dropDown = child("ComboBox", "", CBS_DROPDOWN | WS_VSCROLL, 20, 20, 150, 120, 1);
    dropList = child("ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 20, 200, 150, 120, 2);
    for (HWND combo : {dropDown, dropList})
      for (const char* t : {"alpha", "bravo"}) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  });
  for (HWND combo : {dropDown, dropList}) {
    SetFocus(combo);
    runUntilIdle();
    // Cleared per combo so the WM_SYSCOMMAND check covers only this combo's two chords.
    received().clear();
    EXPECT_TRUE(user::pressChord("alt+down"));
    runUntilIdle();
    EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0)) << combo;
    EXPECT_TRUE(user::pressChord("alt+up"));
    runUntilIdle();
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0)) << combo;
    // Each failure is printed with the handle of the combo under test.
    for (const auto& r : received()) EXPECT_NE(r.message, static_cast<UINT>(WM_SYSCOMMAND)) << combo;
  }
}

// A drop-down list, closed or dropped: Home and End select the first and last item, a letter
// the next item starting with it; Enter takes what the keys chose.
TEST_F(ComboBoxTest, DropDownListTakesHomeEndAndFirstLetters) {
  HWND combo = makeCombo(CBS_DROPDOWNLIST);
  SetFocus(combo);
  runUntilIdle();
  // End selects the last of the four sorted items, index 3, even while the list is closed.
  key(VK_END);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 3);
  key(VK_HOME);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
  key(VK_F4);
  ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  // 'C' jumps to the next item starting with that letter, Charlie.
  key('C');
  EXPECT_EQ(textOf(combo), "Charlie");
  key(VK_END);
  EXPECT_EQ(textOf(combo), "Delta");
  key(VK_HOME);
  EXPECT_EQ(textOf(combo), "alpha");
  // 'D' moves to Delta (3). Clearing after it leaves Enter with only SELENDOK and CLOSEUP, with no
  // further CBN_SELCHANGE because the selection is already there.
  key('D');
  received().clear();
  key(VK_RETURN);
  EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(notifications(combo), (std::vector<WORD>{CBN_SELENDOK, CBN_CLOSEUP}));
}

TEST_F(ComboBoxTest, AListThatWouldPassTheScreensBottomOpensUpwardAboveItsField) {
  // Each case places a 120-high drop-down list at y. The checks take 480 as the screen bottom, so
  // at 380 the list would pass it below the field and must open above instead.
  const struct {
    int y;
    bool upward;
  } cases[] = {{20, false}, {300, false}, {380, true}};
  for (const auto& c : cases) {
    HWND combo = 0;
    start([&] {
      // The id 10 + y gives each case's combo a distinct control id.
      combo = child("ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 20, c.y, 150, 120, static_cast<WORD>(10 + c.y));
      for (const char* t : {"a:", "c:", "d:"}) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    });
    // CB_SHOWDROPDOWN drops the list directly, without a click.
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    runUntilIdle();
    RECT field, list;
    GetWindowRect(combo, &field);
    GetWindowRect(droppedList(combo), &list);
    EXPECT_LE(list.bottom, 480) << "y " << c.y;
    // The list must be at least three item heights tall, so all three items show rather than the
    // list being shrunk to fit.
    EXPECT_GE(list.bottom - list.top, 3 * SendMessage(combo, CB_GETITEMHEIGHT, 0, 0)) << "every item shows, y " << c.y;
    if (c.upward) {
      EXPECT_EQ(list.bottom, field.top) << "y " << c.y;
    } else {
      EXPECT_EQ(list.top, field.bottom) << "y " << c.y;
    }
    // Closed before the next case builds its own combo.
    SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
  }
}

TEST_F(ComboBoxTest, TypingInTheEditIsAnEditChange) {
  HWND combo = makeCombo(CBS_DROPDOWN);
  SetFocus(editOf(combo));
  runUntilIdle();
  received().clear();
  // One typed character gives CBN_EDITUPDATE and then CBN_EDITCHANGE.
  user::typeText("x");
  runUntilIdle();
  EXPECT_EQ(notifications(combo), (std::vector<WORD>{CBN_EDITUPDATE, CBN_EDITCHANGE}));
  // With the limit at 2 and "x" already there, "y" fits and "z" is refused, leaving "xy".
  SendMessage(combo, CB_LIMITTEXT, 2, 0);
  user::typeText("yz");
  runUntilIdle();
  EXPECT_EQ(textOf(combo), "xy");
  // Start and end travel packed in lParam, and CB_GETEDITSEL returns them in the same packing.
  SendMessage(combo, CB_SETEDITSEL, 0, MAKELONG(0, 1));
  EXPECT_EQ(SendMessage(combo, CB_GETEDITSEL, 0, 0), MAKELONG(0, 1));
}

TEST_F(ComboBoxTest, ShowDropDownOpensAndClosesWithNotifications) {
  HWND combo = makeCombo(CBS_DROPDOWNLIST);
  SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  // Closing through the message counts as a cancel: CBN_SELENDCANCEL comes before CBN_CLOSEUP, and
  // nothing is confirmed.
  SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_EQ(notifications(combo), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

// The dropped list goes with the combo, once: alone, or with the window holding the combo
// (which destroys its owned popups, the list among them, first).
TEST_F(ComboBoxTest, DestroyingTheComboOrItsParentDestroysTheListOnce) {
  HWND alone = 0, combo = 0;
  start([&] {
    alone = child("ComboBox", "", CBS_DROPDOWN, 20, 20, 150, 120, 6);
    combo = child("ComboBox", "", CBS_DROPDOWNLIST, 20, 60, 150, 120, 7);
  });
  HWND lists[2] = {};
  // Each list handle is taken while dropped and then closed. The checks that follow show that
  // closing only hides a list; it stays a window until its combo goes.
  for (int i = 0; i < 2; ++i) {
    const HWND c = i == 0 ? alone : combo;
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    lists[i] = droppedList(c);
    ASSERT_TRUE(IsWindow(lists[i]));
    SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
  }
  // Destroying one combo takes only its own list.
  DestroyWindow(alone);
  EXPECT_FALSE(IsWindow(lists[0]));
  EXPECT_TRUE(IsWindow(lists[1]));
  // Destroying the parent takes the second combo and its list.
  DestroyWindow(parent);
  EXPECT_FALSE(IsWindow(combo));
  EXPECT_FALSE(IsWindow(lists[1]));
  // No bad-handle entry in the log means the list was not destroyed a second time.
  EXPECT_EQ(log().count("badhandle"), 0u);
}

// The scan ZVUI makes: along the row six below the edit's top, from just right of the edit,
// the first black pixel within the distance to the combo's right edge is the button's outline.
TEST_F(ComboBoxTest, DropButtonOutlineIsFoundRightOfTheEdit) {
  HWND combo = makeCombo(CBS_DROPDOWN);
  const HWND edit = editOf(combo);
  RECT comboScreen, editScreen;
  GetWindowRect(combo, &comboScreen);
  GetWindowRect(edit, &editScreen);
  // w bounds the scan to the pixels between the edit's right edge and the combo's right edge.
  int w = comboScreen.right - editScreen.right;
  POINT editTopRight{editScreen.right, editScreen.top};
  // The edit's top-right corner is converted into combo client coordinates so the scan row and
  // columns can be built there.
  ScreenToClient(combo, &editTopRight);
  const int row = editTopRight.y + 6;
  int n = 1;
  bool found = false;
  // x starts one pixel right of the edit, and n counts from 1 in step with it. When the loop
  // stops, n is the offset of the first black pixel from the edit's right edge.
  for (int x = editTopRight.x + 1; w > 0; ++x, ++n, --w) {
    POINT p{x, row};
    ClientToScreen(combo, &p);
    if (gdi::screenPixel(p.x, p.y) == RGB(0, 0, 0)) {
      found = true;
      break;
    }
  }
  ASSERT_TRUE(found);
  RECT client;
  GetClientRect(combo, &client);
  // editTopRight.x + n is the client column of the first black pixel.
  EXPECT_EQ(editTopRight.x + n, client.right - 17);  // the button's left edge
  EXPECT_GE(n, 3);                                  // a real gap to paint
  // The button's face and its arrow.
  const POINT face = at(combo, client.right - 4, 3);
  EXPECT_EQ(gdi::screenPixel(face.x, face.y), RGB(192, 192, 192));
}

}  // namespace
}  // namespace px::testing
