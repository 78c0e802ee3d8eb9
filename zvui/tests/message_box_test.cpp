// ZV_SHOWMESSAGE: the layout worked out round the texts, the answers of the button sets, the
// caller's routine at each stage, the twenty-box limit and records that are not terminated.
#include "zvui_fixture.h"

#include "zvui/library_state.h"
#include "zvui/message_box.h"

#include "platform/kernel/routines.h"
#include "platform/testing/modal.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/input.h"
#include "platform/user/menus/menus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace zvui::testing {

namespace {

// A caller's record, laid out byte by byte.
struct Record {
  // Zero-filled to kParamsBytes, so any field a test never writes reads as zero, and the vector
  // ends exactly at the record's last byte.
  std::vector<BYTE> bytes = std::vector<BYTE>(kParamsBytes, 0);
  // Stores v little-endian: word(at, 0x1234) puts 0x34 at at and 0x12 at at + 1.
  void word(std::size_t at, WORD v) {
    bytes[at] = static_cast<BYTE>(v);
    bytes[at + 1] = static_cast<BYTE>(v >> 8);
  }
  // Splits v into its low word at at and its high word at at + 2, so 0x00012345 becomes the bytes
  // 45 23 01 00.
  void dword(std::size_t at, DWORD v) {
    word(at, static_cast<WORD>(v));
    word(at + 2, static_cast<WORD>(v >> 16));
  }
  // Copies the string with its terminating zero; the caller passes a string that fits the field,
  // terminator included.
  void text(std::size_t at, const char* s) { std::memcpy(bytes.data() + at, s, std::strlen(s) + 1); }
};

// Builds a record with the given icon and button set, a fixed caption and a first text; without a
// second text, the kText2IdAt word holds kNoSecondText instead of a string.
Record record(WORD icon, WORD set, const char* text1, const char* text2 = nullptr) {
  Record r;
  r.word(kIconAt, icon);
  r.word(kButtonSetAt, set);
  r.text(kCaptionAt, "PX-4100");
  r.text(kText1At, text1);
  if (text2)
    r.text(kText2At, text2);
  else
    r.word(kText2IdAt, kNoSecondText);
  return r;
}

// The client rectangle of a dialog's control.
RECT controlRect(HWND dialog, int id) {
  RECT r;
  GetWindowRect(GetDlgItem(dialog, id), &r);
  // GetWindowRect gives screen coordinates, so both corners are mapped into the dialog's client
  // area to compare directly with the block's origin and button positions.
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  ScreenToClient(dialog, &corners[0]);
  ScreenToClient(dialog, &corners[1]);
  return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

MessageBlock* blockOf(HWND dialog) {
  // Only entries with a nonzero handle are live, so a freed block whose dialog field still matches
  // is skipped; the result is nullptr when no live block shows this dialog.
  for (auto& entry : library().messageBlocks)
    if (entry.handle && entry.block->dialog == dialog) return entry.block;
  return nullptr;
}

// The routines are plain functions passed by handle and cannot capture, so their calls are
// collected here; SetUp clears both, so each test starts empty.
std::vector<WORD> stages;
std::vector<char> routineNames;
void routineA(WORD stage) {
  stages.push_back(stage);
  routineNames.push_back('a');
}
void routineB(WORD stage) {
  stages.push_back(stage);
  routineNames.push_back('b');
}

class MessageBoxTest : public LoadedZvuiTest {
 protected:
  void SetUp() override {
    LoadedZvuiTest::SetUp();
    stages.clear();
    routineNames.clear();
  }
  // Shows the box in a task of its own; `onIdle` runs once it waits for the user.
  int show(const Record& r, std::function<void(HWND)> onIdle) {
    px::testing::ModalScript script;
    // ZV_SHOWMESSAGE does not return until the box closes, so onIdle, run by the script for the
    // "zkErrMsgDlg" dialog, is the only point where the test can act on the open box.
    script.onDialog("zkErrMsgDlg", std::move(onIdle));
    // -100 is none of the answers the tests expect, so it shows that the call never ran.
    int result = -100;
    runInTask([&] {
      // The task registers as a client around the call, so the client count is nonzero for the
      // box's whole life.
      UIREGISTER(0);
      result = ZV_SHOWMESSAGE(7, 0, r.bytes.data());
      UIUNREGISTER(0);
    });
    return result;
  }
};

TEST_F(MessageBoxTest, ShortTextBesideAnIconSitsInABandAndTheButtonsFollow) {
  const Record r = record(48, 0, "Done.");
  const int result = show(r, [](HWND dialog) {
    const MessageBlock* block = blockOf(dialog);
    ASSERT_NE(block, nullptr);
    EXPECT_NE(block->icon, 0);
    EXPECT_EQ(block->text1SingleLine, 1);
    // A one-line text beside the icon sits in a band 36 pixels tall from the origin, starts 48
    // pixels right of it, and the buttons start 12 pixels below that band.
    EXPECT_EQ(block->text1Bottom, block->originY + 36);
    EXPECT_EQ(block->text1Left, block->originX + 48);
    EXPECT_EQ(block->buttonsTop, block->text1Bottom + 12);
    EXPECT_EQ(controlRect(dialog, 105).top, block->buttonsTop);
    EXPECT_EQ(GetDlgItem(dialog, 106), 0) << "one button in set 0";
    EXPECT_EQ(GetDlgItem(dialog, 101), 0);
    EXPECT_EQ(GetDlgItem(dialog, 102), 0);
    // The group frame keeps as much room under the buttons as above the texts.
    const RECT group = controlRect(dialog, 9991);
    const RECT button = controlRect(dialog, 105);
    EXPECT_EQ(group.bottom - button.bottom, block->originY - group.top);
    char caption[40] = {};
    GetWindowText(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "PX-4100");
    // Button 105 is set 0's only button; sending its command closes the box with IDOK.
    SendMessage(dialog, WM_COMMAND, 105, 0);
  });
  EXPECT_EQ(result, IDOK);
}

TEST_F(MessageBoxTest, LongTextWrapsAndTheSecondTextRunsUnderTheIcon) {
  const Record r = record(16, 1,
                          "The wave file could not be written to the disk because the disk is full or "
                          "write protected; free some space and try again.",
                          "Nothing was lost.");
  show(r, [](HWND dialog) {
    const MessageBlock* block = blockOf(dialog);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->text1SingleLine, 0);
    // Text that wraps ends below the 36-pixel band, so text1SingleLine is 0 and the second text
    // starts 12 pixels below wherever the first ends.
    EXPECT_GT(block->text1Bottom, block->originY + 36) << "three or more lines";
    EXPECT_EQ(block->text2Top, block->text1Bottom + 12);
    EXPECT_GT(block->text2Bottom, block->text2Top);
    EXPECT_EQ(block->buttonsTop, block->text2Bottom + 12);
    // Set 1 shows button 106, which the case table answers with IDCANCEL, and its top lies at
    // buttonsTop.
    EXPECT_EQ(controlRect(dialog, 106).top, block->buttonsTop);
    // Sending the IDCANCEL command id closes the box; the result is not checked here.
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
}

TEST_F(MessageBoxTest, ButtonSetsAnswerTheirValues) {
  struct Case {
    WORD set;
    int button;
    int result;
  };
  // In each set, control ids 105, 106 and 107 give that set's own answers, e.g. IDYES, IDNO and
  // IDCANCEL in set 3; set 9, outside 0 to 5, still answers IDOK from 105.
  const std::vector<Case> cases = {
      {3, 105, IDYES}, {3, 106, IDNO}, {3, 107, IDCANCEL}, {2, 105, IDABORT}, {2, 107, IDIGNORE},
      {5, 105, IDRETRY}, {4, 106, IDNO}, {1, 106, IDCANCEL}, {9, 105, IDOK},
  };
  for (const Case& c : cases) {
    const int result = show(record(0, c.set, "Again?"), [&](HWND dialog) {
      // A click through the input queue rather than a sent WM_COMMAND, so the button's own click
      // handling runs.
      px::user::clickControl(GetDlgItem(dialog, c.button));
    });
    EXPECT_EQ(result, c.result) << "set " << c.set << " button " << c.button;
  }
}

TEST_F(MessageBoxTest, EscapeAnswersCancelAndEnterTheFirstButton) {
  for (WORD set = 0; set <= 5; ++set) {
    // Escape answers IDCANCEL in every set from 0 to 5, including set 0, whose one button answers
    // IDOK.
    EXPECT_EQ(show(record(32, set, "Keys?"), [](HWND) { px::user::pressKey(VK_ESCAPE); }), IDCANCEL) << set;
  }
  // Enter gives what control 105 gives in the case table: IDOK for set 0, IDYES for 3, IDRETRY for
  // 5, IDABORT for 2.
  const std::vector<std::pair<WORD, int>> enter = {{0, IDOK}, {3, IDYES}, {5, IDRETRY}, {2, IDABORT}};
  for (const auto& [set, result] : enter)
    EXPECT_EQ(show(record(32, set, "Keys?"), [](HWND) { px::user::pressKey(VK_RETURN); }), result) << set;
}

TEST_F(MessageBoxTest, SystemMenuKeepsMoveAndClose) {
  show(record(0, 0, "Menu"), [](HWND dialog) {
    const HMENU menu = GetSystemMenu(dialog, FALSE);
    // The box's system menu keeps exactly two items, move then close.
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(GetMenuItemID(menu, 0), SC_MOVE);
    EXPECT_EQ(GetMenuItemID(menu, 1), SC_CLOSE);
    SendMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  });
}

TEST_F(MessageBoxTest, RoutineHearsBeforeAfterFirstPaintAndAfterClose) {
  Record r = record(0, 0, "Routine");
  // The routine's handle is stored as a 32-bit value at kRoutineAt.
  r.dword(kRoutineAt, px::routineHandleOf(&routineA));
  show(r, [](HWND dialog) {
    // By the time the box waits, the routine has had stage 0 and the first-paint stage 1; the
    // forced repaint below adds no call.
    EXPECT_EQ(stages, (std::vector<WORD>{0, 1}));
    InvalidateRect(dialog, nullptr, TRUE);
    UpdateWindow(dialog);
    EXPECT_EQ(stages.size(), 2u) << "only the first paint";
    SendMessage(dialog, WM_COMMAND, 105, 0);
  });
  // Closing adds one more stage 1 call, giving 0, 1, 1.
  EXPECT_EQ(stages, (std::vector<WORD>{0, 1, 1}));
}

TEST_F(MessageBoxTest, NestedBoxesCallTheirOwnRoutines) {
  Record outer = record(0, 0, "Outer");
  outer.dword(kRoutineAt, px::routineHandleOf(&routineA));
  Record inner = record(0, 0, "Inner");
  inner.dword(kRoutineAt, px::routineHandleOf(&routineB));
  px::testing::ModalScript script;
  int depth = 0;
  script.onDialog(
      "zkErrMsgDlg",
      [&](HWND dialog) {
        // The handler runs for both boxes: at depth 1 it is the outer box and opens the inner one
        // with the outer dialog as parent; at depth 2 it only closes the inner box.
        if (++depth == 1) {
          EXPECT_EQ(ZV_SHOWMESSAGE(0, dialog, inner.bytes.data()), IDOK);
        }
        SendMessage(dialog, WM_COMMAND, 105, 0);
      },
      {}, 2);
  runInTask([&] {
    UIREGISTER(0);
    EXPECT_EQ(ZV_SHOWMESSAGE(0, 0, outer.bytes.data()), IDOK);
    UIUNREGISTER(0);
  });
  // A before and at its first paint, B's three calls while A waits, then A's close.
  EXPECT_EQ(std::string(routineNames.begin(), routineNames.end()), "aabbba");
  // The stages pair with the letters above: a0 a1 b0 b1 b1 a1.
  EXPECT_EQ(stages, (std::vector<WORD>{0, 1, 0, 1, 1, 1}));
}

TEST_F(MessageBoxTest, TheTwentyFirstBoxAnswersZeroAtOnce) {
  const Record r = record(0, 0, "Many");
  px::testing::ModalScript script;
  int open = 0;
  int twentyFirst = -1;
  script.onDialog(
      "zkErrMsgDlg",
      [&](HWND dialog) {
        // The handler runs once for each box opened: boxes 1 to 19 each open one more, so box 20's
        // handler makes the twenty-first call, which returns 0 and opens no dialog, leaving open
        // at 20.
        if (++open < 20)
          ZV_SHOWMESSAGE(0, dialog, r.bytes.data());
        else
          twentyFirst = ZV_SHOWMESSAGE(0, dialog, r.bytes.data());
        // IDCANCEL then closes each box, from the innermost outwards.
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      },
      {}, 20);
  runInTask([&] {
    UIREGISTER(0);
    ZV_SHOWMESSAGE(0, 0, r.bytes.data());
    // Every block is free again.
    EXPECT_EQ(ZV_SHOWMESSAGE(0, 0, nullptr), 0);
    UIUNREGISTER(0);
  });
  EXPECT_EQ(open, 20);
  EXPECT_EQ(twentyFirst, 0);
  // After the last box closes, every block entry's handle is back to 0.
  for (const auto& entry : library().messageBlocks) {
    EXPECT_EQ(entry.handle, 0);
  }
}

TEST_F(MessageBoxTest, UnterminatedCaptionAndTextsStayInsideTheirFields) {
  Record r = record(0, 0, "x");
  // Fills the caption and first-text fields completely with no terminating zero, overwriting the
  // "x" and its terminator.
  std::memset(r.bytes.data() + kCaptionAt, 'C', kCaptionBytes);
  std::memset(r.bytes.data() + kText1At, 'T', kTextBytes);
  // The record's vector ends exactly at its last byte: a read past it is an ASan report.
  const int result = show(r, [](HWND dialog) {
    char caption[64] = {};
    GetWindowText(dialog, caption, sizeof caption);
    // The dialog shows 31 'C's, so the caption is read from its own field only.
    EXPECT_EQ(std::string(caption), std::string(31, 'C'));
    SendMessage(dialog, WM_COMMAND, 105, 0);
  });
  EXPECT_EQ(result, IDOK);
}

TEST_F(MessageBoxTest, TextFromAStringTableAndAMissingOne) {
  // An empty first text with an instance and a string id makes the box load text1 from that
  // module's string table.
  Record r = record(0, 0, "");
  r.word(kText1InstanceAt, library_);
  r.word(kText1IdAt, 7005);  // "Cancel" in the library's own table
  show(r, [](HWND dialog) {
    const MessageBlock* block = blockOf(dialog);
    ASSERT_NE(block, nullptr);
    // The loaded string is written into the block's copy of the record at kText1At.
    EXPECT_STREQ(reinterpret_cast<const char*>(block->params + kText1At), "Cancel");
    SendMessage(dialog, WM_COMMAND, 105, 0);
  });
  // An id with no string; this run's script has no dialog handler and only allows unscripted
  // dialogs, and the call is expected to answer 0.
  r.word(kText1IdAt, 9999);
  px::testing::ModalScript script;
  script.allowUnscripted();
  int result = -1;
  runInTask([&] {
    UIREGISTER(0);
    result = ZV_SHOWMESSAGE(0, 0, r.bytes.data());
    UIUNREGISTER(0);
  });
  EXPECT_EQ(result, 0) << "a text that does not load fails the box";
}

}  // namespace

}  // namespace zvui::testing
