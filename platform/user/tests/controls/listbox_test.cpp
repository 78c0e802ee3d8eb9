/*
 * Tests the list box: item order and insertion, the byte capacity, searching, single, multiple and
 * extended selection, and item geometry. It also covers owner drawing, redraw suppression,
 * directory listings, horizontal extent and tab stops. Tests make a list with makeList or start,
 * fill it with LB_ADDSTRING, and read it back through items(), which checks LB_GETTEXT against
 * LB_GETTEXTLEN. Screen pixels and the drawing log are checked where the visible result matters.
 * Cases that change the capacity or need a fresh list reset the machine and register the recorder
 * again, and a reset restores the default capacity.
 */
#include "control_test.h"

#include "platform/gdi/screen.h"
#include "platform/user/scripting.h"

#include "platform/kernel/dospath.h"

#include <filesystem>
#include <fstream>

namespace px::testing {
namespace {

class ListBoxTest : public ControlTest {
 protected:
  HWND makeList(DWORD style, int cy = 100) {
    HWND list = 0;
    // Each list gets a border and a vertical scroll bar on top of the style asked for, with id 4.
    start([&] { list = child("ListBox", "", style | WS_BORDER | WS_VSCROLL, 10, 10, 150, cy, 4); });
    received().clear();
    return list;
  }
  static LRESULT add(HWND list, const char* text) { return SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }
  static std::vector<std::string> items(HWND list) {
    std::vector<std::string> out;
    const LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
    // Reads every item in order. The copied length must equal LB_GETTEXTLEN, so a wrong length
    // fails in any test that uses items().
    for (LRESULT i = 0; i < n; ++i) {
      char buffer[256] = {};
      EXPECT_EQ(SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer)),
                SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
      out.push_back(buffer);
    }
    return out;
  }
  int itemHeight(HWND list) { return static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0)); }
  // A point 20 pixels in and at mid-row of the item, counted from the client top, so it is only
  // right while the list shows its first item at the top.
  POINT itemPoint(HWND list, int index) { return at(list, 20, index * itemHeight(list) + itemHeight(list) / 2); }
};

TEST_F(ListBoxTest, SortedListsUseCaseInsensitiveOrderAndAddReturnsThePlace) {
  HWND list = makeList(LBS_SORT);
  // "delta" and then "Alpha" both go to 0, and "charlie" falls between them at 1. "BRAVO" goes
  // after Alpha at 1, and the equal "bravo" goes after it at 2. The empty string sorts first.
  const std::pair<const char*, LRESULT> adds[] = {{"delta", 0}, {"Alpha", 0}, {"charlie", 1}, {"BRAVO", 1}, {"bravo", 2}, {"", 0}};
  for (const auto& [text, place] : adds) EXPECT_EQ(add(list, text), place) << text;
  EXPECT_EQ(items(list), (std::vector<std::string>{"", "Alpha", "BRAVO", "bravo", "charlie", "delta"}));
}

// Two lists alike but for the focus: the focused one, with nothing selected yet, shows the
// focus on its first item and nowhere else.
TEST_F(ListBoxTest, AFocusedListWithoutSelectionShowsTheFocusOnItsFirstItem) {
  HWND focused = 0, plain = 0;
  start([&] {
    focused = child("ListBox", "", WS_BORDER | LBS_NOTIFY, 10, 10, 150, 100, 4);
    plain = child("ListBox", "", WS_BORDER | LBS_NOTIFY, 200, 10, 150, 100, 5);
    for (HWND list : {focused, plain})
      for (const char* text : {"one", "two", "three"}) add(list, text);
    SetFocus(focused);
  });
  const int height = itemHeight(focused);
  // For each pixel row over the first three items, the two lists are compared across 140 columns.
  // The item row (y / height) of the first differing pixel is recorded, so one item can appear
  // many times, and rows without a difference add nothing.
  const auto differingRows = [&] {
    std::vector<int> rows;
    for (int y = 0; y < 3 * height; ++y)
      for (int x = 0; x < 140; ++x) {
        const POINT a = at(focused, x, y), b = at(plain, x, y);
        if (px::gdi::screenPixel(a.x, a.y) != px::gdi::screenPixel(b.x, b.y)) {
          rows.push_back(y / height);
          break;
        }
      }
    return rows;
  };
  const std::vector<int> rows = differingRows();
  ASSERT_FALSE(rows.empty()) << "the focus shows";
  for (int row : rows) EXPECT_EQ(row, 0) << "only on the first item";
  EXPECT_EQ(SendMessage(focused, LB_GETCURSEL, 0, 0), LB_ERR) << "and nothing is selected";
}

TEST_F(ListBoxTest, UnsortedListsKeepTheOrderGiven) {
  HWND list = makeList(0);
  add(list, "b");
  add(list, "a");
  // Inserting at 1 goes between "b" and "a", and -1 appends at index 3. Index 9 is past the count
  // and is refused.
  EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("middle")), 1);
  EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("end")), 3);
  EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), LB_ERR);
  EXPECT_EQ(items(list), (std::vector<std::string>{"b", "middle", "a", "end"}));
  // LB_DELETESTRING returns the count left, 3. Index 3 then no longer exists.
  EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 3, 0), LB_ERR);
  EXPECT_EQ(items(list), (std::vector<std::string>{"middle", "a", "end"}));
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
  char buffer[8];
  // An empty list has no item 0 to copy.
  EXPECT_EQ(SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), LB_ERR);
}

TEST_F(ListBoxTest, CapacityRefusesTheInsertThatWouldPassIt) {
  struct Case {
    std::size_t capacity;
    std::vector<const char*> adds;
    std::vector<LRESULT> results;
  };
  // Each string costs its length plus a terminator. With 10, "abcd" and "efgh" take 5 + 5 and "i"
  // needs 2 more. With 11 the empty string takes the last byte. With 4, "abcd" needs 5 and is
  // refused while "abc" fits at 0.
  const Case cases[] = {
      {10, {"abcd", "efgh", "i"}, {0, 1, LB_ERRSPACE}},      // 5 + 5 bytes fill it
      {11, {"abcd", "efgh", "", "x"}, {0, 1, 2, LB_ERRSPACE}},
      {4, {"abcd", "abc"}, {LB_ERRSPACE, 0}},
  };
  for (const Case& c : cases) {
    machine().reset(machine().config());
    received().clear();
    registerRecorder();
    px::user::setListBoxCapacity(c.capacity);
    HWND list = makeList(0);
    std::vector<LRESULT> results;
    for (const char* text : c.adds) results.push_back(add(list, text));
    EXPECT_EQ(results, c.results) << c.capacity;
    // Every case has exactly one refusal, and it notifies LBN_ERRSPACE even though makeList(0) has
    // no LBS_NOTIFY.
    EXPECT_EQ(notifications(list), std::vector<WORD>{LBN_ERRSPACE}) << c.capacity;
  }
  // The capacity stays at the last value set, 4, until the machine is reset, which restores the
  // default.
  EXPECT_EQ(px::user::listBoxCapacity(), 4u);
  machine().reset(machine().config());
  EXPECT_EQ(px::user::listBoxCapacity(), px::user::kDefaultListBoxCapacityBytes);
}

// The room left after strings came and went is what the strings still there take (each with its
// terminator): after every step of a run of adds, inserts, deletes and resets, the list takes
// exactly as many more one-byte strings as that leaves, whether it is a sorted list or not.
TEST_F(ListBoxTest, TheRoomLeftIsWhatTheStringsStillThereLeaveAfterAnyChange) {
  constexpr std::size_t kCapacity = 60;
  struct Step {
    UINT msg;
    int index;
    const char* text;
  };
  // The delete at 9 and the insert at 7 are past the end and fail, so they must leave the room
  // unchanged. The reset frees everything taken before it.
  const Step steps[] = {
      {LB_ADDSTRING, 0, "delta"},     {LB_ADDSTRING, 0, "alpha"},  {LB_INSERTSTRING, 1, "charlie"},
      {LB_DELETESTRING, 0, nullptr},  {LB_ADDSTRING, 0, ""},       {LB_INSERTSTRING, -1, "bravo"},
      {LB_DELETESTRING, 2, nullptr},  {LB_DELETESTRING, 9, nullptr}, {LB_INSERTSTRING, 7, "x"},
      {LB_RESETCONTENT, 0, nullptr},  {LB_ADDSTRING, 0, "echo"},   {LB_ADDSTRING, 0, "a string of thirty bytes, no"},
      {LB_DELETESTRING, 1, nullptr},  {LB_ADDSTRING, 0, "foxtrot"},
  };
  for (DWORD style : {DWORD{0}, DWORD{LBS_SORT}}) {
    // upTo runs from no steps to all of them, so the room is checked after every prefix of the
    // run, on a fresh machine each time.
    for (std::size_t upTo = 0; upTo <= std::size(steps); ++upTo) {
      machine().reset(machine().config());
      registerRecorder();
      px::user::setListBoxCapacity(kCapacity);
      HWND list = makeList(style);
      for (std::size_t i = 0; i < upTo; ++i)
        SendMessage(list, steps[i].msg, static_cast<WPARAM>(steps[i].index), reinterpret_cast<LPARAM>(steps[i].text));
      // taken is each remaining string's length plus one for its terminator.
      std::size_t taken = 0;
      const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < count; ++i)
        taken += static_cast<std::size_t>(SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)) + 1;
      std::size_t fitted = 0;
      while (fitted <= kCapacity && add(list, "") >= 0) ++fitted;
      EXPECT_EQ(fitted, kCapacity - taken) << "style " << style << " after " << upTo << " steps";
    }
  }
}

TEST_F(ListBoxTest, FindAndSelectStringWrapAroundFromTheStart) {
  HWND list = makeList(0);
  for (const char* t : {"apple", "Banana", "apricot", "band"}) add(list, t);
  struct Case {
    UINT msg;
    int start;
    const char* text;
    LRESULT found;
  };
  // The start index is the item after which the search begins, and the search wraps past the end.
  // "ap" from 0 finds apricot at 2, and "AP" from 2 wraps to apple at 0. The exact search ignores
  // case but needs the whole string.
  const Case cases[] = {
      {LB_FINDSTRING, -1, "ap", 0},        {LB_FINDSTRING, 0, "ap", 2},  {LB_FINDSTRING, 2, "AP", 0},
      {LB_FINDSTRING, -1, "ban", 1},       {LB_FINDSTRING, 1, "ban", 3}, {LB_FINDSTRING, -1, "cherry", LB_ERR},
      {LB_FINDSTRINGEXACT, -1, "BAND", 3}, {LB_FINDSTRINGEXACT, -1, "ban", LB_ERR},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SendMessage(list, c.msg, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)), c.found)
        << c.text << " from " << c.start;
  // LB_SELECTSTRING selects the match and returns its index; as a program's own change it sends no
  // notification.
  EXPECT_EQ(SendMessage(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("apr")), 2);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_TRUE(notifications(list).empty());
}

TEST_F(ListBoxTest, SingleSelectionMessages) {
  HWND list = makeList(LBS_NOTIFY);
  for (const char* t : {"a", "b", "c"}) add(list, t);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessage(list, LB_GETSEL, 1, 0), 1);
  EXPECT_EQ(SendMessage(list, LB_GETSEL, 0, 0), 0);
  // An index out of range is refused and also leaves nothing selected.
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 7, 0), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
  // Multiple-selection messages are refused by a single-selection list.
  EXPECT_EQ(SendMessage(list, LB_SETSEL, 1, 0), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), LB_ERR);
  // Programs' own changes do not notify.
  EXPECT_TRUE(notifications(list).empty());
  // Deleting the selected item leaves no selection.
  SendMessage(list, LB_SETCURSEL, 2, 0);
  SendMessage(list, LB_DELETESTRING, 2, 0);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ListBoxTest, MultipleSelectionMessages) {
  HWND list = makeList(LBS_MULTIPLESEL);
  for (const char* t : {"a", "b", "c", "d", "e"}) add(list, t);
  // A multiple-selection list refuses LB_SETCURSEL. LB_SETSEL takes the state in wParam and the
  // index in lParam.
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 1, 0), LB_ERR);
  SendMessage(list, LB_SETSEL, TRUE, 1);
  SendMessage(list, LB_SETSEL, TRUE, 3);
  // The range 3 to 4 adds only 4, since 3 is already selected, giving 1, 3 and 4.
  SendMessage(list, LB_SELITEMRANGE, TRUE, MAKELONG(3, 4));
  EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 3);
  int picked[8] = {};
  EXPECT_EQ(SendMessage(list, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(picked)), 3);
  EXPECT_EQ((std::vector<int>(picked, picked + 3)), (std::vector<int>{1, 3, 4}));
  // A buffer count of 2 caps what is copied and returned at 2.
  EXPECT_EQ(SendMessage(list, LB_GETSELITEMS, 2, reinterpret_cast<LPARAM>(picked)), 2);
  // Index -1 applies the state to every item.
  SendMessage(list, LB_SETSEL, FALSE, static_cast<LPARAM>(-1));
  EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 0);
}

TEST_F(ListBoxTest, MouseAndKeysSelectAndNotifyOnlyWithLbsNotify) {
  for (DWORD notifyStyle : {DWORD(0), LBS_NOTIFY}) {
    machine().reset(machine().config());
    received().clear();
    registerRecorder();
    HWND list = makeList(notifyStyle);
    for (const char* t : {"one", "two", "three", "four"}) add(list, t);
    // Clicks and keys change the selection in both styles; only the notifications differ.
    clickAt(itemPoint(list, 1));
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(GetFocus(), list);
    key(VK_DOWN);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    key(VK_END);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 3);
    key(VK_END);  // no change, no notification
    // "t" searches from the current item 3 and wraps to "two" at 1.
    user::typeText("t");
    runUntilIdle();
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    advance(600);
    clickAt(itemPoint(list, 0));
    clickAt(itemPoint(list, 0));
    std::vector<WORD> codes;
    for (WORD code : notifications(list))
      if (code != LBN_SETFOCUS && code != LBN_KILLFOCUS) codes.push_back(code);
    // Five selection changes (click 1, Down, End, "t", click 0) come before the double click. The
    // repeated End and the second click on item 0 add no CBN_SELCHANGE.
    if (notifyStyle)
      EXPECT_EQ(codes, (std::vector<WORD>{LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_DBLCLK}));
    else
      EXPECT_TRUE(codes.empty());
  }
}

TEST_F(ListBoxTest, ExtendedSelectionWithShiftAndControlClicks) {
  HWND list = makeList(LBS_EXTENDEDSEL | LBS_NOTIFY);
  for (const char* t : {"a", "b", "c", "d", "e"}) add(list, t);
  auto selected = [&] {
    std::vector<int> out;
    for (int i = 0; i < 5; ++i)
      if (SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) out.push_back(i);
    return out;
  };
  clickAt(itemPoint(list, 1));
  advance(600);
  user::injectKey(VK_SHIFT, true);
  // Shift+click extends from the anchor 1 to 3. Control+click then toggles 2 alone off, and a
  // plain click selects 4 only and moves the caret there.
  clickAt(itemPoint(list, 3));
  user::injectKey(VK_SHIFT, false);
  runUntilIdle();
  EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3}));
  advance(600);
  user::injectKey(VK_CONTROL, true);
  clickAt(itemPoint(list, 2));
  user::injectKey(VK_CONTROL, false);
  runUntilIdle();
  EXPECT_EQ(selected(), (std::vector<int>{1, 3}));
  advance(600);
  clickAt(itemPoint(list, 4));
  EXPECT_EQ(selected(), (std::vector<int>{4}));
  EXPECT_EQ(SendMessage(list, LB_GETCARETINDEX, 0, 0), 4);
}

TEST_F(ListBoxTest, ItemDataTopIndexAndItemRectangles) {
  HWND list = makeList(LBS_NOINTEGRALHEIGHT, 100);
  for (int i = 0; i < 20; ++i) add(list, ("item " + std::to_string(i)).c_str());
  // The item data is stored as given. An index past the 20 items gives LB_ERR.
  EXPECT_EQ(SendMessage(list, LB_SETITEMDATA, 3, 0x12345678), LB_OKAY);
  EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 3, 0), 0x12345678);
  EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 30, 0), LB_ERR);
  const int h = itemHeight(list);
  RECT r;
  // Item rectangles are rows of the item height from the client top: item 2 spans 2h to 3h.
  SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.top, 2 * h);
  EXPECT_EQ(r.bottom, 3 * h);
  // With the top index at 5, item 6 is the second visible row, so its top is h.
  SendMessage(list, LB_SETTOPINDEX, 5, 0);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 5);
  SendMessage(list, LB_GETITEMRECT, 6, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.top, h);
  // Selecting an item out of view scrolls it into view.
  SendMessage(list, LB_SETCURSEL, 19, 0);
  EXPECT_GE(19, SendMessage(list, LB_GETTOPINDEX, 0, 0));
  EXPECT_LT(19, SendMessage(list, LB_GETTOPINDEX, 0, 0) + 100 / h);
  // The new item height goes in lParam's low word.
  EXPECT_EQ(SendMessage(list, LB_SETITEMHEIGHT, 0, MAKELONG(20, 0)), LB_OKAY);
  EXPECT_EQ(itemHeight(list), 20);
}

TEST_F(ListBoxTest, HeightIsTrimmedToWholeItemsUnlessAskedNot) {
  for (DWORD style : {DWORD(0), LBS_NOINTEGRALHEIGHT}) {
    machine().reset(machine().config());
    registerRecorder();
    HWND list = 0;
    start([&] { list = child("ListBox", "", style, 10, 10, 100, 75, 4); });
    RECT client;
    GetClientRect(list, &client);
    const int h = itemHeight(list);
    // Without LBS_NOINTEGRALHEIGHT, 75 is cut to whole items: with h = 16, 75 / 16 * 16 = 64. A
    // resize to 5h + 3 likewise keeps 5h.
    if (style)
      EXPECT_EQ(client.bottom, 75);
    else
      EXPECT_EQ(client.bottom, 75 / h * h);
    // Again after a resize.
    MoveWindow(list, 10, 10, 100, 5 * h + 3, TRUE);
    GetClientRect(list, &client);
    EXPECT_EQ(client.bottom, style ? 5 * h + 3 : 5 * h);
  }
}

TEST_F(ListBoxTest, ANewFontTrimsTheHeightAskedForToWholeLinesOfIt) {
  // A dialog's list is made in the system font and then given the dialog's smaller font: its
  // height is the one the template asked for, trimmed to whole lines of the new font, so it
  // neither keeps the system font's lines nor loses more than one line of the new one.
  const struct {
    DWORD style;
    int height;
    int fontHeight;
  } cases[] = {{0, 100, -11}, {0, 75, -9}, {0, 150, -16}, {LBS_NOINTEGRALHEIGHT, 100, -11}};
  for (const auto& c : cases) {
    machine().reset(machine().config());
    registerRecorder();
    HWND list = 0;
    HFONT font = 0;
    start([&] {
      list = child("ListBox", "", c.style, 10, 10, 100, c.height, 4);
      font = CreateFont(c.fontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0x22, "Helv");
      SendMessage(list, WM_SETFONT, font, 0);
    });
    RECT client;
    GetClientRect(list, &client);
    const int h = itemHeight(list);
    if (c.style & LBS_NOINTEGRALHEIGHT) {
      EXPECT_EQ(client.bottom, c.height);
    } else {
      EXPECT_EQ(client.bottom, c.height / h * h) << "height " << c.height << ", font " << c.fontHeight;
    }
    DeleteObject(font);
  }
}

TEST_F(ListBoxTest, AScriptNamesAnItemWithTabsByItsColumnsWithBlanksBetween) {
  HWND list = makeList(LBS_USETABSTOPS);
  // The third item is "big.wav" alone, so a name of just that column must pick it and not the
  // longer item 1.
  for (const char* item : {"a.wav\t1 KB\t6/15/01  12:30 PM", "big.wav\t244 KB\t6/15/01  12:30 PM", "big.wav"})
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  const struct {
    const char* named;
    int selected;  // -1: no such item
  } cases[] = {
      {"big.wav 244 KB 6/15/01 12:30 PM", 1},
      {"BIG.WAV   244 kb   6/15/01  12:30 pm", 1},
      {"big.wav\t244 KB\t6/15/01  12:30 PM", 1},
      {"big.wav", 2},
      {"a.wav 1 KB", -1},
      {"big.wav244 KB 6/15/01 12:30 PM", -1},
  };
  for (const auto& c : cases) {
    // The selection is cleared first so that each case's result comes only from the name.
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(user::scripting::selectListItems(list, {c.named}), c.selected >= 0) << c.named;
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), c.selected) << c.named;
  }
}

TEST_F(ListBoxTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheParent) {
  std::vector<DRAWITEMSTRUCT> draws;
  // Measuring answers 21 for the item height. Drawing is only recorded and returns false, so the
  // default handling still runs.
  override() = [&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
    if (msg == WM_MEASUREITEM) {
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 21;
      *result = TRUE;
      return true;
    }
    if (msg == WM_DRAWITEM) draws.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return false;
  };
  HWND list = makeList(LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT);
  EXPECT_EQ(itemHeight(list), 21);
  // The LB_ADDSTRING lParam is kept as the item's data, as LB_GETITEMDATA shows. LB_FINDSTRING
  // matches on that same value.
  SendMessage(list, LB_ADDSTRING, 0, 0xABCD);
  SendMessage(list, LB_ADDSTRING, 0, 0x1234);
  SendMessage(list, LB_SETCURSEL, 1, 0);
  EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 1, 0), 0x1234);
  EXPECT_EQ(SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), 0x1234), 1);
  draws.clear();
  UpdateWindow(list);
  // One draw per item. The second item is drawn selected in the second row, whose top is 21.
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[1].CtlType, ODT_LISTBOX);
  EXPECT_EQ(draws[1].itemID, 1u);
  EXPECT_EQ(draws[1].itemData, 0x1234u);
  EXPECT_TRUE(draws[1].itemState & ODS_SELECTED);
  EXPECT_EQ(draws[1].rcItem.top, 21);
}

TEST_F(ListBoxTest, RedrawOffStopsDrawingUntilTurnedOn) {
  HWND list = makeList(0);
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  log().clear();
  // While redraw is off, adding an item draws no text. Turning it on draws the one item once.
  add(list, "hidden while off");
  runUntilIdle();
  EXPECT_EQ(log().count("text"), 0u);
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  runUntilIdle();
  EXPECT_EQ(log().count("text"), 1u);
}

TEST_F(ListBoxTest, DirectoryListingWithBracketsAndDrives) {
  std::filesystem::create_directories(hostPath("C/SND/LOOPS"));
  for (const char* name : {"C/SND/DRUM.WAV", "C/SND/BASS.WAV", "C/SND/NOTES.TXT"}) std::ofstream(hostPath(name)) << "x";
  struct Case {
    UINT attributes;
    const char* spec;
    std::vector<std::string> items;
  };
  // Plain files come back lower-case and sorted. DDL_DIRECTORY adds bracketed directories with the
  // parent "[..]". DDL_EXCLUSIVE keeps the files out, and DDL_DRIVES lists drives as "[-x-]".
  const Case cases[] = {
      {DDL_READWRITE, "C:\\SND\\*.WAV", {"bass.wav", "drum.wav"}},
      {DDL_DIRECTORY, "C:\\SND\\*.WAV", {"[..]", "[loops]", "bass.wav", "drum.wav"}},
      {DDL_EXCLUSIVE | DDL_DIRECTORY | DDL_DRIVES, "C:\\SND\\*.WAV", {"[-a-]", "[-c-]", "[-d-]", "[..]", "[loops]"}},
  };
  for (const Case& c : cases) {
    HWND list = makeList(LBS_SORT);
    const LRESULT last = SendMessage(list, LB_DIR, c.attributes, reinterpret_cast<LPARAM>(c.spec));
    EXPECT_EQ(items(list), c.items) << c.attributes;
    EXPECT_NE(last, LB_ERR);
    DestroyWindow(list);
  }
  HWND list = makeList(0);
  // A spec in a directory that does not exist gives LB_ERR.
  EXPECT_EQ(SendMessage(list, LB_DIR, 0, reinterpret_cast<LPARAM>("C:\\NOWHERE\\*.*")), LB_ERR);
}

TEST_F(ListBoxTest, HorizontalExtentScrollsTheTextSideways) {
  HWND list = makeList(WS_HSCROLL);
  add(list, "a long line of text");
  SendMessage(list, LB_SETHORIZONTALEXTENT, 400, 0);
  EXPECT_EQ(SendMessage(list, LB_GETHORIZONTALEXTENT, 0, 0), 400);
  int lo = 0, hi = 0;
  GetScrollRange(list, SB_HORZ, &lo, &hi);
  RECT client;
  GetClientRect(list, &client);
  // The scroll range ends at the extent minus the client width, so the last position shows the
  // extent's right edge.
  EXPECT_EQ(hi, 400 - client.right);
  log().clear();
  // Two line steps reach position 16. Scrolling back to the left then draws the text 16 pixels
  // further right than while scrolled.
  SendMessage(list, WM_HSCROLL, SB_LINERIGHT, 0);
  SendMessage(list, WM_HSCROLL, SB_LINERIGHT, 0);
  runUntilIdle();
  EXPECT_EQ(GetScrollPos(list, SB_HORZ), 16);
  const auto drawn = log().last("text");
  ASSERT_TRUE(drawn);
  SendMessage(list, WM_HSCROLL, SB_LEFT, 0);
  log().clear();
  runUntilIdle();
  const auto home = log().last("text");
  ASSERT_TRUE(home);
  EXPECT_EQ(home->number("left") - drawn->number("left"), 16);
}

TEST_F(ListBoxTest, TabStopsSpreadColumns) {
  HWND list = makeList(LBS_USETABSTOPS);
  const int stops[] = {40};
  // One stop splits "a\tb" into two text draws, and "b" starts more than 30 pixels to the right of
  // "a".
  SendMessage(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops));
  log().clear();
  add(list, "a\tb");
  runUntilIdle();
  const auto texts = log().ofKind("text");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]["text"], "a");
  EXPECT_EQ(texts[1]["text"], "b");
  EXPECT_GT(texts[1].number("left") - texts[0].number("left"), 30);
}

}  // namespace
}  // namespace px::testing
