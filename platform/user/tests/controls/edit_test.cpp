/*
 * Exercises the edit control through typed text, key chords, mouse drags, the clipboard and edit
 * messages. It checks the text, the selection, the modify flag and the EN_ codes the parent
 * receives. Each test makes a focused edit with makeEdit, or several with start, and clears the
 * recorded messages before acting. It then reads state back through messages and the recorded
 * notifications. Loops over styles reset the machine and register the recorder again so that each
 * case runs on a fresh machine.
 */
#include "control_test.h"

#include "platform/user/clipboard/clipboard.h"

namespace px::testing {
namespace {

class EditTest : public ControlTest {
 protected:
  // Focus is set inside the task so typed keys reach this edit; id 5 is the id the notifications
  // carry.
  HWND makeEdit(DWORD style = WS_BORDER | ES_AUTOHSCROLL, LPCSTR text = "", int cx = 200, int cy = 24) {
    HWND e = 0;
    start([&] {
      e = child("Edit", text, style, 10, 10, cx, cy, 5);
      SetFocus(e);
    });
    received().clear();
    return e;
  }
  void type(const std::string& text) {
    user::typeText(text);
    runUntilIdle();
  }
  static std::pair<int, int> selection(HWND e) {
    // EM_GETSEL packs the start in the low word and the end in the high word.
    const LRESULT r = SendMessage(e, EM_GETSEL, 0, 0);
    return {LOWORD(r), HIWORD(r)};
  }
};

TEST_F(EditTest, SetTextRaisesUpdateAndChangeAndClearsTheModifyFlag) {
  HWND e = makeEdit();
  type("ab");
  EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
  received().clear();
  // Replacing the text notifies EN_UPDATE then EN_CHANGE, clears the modify flag set by typing and
  // puts the caret at 0.
  SetWindowText(e, "hello");
  EXPECT_EQ(notifications(e), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
  EXPECT_EQ(textOf(e), "hello");
  EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), 5);
  EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));
  EXPECT_EQ(selection(e), (std::pair<int, int>{0, 0}));
}

TEST_F(EditTest, TypingNotifiesEachCharacterAndSetsModify) {
  HWND e = makeEdit();
  type("Hi");
  EXPECT_EQ(textOf(e), "Hi");
  // Each character gets its own EN_UPDATE and EN_CHANGE pair, so "Hi" gives four codes.
  EXPECT_EQ(notifications(e), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
  EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
  // The WM_COMMAND wParam carries the control id given at creation, 5.
  EXPECT_EQ(only(WM_COMMAND)[0].wParam, 5);
}

TEST_F(EditTest, LimitCutsTypingAndReplacementButNotSetText) {
  struct Case {
    const char* name;
    std::string start;
    std::pair<WORD, WORD> sel;
    std::string insert;
    std::string result;
    bool maxText;
  };
  // The limit is 4: "ab" plus "cdef" keeps only "cd" and raises EN_MAXTEXT; replacing 2 of 4
  // characters frees room for "XY". The range 0 to 0xFFFF replaces everything, so "123456" is cut
  // to "1234".
  const Case cases[] = {
      {"fits", "ab", {2, 2}, "cd", "abcd", false},
      {"cut at the limit", "ab", {2, 2}, "cdef", "abcd", true},
      {"replacing a selection makes room", "abcd", {1, 3}, "XY", "aXYd", false},
      {"full text, nothing fits", "abcd", {4, 4}, "e", "abcd", true},
      {"replace all", "abcd", {0, 0xFFFF}, "123456", "1234", true},
  };
  HWND e = makeEdit();
  SendMessage(e, EM_LIMITTEXT, 4, 0);
  for (const Case& c : cases) {
    SetWindowText(e, c.start.c_str());
    SendMessage(e, EM_SETSEL, 0, MAKELONG(c.sel.first, c.sel.second));
    received().clear();
    SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(c.insert.c_str()));
    EXPECT_EQ(textOf(e), c.result) << c.name;
    const auto codes = notifications(e);
    EXPECT_EQ(std::find(codes.begin(), codes.end(), EN_MAXTEXT) != codes.end(), c.maxText) << c.name;
  }
  // SetWindowText ignores the limit. Typing then finds the text already past it and adds nothing.
  SetWindowText(e, "longer than four");
  EXPECT_EQ(textOf(e), "longer than four");
  type("x");
  EXPECT_EQ(textOf(e), "longer than four");
}

TEST_F(EditTest, SelectionMessages) {
  struct Case {
    WORD start, end;
    std::pair<int, int> expected;
  };
  const Case cases[] = {
      {0, 0xFFFF, {0, 6}},  // all
      {2, 4, {2, 4}},
      {4, 2, {2, 4}},       // given backwards
      {3, 99, {3, 6}},      // clamped to the text
      {5, 5, {5, 5}},
  };
  HWND e = makeEdit(WS_BORDER | ES_AUTOHSCROLL, "abcdef");
  for (const Case& c : cases) {
    SendMessage(e, EM_SETSEL, 0, MAKELONG(c.start, c.end));
    EXPECT_EQ(selection(e), c.expected) << c.start << "," << c.end;
  }
  // Typing over the selection 1 to 3 replaces "bc" with "Z" and leaves the caret just after it, at
  // 2.
  SendMessage(e, EM_SETSEL, 0, MAKELONG(1, 3));
  type("Z");
  EXPECT_EQ(textOf(e), "aZdef");
  EXPECT_EQ(selection(e), (std::pair<int, int>{2, 2}));
}

TEST_F(EditTest, KeysMoveSelectAndDelete) {
  // Home goes to 0 and two Shift+Right select 0 to 2, which Delete removes ("he"). End and
  // Backspace drop the last "d". Ctrl+Left from the end, 8, stops at the start of "worl", 4.
  HWND e = makeEdit(WS_BORDER | ES_AUTOHSCROLL, "hello world");
  SendMessage(e, EM_SETSEL, 0, MAKELONG(11, 11));
  key(VK_HOME);
  EXPECT_EQ(selection(e), (std::pair<int, int>{0, 0}));
  user::pressChord("shift+right");
  user::pressChord("shift+right");
  runUntilIdle();
  EXPECT_EQ(selection(e), (std::pair<int, int>{0, 2}));
  key(VK_DELETE);
  EXPECT_EQ(textOf(e), "llo world");
  key(VK_END);
  key(VK_BACK);
  EXPECT_EQ(textOf(e), "llo worl");
  user::pressChord("ctrl+left");
  runUntilIdle();
  EXPECT_EQ(selection(e), (std::pair<int, int>{4, 4}));
}

TEST_F(EditTest, StylesFilterTypedCharacters) {
  struct Case {
    DWORD style;
    std::string typed;
    std::string result;
  };
  const Case cases[] = {
      {ES_UPPERCASE, "Ab1", "AB1"},
      {ES_LOWERCASE, "Ab1", "ab1"},
      {ES_NUMBER, "1a2", "12"},
      {ES_READONLY, "abc", "x"},
  };
  for (const Case& c : cases) {
    machine().reset(machine().config());
    registerRecorder();
    // A read-only edit starts with "x" so that typing into it can be seen to leave the text
    // unchanged.
    HWND e = makeEdit(WS_BORDER | ES_AUTOHSCROLL | c.style, c.style == ES_READONLY ? "x" : "");
    type(c.typed);
    EXPECT_EQ(textOf(e), c.result) << c.style;
  }
}

TEST_F(EditTest, PasswordShowsStarsButKeepsTheText) {
  HWND e = makeEdit(WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD);
  type("key");
  // Window text returns the real characters; only the drawing uses the password character.
  EXPECT_EQ(textOf(e), "key");
  EXPECT_EQ(SendMessage(e, EM_GETPASSWORDCHAR, 0, 0), '*');
  log().clear();
  InvalidateRect(e, nullptr, TRUE);
  UpdateWindow(e);
  bool stars = false, plain = false;
  // The drawing log must hold "***" for the three characters and no drawn text containing "key".
  for (const auto& t : log().ofKind("text")) {
    stars |= t["text"] == "***";
    plain |= t["text"].find("key") != std::string::npos;
  }
  EXPECT_TRUE(stars);
  EXPECT_FALSE(plain);
}

TEST_F(EditTest, WithoutAutoScrollTheTextStopsAtTheWidth) {
  // Without ES_AUTOHSCROLL a 40-pixel edit takes only the prefix that fits, and the refused rest
  // raises EN_MAXTEXT.
  HWND e = makeEdit(WS_BORDER, "", 40);
  type("abcdefghijklmnopqrstuvwxyz");
  const std::string text = textOf(e);
  EXPECT_LT(text.size(), 26u);
  EXPECT_GT(text.size(), 0u);
  EXPECT_EQ(text, std::string("abcdefghijklmnopqrstuvwxyz").substr(0, text.size()));
  const auto codes = notifications(e);
  EXPECT_NE(std::find(codes.begin(), codes.end(), EN_MAXTEXT), codes.end());
}

TEST_F(EditTest, FocusNotificationsAndDialogCode) {
  HWND a = 0, b = 0;
  start([&] {
    a = child("Edit", "", WS_BORDER, 10, 10, 100, 20, 1);
    b = child("Edit", "", WS_BORDER | ES_MULTILINE, 10, 40, 100, 60, 2);
  });
  // The focus messages are sent directly instead of moving the focus, and they still notify.
  SendMessage(a, WM_SETFOCUS, 0, 0);
  SendMessage(a, WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(notifications(a), (std::vector<WORD>{EN_SETFOCUS, EN_KILLFOCUS}));
  // A single-line edit asks for characters, arrows and the select-all behaviour; a multiline one
  // wants all keys.
  EXPECT_EQ(SendMessage(a, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
  EXPECT_TRUE(SendMessage(b, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);
  WNDCLASS wc;
  EXPECT_TRUE(GetClassInfo(0, "Edit", &wc));
}

TEST_F(EditTest, MultiLineLinesAndWordWrap) {
  HWND e = makeEdit(WS_BORDER | ES_MULTILINE, "first\r\nsecond line\r\n\r\nlast", 300, 100);
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), 7);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 3, 0), 22);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 4, 0), -1);
  // EM_LINELENGTH takes a character index: 8 lies in "second line" (11), and 20 is the start of
  // the empty third line (0).
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 8, 0), 11);
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 20, 0), 0);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 22, 0), 3);
  char buffer[32] = {};
  // The first byte of the buffer holds its size for EM_GETLINE. The copied line is not terminated,
  // so it is compared with an explicit length of 11.
  buffer[0] = sizeof buffer;
  EXPECT_EQ(SendMessage(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buffer)), 11);
  EXPECT_EQ(std::string(buffer, 11), "second line");

  // Enter breaks the line; a narrow control wraps long lines at blanks.
  SendMessage(e, EM_SETSEL, 0, MAKELONG(5, 5));
  key(VK_RETURN);
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 5);
  // At 60 pixels wide the text wraps into more than two lines, and the second line must start
  // right after a blank.
  MoveWindow(e, 10, 10, 60, 100, TRUE);
  SetWindowText(e, "one two three four five six");
  EXPECT_GT(SendMessage(e, EM_GETLINECOUNT, 0, 0), 2);
  const LRESULT second = SendMessage(e, EM_LINEINDEX, 1, 0);
  EXPECT_EQ(std::string("one two three four five six").at(static_cast<std::size_t>(second) - 1), ' ');
}

TEST_F(EditTest, UndoRestoresThePreviousText) {
  HWND e = makeEdit(WS_BORDER | ES_AUTOHSCROLL, "abc");
  // Typing over the whole selection replaces "abc"; undo brings it back.
  SendMessage(e, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
  type("x");
  EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
  EXPECT_TRUE(SendMessage(e, EM_UNDO, 0, 0));
  EXPECT_EQ(textOf(e), "abc");
}

TEST_F(EditTest, ClickPlacesTheCaretAndDragSelects) {
  HWND e = makeEdit(WS_BORDER | ES_AUTOHSCROLL, "abcdefgh");
  // A press one pixel into the edit puts the caret at 0 and captures the mouse. The release at x =
  // 190, past the text's end, selects all 8 characters and frees the capture.
  press(at(e, 1, 5));
  EXPECT_EQ(selection(e), (std::pair<int, int>{0, 0}));
  EXPECT_EQ(GetCapture(), e);
  release(at(e, 190, 5));
  EXPECT_EQ(selection(e), (std::pair<int, int>{0, 8}));
  EXPECT_EQ(GetCapture(), 0);
}

TEST_F(EditTest, CutCopyAndPasteGoThroughTheClipboard) {
  HWND e = makeEdit(WS_BORDER | ES_AUTOHSCROLL, "one two");
  // Copy takes "one " (0 to 4) and Shift+Insert pastes it at 7. Shift+Delete cuts "one" (0 to 3),
  // which replaces the clipboard. Ctrl+V puts "one" back at 0.
  SendMessage(e, EM_SETSEL, 0, MAKELONG(0, 4));
  SendMessage(e, WM_COPY, 0, 0);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  SendMessage(e, EM_SETSEL, 0, MAKELONG(7, 7));
  user::pressChord("shift+insert");
  runUntilIdle();
  EXPECT_EQ(textOf(e), "one twoone ");
  SendMessage(e, EM_SETSEL, 0, MAKELONG(0, 3));
  user::pressChord("shift+delete");
  runUntilIdle();
  EXPECT_EQ(textOf(e), " twoone ");
  SendMessage(e, EM_SETSEL, 0, MAKELONG(0, 0));
  user::pressChord("ctrl+v");
  runUntilIdle();
  EXPECT_EQ(textOf(e), "one twoone ");
  // Clear deletes the selection and leaves the clipboard alone.
  SendMessage(e, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
  SendMessage(e, WM_CLEAR, 0, 0);
  EXPECT_EQ(textOf(e), "");
  SendMessage(e, WM_PASTE, 0, 0);
  EXPECT_EQ(textOf(e), "one");  // what the cut took
}

// ZVUI's superclasses take the system procedure from GetClassInfo and pass every message on.
TEST_F(EditTest, SuperclassBuiltFromClassInfoBehavesAsTheEdit) {
  // Static so the captureless lambda, which must convert to a window procedure pointer, can reach
  // the system procedure.
  static WNDPROC systemEdit = nullptr;
  WNDCLASS wc;
  ASSERT_TRUE(GetClassInfo(0, "Edit", &wc));
  systemEdit = wc.lpfnWndProc;
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return CallWindowProc(systemEdit, h, m, w, l); };
  wc.hInstance = 0x21;
  wc.lpszClassName = "ZV_Edit";
  wc.style |= CS_GLOBALCLASS;
  ASSERT_TRUE(RegisterClass(&wc));
  HWND e = 0;
  start([&] {
    e = child("ZV_Edit", "start", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 100, 20, 3);
    SetFocus(e);
  });
  type("!");
  // The caret starts at 0, so "!" goes in front of the initial text, and the superclass notifies
  // as the plain edit does.
  EXPECT_EQ(textOf(e), "!start");
  EXPECT_EQ(notifications(e), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
}

}  // namespace
}  // namespace px::testing
