// One level of undo and redo: each undoable command run, undone (the original bytes) and
// redone (the command's bytes), with the Undo menu text at every step.
#include "wavedeck/undo/undo.h"

#include "platform/core/scheduler.h"
#include "platform/hw/endpoint.h"
#include "platform/mmsystem/wave.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/effects/effects.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/testsupport/recorder_fixture.h"

#include <functional>

namespace wavedeck::testing {
namespace {

// 16-bit stereo samples that differ frame by frame and channel by channel.
Bytes stereoRamp(int frames) {
  std::vector<std::int16_t> samples;
  for (int i = 0; i < frames; ++i) {
    samples.push_back(static_cast<std::int16_t>(i * 37 - 9000));
    samples.push_back(static_cast<std::int16_t>(5000 - i * 23));
  }
  return Samples16(samples);
}

// 8-bit samples in a pattern that shows a shift.
Bytes pattern8(int count) {
  Bytes out;
  for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>((i * 7 + i / 256) & 0xFF));
  return out;
}

void pressOk(HWND dialog) { SendMessage(dialog, WM_COMMAND, IDOK, MAKELPARAM(GetDlgItem(dialog, IDOK), BN_CLICKED)); }

class UndoTest : public RecorderEditTest {
 public:
  std::string menuText() {
    std::string text;
    inRecorder([&] { text = CurrentUndoState().menuText; });
    return text;
  }
  int direction() {
    int d = 0;
    inRecorder([&] { d = CurrentUndoState().direction; });
    return d;
  }
  int lastCommand() {
    int c = 0;
    inRecorder([&] { c = CurrentUndoState().lastCommand; });
    return c;
  }
  // Amplify through its dialog with the ratio typed into its edit.
  void amplify(const std::string& ratio) {
    px::testing::ModalScript script;
    script.onDialog("AMPLIFIER", [ratio](HWND dialog) {
      SetDlgItemText(dialog, 102, ratio.c_str());
      pressOk(dialog);
    });
    command(CMD_AMPLIFY);
  }
  void dcOffsetToTop() {
    px::testing::ModalScript script;
    script.onDialog("DCOFFSET", [](HWND dialog) {
      SendMessage(dialog, WM_HSCROLL, SB_TOP, MAKELPARAM(0, GetDlgItem(dialog, 101)));
      pressOk(dialog);
    });
    command(CMD_DC_OFFSET);
  }
};

TEST_F(UndoTest, EachCommandUndoesToTheOriginalAndRedoesToItsResult) {
  struct Row {
    const char* name;
    Marks marks;
    std::function<void(UndoTest&)> run;
  };
  const Marks whole{5, -1, 0};
  const Marks selection{20, 100, 5099};
  const Row rows[] = {
      {"Reverse", selection, [](UndoTest& t) { t.command(CMD_REVERSE); }},
      {"Reverse", whole, [](UndoTest& t) { t.command(CMD_REVERSE); }},
      {"Amplify", selection, [](UndoTest& t) { t.amplify("150"); }},
      {"Amplify", whole, [](UndoTest& t) { t.amplify("50"); }},
      {"Inverse", selection, [](UndoTest& t) { t.command(CMD_INVERSE); }},
      {"Inverse", whole, [](UndoTest& t) { t.command(CMD_INVERSE); }},
      {"DC Offset", selection, [](UndoTest& t) { t.dcOffsetToTop(); }},
      {"DC Offset", whole, [](UndoTest& t) { t.dcOffsetToTop(); }},
  };
  startRecorder();
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + (row.marks.selStart < 0 ? " without a selection" : " on a selection"));
    const Bytes original = stereoRamp(40000);
    documentWith(PcmFormat(22050, 2, 16), original);
    setMarks(row.marks);
    row.run(*this);
    const Bytes result = currentBytes();
    ASSERT_NE(result, original);
    EXPECT_EQ(menuText(), std::string("&Undo ") + row.name + "\tCtrl+Z");

    command(CMD_UNDO);
    EXPECT_EQ(currentBytes(), original);
    EXPECT_EQ(menuText(), std::string("&Redo ") + row.name + "\tCtrl+Z");
    EXPECT_EQ(direction(), -1);
    EXPECT_EQ(currentMarks(), (Marks{0, -1, currentMarks().selEnd}));

    command(CMD_UNDO);
    EXPECT_EQ(currentBytes(), result);
    EXPECT_EQ(menuText(), std::string("&Undo ") + row.name + "\tCtrl+Z");
    EXPECT_EQ(direction(), 1);

    command(CMD_UNDO);
    EXPECT_EQ(currentBytes(), original);
    closeWithoutSaving();
  }
}

TEST_F(UndoTest, RecordingIntoADocumentIsUndoneAndRedone) {
  px::mm::setWaveInSource(std::make_unique<px::hw::RampSource>());
  startRecorder();
  const Bytes original = pattern8(3000);
  documentWith(PcmFormat(8000, 1, 8), original);
  setMarks({1000, -1, 0});
  command(CMD_RECORD);
  advance(500);
  command(CMD_STOP_RECORDING);
  ASSERT_TRUE(runUntil([&] {
    bool busy = true;
    inRecorder([&] { busy = program().recording; });
    return !busy;
  }));
  const Bytes recorded = currentBytes();
  ASSERT_GT(recorded.size(), original.size());
  EXPECT_EQ(menuText(), "&Undo Record\tCtrl+Z");
  command(CMD_UNDO);
  EXPECT_EQ(currentBytes(), original);
  EXPECT_EQ(menuText(), "&Redo Record\tCtrl+Z");
  command(CMD_UNDO);
  EXPECT_EQ(currentBytes(), recorded);
  EXPECT_EQ(menuText(), "&Undo Record\tCtrl+Z");
}

TEST_F(UndoTest, RestoreIsUndoneToTheEditedSoundWithItsSelection) {
  startRecorder();
  const Bytes original = stereoRamp(3000);
  writeWave("C:\\SOUNDS\\X.WAV", PcmFormat(22050, 2, 16), original);
  ASSERT_GE(openDocument("C:\\SOUNDS\\X.WAV"), 0);
  command(CMD_INVERSE);
  const Bytes edited = currentBytes();
  setMarks({7, 10, 20});
  command(CMD_RESTORE);
  EXPECT_EQ(currentBytes(), original);
  EXPECT_EQ(menuText(), "&Undo Restore\tCtrl+Z");
  EXPECT_EQ(currentMarks(), (Marks{0, -1, 0}));

  command(CMD_UNDO);
  EXPECT_EQ(currentBytes(), edited);
  EXPECT_EQ(currentMarks(), (Marks{7, 10, 20}));
  EXPECT_EQ(menuText(), "&Redo Restore\tCtrl+Z");
  bool modified = false;
  inRecorder([&] { modified = currentDocument()->modified; });
  EXPECT_TRUE(modified);

  command(CMD_UNDO);
  EXPECT_EQ(currentBytes(), original);
  EXPECT_EQ(currentMarks(), (Marks{0, -1, 0}));
  EXPECT_EQ(menuText(), "&Undo Restore\tCtrl+Z");
}

TEST_F(UndoTest, RedoUsesTheRatioTheCommandRanWith) {
  startRecorder();
  const Bytes original = stereoRamp(2000);
  documentWith(PcmFormat(22050, 2, 16), original);
  setMarks({0, 100, 1099});
  amplify("150");
  const Bytes result = currentBytes();
  // OK at 100 % remembers 100 and changes nothing (the undo state stays).
  amplify("100");
  EXPECT_EQ(currentBytes(), result);
  EXPECT_EQ(lastCommand(), CMD_AMPLIFY);
  command(CMD_UNDO);
  EXPECT_EQ(currentBytes(), original);
  command(CMD_UNDO);
  EXPECT_EQ(currentBytes(), result);
}

TEST_F(UndoTest, DcOffsetRedoTakesTheOffsetOfItsRun) {
  startRecorder();
  const Bytes original = stereoRamp(500);
  documentWith(PcmFormat(22050, 2, 16), original);
  setMarks({0, 0, 99});
  dcOffsetToTop();
  const Bytes result = currentBytes();
  inRecorder([] { RememberedEffects().dcOffset = 0; });
  command(CMD_UNDO);
  command(CMD_UNDO);
  EXPECT_EQ(currentBytes(), result);
}

// A document shortened by a faster Speed on its selection: frames [10, 50) became 30 frames
// and the store still holds the old length; Undo brings back the exact buffer.
TEST_F(UndoTest, FasterSpeedUndoRestoresLengthAndSelectionAndOffersRedo) {
  startRecorder();
  const PCMWAVEFORMAT format = PcmFormat(11025, 2, 16);
  const Bytes original = stereoRamp(100);
  documentWith(format, original);
  Bytes shortened(original.begin(), original.begin() + 10 * 4);
  for (int i = 0; i < 30 * 4; ++i) shortened.push_back(0x55);
  shortened.insert(shortened.end(), original.begin() + 50 * 4, original.end());
  inRecorder([&] {
    const int index = currentDocumentIndex();
    Document& doc = document(index);
    const UINT undoBuffer = CreateWaveBuffer(format, 40, FALSE);
    ASSERT_TRUE(CopyFrames(undoBuffer, 0, doc.buffer, 10, 40));
    OpenWaveBuffer(doc.buffer);
    WriteFramesAt(doc.buffer, 0, 90, shortened.data());
    CloseWaveBuffer(doc.buffer);
    SetWaveLength(doc.buffer, 90);
    doc.selStart = 10;
    doc.selEnd = 39;
    UndoStep step;
    step.command = CMD_SPEED;
    step.document = index;
    step.undoBuffer = undoBuffer;
    step.used.speed = -3;
    CommitUndo(step);
  });
  ASSERT_EQ(currentBytes(), shortened);

  command(CMD_UNDO);
  EXPECT_EQ(currentBytes(), original);
  EXPECT_EQ(currentMarks().selStart, 10);
  EXPECT_EQ(currentMarks().selEnd, 49);
  EXPECT_EQ(menuText(), "&Redo Speed\tCtrl+Z");
  EXPECT_EQ(direction(), -1);
}

TEST_F(UndoTest, ASpeedStateGoesWithAnySelectionChangeOfItsDocument) {
  startRecorder();
  for (UINT selectionCommand : {CMD_SELECT_ALL, CMD_SELECT_NONE}) {
    documentWith(PcmFormat(11025, 1, 16), stereoRamp(100));
    setMarks({0, 10, 20});
    inRecorder([&] {
      UndoStep step;
      step.command = CMD_SPEED;
      step.document = currentDocumentIndex();
      step.undoBuffer = CreateWaveBuffer(WaveBufferFormat(currentDocument()->buffer), 5, FALSE);
      step.used.speed = -1;
      CommitUndo(step);
    });
    ASSERT_EQ(lastCommand(), CMD_SPEED);
    command(selectionCommand);
    EXPECT_EQ(lastCommand(), 0) << selectionCommand;
    // Another command's state stays.
    command(CMD_INVERSE);
    command(selectionCommand);
    EXPECT_EQ(lastCommand(), CMD_INVERSE) << selectionCommand;
  }
}

TEST_F(UndoTest, UndoBelongsToItsDocumentAndGoesWithIt) {
  startRecorder();
  const Bytes a = stereoRamp(300);
  const int first = documentWith(PcmFormat(22050, 2, 16), a);
  command(CMD_INVERSE);
  const Bytes inverted = currentBytes();
  const int second = documentWith(PcmFormat(22050, 2, 16), stereoRamp(200));
  ASSERT_NE(first, second);
  const Bytes b = currentBytes();
  command(CMD_UNDO);
  EXPECT_EQ(currentBytes(), b);
  EXPECT_EQ(direction(), 1);
  inRecorder([&] { SetCurrentDocument(first); });
  EXPECT_EQ(currentBytes(), inverted);
  command(CMD_UNDO);
  EXPECT_EQ(currentBytes(), a);

  // Closing the state's document drops it; a document in the same slot has nothing to undo.
  command(CMD_UNDO);
  inRecorder([&] { CloseDocument(first); });
  EXPECT_EQ(lastCommand(), 0);
  EXPECT_EQ(direction(), 0);
  int buffersBefore = 0;
  inRecorder([&] { buffersBefore = static_cast<int>(WaveBuffersInUse()); });
  EXPECT_EQ(buffersBefore, 1);  // only the second document's buffer is left
}

TEST_F(UndoTest, AmplifiedFileSavedOverItselfStillUndoesToItsSamples) {
  startRecorder();
  const Bytes original = stereoRamp(20000);
  writeWave("C:\\SOUNDS\\X.WAV", PcmFormat(22050, 2, 16), original);
  ASSERT_GE(openDocument("C:\\SOUNDS\\X.WAV"), 0);
  amplify("150");
  const Bytes amplified = currentBytes();
  command(CMD_SAVE);
  const Bytes saved = fileBytes("C:\\SOUNDS\\X.WAV");
  ASSERT_EQ(Bytes(saved.end() - static_cast<long>(amplified.size()), saved.end()), amplified);
  command(CMD_UNDO);
  EXPECT_EQ(currentBytes(), original);
}

}  // namespace
}  // namespace wavedeck::testing
