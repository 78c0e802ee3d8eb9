// Reverse, Amplify, Inverse and DC Offset: their arithmetic, the frame they run in (undo
// data, blocks, 8-bit widening, failures), their dialogs, and their results against a
// reference written from the formulas and against sox.
#include "wavedeck/effects/effects.h"

#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/testing/fixture.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/testsupport/recorder_fixture.h"
#include "wavedeck/testsupport/test_bytes.h"
#include "wavedeck/undo/undo.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <cstdlib>

namespace wavedeck::testing {
namespace {

// Sends IDOK to the dialog as if from its OK button, so the dialog's own OK validation runs.
void pressOk(HWND dialog) { SendMessage(dialog, WM_COMMAND, IDOK, MAKELPARAM(GetDlgItem(dialog, IDOK), BN_CLICKED)); }

bool run(const std::string& commandLine) { return std::system(commandLine.c_str()) == 0; }

// amplifyWith types the ratio into edit 102. dcOffsetWith sends one scroll code to bar 101, where
// SB_TOP means +100 % and SB_BOTTOM means -100 %. bufferBytes opens, reads and closes any buffer,
// including an undo buffer, by its id.
class EffectsTest : public RecorderEditTest {
 public:
  void SetUp() override {
    RecorderEditTest::SetUp();
    startRecorder();
  }

  void amplifyWith(const std::string& ratio) {
    px::testing::ModalScript script;
    script.onDialog("AMPLIFIER", [ratio](HWND dialog) {
      SetDlgItemText(dialog, 102, ratio.c_str());
      pressOk(dialog);
    });
    command(CMD_AMPLIFY);
  }
  void dcOffsetWith(WPARAM scrollCode) {
    px::testing::ModalScript script;
    script.onDialog("DCOFFSET", [scrollCode](HWND dialog) {
      SendMessage(dialog, WM_HSCROLL, scrollCode, MAKELPARAM(0, GetDlgItem(dialog, 101)));
      pressOk(dialog);
    });
    command(CMD_DC_OFFSET);
  }
  Bytes bufferBytes(UINT buffer) {
    Bytes out;
    inRecorder([&] {
      const DWORD frames = WaveBufferFrames(buffer);
      out.resize(FrameBytes(WaveBufferFormat(buffer), frames));
      OpenWaveBuffer(buffer);
      ReadFramesAt(buffer, 0, frames, out.data());
      CloseWaveBuffer(buffer);
    });
    return out;
  }
};

// Widening gives (b - 128) * 256, so 127 gives -256. Narrowing takes the high byte with an
// arithmetic shift, then adds 128: -1 gives 127, 255 gives 128, and -257 (high byte -2) gives 126.
TEST(SampleConverters, WidenAndNarrowByTheHighByte) {
  const std::pair<BYTE, std::int16_t> widened[] = {{0, -32768}, {128, 0}, {255, 32512}, {127, -256}};
  for (const auto& [in, out] : widened) {
    std::int16_t got = 0;
    Pcm8To16(&got, &in, 1);
    EXPECT_EQ(got, out) << int{in};
  }
  const std::pair<std::int16_t, BYTE> narrowed[] = {{-32768, 0}, {-1, 127}, {0, 128}, {32767, 255}, {255, 128}, {-257, 126}};
  for (const auto& [in, out] : narrowed) {
    BYTE got = 0;
    Pcm16To8(&got, &in, 1);
    EXPECT_EQ(got, out) << in;
  }
}

// Amplify gives in * ratio / 100, truncated toward zero, and saturates once |in| reaches
// AmplifyLimit. For ratio 200, 16383 would be 32766 but gives 32767, while 16382 gives 32764. For
// ratio 101, 32441 gives 32765.41, which truncates to 32765. Inverting -32768 saturates to 32767.
// Offsets saturate at both ends: -5 - 32768 gives -32768.
TEST(SampleSteps, ValuesAtTheEdgesOfTheRange) {
  struct Case {
    const char* what;
    std::function<void(std::int16_t*, const std::int16_t*)> step;
    std::int16_t in;
    std::int16_t out;
  };
  auto amplify = [](std::int16_t ratio) {
    return [ratio](std::int16_t* o, const std::int16_t* i) { AmplifySamples(o, i, 1, true, ratio, AmplifyLimit(ratio)); };
  };
  auto offset = [](std::int16_t value) {
    return [value](std::int16_t* o, const std::int16_t* i) { OffsetSamples(o, i, 1, true, value); };
  };
  auto invert = [](std::int16_t* o, const std::int16_t* i) { InvertSamples(o, i, 1, true); };
  const Case cases[] = {
      {"amplify 200 at its limit", amplify(200), 16383, 32767},
      {"amplify 200 below it", amplify(200), 16382, 32764},
      {"amplify 200 at the negative limit", amplify(200), -16383, -32768},
      {"amplify 101", amplify(101), 32441, 32765},
      {"amplify 101 at the limit", amplify(101), 32442, 32767},
      {"amplify 50 truncates toward zero", amplify(50), -3, -1},
      {"amplify 2000 below its limit", amplify(2000), 1637, 32740},
      {"amplify 2000 at its limit", amplify(2000), 1638, 32767},
      {"invert the lowest", invert, -32768, 32767},
      {"invert", invert, 1234, -1234},
      {"offset +50 %", offset(16383), 16384, 32767},
      {"offset +50 % below", offset(16383), 16383, 32766},
      {"offset -100 % of a positive", offset(-32768), 100, 100 - 32768},
      {"offset -100 % of zero", offset(-32768), 0, -32768},
      {"offset -100 % of a negative", offset(-32768), -5, -32768},
      {"offset 0 is the identity", offset(0), 32767, 32767},
      {"offset 0 of a negative", offset(0), -32768, -32768},
      {"offset 0 of zero", offset(0), 0, 0},
  };
  for (const Case& c : cases) {
    std::int16_t got = 0;
    c.step(&got, &c.in);
    EXPECT_EQ(got, c.out) << c.what;
  }
  EXPECT_EQ(AmplifyLimit(200), 16383);
  EXPECT_EQ(AmplifyLimit(101), 32442);
  // The test pins the limit for ratio 100 at 0.
  EXPECT_EQ(AmplifyLimit(100), 0);
}

TEST(SampleSteps, ReverseTurnsWholeFramesAround) {
  const BYTE in[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  BYTE out[12] = {};
  // Three frames of four bytes: whole frames swap places while the bytes inside each frame keep
  // their order.
  ReverseFrames(out, in, 3, 4);
  const BYTE expected[] = {9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4};
  EXPECT_TRUE(std::equal(std::begin(out), std::end(out), std::begin(expected)));
}

// 8-bit samples go through the 16-bit arithmetic. For amplify, 127 widens to -256, times 1.5 is
// -384, whose high byte is -2, giving 126. For inverse, 200 widens to 18432, is negated, and reads
// back as 56. For DC +100 %, 100 widens to -7168, plus 32767 is 25599, whose high byte is 99,
// giving 227.
TEST_F(EffectsTest, EightBitSamplesAreWidenedForTheArithmetic) {
  struct Case {
    const char* what;
    std::function<void(EffectsTest&)> run;
    BYTE in;
    BYTE out;
  };
  const Case cases[] = {
      {"amplify 150 % of 127", [](EffectsTest& t) { t.amplifyWith("150"); }, 127, 126},
      {"inverse of 0", [](EffectsTest& t) { t.command(CMD_INVERSE); }, 0, 255},
      {"inverse of 200", [](EffectsTest& t) { t.command(CMD_INVERSE); }, 200, 56},
      {"inverse of 128", [](EffectsTest& t) { t.command(CMD_INVERSE); }, 128, 128},
      {"dc +100 % of 100", [](EffectsTest& t) { t.dcOffsetWith(SB_TOP); }, 100, 227},
      {"dc +100 % saturates", [](EffectsTest& t) { t.dcOffsetWith(SB_TOP); }, 200, 255},
      {"dc -100 % of 200", [](EffectsTest& t) { t.dcOffsetWith(SB_BOTTOM); }, 200, 72},
      {"dc -100 % of 100", [](EffectsTest& t) { t.dcOffsetWith(SB_BOTTOM); }, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    documentWith(PcmFormat(11025, 1, 8), Bytes(10, c.in));
    c.run(*this);
    EXPECT_EQ(currentBytes(), Bytes(10, c.out));
    closeWithoutSaving();
  }
}

// Frames 100..299 of 4-byte stereo are bytes 400..1200. Only those bytes go to the undo buffer,
// the document keeps its buffer, and the bytes outside the selection are unchanged.
TEST_F(EffectsTest, ASelectionKeepsTheBufferAndOnlyItsFramesAreUndoData) {
  const Bytes original = RandomBytes(4 * 1000, 7);
  documentWith(PcmFormat(22050, 2, 16), original);
  const int before = currentBuffer();
  setMarks({0, 100, 299});
  command(CMD_INVERSE);
  EXPECT_EQ(currentBuffer(), before);
  const UndoState s = undoState();
  EXPECT_EQ(bufferBytes(s.undoBuffer), Bytes(original.begin() + 400, original.begin() + 1200));
  const Bytes after = currentBytes();
  EXPECT_TRUE(std::equal(original.begin(), original.begin() + 400, after.begin()));
  EXPECT_TRUE(std::equal(original.begin() + 1200, original.end(), after.begin() + 1200));

  // Without a selection the document gets a new buffer and the old one is the undo data.
  setMarks({0, -1, 0});
  // Without a selection the whole document is replaced: the old buffer becomes the undo data and
  // still holds the earlier bytes.
  command(CMD_INVERSE);
  EXPECT_NE(currentBuffer(), before);
  EXPECT_EQ(undoState().undoBuffer, before);
  EXPECT_EQ(bufferBytes(static_cast<UINT>(before)), after);
}

TEST_F(EffectsTest, ReverseOfASelectionLeavesTheRestUntouched) {
  const Bytes original = RandomBytes(2 * 40, 3);
  documentWith(PcmFormat(8000, 1, 16), original);
  setMarks({0, 10, 19});
  command(CMD_REVERSE);
  const Bytes got = currentBytes();
  for (int frame = 0; frame < 40; ++frame) {
    // Inside frames 10..19, frame f comes from 29 - f, so frame 10 gets frame 19; frames outside
    // come from themselves.
    const int from = frame >= 10 && frame <= 19 ? 29 - frame : frame;
    EXPECT_EQ(got[frame * 2], original[from * 2]) << frame;
    EXPECT_EQ(got[frame * 2 + 1], original[from * 2 + 1]) << frame;
  }
}

// 100,000 frames of 16-bit stereo (across the 16,382-frame blocks), in memory and in a
// temporary file, with and without a selection, against the reference script.
TEST_F(EffectsTest, LongBuffersEqualTheReferenceOfTheFormulas) {
  if (!px::testing::requireTool("python3")) return;
  const std::string script = px::testing::sourcePath("wavedeck/effects/tests/effect_reference.py").string();
  const PCMWAVEFORMAT format = PcmFormat(44100, 2, 16);
  const Bytes original = RandomBytes(4 * 100000, 11);
  writeWave("C:\\SOUNDS\\IN.WAV", format, original);
  struct Case {
    const char* effect;
    int value;
    long first;  // -1: no selection
    long last;
    std::function<void(EffectsTest&)> run;
  };
  const Case cases[] = {
      {"amplify", 150, -1, 0, [](EffectsTest& t) { t.amplifyWith("150"); }},
      {"amplify", 37, 1234, 98765, [](EffectsTest& t) { t.amplifyWith("37"); }},
      {"inverse", 0, 1234, 98765, [](EffectsTest& t) { t.command(CMD_INVERSE); }},
      {"dcoffset", 32767, -1, 0, [](EffectsTest& t) { t.dcOffsetWith(SB_TOP); }},
      {"dcoffset", -32768, 16382, 49146, [](EffectsTest& t) { t.dcOffsetWith(SB_BOTTOM); }},
      {"reverse", 0, 1234, 98765, [](EffectsTest& t) { t.command(CMD_REVERSE); }},
  };
  // One run of the script computes every case's reference.
  std::string jobs;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    jobs += std::string(" ") + c.effect + "," + std::to_string(c.value) + "," + std::to_string(c.first) + "," +
            std::to_string(c.last) + "," + hostPath("ref" + std::to_string(i) + ".raw").string();
  }
  ASSERT_TRUE(run("python3 " + script + " " + hostFile("C:\\SOUNDS\\IN.WAV") + jobs));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Bytes reference = HostFileBytes(hostPath("ref" + std::to_string(i) + ".raw"));
    ASSERT_EQ(reference.size(), original.size());
    for (bool inFile : {false, true}) {
      SCOPED_TRACE(std::string(c.effect) + " " + std::to_string(c.value) + (c.first < 0 ? " whole" : " range") +
                   (inFile ? " in a file" : " in memory"));
      documentWith(format, original, inFile);
      setMarks({0, c.first, c.last});
      c.run(*this);
      // EXPECT_TRUE with == avoids gtest printing 400,000 bytes on a mismatch.
      EXPECT_TRUE(currentBytes() == reference);
      closeWithoutSaving();
    }
  }
}

TEST_F(EffectsTest, SoxMadeFilesInvertAndReverseAsSoxDoes) {
  if (!px::testing::requireTool("sox")) return;
  struct Case {
    const char* name;
    const char* make;
    UINT effect;
    const char* soxEffect;
  };
  // In sox, "vol -1" negates every sample and "reverse" reverses the frames. Both must match byte
  // for byte.
  const Case cases[] = {
      {"16-bit inverse", "-r 22050 -c 2 -b 16", CMD_INVERSE, "vol -1"},
      {"8-bit inverse", "-r 11025 -c 1 -b 8", CMD_INVERSE, "vol -1"},
      {"16-bit reverse", "-r 22050 -c 2 -b 16", CMD_REVERSE, "reverse"},
      {"8-bit reverse", "-r 11025 -c 2 -b 8", CMD_REVERSE, "reverse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = hostFile("C:\\SOUNDS\\SOX.WAV");
    const std::string out = hostPath("sox_out.wav").string();
    ASSERT_TRUE(run(std::string("sox -D -n ") + c.make + " " + in + " synth 1.3 sine 440 sine 1250 gain -1"));
    ASSERT_TRUE(run("sox -D " + in + " " + out + " " + c.soxEffect));
    ASSERT_GE(openDocument("C:\\SOUNDS\\SOX.WAV"), 0);
    command(c.effect);
    const Bytes expected = DataChunk(HostFileBytes(out));
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(currentBytes() == expected);
    closeWithoutSaving();
  }
}

// Reverse first leaves a known undo state. The Inverse over frames 1000..80000 spans several
// blocks, and the injected failure hits only the second file write. The document must still read
// as reversed, the undo state must be unchanged, and Undo must still bring back the original.
TEST_F(EffectsTest, AWriteFailureLeavesTheDocumentAndTheUndoStateAsTheyWere) {
  const Bytes original = RandomBytes(4 * 90000, 5);
  documentWith(PcmFormat(44100, 2, 16), original, true);
  setMarks({0, 10, 19});
  command(CMD_REVERSE);
  const Bytes reversed = currentBytes();
  const UndoState before = undoState();
  setMarks({0, 1000, 80000});
  // The second block written back into the file fails.
  px::failures().arm("kernel.file.write", px::FailureRule::nth(2));
  {
    px::testing::ModalScript script;
    script.answerBox("Cannot write to the file.", IDOK);
    command(CMD_INVERSE);
  }
  px::failures().disarm("kernel.file.write");
  EXPECT_GE(boxesWithText(2015), 1);
  EXPECT_TRUE(currentBytes() == reversed);
  const UndoState after = undoState();
  EXPECT_EQ(after.lastCommand, before.lastCommand);
  EXPECT_EQ(after.undoBuffer, before.undoBuffer);
  EXPECT_EQ(after.direction, before.direction);
  command(CMD_UNDO);
  EXPECT_TRUE(currentBytes() == original);
}

// A document whose file was shortened on the host after it was opened: an edit that must
// read the lost frames stops with "Failed to read." and changes nothing, whichever edit it is.
TEST_F(EffectsTest, AnEditOfAFileShortenedOnTheHostStopsWithAReadFailureAndChangesNothing) {
  struct Edit {
    const char* what;
    std::function<void()> run;
  };
  const Edit edits[] = {
      {"Reverse", [this] { command(CMD_REVERSE); }},
      {"Inverse", [this] { command(CMD_INVERSE); }},
      {"Amplify", [this] { amplifyWith("2.0"); }},
      {"Mute", [this] { command(CMD_MUTE); }},
      {"Clear", [this] { command(CMD_CLEAR); }},
  };
  const Bytes original = RandomBytes(4 * 90000, 11);
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    writeWave("C:\\SOUNDS\\CUT.WAV", PcmFormat(44100, 2, 16), original);
    ASSERT_GE(openDocument("C:\\SOUNDS\\CUT.WAV"), 0);
    setMarks({0, 100, 80000});
    // Keeps 44 header bytes plus 30,000 frames, so the selection 100..80000 reaches frames the
    // file no longer has.
    std::filesystem::resize_file(hostFile("C:\\SOUNDS\\CUT.WAV"), 44 + 4 * 30000);
    const int buffer = currentBuffer();
    const UndoState undoBefore = undoState();
    const int boxesBefore = boxesWithText(2005);
    {
      px::testing::ModalScript script;
      script.answerBox("Failed to read.", IDOK, -1);
      e.run();
    }
    EXPECT_EQ(boxesWithText(2005) - boxesBefore, 1);
    EXPECT_EQ(currentBuffer(), buffer);
    EXPECT_EQ(currentMarks(), (Marks{0, 100, 80000}));
    // The document must stay unmodified and in place, and its buffer must still claim its 90,000
    // frames.
    WORD modified = 1;
    StorageKind storage = StorageKind::Free;
    DWORD frames = 0;
    inRecorder([&] {
      modified = currentDocument()->modified;
      storage = WaveBufferStorage(buffer);
      frames = WaveBufferFrames(buffer);
    });
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(storage, StorageKind::InPlace);
    EXPECT_EQ(frames, 90000u);
    EXPECT_EQ(undoState().lastCommand, undoBefore.lastCommand);
    EXPECT_EQ(undoState().undoBuffer, undoBefore.undoBuffer);
    closeWithoutSaving();
  }
}

// A 24-bit stereo format (6-byte blocks) and a 3-channel 16-bit format are each refused by all
// four effects. Each effect raises one format box, the bytes stay, and no undo state is left.
TEST_F(EffectsTest, FormatsOtherThan8Or16BitMonoOrStereoAreRefused) {
  PCMWAVEFORMAT deep = PcmFormat(22050, 2, 16);
  deep.wBitsPerSample = 24;
  deep.wf.nBlockAlign = 6;
  PCMWAVEFORMAT three = PcmFormat(22050, 3, 16);
  for (const PCMWAVEFORMAT& format : {deep, three}) {
    SCOPED_TRACE(format.wf.nChannels * 100 + format.wBitsPerSample);
    writeWave("C:\\SOUNDS\\ODD.WAV", format, RandomBytes(format.wf.nBlockAlign * 50, 1));
    ASSERT_GE(openDocument("C:\\SOUNDS\\ODD.WAV"), 0);
    const Bytes original = currentBytes();
    px::testing::ModalScript script;
    // Up to four answers, one for each effect run below.
    script.answerBox("This command supports only 8-bit and 16-bit mono or stereo PCM data.", IDOK, 4);
    for (UINT effect : {CMD_REVERSE, CMD_AMPLIFY, CMD_INVERSE, CMD_DC_OFFSET}) {
      const int boxes = boxesWithText(IDS_FORMAT_NOT_SUPPORTED);
      command(effect);
      EXPECT_EQ(boxesWithText(IDS_FORMAT_NOT_SUPPORTED), boxes + 1) << effect;
    }
    EXPECT_EQ(currentBytes(), original);
    EXPECT_EQ(undoState().lastCommand, 0);
    closeWithoutSaving();
  }
}

// An effect the document cannot take is refused before its dialog shows: Pan on mono quietly,
// as its greyed menu item; Speed and Pitch below 120 Hz (no whole frame in a segment) with the
// format box.
TEST_F(EffectsTest, AnEffectTheDocumentCannotTakeShowsNoDialog) {
  struct Row {
    const char* name;
    PCMWAVEFORMAT format;
    UINT effect;
    int boxes;  // of the format box
  };
  const Row rows[] = {
      {"Pan on mono", PcmFormat(22050, 1, 16), CMD_PAN, 0},
      {"Speed at 100 Hz", PcmFormat(100, 2, 16), CMD_SPEED, 1},
      {"Pitch at 119 Hz", PcmFormat(119, 1, 8), CMD_PITCH, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Bytes original = RandomBytes(row.format.wf.nBlockAlign * 500, 3);
    documentWith(row.format, original);
    const int boxes = boxesWithText(IDS_FORMAT_NOT_SUPPORTED);
    px::testing::ModalScript script;
    script.answerBox("This command supports only 8-bit and 16-bit mono or stereo PCM data.", IDOK);
    command(row.effect);
    // No unscripted dialog means the effect was refused before its dialog showed; Pan on mono
    // shows no box at all.
    EXPECT_EQ(script.unscripted(), 0);
    EXPECT_EQ(boxesWithText(IDS_FORMAT_NOT_SUPPORTED), boxes + row.boxes);
    EXPECT_EQ(currentBytes(), original);
    closeWithoutSaving();
  }
}

TEST_F(EffectsTest, MarksOutsideTheBufferAreRefusedBeforeAnyChange) {
  const Bytes original = RandomBytes(2 * 100, 8);
  documentWith(PcmFormat(22050, 1, 16), original);
  // Each set of marks lies outside 100 frames: the end is past frame 99, the start is after the
  // end, the start is negative, or the position is 100 or -2. Each one is refused with the bytes
  // kept and no undo state.
  const Marks outside[] = {{0, 10, 100}, {0, 20, 10}, {0, -5, 10}, {100, -1, 0}, {-2, -1, 0}};
  for (const Marks& marks : outside) {
    setMarks(marks);
    command(CMD_INVERSE);
    EXPECT_EQ(currentBytes(), original) << marks.position << " " << marks.selStart << " " << marks.selEnd;
    EXPECT_EQ(undoState().lastCommand, 0);
  }
}

// With no document open, the command does nothing, DispatchEffect returns 0, and no box appears.
TEST_F(EffectsTest, WithoutADocumentNothingRuns) {
  command(CMD_AMPLIFY);
  int result = -1;
  inRecorder([&] { result = DispatchEffect(program().mainWindow, CMD_AMPLIFY); });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(log().ofKind("common.box").empty());
}

// "abc" is not a number, and 0 and 2001 are out of range. Each keeps the dialog open with focus in
// edit 102 and its whole text selected, from 0 to the text's length. The remembered ratio stays at
// 100.
TEST_F(EffectsTest, AmplifyRefusesRatiosThatAreNotNumbersInRange) {
  const Bytes original = RandomBytes(400, 2);
  documentWith(PcmFormat(22050, 1, 16), original);
  struct Case {
    const char* text;
    int box;
  };
  const Case cases[] = {{"abc", IDS_NUMBER_INVALID}, {"0", IDS_RATIO_OUT_OF_RANGE}, {"2001", IDS_RATIO_OUT_OF_RANGE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    px::testing::ModalScript script;
    script.answerBox(c.box == IDS_NUMBER_INVALID ? "Number in edit box is invalid." : "Ratio is out of range", IDOK);
    bool stayedOpen = false, focused = false;
    DWORD selection = 0;
    script.onDialog("AMPLIFIER", [&](HWND dialog) {
      SetDlgItemText(dialog, 102, c.text);
      pressOk(dialog);
      stayedOpen = IsWindow(dialog);
      focused = GetFocus() == GetDlgItem(dialog, 102);
      selection = static_cast<DWORD>(SendDlgItemMessage(dialog, 102, EM_GETSEL, 0, 0));
      SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    const int boxes = boxesWithText(c.box);
    command(CMD_AMPLIFY);
    EXPECT_EQ(boxesWithText(c.box), boxes + 1);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(focused);
    EXPECT_EQ(LOWORD(selection), 0);
    EXPECT_EQ(HIWORD(selection), std::string(c.text).size());
  }
  EXPECT_EQ(currentBytes(), original);
  int remembered = 0;
  inRecorder([&] { remembered = RememberedEffects().amplifyRatio; });
  EXPECT_EQ(remembered, 100);
}

TEST_F(EffectsTest, AmplifyDialogOpensWithTheRememberedRatio) {
  documentWith(PcmFormat(22050, 1, 16), RandomBytes(400, 2));
  amplifyWith("250");
  std::string shown(8, '\0');
  px::testing::ModalScript script;
  script.onDialog("AMPLIFIER", [&](HWND dialog) {
    // GetDlgItemText returns the copied length, which trims the buffer to the shown text.
    shown.resize(GetDlgItemText(dialog, 102, shown.data(), 8));
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  command(CMD_AMPLIFY);
  EXPECT_EQ(shown, "250");
}

// After a +100 % run, the dialog still opens at 0. A page up then a page down return to 0, and OK
// at 0 changes nothing. The undo state left by the earlier Undo (DC Offset, direction -1)
// therefore survives.
TEST_F(EffectsTest, DcOffsetOpensAtZeroAndZeroChangesNothing) {
  const Bytes original = RandomBytes(400, 4);
  documentWith(PcmFormat(22050, 1, 16), original);
  command(CMD_INVERSE);
  const Bytes inverted = currentBytes();
  dcOffsetWith(SB_TOP);
  std::string shown(8, '\0');
  int position = -1;
  px::testing::ModalScript script;
  script.onDialog("DCOFFSET", [&](HWND dialog) {
    shown.resize(GetDlgItemText(dialog, 102, shown.data(), 8));
    position = GetScrollPos(GetDlgItem(dialog, 101), SB_CTL);
    // A page up and a page down come back to 0: OK at 0 ends as if cancelled.
    SendMessage(dialog, WM_HSCROLL, SB_PAGEUP, MAKELPARAM(0, GetDlgItem(dialog, 101)));
    SendMessage(dialog, WM_HSCROLL, SB_PAGEDOWN, MAKELPARAM(0, GetDlgItem(dialog, 101)));
    pressOk(dialog);
  });
  // The scripted dialog is not yet reached: this Undo reverts the +100 % offset first.
  command(CMD_UNDO);
  ASSERT_EQ(currentBytes(), inverted);
  command(CMD_DC_OFFSET);
  EXPECT_EQ(shown, "0");
  EXPECT_EQ(position, 0);
  EXPECT_EQ(currentBytes(), inverted);
  EXPECT_EQ(undoState().lastCommand, CMD_DC_OFFSET);
  EXPECT_EQ(undoState().direction, -1);
}

}  // namespace
}  // namespace wavedeck::testing
