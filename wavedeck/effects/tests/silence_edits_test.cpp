// Mute, Retain, Trim Silence and Insert Silence through the recorder's commands: the frames they
// leave, their undo and redo, their dialogs' checks, and their refusals.
#include "wavedeck/effects/edits.h"
#include "wavedeck/effects/effect_settings.h"

#include "platform/core/failures.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/settings.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/testsupport/recorder_fixture.h"
#include "wavedeck/undo/undo.h"

#include <random>

namespace wavedeck::testing {
namespace {

Bytes seeded(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  Bytes out(count);
  // Never 0 or 128, so that no frame of the sound is silence by chance.
  for (auto& b : out) b = static_cast<std::uint8_t>(1 + generator() % 127);
  return out;
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes slice(const Bytes& bytes, std::size_t first, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<long>(first), bytes.begin() + static_cast<long>(first + count));
}

class SilenceEditsTest : public RecorderEditTest {
 public:
  void SetUp() override {
    RecorderEditTest::SetUp();
    startRecorder();
  }

  void useTimeFormat(std::int16_t format, std::int16_t smpteFrame = 30) {
    inRecorder([&] {
      program().settings.timeFormat = format;
      program().settings.smpteFrame = smpteFrame;
    });
  }

  // Insert Silence with the fields of its dialog set to `texts` (by control id), then OK; the
  // dialog is cancelled when it refused the fields. Whether it refused them.
  bool insertSilence(const std::string& templateName, const std::vector<std::pair<int, std::string>>& texts) {
    px::testing::ModalScript script;
    bool stayed = false;
    const std::size_t boxes = log().ofKind("common.box").size();
    script.onDialog(templateName, [&](HWND dialog) {
      for (const auto& [id, text] : texts) SetDlgItemText(dialog, id, text.c_str());
      SendMessage(dialog, WM_COMMAND, IDOK, 0);
      // A refusal shows a box and keeps the dialog.
      stayed = log().ofKind("common.box").size() > boxes;
      if (stayed) SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    script.answerBox("Insert", IDOK, -1);
    script.answerBox("invalid", IDOK, -1);
    script.answerBox("Invalid", IDOK, -1);
    command(CMD_INSERT_SILENCE);
    return stayed;
  }

  int lastBoxDetail() {
    const auto boxes = log().ofKind("common.box");
    return boxes.empty() ? -1 : boxes.back().number("detail");
  }
};

TEST_F(SilenceEditsTest, MuteSilencesTheSelectionAndUndoAndRedoAlternate) {
  const Bytes original = seeded(4 * 3000, 1);
  documentWith(PcmFormat(22050, 2, 16), original);
  setMarks({0, 100, 2199});
  command(CMD_MUTE);
  Bytes muted = original;
  std::fill(muted.begin() + 400, muted.begin() + 8800, 0);
  EXPECT_TRUE(currentBytes() == muted);
  command(CMD_UNDO);
  EXPECT_TRUE(currentBytes() == original);
  command(CMD_UNDO);
  EXPECT_TRUE(currentBytes() == muted);
  EXPECT_EQ(undoState().lastCommand, CMD_MUTE);

  // 8-bit silence is 128, in a temporary-file buffer across the 16,382-byte fill pieces.
  const Bytes eight = seeded(40000, 2);
  documentWith(PcmFormat(11025, 1, 8), eight, true);
  setMarks({0, 10, 39989});
  command(CMD_MUTE);
  Bytes eightMuted = eight;
  std::fill(eightMuted.begin() + 10, eightMuted.begin() + 39990, 128);
  EXPECT_TRUE(currentBytes() == eightMuted);
}

TEST_F(SilenceEditsTest, RetainKeepsOnlyTheSelectionAndUndoBringsTheRestBack) {
  const Bytes original = seeded(2 * 500, 3);
  documentWith(PcmFormat(8000, 1, 16), original);
  setMarks({150, 100, 199});
  command(CMD_RETAIN);
  EXPECT_EQ(currentBytes(), slice(original, 200, 200));
  // The cursor keeps its place in the retained frames; the selection is gone.
  EXPECT_EQ(currentMarks().position, 50);
  EXPECT_EQ(currentMarks().selStart, -1);
  command(CMD_UNDO);
  EXPECT_EQ(currentBytes(), original);
}

// Trim Silence at 22050 Hz (runs longer than 220 frames go) on 16-bit mono unless a case says
// otherwise; sound is made of frames that are never silent.
TEST_F(SilenceEditsTest, TrimRemovesRunsLongerThanAHundredthOfASecond) {
  const Bytes a = seeded(2 * 300, 4);
  const Bytes b = seeded(2 * 300, 5);
  auto zeros = [](std::size_t frames) { return Bytes(2 * frames, 0); };
  struct Case {
    const char* what;
    PCMWAVEFORMAT format;
    Bytes in;
    Bytes out;
  };
  Bytes oneLoud = zeros(400);
  oneLoud[2 * 200] = 1;
  Bytes eightBit = Bytes(300, 128);
  eightBit[150] = 129;
  Bytes stereoOneChannel(4 * 400, 0);
  stereoOneChannel[4 * 200 + 2] = 7;  // the right sample of frame 200
  const Case cases[] = {
      {"221 silent frames are removed", PcmFormat(22050, 1, 16), join({a, zeros(221), b}), join({a, b})},
      {"220 silent frames stay", PcmFormat(22050, 1, 16), join({a, zeros(220), b}), join({a, zeros(220), b})},
      {"sound, 300 silent, sound", PcmFormat(22050, 1, 16), join({a, zeros(300), b, zeros(300), a}), join({a, b, a})},
      {"long silence at the start goes", PcmFormat(22050, 1, 16), join({zeros(500), a}), a},
      {"short silence at the start stays", PcmFormat(22050, 1, 16), join({zeros(100), a}), join({zeros(100), a})},
      {"silence at the end goes", PcmFormat(22050, 1, 16), join({a, zeros(221)}), a},
      {"all silent goes", PcmFormat(22050, 1, 16), zeros(1000), Bytes{}},
      {"a 16-bit 1 is sound", PcmFormat(22050, 1, 16), oneLoud, oneLoud},
      {"an 8-bit 129 is sound", PcmFormat(22050, 1, 8), eightBit, eightBit},
      {"one sounding channel is sound", PcmFormat(22050, 2, 16), stereoOneChannel, stereoOneChannel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    documentWith(c.format, c.in);
    setMarks({5, -1, 0});
    command(CMD_TRIM_SILENCE);
    EXPECT_TRUE(currentBytes() == c.out);
    EXPECT_EQ(currentMarks().position, 0);
    EXPECT_EQ(currentMarks().selStart, -1);
    command(CMD_UNDO);
    EXPECT_TRUE(currentBytes() == c.in);
    closeWithoutSaving();
  }
}

TEST_F(SilenceEditsTest, TrimOfASelectionKeepsWhatFollowsIt) {
  // A run of silence across the 32,765-byte scan pieces inside the selection, and silence
  // behind the selection that must stay.
  const Bytes a = seeded(20000, 6);
  const Bytes b = seeded(30000, 7);
  const Bytes in = join({a, Bytes(5000, 128), b, Bytes(1000, 128)});
  documentWith(PcmFormat(11025, 1, 8), in, true);
  setMarks({0, 0, 54999});
  command(CMD_TRIM_SILENCE);
  EXPECT_TRUE(currentBytes() == join({a, b, Bytes(1000, 128)}));
}

TEST_F(SilenceEditsTest, TrimWithTooManyPiecesIsRefusedAndChangesNothing) {
  // At 1000 Hz runs of 11 silent frames go; each run behind sound ends a piece.
  auto build = [](int runs) {
    Bytes out;
    for (int i = 0; i < runs; ++i) {
      out.push_back(200);
      out.insert(out.end(), 11, 128);
    }
    out.push_back(200);
    return out;
  };
  struct Case {
    int runs;
    int detail;
  };
  // 8,190 pieces fit the table while scanning; the final piece is one too many.
  for (const Case& c : {Case{8191, 1}, Case{8190, 5}}) {
    SCOPED_TRACE(c.runs);
    const Bytes in = build(c.runs);
    documentWith(PcmFormat(1000, 1, 8), in);
    px::testing::ModalScript script;
    script.answerBox("Cannot continue to process", IDOK);
    const int boxes = boxesWithText(IDS_DATA_TOO_COMPLEX);
    command(CMD_TRIM_SILENCE);
    EXPECT_EQ(boxesWithText(IDS_DATA_TOO_COMPLEX), boxes + 1);
    EXPECT_EQ(lastBoxDetail(), c.detail);
    EXPECT_TRUE(currentBytes() == in);
    EXPECT_EQ(undoState().lastCommand, 0);
    closeWithoutSaving();
  }
  // One run fewer passes.
  documentWith(PcmFormat(1000, 1, 8), build(8189));
  command(CMD_TRIM_SILENCE);
  EXPECT_EQ(currentBytes().size(), 8190u);
}

TEST_F(SilenceEditsTest, ATrimThatFailsWhileRebuildingLeavesTheDocumentAsItWas) {
  const Bytes a = seeded(2 * 5000, 8);
  const Bytes in = join({a, Bytes(2 * 500, 0), a, Bytes(2 * 500, 0), a});
  documentWith(PcmFormat(22050, 1, 16), in, true);
  // The duplicate goes to memory; the second piece written back into the file fails.
  px::failures().arm("kernel.file.write", px::FailureRule::nth(2));
  {
    px::testing::ModalScript script;
    script.answerBox("Cannot write to the file.", IDOK, -1);
    command(CMD_TRIM_SILENCE);
  }
  px::failures().disarm("kernel.file.write");
  EXPECT_TRUE(currentBytes() == in);
  EXPECT_EQ(undoState().lastCommand, 0);
}

TEST_F(SilenceEditsTest, InsertSilenceGoesBehindTheCursorIntoATemporaryFile) {
  useTimeFormat(TIME_FORMAT_SAMPLES);
  const Bytes five = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0};
  documentWith(PcmFormat(22050, 1, 16), five);
  setMarks({0, -1, 0});
  EXPECT_FALSE(insertSilence("INSERTSILENCE_SAMPLE", {{101, "10"}}));
  EXPECT_EQ(currentBytes(), join({slice(five, 0, 2), Bytes(20, 0), slice(five, 2, 8)}));
  int storage = 0;
  const auto buffer = static_cast<UINT>(currentBuffer());
  inRecorder([&] { storage = static_cast<int>(WaveBufferStorage(buffer)); });
  EXPECT_EQ(storage, static_cast<int>(StorageKind::TempFile));
  command(CMD_UNDO);
  EXPECT_EQ(currentBytes(), five);

  // The cursor on the last frame; then an empty buffer, whose silence is all there is.
  setMarks({4, -1, 0});
  EXPECT_FALSE(insertSilence("INSERTSILENCE_SAMPLE", {{101, "3"}}));
  EXPECT_EQ(currentBytes(), join({five, Bytes(6, 0)}));
  documentWith(PcmFormat(11025, 2, 8), Bytes{});
  EXPECT_FALSE(insertSilence("INSERTSILENCE_SAMPLE", {{101, "4"}}));
  EXPECT_EQ(currentBytes(), Bytes(8, 128));
}

TEST_F(SilenceEditsTest, InsertSilenceLengthsInEachTimeFormat) {
  struct Case {
    const char* what;
    std::int16_t format;
    std::int16_t fps;
    const char* dialog;
    std::vector<std::pair<int, std::string>> fields;
    std::size_t frames;
  };
  const Case cases[] = {
      {"0:01.500 at 22050", TIME_FORMAT_MSM, 30, "INSERTSILENCE_TIME", {{102, "0"}, {103, "1"}, {104, "500"}}, 33075},
      {"seconds past 59 count", TIME_FORMAT_MSM, 30, "INSERTSILENCE_TIME", {{102, "1"}, {103, "75"}, {104, "0"}}, 22050 * 135},
      {"0:01:05 at 25 fps", TIME_FORMAT_SMPTE, 25, "INSERTSILENCE_SMPTE", {{102, "0"}, {103, "1"}, {105, "5"}}, 22050 + 4410},
      {"samples", TIME_FORMAT_SAMPLES, 30, "INSERTSILENCE_SAMPLE", {{101, "12345"}}, 12345},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    useTimeFormat(c.format, c.fps);
    documentWith(PcmFormat(22050, 1, 8), Bytes(10, 7));
    EXPECT_FALSE(insertSilence(c.dialog, c.fields));
    EXPECT_EQ(currentBytes().size(), 10 + c.frames);
    closeWithoutSaving();
  }
}

// The remembered length is shown in the time fields with the whole unsigned rate: at
// 3,000,000,000 Hz (more than a LONG holds) 1,500,000,000 frames are half a second.
TEST_F(SilenceEditsTest, InsertSilenceShowsTheRememberedLengthAtRatesBeyondALong) {
  useTimeFormat(TIME_FORMAT_MSM);
  documentWith(PcmFormat(3000000000u, 1, 8), Bytes(10, 7));
  inRecorder([] { RememberedEffects().silenceLength = 1500000000; });
  std::vector<std::string> shown;
  px::testing::ModalScript script;
  script.onDialog("INSERTSILENCE_TIME", [&](HWND dialog) {
    for (const int id : {102, 103, 104}) {
      char text[16] = {};
      GetDlgItemText(dialog, id, text, sizeof text);
      shown.emplace_back(text);
    }
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  command(CMD_INSERT_SILENCE);
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "0", "500"}));
  EXPECT_EQ(currentBytes(), Bytes(10, 7));
}

TEST_F(SilenceEditsTest, InsertSilenceRefusesLengthsItCannotTake) {
  struct Case {
    const char* what;
    std::int16_t format;
    std::vector<std::pair<int, std::string>> fields;
    int text;
  };
  const Case cases[] = {
      {"empty samples field", TIME_FORMAT_SAMPLES, {{101, ""}}, IDS_INVALID_SILENCE_LENGTH},
      {"zero samples", TIME_FORMAT_SAMPLES, {{101, "0"}}, IDS_INVALID_SILENCE_LENGTH},
      {"letters", TIME_FORMAT_SAMPLES, {{101, "12a"}}, 2038},
      {"more than a wave file holds", TIME_FORMAT_SAMPLES, {{101, "999999999"}}, IDS_INVALID_SILENCE_LENGTH},
      {"a negative second", TIME_FORMAT_MSM, {{102, "0"}, {103, "-1"}, {104, "0"}}, 2038},
      {"no time at all", TIME_FORMAT_MSM, {{102, "0"}, {103, "0"}, {104, "0"}}, IDS_INVALID_SILENCE_LENGTH},
  };
  const Bytes original = seeded(4 * 10, 9);
  documentWith(PcmFormat(22050, 2, 16), original);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    useTimeFormat(c.format);
    const int boxes = boxesWithText(c.text);
    const char* dialog = c.format == TIME_FORMAT_SAMPLES ? "INSERTSILENCE_SAMPLE" : "INSERTSILENCE_TIME";
    EXPECT_TRUE(insertSilence(dialog, c.fields));
    EXPECT_EQ(boxesWithText(c.text), boxes + 1) << log().ofKind("common.box").back()["message"];
    if (c.text == IDS_INVALID_SILENCE_LENGTH) {
      EXPECT_EQ(log().ofKind("common.box").back().number("text2"), 2058);
    }
    EXPECT_EQ(currentBytes(), original);
  }
  EXPECT_EQ(undoState().lastCommand, 0);
}

}  // namespace
}  // namespace wavedeck::testing
