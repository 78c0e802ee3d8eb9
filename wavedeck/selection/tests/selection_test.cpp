// The position and selection after an edit, and the Cursor & Selection dialog.
#include "wavedeck/selection/selection.h"

#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/testsupport/recorder_fixture.h"
#include "wavedeck/undo/undo.h"

namespace wavedeck::testing {
namespace {

class SelectionTest : public RecorderEditTest {
 public:
  void SetUp() override {
    RecorderEditTest::SetUp();
    startRecorder();
  }

  // A 100-frame document whose undo state holds a buffer of `undoFrames` frames at
  // `undoRate`, as an edit of `command` leaves it.
  void editedDocument(UINT command, DWORD undoFrames, DWORD undoRate = 11025) {
    documentWith(PcmFormat(11025, 1, 8), Bytes(100, 128));
    inRecorder([&] {
      UndoStep step;
      step.command = command;
      step.document = currentDocumentIndex();
      step.undoBuffer = CreateWaveBuffer(PcmFormat(undoRate, 1, 8), undoFrames, FALSE);
      CommitUndo(step);
    });
  }

  Marks adjusted(UINT command, const Marks& before) {
    setMarks(before);
    inRecorder([&] { AdjustSelectionAfterEdit(command); });
    return currentMarks();
  }

  // Runs Cursor & Selection with the three fields typed, ending with `button`.
  void cursorSelection(const char* position, const char* start, const char* end, int button = IDOK) {
    px::testing::ModalScript script;
    script.onDialog("GETSEL", [=](HWND dialog) {
      SetDlgItemText(dialog, 103, position);
      SetDlgItemText(dialog, 106, start);
      SetDlgItemText(dialog, 108, end);
      SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(button), 0);
    });
    command(CMD_CURSOR_SELECTION);
  }

  int lastCommand() {
    int c = 0;
    inRecorder([&] { c = CurrentUndoState().lastCommand; });
    return c;
  }
};

TEST_F(SelectionTest, PositionAndSelectionFollowWhatTheEditDid) {
  struct Case {
    UINT command;
    Marks before;
    Marks after;  // selEnd is compared only while a selection remains
  };
  const Case cases[] = {
      // Cut and Clear of 10..20: before stays, inside or on an end goes to 0, behind moves back.
      {CMD_CUT, {5, 10, 20}, {5, -1, 0}},
      {CMD_CUT, {10, 10, 20}, {0, -1, 0}},
      {CMD_CUT, {15, 10, 20}, {0, -1, 0}},
      {CMD_CUT, {20, 10, 20}, {0, -1, 0}},
      {CMD_CLEAR, {30, 10, 20}, {19, -1, 0}},
      // Paste Insert of 10 frames with the selection 10..20.
      {CMD_PASTE_INSERT, {5, 10, 20}, {5, 20, 30}},
      {CMD_PASTE_INSERT, {10, 10, 20}, {10, 20, 30}},
      {CMD_PASTE_INSERT, {15, 10, 20}, {15, 10, 30}},
      {CMD_PASTE_INSERT, {20, 10, 20}, {20, 10, 30}},
      {CMD_PASTE_INSERT, {21, 10, 20}, {21, 10, 20}},
      {CMD_PASTE_INSERT, {5, -1, 0}, {5, -1, 0}},
      // Retain of 10..20.
      {CMD_RETAIN, {10, 10, 20}, {0, -1, 0}},
      {CMD_RETAIN, {15, 10, 20}, {5, -1, 0}},
      {CMD_RETAIN, {20, 10, 20}, {0, -1, 0}},
      {CMD_RETAIN, {50, 10, 20}, {0, -1, 0}},
      {CMD_TRIM_SILENCE, {50, 10, 20}, {0, -1, 0}},
      // Effects leave the marks alone.
      {CMD_AMPLIFY, {50, 10, 20}, {50, 10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.command << " at " << c.before.position);
    editedDocument(c.command, 90);
    Marks got = adjusted(c.command, c.before);
    if (got.selStart == -1) got.selEnd = 0;
    EXPECT_EQ(got, c.after);
    closeWithoutSaving();
  }
}

TEST_F(SelectionTest, ConvertToClearsTheSelectionOnlyWhenTheRateChanged) {
  editedDocument(CMD_CONVERT_TO, 100, 11025);
  EXPECT_EQ(adjusted(CMD_CONVERT_TO, {50, 10, 20}), (Marks{50, 10, 20}));
  closeWithoutSaving();
  editedDocument(CMD_CONVERT_TO, 100, 22050);
  const Marks got = adjusted(CMD_CONVERT_TO, {50, 10, 20});
  EXPECT_EQ(got.position, 0);
  EXPECT_EQ(got.selStart, -1);
}

TEST_F(SelectionTest, CursorAndSelectionReadsNumbersAndKeepsThemInTheBuffer) {
  struct Case {
    const char* position;
    const char* start;
    const char* end;
    Marks expected;  // selEnd compared only with a selection
  };
  const Case cases[] = {
      {"12abc", "  30", "40x", {12, 30, 40}},
      {"", "-1", "40", {0, -1, 0}},
      {"5", "50", "10", {5, 50, 50}},
      {"500", "0", "99", {99, 0, 99}},
      {"0", "500", "600", {0, 99, 99}},
      {"-7", "-3", "5", {0, -1, 0}},
  };
  documentWith(PcmFormat(11025, 1, 8), Bytes(100, 128));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.position << "/" << c.start << "/" << c.end);
    cursorSelection(c.position, c.start, c.end);
    Marks got = currentMarks();
    if (got.selStart == -1) got.selEnd = 0;
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(SelectionTest, CursorAndSelectionOpensWithTheMarksAndOkDropsTheUndoState) {
  documentWith(PcmFormat(11025, 1, 8), Bytes(100, 128));
  command(CMD_INVERSE);
  setMarks({7, 10, 20});
  std::string length(64, '\0'), position(16, '\0'), start(16, '\0'), end(16, '\0');
  px::testing::ModalScript script;
  script.onDialog("GETSEL", [&](HWND dialog) {
    length.resize(GetDlgItemText(dialog, 101, length.data(), 64));
    position.resize(GetDlgItemText(dialog, 103, position.data(), 16));
    start.resize(GetDlgItemText(dialog, 106, start.data(), 16));
    end.resize(GetDlgItemText(dialog, 108, end.data(), 16));
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  command(CMD_CURSOR_SELECTION);
  EXPECT_EQ(length, "Buffer length: 100");
  EXPECT_EQ(position, "7");
  EXPECT_EQ(start, "10");
  EXPECT_EQ(end, "20");
  // Cancel keeps the undo state; OK drops it even with nothing changed.
  EXPECT_EQ(lastCommand(), CMD_INVERSE);
  cursorSelection("7", "10", "20");
  EXPECT_EQ(lastCommand(), 0);
  EXPECT_EQ(currentMarks(), (Marks{7, 10, 20}));
}

TEST_F(SelectionTest, SelectAllAndNoneSetTheSelection) {
  documentWith(PcmFormat(11025, 1, 8), Bytes(100, 128));
  command(CMD_SELECT_ALL);
  EXPECT_EQ(currentMarks(), (Marks{0, 0, 99}));
  command(CMD_SELECT_NONE);
  EXPECT_EQ(currentMarks().selStart, -1);
  // An empty buffer has nothing to select.
  documentWith(PcmFormat(11025, 1, 8), Bytes{});
  command(CMD_SELECT_ALL);
  EXPECT_EQ(currentMarks().selStart, -1);
}

}  // namespace
}  // namespace wavedeck::testing
