// One level of undo and redo: each undoable command run, undone (the original bytes) and
// redone (the command's bytes), with the Undo menu text at every step.
#include "wavedeck/undo/undo.h"

#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/hw/endpoint.h"
#include "platform/mmsystem/wave.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/effects/effects.h"
#include "wavedeck/program.h"
#include "wavedeck/settings.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/testsupport/recorder_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <string>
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

// The table's sound: the ramp with 1000 silent frames in it (for Trim Silence) from frame 30000.
Bytes rampWithSilence(int frames) {
  Bytes out = stereoRamp(frames);
  std::fill(out.begin() + 30000 * 4, out.begin() + 31000 * 4, std::uint8_t{0});
  return out;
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
  // Runs the command whose dialog `name` comes up: `inside` acts on it, then OK.
  void withDialog(UINT id, const std::string& name, const std::function<void(HWND)>& inside) {
    px::testing::ModalScript script;
    script.onDialog(name, [&](HWND dialog) {
      inside(dialog);
      pressOk(dialog);
    });
    command(id);
  }
  // Speed or Pitch with the bar moved `steps` lines (negative: left).
  void splice(UINT id, int steps) {
    px::testing::ModalScript script;
    answerSplice(script, id, steps);
    command(id);
  }
  // The Speed or Pitch dialog answered with the bar moved `steps` lines, then OK.
  static void answerSplice(px::testing::ModalScript& script, UINT id, int steps) {
    script.onDialog(id == CMD_SPEED ? "FASTERSLOWER" : "HIGHERLOWER", [steps](HWND dialog) {
      for (int i = 0; i < std::abs(steps); ++i) {
        SendMessage(dialog, WM_HSCROLL, steps < 0 ? SB_LINEUP : SB_LINEDOWN, MAKELPARAM(0, GetDlgItem(dialog, 101)));
      }
      pressOk(dialog);
    });
  }
  // Copies frames 1000 to 2999, then pastes with the marks the row set.
  void copyThenPaste(UINT paste) {
    const Marks marks = currentMarks();
    setMarks({0, 1000, 2999});
    command(CMD_COPY);
    setMarks(marks);
    command(paste);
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
    bool keepsMarks = false;  // undo and redo keep the marks instead of going to 0 without a selection
  };
  const Marks whole{5, -1, 0};
  const Marks selection{20, 100, 5099};
  auto run = [](UINT id) { return [id](UndoTest& t) { t.command(id); }; };
  auto paste = [](UINT id) { return [id](UndoTest& t) { t.copyThenPaste(id); }; };
  const Row rows[] = {
      {"Reverse", selection, [](UndoTest& t) { t.command(CMD_REVERSE); }},
      {"Reverse", whole, [](UndoTest& t) { t.command(CMD_REVERSE); }},
      {"Amplify", selection, [](UndoTest& t) { t.amplify("150"); }},
      {"Amplify", whole, [](UndoTest& t) { t.amplify("50"); }},
      {"Inverse", selection, [](UndoTest& t) { t.command(CMD_INVERSE); }},
      {"Inverse", whole, [](UndoTest& t) { t.command(CMD_INVERSE); }},
      {"DC Offset", selection, [](UndoTest& t) { t.dcOffsetToTop(); }},
      {"DC Offset", whole, [](UndoTest& t) { t.dcOffsetToTop(); }},
      {"Fade", selection, [](UndoTest& t) { t.withDialog(CMD_FADE, "FADE", [](HWND) {}); }},
      {"Fade", whole, [](UndoTest& t) { t.withDialog(CMD_FADE, "FADE", [](HWND) {}); }},
      {"Pan", selection, [](UndoTest& t) { t.withDialog(CMD_PAN, "PAN", [](HWND) {}); }},
      {"Pan", whole, [](UndoTest& t) { t.withDialog(CMD_PAN, "PAN", [](HWND) {}); }},
      {"Remove Noise", whole,
       [](UndoTest& t) {
         t.withDialog(CMD_REMOVE_NOISE, "REMOVENOISE", [](HWND dialog) {
           SendMessage(dialog, WM_HSCROLL, SB_TOP, MAKELPARAM(0, GetDlgItem(dialog, 101)));
         });
       }},
      {"Speed", selection, [](UndoTest& t) { t.splice(CMD_SPEED, -5); }, true},
      {"Speed", whole, [](UndoTest& t) { t.splice(CMD_SPEED, 5); }, true},
      {"Pitch", selection, [](UndoTest& t) { t.splice(CMD_PITCH, -5); }},
      {"Pitch", whole, [](UndoTest& t) { t.splice(CMD_PITCH, 5); }},
      {"Echo", selection, [](UndoTest& t) { t.withDialog(CMD_ECHO, "ECHO", [](HWND) {}); }},
      {"Echo", whole, [](UndoTest& t) { t.withDialog(CMD_ECHO, "ECHO", [](HWND) {}); }},
      {"Long Echo", selection, run(CMD_LONG_ECHO)},
      {"Long Repeat", whole, run(CMD_LONG_REPEAT)},
      {"Resonance", selection, run(CMD_RESONANCE)},
      {"Stadium", whole, run(CMD_STADIUM)},
      {"Mute", selection, run(CMD_MUTE)},
      {"Retain", selection, run(CMD_RETAIN)},
      {"Trim Silence", whole, run(CMD_TRIM_SILENCE)},
      {"Insert Silence", whole,
       [](UndoTest& t) {
         t.inRecorder([] { program().settings.timeFormat = TIME_FORMAT_SAMPLES; });
         t.withDialog(CMD_INSERT_SILENCE, "INSERTSILENCE_SAMPLE",
                      [](HWND dialog) { SetDlgItemText(dialog, 101, "1000"); });
       }},
      {"Convert to", whole,
       [](UndoTest& t) {
         t.withDialog(CMD_CONVERT_TO, "CONVERTTO", [](HWND dialog) { CheckRadioButton(dialog, 101, 104, 101); });
       },
       true},
      {"Cut", selection, run(CMD_CUT)},
      {"Clear", selection, run(CMD_CLEAR)},
      {"Paste Insert", whole, paste(CMD_PASTE_INSERT)},
      {"Paste Replace", whole, paste(CMD_PASTE_REPLACE)},
      {"Paste Fill", selection, paste(CMD_PASTE_FILL)},
      {"Paste Mix", whole, paste(CMD_PASTE_MIX)},
  };
  startRecorder();
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + (row.marks.selStart < 0 ? " without a selection" : " on a selection"));
    const Bytes original = rampWithSilence(40000);
    documentWith(PcmFormat(22050, 2, 16), original);
    setMarks(row.marks);
    row.run(*this);
    const Bytes result = currentBytes();
    const Marks resultMarks = currentMarks();
    ASSERT_NE(result, original);
    EXPECT_EQ(menuText(), std::string("&Undo ") + row.name + "\tCtrl+Z");

    command(CMD_UNDO);
    EXPECT_EQ(currentBytes(), original);
    EXPECT_EQ(menuText(), std::string("&Redo ") + row.name + "\tCtrl+Z");
    EXPECT_EQ(direction(), -1);
    if (!row.keepsMarks) {
      EXPECT_EQ(currentMarks(), (Marks{0, -1, currentMarks().selEnd}));
    }

    command(CMD_UNDO);
    EXPECT_EQ(currentBytes(), result);
    EXPECT_EQ(menuText(), std::string("&Undo ") + row.name + "\tCtrl+Z");
    EXPECT_EQ(direction(), 1);
    if (row.keepsMarks) {
      EXPECT_EQ(currentMarks(), resultMarks);
    }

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

// A faster Speed on a selection of a file-backed document shortens the buffer and the selection;
// Undo brings back the exact buffer and selection end and offers Redo, which shortens it again.
TEST_F(UndoTest, FasterSpeedUndoRestoresLengthAndSelectionAndOffersRedo) {
  startRecorder();
  const Bytes original = stereoRamp(40000);
  documentWith(PcmFormat(22050, 2, 16), original, true);
  setMarks({0, 1000, 20999});
  splice(CMD_SPEED, -3);
  const Bytes shortened = currentBytes();
  const Marks shortenedMarks = currentMarks();
  ASSERT_LT(shortened.size(), original.size());
  EXPECT_EQ(shortenedMarks.selStart, 1000);
  EXPECT_EQ(static_cast<long>(original.size() - shortened.size()) / 4, 20999 - shortenedMarks.selEnd);
  // The frames behind the selection moved down whole.
  EXPECT_TRUE(std::equal(original.begin() + 21000 * 4, original.end(), shortened.end() - 19000 * 4));

  command(CMD_UNDO);
  EXPECT_EQ(currentBytes(), original);
  EXPECT_EQ(currentMarks().selStart, 1000);
  EXPECT_EQ(currentMarks().selEnd, 20999);
  EXPECT_EQ(menuText(), "&Redo Speed\tCtrl+Z");
  EXPECT_EQ(direction(), -1);

  command(CMD_UNDO);
  EXPECT_EQ(currentBytes(), shortened);
  EXPECT_EQ(currentMarks(), shortenedMarks);
  EXPECT_EQ(menuText(), "&Undo Speed\tCtrl+Z");
}

TEST_F(UndoTest, ASpeedStateGoesWithAnySelectionChangeOfItsDocument) {
  startRecorder();
  for (UINT selectionCommand : {CMD_SELECT_ALL, CMD_SELECT_NONE}) {
    documentWith(PcmFormat(22050, 1, 16), stereoRamp(3000));
    setMarks({0, 10, 2000});
    splice(CMD_SPEED, -1);
    ASSERT_EQ(lastCommand(), CMD_SPEED);
    command(selectionCommand);
    EXPECT_EQ(lastCommand(), 0) << selectionCommand;
    // Another command's state stays.
    command(CMD_INVERSE);
    command(selectionCommand);
    EXPECT_EQ(lastCommand(), CMD_INVERSE) << selectionCommand;
    closeWithoutSaving();
  }
}

// With the n-th write to a file failing, for every write the command makes, with nothing written
// or with its first half landed: a faster Speed on a selection of a file-backed document, and
// the Undo and Redo of it and of range effects, leave the document's bytes and marks and the
// Undo item as they were, after one message. Once the failure is gone the same command gives
// the result it gives without one.
TEST_F(UndoTest, AWriteFailingPartWayLeavesTheDocumentAndTheUndoItemAsTheyWere) {
  using Act = std::function<void(UndoTest&, px::testing::ModalScript&)>;
  struct Row {
    const char* name;
    std::function<void(UndoTest&)> before;  // what ran on the document first
    Act act;
  };
  auto speed = [](UndoTest& t, px::testing::ModalScript& script) {
    answerSplice(script, CMD_SPEED, -3);
    t.command(CMD_SPEED);
  };
  auto undo = [](UndoTest& t, px::testing::ModalScript&) { t.command(CMD_UNDO); };
  auto inverseSome = [](UndoTest& t) {
    const Marks marks = t.currentMarks();
    t.setMarks({0, 10, 19});
    t.command(CMD_INVERSE);
    t.setMarks(marks);
  };
  const Row rows[] = {
      {"faster Speed", inverseSome, speed},
      {"Undo of a faster Speed", [](UndoTest& t) { t.splice(CMD_SPEED, -3); }, undo},
      {"Redo of a faster Speed",
       [](UndoTest& t) {
         t.splice(CMD_SPEED, -3);
         t.command(CMD_UNDO);
       },
       undo},
      {"Undo of Amplify", [](UndoTest& t) { t.amplify("150"); }, undo},
      {"Redo of Amplify",
       [](UndoTest& t) {
         t.amplify("150");
         t.command(CMD_UNDO);
       },
       undo},
      {"Undo of Mute", [](UndoTest& t) { t.command(CMD_MUTE); }, undo},
  };
  startRecorder();
  const Bytes original = stereoRamp(60000);
  struct Seen {
    Bytes bytes;
    Marks marks;
    std::string menu;
    int direction;
  };
  auto look = [this] { return Seen{currentBytes(), currentMarks(), menuText(), direction()}; };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto prepare = [&] {
      documentWith(PcmFormat(22050, 2, 16), original, true);
      setMarks({0, 5000, 40999});
      row.before(*this);
    };
    // A run without failures: its result and how many writes it makes.
    prepare();
    const char* const points[] = {"kernel.file.write", "kernel.file.write.part"};
    for (const char* point : points) px::failures().arm(point, px::FailureRule{});
    {
      px::testing::ModalScript script;
      row.act(*this, script);
    }
    const std::uint64_t writesOf[] = {px::failures().calls(points[0]), px::failures().calls(points[1])};
    const Seen result = look();
    closeWithoutSaving();

    // Each write fails with nothing written, then each write of some bytes with its first
    // half landed.
    for (int p = 0; p < 2; ++p) {
      const char* point = points[p];
      const std::uint64_t writes = writesOf[p];
      ASSERT_GE(writes, 1u);
      for (std::uint64_t n = 1; n <= writes; ++n) {
        SCOPED_TRACE(std::string(point) + ": write " + std::to_string(n) + " of " + std::to_string(writes) + " fails");
        prepare();
        const Seen before = look();
        const std::size_t boxes = log().ofKind("common.box").size();
        px::failures().arm(point, px::FailureRule::nth(n));
        {
          px::testing::ModalScript script;
          script.answerBox("Cannot write to the file.", IDOK, -1);
          row.act(*this, script);
        }
        px::failures().disarm(point);
        EXPECT_EQ(log().ofKind("common.box").size(), boxes + 1);
        const Seen after = look();
        EXPECT_TRUE(after.bytes == before.bytes);
        EXPECT_EQ(after.marks, before.marks);
        EXPECT_EQ(after.menu, before.menu);
        EXPECT_EQ(after.direction, before.direction);
        {
          px::testing::ModalScript script;
          row.act(*this, script);
        }
        EXPECT_TRUE(currentBytes() == result.bytes);
        EXPECT_EQ(menuText(), result.menu);
        closeWithoutSaving();
      }
    }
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
