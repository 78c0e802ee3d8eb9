// Convert To, Split, Merge, Mix and Cross Fade through the recorder's commands: the frames they
// make, their dialogs, their boxes, and their results against sox on sox-made files.
#include "wavedeck/effects/combine.h"
#include "wavedeck/effects/edits.h"

#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/khz_text.h"
#include "wavedeck/program.h"
#include "wavedeck/settings.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/testsupport/recorder_fixture.h"
#include "wavedeck/testsupport/test_bytes.h"
#include "wavedeck/undo/undo.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>

namespace wavedeck::testing {
namespace {

// Builds `frames * channels` interleaved 16-bit samples where sample i holds `i * step` cast to
// int16, so values wrap past 32767. With step 1 and one channel, each sample equals its frame
// index, so ramp16(3, 1, 1) gives 0, 1, 2 before Samples16 packs them.
Bytes ramp16(int frames, int channels, int step) {
  std::vector<std::int16_t> samples;
  for (int i = 0; i < frames * channels; ++i) samples.push_back(static_cast<std::int16_t>(i * step));
  return Samples16(samples);
}

// Only a zero status from std::system counts as success, so a failed sox or python step stops the
// test through ASSERT_TRUE.
bool run(const std::string& commandLine) { return std::system(commandLine.c_str()) == 0; }

// FormatKHz keeps three decimals and pads rates below 10 kHz with one leading space (8000 gives "
// 8.000"). ParseKHz reads kilohertz text into hertz and drops digits past the third decimal
// ("5.1254" gives 5125). It accepts leading blanks, leading zeros and one minus sign. Empty,
// blank, non-numeric, malformed or overflowing text gives 0.
TEST(KilohertzText, BothWays) {
  const std::pair<DWORD, const char*> formatted[] = {{11025, "11.025"}, {22050, "22.050"}, {8000, " 8.000"},
                                                     {5125, " 5.125"},  {48000, "48.000"}, {192000, "192.000"}};
  for (const auto& [rate, text] : formatted) EXPECT_EQ(FormatKHz(rate), text);
  const std::pair<const char*, LONG> parsed[] = {
      {"22.05", 22050}, {"48", 48000}, {"5.1254", 5125}, {"0.5", 500},  {"-5", -5000}, {"", 0},
      {"  ", 0},        {"0", 0},      {"abc", 0},       {"5.a", 0},    {"5..1", 0},   {"--5", 0},
      {" 011.025", 11025}, {"99999999999", 0}};
  for (const auto& [text, rate] : parsed) EXPECT_EQ(ParseKHz(text), rate) << '"' << text << '"';
}

// Every helper reads recorder state inside inRecorder and copies it into a local, so the value the
// test checks was taken on the recorder's side.
class ConvertCombineTest : public RecorderEditTest {
 public:
  // The base SetUp must run before startRecorder, because the recorder starts inside the fixture
  // that SetUp prepares.
  void SetUp() override {
    RecorderEditTest::SetUp();
    startRecorder();
  }

  // Convert To with the radios `checks` (and the user rate text when given), then OK; a message
  // box that says `box` is answered.
  void convertTo(std::initializer_list<int> checks, const char* userRate = nullptr, const char* box = nullptr) {
    // The script lives only for this call, so its dialog and box answers apply only while
    // CMD_CONVERT_TO runs.
    px::testing::ModalScript script;
    if (box) script.answerBox(box, IDOK);
    script.onDialog("CONVERTTO", [&](HWND dialog) {
      if (userRate) SetDlgItemText(dialog, 107, userRate);
      for (int id : checks) {
        // Maps a radio id to its group: 101–104 are rates, 105–106 channels and 108–109 sizes,
        // with 107 the user rate edit. For example, 105 gives the group 105..106, and
        // CheckRadioButton checks 105 and clears 106.
        const int first = id <= 104 ? 101 : id <= 106 ? 105 : 108;
        const int last = id <= 104 ? 104 : id <= 106 ? 106 : 109;
        CheckRadioButton(dialog, first, last, id);
      }
      // OK is sent only after the text and radios are set, so the dialog reads the scripted
      // values.
      SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    command(CMD_CONVERT_TO);
  }

  PCMWAVEFORMAT currentFormat() {
    PCMWAVEFORMAT f{};
    inRecorder([&] { f = WaveBufferFormat(document(currentDocumentIndex()).buffer); });
    return f;
  }

  int openCount() {
    int n = 0;
    inRecorder([&] { n = openDocumentCount(); });
    return n;
  }

  int current() {
    int n = 0;
    inRecorder([&] { n = currentDocumentIndex(); });
    return n;
  }

  // Makes the document at `index` current just long enough to read its bytes, then restores the
  // caller's current document, so later helpers still act on the same document.
  Bytes bytesOf(int index) {
    const int before = current();
    inRecorder([&] { SetCurrentDocument(index); });
    const Bytes out = currentBytes();
    inRecorder([&] { SetCurrentDocument(before); });
    return out;
  }

  // Runs a command whose list dialog picks line `line` (and may set the cross length).
  void withPartner(UINT commandId, const std::string& dialog, int line, const char* crossLength = nullptr) {
    px::testing::ModalScript script;
    script.onDialog(dialog, [&](HWND d) {
      const int list = dialog == "MERGE" ? 102 : 106;
      SendDlgItemMessage(d, list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
      if (crossLength) SetDlgItemText(d, 101, crossLength);
      SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    script.answerBox("combined", IDOK);
    command(commandId);
  }
};

// Each output frame i takes source frame floor(i * from / to), capped at the last frame, with no
// interpolation. Because the ramp makes each value its frame index, the value read back names the
// source frame. For example, 22050 to 11025 on 1001 frames gives 500 frames, and frame i holds 2i.
TEST_F(ConvertCombineTest, RatesPickTheNearestLowerFrame) {
  struct Case {
    const char* what;
    DWORD from;
    std::initializer_list<int> radios;
    const char* user;
    DWORD to;
  };
  const Case cases[] = {
      {"22050 to 11025", 22050, {101}, nullptr, 11025},
      {"11025 to 22050", 11025, {102}, nullptr, 22050},
      {"11025 to 44100", 11025, {103}, nullptr, 44100},
      {"11025 to 8000", 11025, {104}, "8", 8000},
  };
  // An odd count makes the length truncate: 1001 * 11025 / 22050 = 500.5 becomes 500, and 1001 *
  // 8000 / 11025 = 726.35 becomes 726.
  const int frames = 1001;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes original = ramp16(frames, 1, 1);
    documentWith(PcmFormat(c.from, 1, 16), original);
    convertTo(c.radios, c.user);
    const auto got = Values16(currentBytes());
    const auto expectedFrames = static_cast<std::size_t>(static_cast<double>(c.to) / c.from * frames);
    ASSERT_EQ(got.size(), expectedFrames);
    const float ratio = static_cast<float>(static_cast<double>(c.from) / c.to);
    for (std::size_t i = 0; i < got.size(); ++i) {
      // The cap keeps the expected index in range when the ratio rounds up near the end.
      const auto k = std::min<std::size_t>(static_cast<std::size_t>(static_cast<double>(i) * ratio), frames - 1);
      ASSERT_EQ(got[i], static_cast<std::int16_t>(k)) << i;
    }
    EXPECT_EQ(currentFormat().wf.nSamplesPerSec, c.to);
    // For 16-bit mono, a block is 2 bytes, so the bytes per second must follow the new rate: 11025
    // to 22050 gives 44100.
    EXPECT_EQ(currentFormat().wf.nAvgBytesPerSec, c.to * 2);
    closeWithoutSaving();
  }
}

// 16 to 8 bits takes the high byte, shifted arithmetically, plus 128: -1 gives 127 and -32768
// gives 0. 8 to 16 bits gives (b - 128) * 256, so 255 gives 32512. Stereo to mono halves each side
// toward zero before summing: 3/2 + 4/2 = 3 and -3/2 + -3/2 = -2. The mixed case gives -500 - 1500
// = -2000, whose high byte is -8, so the result is 120.
TEST_F(ConvertCombineTest, SizesAndChannels) {
  struct Case {
    const char* what;
    PCMWAVEFORMAT from;
    Bytes in;
    std::initializer_list<int> radios;
    Bytes out;
  };
  const Case cases[] = {
      {"16 to 8 bits", PcmFormat(11025, 1, 16), Samples16({-1, 0, 32767, -32768}), {108}, {127, 128, 255, 0}},
      {"8 to 16 bits", PcmFormat(11025, 1, 8), {0, 128, 255}, {109}, Samples16({-32768, 0, 32512})},
      {"16-bit stereo to mono", PcmFormat(11025, 2, 16), Samples16({3, 4, -3, -3}), {105}, Samples16({3, -2})},
      {"8-bit stereo to mono", PcmFormat(11025, 2, 8), {0, 255, 200, 200}, {105}, {127, 200}},
      {"8-bit mono to stereo", PcmFormat(11025, 1, 8), {7, 9}, {106}, {7, 7, 9, 9}},
      {"16-bit stereo to 8-bit mono", PcmFormat(11025, 2, 16), Samples16({1000, 3000, -1000, -3000}), {105, 108}, {135, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    documentWith(c.from, c.in);
    // A selection of frames 0..1 with the position at 1, checked afterwards to show that a size or
    // channel change leaves the marks alone.
    setMarks({1, 0, 1});
    convertTo(c.radios);
    EXPECT_EQ(currentBytes(), c.out);
    // A size or channel change keeps the marks; Undo gives back the buffer.
    EXPECT_EQ(currentMarks(), (Marks{1, 0, 1}));
    command(CMD_UNDO);
    EXPECT_EQ(currentBytes(), c.in);
    closeWithoutSaving();
  }
}

// A rate change moves the position to 0 and clears the selection (selStart -1). Undo restores both
// the marks and the original samples.
TEST_F(ConvertCombineTest, ARateChangeClearsTheSelectionAndUndoBringsItBack) {
  documentWith(PcmFormat(22050, 1, 16), ramp16(100, 1, 3));
  setMarks({40, 10, 60});
  convertTo({101});
  EXPECT_EQ(currentMarks().position, 0);
  EXPECT_EQ(currentMarks().selStart, -1);
  command(CMD_UNDO);
  EXPECT_EQ(currentMarks(), (Marks{40, 10, 60}));
  EXPECT_EQ(currentBytes(), ramp16(100, 1, 3));
}

// A result longer than a buffer can hold, in frames or in bytes, is refused with the store's
// message before anything is written: the document keeps its buffer and the undo state stays.
// Convert To computes the new length in 64 bits: 8,947,849 frames at 100 Hz make 4,294,967,520
// at 48 kHz, which a 32-bit count would wrap to 224.
TEST_F(ConvertCombineTest, AResultLongerThanABufferHoldsIsRefusedWithAMessage) {
  // This is the box text the script answers; the box itself is counted by IDS_DISK_SPACE below.
  const char* kNoRoom = "Not enough disk space";
  struct Row {
    const char* name;
    PCMWAVEFORMAT format;
    DWORD frames;
    std::function<void(ConvertCombineTest&)> run;
  };
  // At 100 Hz, 8-bit mono, 8,947,849 frames times 480 overflows 32 bits, so only a 64-bit length
  // sees that the result is too long.
  const PCMWAVEFORMAT lowRate = PcmFormat(100, 1, 8);
  const PCMWAVEFORMAT cd = PcmFormat(44100, 2, 16);
  // 16-bit stereo frames just within the limit of a RIFF file.
  const auto full = static_cast<DWORD>(kMaxWaveBytes / 4);
  const Row rows[] = {
      {"Convert To 48 kHz past 2^32 frames", lowRate, 8947849,
       [&](ConvertCombineTest& t) { t.convertTo({104}, "48", kNoRoom); }},
      {"Convert To 48 kHz past 2 GB", PcmFormat(11025, 2, 16), 150000000,
       [&](ConvertCombineTest& t) { t.convertTo({104}, "48", kNoRoom); }},
      {"Long Echo", cd, full,
       [&](ConvertCombineTest& t) {
         px::testing::ModalScript script;
         script.answerBox(kNoRoom, IDOK);
         t.command(CMD_LONG_ECHO);
       }},
      {"slower Speed", cd, full,
       [&](ConvertCombineTest& t) {
         px::testing::ModalScript script;
         script.answerBox(kNoRoom, IDOK);
         // One line step on scroll bar 101 before OK, for the slower case named in the row.
         script.onDialog("FASTERSLOWER", [](HWND dialog) {
           SendMessage(dialog, WM_HSCROLL, SB_LINEDOWN, MAKELPARAM(0, GetDlgItem(dialog, 101)));
           SendMessage(dialog, WM_COMMAND, IDOK, 0);
         });
         t.command(CMD_SPEED);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The document's frames live in a temporary file of the full length, written at its start.
    const Bytes head = ramp16(1000, 1, 7);
    // Makes a document in the row's format and gives it a buffer created with TRUE, which holds
    // `row.frames` frames, with the ramp written at its start. The document's original buffer is
    // freed before the swap so it is not left behind.
    inRecorder([&] {
      ASSERT_TRUE(NewWaveDocument(row.format));
      const UINT buffer = CreateWaveBuffer(row.format, row.frames, TRUE);
      ASSERT_NE(buffer, 0u);
      OpenWaveBuffer(buffer);
      // Frames are counted in blocks: the 2000-byte head is 2000 frames of 8-bit mono but only 500
      // frames of 16-bit stereo.
      WriteFramesAt(buffer, 0, static_cast<DWORD>(head.size() / row.format.wf.nBlockAlign), head.data());
      CloseWaveBuffer(buffer);
      Document* doc = currentDocument();
      FreeWaveBuffer(doc->buffer);
      doc->buffer = static_cast<WORD>(buffer);
    });
    // Inverse on frames 10..19 leaves an undo state to check later. Clearing the selection then
    // makes the failing command cover the whole buffer, and position 3 shows that the marks
    // survive.
    setMarks({0, 10, 19});
    command(CMD_INVERSE);
    setMarks({3, -1, 0});
    const int buffer = currentBuffer();
    const UndoState undo = undoState();
    // Counting before and after proves that exactly one disk-space box appeared.
    const int boxes = boxesWithText(IDS_DISK_SPACE);
    row.run(*this);
    EXPECT_EQ(boxesWithText(IDS_DISK_SPACE), boxes + 1);
    EXPECT_EQ(currentBuffer(), buffer);
    inRecorder([&] {
      EXPECT_EQ(WaveBufferFrames(static_cast<UINT>(buffer)), row.frames);
      const PCMWAVEFORMAT now = WaveBufferFormat(static_cast<UINT>(buffer));
      EXPECT_EQ(now.wf.nSamplesPerSec, row.format.wf.nSamplesPerSec);
      Bytes start(head.size());
      OpenWaveBuffer(static_cast<UINT>(buffer));
      ReadFramesAt(static_cast<UINT>(buffer), 0, static_cast<DWORD>(head.size() / row.format.wf.nBlockAlign),
                   start.data());
      CloseWaveBuffer(static_cast<UINT>(buffer));
      EXPECT_NE(start, head);  // the Inverse of frames 10..19 is still there
      // The bytes after frame 19 must still match the ramp, showing that the refused command wrote
      // nothing there.
      EXPECT_TRUE(std::equal(start.begin() + 20 * row.format.wf.nBlockAlign, start.end(),
                             head.begin() + 20 * row.format.wf.nBlockAlign));
    });
    EXPECT_EQ(currentMarks(), (Marks{3, -1, 0}));
    // The Inverse's undo command and undo buffer must both survive the refusal.
    EXPECT_EQ(undoState().lastCommand, CMD_INVERSE);
    EXPECT_EQ(undoState().undoBuffer, undo.undoBuffer);
    closeWithoutSaving();
  }
}

// Radios 102, 106 and 109 match the document's 22050 Hz, stereo, 16-bit format. OK then leaves the
// bytes and marks untouched but resets the last command to 0, while Cancel keeps the undo state.
TEST_F(ConvertCombineTest, TheSameFormatChangesNothingButDropsTheUndoState) {
  documentWith(PcmFormat(22050, 2, 16), ramp16(50, 2, 5));
  command(CMD_INVERSE);
  EXPECT_EQ(undoState().lastCommand, CMD_INVERSE);
  // Cancel keeps it.
  {
    px::testing::ModalScript script;
    script.onDialog("CONVERTTO", [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    command(CMD_CONVERT_TO);
  }
  EXPECT_EQ(undoState().lastCommand, CMD_INVERSE);
  const Bytes before = currentBytes();
  setMarks({7, 3, 9});
  convertTo({102, 106, 109});
  EXPECT_EQ(undoState().lastCommand, 0);
  EXPECT_EQ(currentMarks(), (Marks{7, 3, 9}));
  EXPECT_EQ(currentBytes(), before);
}

// The dialog opens with 102 checked for the document's 22050 Hz, and typing into edit 107 checks
// the user radio 104. "5.124" (5124 Hz) and "48.001" are out of range (box 2026), "" and "abc"
// parse to 0 and are illegal (box 2025), and "48" is accepted. After a refusal the dialog stays
// open with focus on 107, so the script must cancel it.
TEST_F(ConvertCombineTest, ConvertDialogChecksTheUserRate) {
  documentWith(PcmFormat(22050, 1, 8), Bytes(10, 1));
  struct Case {
    const char* text;
    int box;  // 0: accepted
  };
  for (const Case& c : {Case{"5.124", 2026}, Case{"", 2025}, Case{"abc", 2025}, Case{"48.001", 2026}, Case{"48", 0}}) {
    SCOPED_TRACE(c.text);
    px::testing::ModalScript script;
    // These flags are set inside the dialog callback and checked only after the command returns,
    // because the dialog's state is gone by then.
    bool openedOn102 = false, userChecked = false, focused = false;
    // Both texts are registered because each case raises only one of the two boxes.
    script.answerBox("out of range", IDOK);
    script.answerBox("illegal", IDOK);
    script.onDialog("CONVERTTO", [&](HWND dialog) {
      openedOn102 = IsDlgButtonChecked(dialog, 102) && !IsDlgButtonChecked(dialog, 104);
      SetDlgItemText(dialog, 107, c.text);
      userChecked = IsDlgButtonChecked(dialog, 104) != 0;
      const int boxes = boxesWithText(c.box);
      SendMessage(dialog, WM_COMMAND, IDOK, 0);
      if (c.box != 0) {
        EXPECT_EQ(boxesWithText(c.box), boxes + 1);
        focused = GetFocus() == GetDlgItem(dialog, 107);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      }
    });
    command(CMD_CONVERT_TO);
    EXPECT_TRUE(openedOn102);
    EXPECT_TRUE(userChecked);
    if (c.box != 0) {
      EXPECT_TRUE(focused);
    } else {
      EXPECT_EQ(currentFormat().wf.nSamplesPerSec, 48000u);
    }
  }
}

// sox makes 1.1 s of two sines at 22050 Hz, stereo, 16-bit, and -D turns off sox's dither so its
// conversion is deterministic. "remix 1v0.5,2v0.5" scales each channel by half and sums them. Each
// sample may differ by at most 1.
TEST_F(ConvertCombineTest, ConvertToAgreesWithSox) {
  if (!px::testing::requireTool("sox")) return;
  const std::string in = hostFile("C:\\SOUNDS\\SOX.WAV");
  ASSERT_TRUE(run("sox -D -n -r 22050 -c 2 -b 16 " + in + " synth 1.1 sine 440 sine 1250 gain -2"));
  struct Case {
    const char* what;
    std::initializer_list<int> radios;
    const char* soxOutput;  // options of sox's output file
    const char* soxEffect;
  };
  const Case cases[] = {
      {"to 8-bit", {108}, "-b 8", ""},
      {"to mono", {105}, "", "remix 1v0.5,2v0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = hostPath("sox_out.wav").string();
    ASSERT_TRUE(run("sox -D " + in + " " + c.soxOutput + " " + out + " " + c.soxEffect));
    ASSERT_GE(openDocument("C:\\SOUNDS\\SOX.WAV"), 0);
    convertTo(c.radios);
    const Bytes got = currentBytes();
    // DataChunk keeps only the sample bytes of sox's WAV, so they compare directly with the
    // document's buffer.
    const Bytes expected = DataChunk(HostFileBytes(out));
    ASSERT_EQ(got.size(), expected.size());
    const bool eightBit = currentFormat().wBitsPerSample == 8;
    std::size_t worst = 0;
    // 8-bit results compare as unsigned bytes and 16-bit results as decoded samples; `worst` is
    // the largest absolute difference.
    if (eightBit) {
      for (std::size_t i = 0; i < got.size(); ++i) worst = std::max<std::size_t>(worst, std::abs(got[i] - expected[i]));
    } else {
      const auto a = Values16(got), b = Values16(expected);
      for (std::size_t i = 0; i < a.size(); ++i) worst = std::max<std::size_t>(worst, std::abs(a[i] - b[i]));
    }
    EXPECT_LE(worst, 1u);
    closeWithoutSaving();
  }
}

// sox's "remix 1" and "remix 2" give each channel alone. After Split, three documents are open:
// the left half is current, the right half is third in the open order, and the source keeps its
// bytes. The box uses text 1029 and names the file.
TEST_F(ConvertCombineTest, SplitGivesTheChannelsAsSoxRemixDoes) {
  if (!px::testing::requireTool("sox")) return;
  const std::string in = hostFile("C:\\SOUNDS\\TWO.WAV");
  ASSERT_TRUE(run("sox -D -n -r 11025 -c 2 -b 8 " + in + " synth 0.9 sine 300 sine 700 gain -1"));
  const std::string left = hostPath("left.wav").string(), right = hostPath("right.wav").string();
  ASSERT_TRUE(run("sox -D " + in + " " + left + " remix 1") && run("sox -D " + in + " " + right + " remix 2"));
  const int source = openDocument("C:\\SOUNDS\\TWO.WAV");
  const Bytes original = currentBytes();
  {
    px::testing::ModalScript script;
    script.answerBox("has been split", IDOK);
    command(CMD_SPLIT);
  }
  EXPECT_EQ(openCount(), 3);
  const int l = current();
  EXPECT_EQ(currentBytes(), DataChunk(HostFileBytes(left)));
  EXPECT_EQ(currentFormat().wf.nChannels, 1);
  int r = -1;
  inRecorder([&] { r = openOrder().order[2]; });
  EXPECT_NE(r, l);
  EXPECT_EQ(bytesOf(r), DataChunk(HostFileBytes(right)));
  EXPECT_EQ(bytesOf(source), original);
  const auto box = log().ofKind("common.box").back();
  EXPECT_EQ(box.number("text"), 1029);
  EXPECT_NE(box["message"].find("TWO.WAV"), std::string::npos);

  // A mono document is not split.
  command(CMD_SPLIT);
  EXPECT_EQ(openCount(), 3);
}

TEST_F(ConvertCombineTest, MergePadsTheShorterSideWithSilenceAsSoxDoes) {
  if (!px::testing::requireTool("sox")) return;
  const std::string a = hostFile("C:\\SOUNDS\\A.WAV"), b = hostFile("C:\\SOUNDS\\B.WAV");
  ASSERT_TRUE(run("sox -D -n -r 8000 -c 1 -b 16 " + a + " synth 100s sine 300 gain -3"));
  ASSERT_TRUE(run("sox -D -n -r 8000 -c 1 -b 16 " + b + " synth 60s sine 500 gain -3"));
  for (bool longerFirst : {true, false}) {
    SCOPED_TRACE(longerFirst ? "the longer one current" : "the shorter one current");
    const std::string merged = hostPath("merged.wav").string();
    ASSERT_TRUE(run("sox -D -M " + (longerFirst ? a + " " + b : b + " " + a) + " " + merged));
    openDocument(longerFirst ? "C:\\SOUNDS\\B.WAV" : "C:\\SOUNDS\\A.WAV");
    openDocument(longerFirst ? "C:\\SOUNDS\\A.WAV" : "C:\\SOUNDS\\B.WAV");
    withPartner(CMD_MERGE, "MERGE", 0);
    EXPECT_EQ(currentFormat().wf.nChannels, 2);
    EXPECT_EQ(currentBytes(), DataChunk(HostFileBytes(merged)));
    EXPECT_EQ(log().ofKind("common.box").back().number("text"), 1030);
    // Closing everything resets the open list so the next order starts with only the two freshly
    // opened files.
    inRecorder([] { CloseAllDocuments(); });
  }
}

// Each sample is halved toward zero and the halves are summed, and the longer document's extra
// frames are halved too: 5/2 + (-3)/2 = 2 - 1 = 1, and 7 alone gives 3. For 8 bits, 255 and 255
// are 127 twice, giving 63 + 63 = 126, which reads back as 254. 100 alone is -28, giving -14,
// which reads back as 114.
TEST_F(ConvertCombineTest, MixHalvesEachSideTowardZero) {
  documentWith(PcmFormat(8000, 1, 16), Samples16({-1, 3, -3}));
  documentWith(PcmFormat(8000, 1, 16), Samples16({-1, 3, 5, 7, -7}));
  withPartner(CMD_MIX, "MERGE", 0);
  EXPECT_EQ(Values16(currentBytes()), (std::vector<std::int16_t>{-1 / 2 + -1 / 2, 1 + 1, 2 + -1, 3, -3}));
  EXPECT_EQ(log().ofKind("common.box").back().number("text"), 1032);
  documentWith(PcmFormat(8000, 1, 8), {0, 255});
  documentWith(PcmFormat(8000, 1, 8), {0, 255, 100});
  withPartner(CMD_MIX, "MERGE", 0);
  EXPECT_EQ(currentBytes(), (Bytes{0, 254, 114}));
}

TEST_F(ConvertCombineTest, CrossFadeBlendsTheOverlap) {
  // Time format in samples makes the cross length text "4" mean four frames.
  inRecorder([] { program().settings.timeFormat = TIME_FORMAT_SAMPLES; });
  const int b = documentWith(PcmFormat(8000, 1, 16), Samples16({3000, 3000, 3000, 3000, 77, 78}));
  const int a = documentWith(PcmFormat(8000, 1, 16), Samples16({1, 2, 1000, 1000, 1000, 1000}));
  withPartner(CMD_CROSS_FADE, "CROSSFADE_SAMPLE", 0, "4");
  // The result has 6 + 6 - 4 = 8 frames. The current document's first two frames come first. The
  // overlap then moves from 1000 toward 3000 in quarter steps (1000, 1500, 2000, 2500), and the
  // partner's last two frames follow.
  EXPECT_EQ(Values16(currentBytes()), (std::vector<std::int16_t>{1, 2, 1000, 1500, 2000, 2500, 77, 78}));
  EXPECT_EQ(log().ofKind("common.box").back().number("text"), 1034);
  // A cross length past both documents takes the shorter one's length.
  closeWithoutSaving();
  inRecorder([&] { SetCurrentDocument(a); });
  withPartner(CMD_CROSS_FADE, "CROSSFADE_SAMPLE", 0, "100");
  // A length of 100 is cut to 6, the shorter document's length, so 6 + 6 - 6 = 6 frames of 2 bytes
  // remain.
  EXPECT_EQ(currentBytes().size(), 2u * 6u);
  (void)b;
}

TEST_F(ConvertCombineTest, WithoutAPartnerEachSaysSo) {
  documentWith(PcmFormat(8000, 1, 16), Samples16({1, 2}));
  documentWith(PcmFormat(11025, 1, 16), Samples16({1, 2}));  // another rate: no partner
  struct Case {
    UINT command;
    int text;
  };
  // A document at another rate is no partner, so each command shows its own box (2034, 2035 or
  // 2039) and opens nothing.
  for (const Case& c : {Case{CMD_MERGE, 2034}, Case{CMD_MIX, 2035}, Case{CMD_CROSS_FADE, 2039}}) {
    px::testing::ModalScript script;
    script.answerBox("There is no other", IDOK);
    const int boxes = boxesWithText(c.text);
    command(c.command);
    EXPECT_EQ(boxesWithText(c.text), boxes + 1) << c.command;
  }
  EXPECT_EQ(openCount(), 2);
}

// With 31 documents open, Split finds no room for its halves. allowUnscripted lets whatever box it
// raises pass. The open order, count, current document and in-use slots must all be exactly as
// before, so no half-made document remains.
TEST_F(ConvertCombineTest, ASplitWithoutRoomLeavesNoGhostDocument) {
  for (int i = 0; i < 30; ++i) documentWith(PcmFormat(8000, 1, 8), Bytes{1});
  const int source = documentWith(PcmFormat(8000, 2, 8), Bytes{1, 2, 3, 4});
  ASSERT_EQ(openCount(), 31);
  OpenOrder before{};
  inRecorder([&] { before = openOrder(); });
  {
    px::testing::ModalScript script;
    script.allowUnscripted();
    command(CMD_SPLIT);
  }
  OpenOrder after{};
  inRecorder([&] { after = openOrder(); });
  EXPECT_EQ(after.count, before.count);
  EXPECT_TRUE(std::equal(before.order, before.order + before.count, after.order));
  EXPECT_EQ(current(), source);
  int inUse = 0;
  inRecorder([&] {
    for (int i = 0; i < MAX_DOCUMENTS; ++i) inUse += document(i).inUse;
  });
  EXPECT_EQ(inUse, 31);
}

}  // namespace
}  // namespace wavedeck::testing
