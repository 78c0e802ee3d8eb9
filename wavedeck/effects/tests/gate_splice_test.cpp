// Remove Noise, Speed and Pitch through the recorder: the gate's runs, the splice's segments and
// blends, lengths, selections, undo and the edges the splice must not read past.
#include "wavedeck/effects/effects.h"
#include "wavedeck/effects/speed_pitch.h"

#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/testsupport/recorder_fixture.h"
#include "wavedeck/testsupport/test_bytes.h"
#include "wavedeck/undo/undo.h"

#include <cstdlib>

namespace wavedeck::testing {
namespace {

std::vector<std::int16_t> ramp(int frames) {
  std::vector<std::int16_t> out;
  for (int i = 0; i < frames; ++i) out.push_back(static_cast<std::int16_t>(i));
  return out;
}

class GateSpliceTest : public RecorderEditTest {
 public:
  void SetUp() override {
    RecorderEditTest::SetUp();
    startRecorder();
  }

  void removeNoise(std::int16_t gate) {
    inRecorder([&] { RemoveNoiseSelection(gate); });
  }

  // Speed or Pitch through its dialog with the bar moved `steps` lines (negative: left); boxes
  // with `boxText` are answered.
  void spliceWith(UINT effect, int steps, const char* boxText = nullptr) {
    px::testing::ModalScript script;
    if (boxText) script.answerBox(boxText, IDOK);
    script.onDialog(effect == CMD_SPEED ? "FASTERSLOWER" : "HIGHERLOWER", [&](HWND dialog) {
      for (int i = 0; i < std::abs(steps); ++i) {
        SendMessage(dialog, WM_HSCROLL, steps < 0 ? SB_LINEUP : SB_LINEDOWN, MAKELPARAM(0, GetDlgItem(dialog, 101)));
      }
      SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    command(effect);
  }

};

// At 1000 Hz a quiet run must be longer than 100 frames.
TEST_F(GateSpliceTest, QuietRunsLongerThanATenthOfASecondBecomeSilence) {
  auto run = [](int frames, std::int16_t value) { return std::vector<std::int16_t>(static_cast<std::size_t>(frames), value); };
  auto cat = [](std::initializer_list<std::vector<std::int16_t>> parts) {
    std::vector<std::int16_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // A run of exactly 100 quiet frames stays; 101 go; the loud frame that ends a run stays.
  const auto in = cat({run(5, 9000), run(100, 50), run(1, 9000), run(101, -50), run(1, 9001), run(10, 9000)});
  const auto out = cat({run(5, 9000), run(100, 50), run(1, 9000), run(101, 0), run(1, 9001), run(10, 9000)});
  documentWith(PcmFormat(1000, 1, 16), Samples16(in));
  removeNoise(100);
  EXPECT_EQ(Values16(currentBytes()), out);
  command(CMD_UNDO);
  EXPECT_EQ(Values16(currentBytes()), in);

  // Stereo channels are gated on their own: a quiet left beside a loud right.
  std::vector<std::int16_t> stereo;
  for (int i = 0; i < 300; ++i) {
    stereo.push_back(20);
    stereo.push_back(8000);
  }
  documentWith(PcmFormat(1000, 2, 16), Samples16(stereo));
  removeNoise(100);
  const auto gated = Values16(currentBytes());
  for (std::size_t i = 0; i < gated.size(); ++i) EXPECT_EQ(gated[i], i % 2 ? 8000 : 0) << i;
}

TEST_F(GateSpliceTest, AFullGateTreatsEverySampleAsQuiet) {
  const Bytes loud = RandomBytes(2 * 1000, 3);
  documentWith(PcmFormat(1000, 1, 16), loud);
  px::testing::ModalScript script;
  script.onDialog("REMOVENOISE", [](HWND dialog) {
    SendMessage(dialog, WM_HSCROLL, SB_TOP, MAKELPARAM(0, GetDlgItem(dialog, 101)));
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  }, {}, 2);
  command(CMD_REMOVE_NOISE);
  EXPECT_EQ(currentBytes(), Bytes(loud.size(), 0));
  // A range no longer than a tenth of a second is left alone.
  documentWith(PcmFormat(1000, 1, 16), loud);
  setMarks({0, 10, 109});
  command(CMD_REMOVE_NOISE);
  EXPECT_EQ(currentBytes(), loud);
}

TEST_F(GateSpliceTest, ARunAcrossThePiecesOfTheScanIsOneRun) {
  Bytes in(40000, 200);
  std::fill(in.begin() + 32700, in.begin() + 32900, 130);
  documentWith(PcmFormat(1000, 1, 8), in, true);
  removeNoise(12);
  Bytes out = in;
  std::fill(out.begin() + 32700, out.begin() + 32900, 128);
  EXPECT_TRUE(currentBytes() == out);
}

TEST_F(GateSpliceTest, TooManyRunsAreRefusedAndChangeNothing) {
  auto build = [](int runs, bool endQuiet) {
    Bytes out;
    for (int i = 0; i < runs; ++i) {
      out.push_back(250);
      out.insert(out.end(), 102, 128);
    }
    if (!endQuiet) out.push_back(250);
    return out;
  };
  struct Case {
    int runs;
    bool endQuiet;
    int detail;
  };
  for (const Case& c : {Case{8191, false, 1}, Case{8191, true, 2}}) {
    SCOPED_TRACE(c.detail);
    const Bytes in = build(c.runs, c.endQuiet);
    documentWith(PcmFormat(1000, 1, 8), in);
    px::testing::ModalScript script;
    script.answerBox("too complex to remove noise", IDOK);
    removeNoise(10);
    const auto boxes = log().ofKind("common.box");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().number("text"), 2052);
    EXPECT_EQ(boxes.back().number("area"), 6011);
    EXPECT_EQ(boxes.back().number("detail"), c.detail);
    EXPECT_TRUE(currentBytes() == in);
    EXPECT_EQ(undoState().lastCommand, 0);
    closeWithoutSaving();
  }
}

// 22050 Hz: segments of 183 frames, blends of 20.
TEST_F(GateSpliceTest, FasterDropsEverySecondSegmentAndBlendsTheJoin) {
  documentWith(PcmFormat(22050, 1, 16), Samples16(ramp(1830)));
  spliceWith(CMD_SPEED, -9);
  const auto got = Values16(currentBytes());
  ASSERT_EQ(got.size(), 915u);
  for (int m = 0; m < 5; ++m) {
    for (int f = m == 0 ? 0 : 20; f < 183; ++f) ASSERT_EQ(got[m * 183 + f], 366 * m + f) << m << " " << f;
  }
  // The first blended frame: (19 x 183 + 1 x 366) / 20.
  EXPECT_EQ(got[183], 192);
  EXPECT_EQ(undoState().settings.speed, -9);
}

TEST_F(GateSpliceTest, SlowestDoublesAndPitchKeepsTheLength) {
  documentWith(PcmFormat(22050, 1, 16), Samples16(ramp(1830)));
  spliceWith(CMD_SPEED, 9);
  EXPECT_EQ(currentBytes().size(), 2u * 3660u);
  documentWith(PcmFormat(22050, 2, 8), RandomBytes(2 * 5000, 4));
  spliceWith(CMD_PITCH, 9);
  EXPECT_EQ(currentBytes().size(), 2u * 5000u);
  spliceWith(CMD_PITCH, -9);
  EXPECT_EQ(currentBytes().size(), 2u * 5000u);
}

TEST_F(GateSpliceTest, FasterOnASelectionMovesTheTailAndUndoRestoresIt) {
  const Bytes original = Samples16(ramp(8000));
  documentWith(PcmFormat(22050, 1, 16), original);
  setMarks({7900, 100, 100 + 183 * 25 - 1});
  spliceWith(CMD_SPEED, -1);  // one segment in ten dropped: two of 25
  const auto got = Values16(currentBytes());
  ASSERT_EQ(got.size(), 8000u - 366u);
  EXPECT_EQ(currentMarks().selEnd, 100 + 183 * 25 - 1 - 366);
  EXPECT_EQ(currentMarks().position, 0);
  for (int i = 100 + 183 * 23; i < static_cast<int>(got.size()); ++i) ASSERT_EQ(got[i], i + 366) << i;
  command(CMD_UNDO);
  EXPECT_TRUE(currentBytes() == original);
  EXPECT_EQ(currentMarks().selEnd, 100 + 183 * 25 - 1);
  command(CMD_UNDO);
  EXPECT_EQ(Values16(currentBytes()), got);
}

TEST_F(GateSpliceTest, SlowerOnASelectionKeepsItsNumbers) {
  const Bytes original = Samples16(ramp(5000));
  documentWith(PcmFormat(22050, 1, 16), original);
  setMarks({10, 200, 200 + 183 * 10 - 1});
  spliceWith(CMD_SPEED, 5);  // one segment in five repeated: two of ten
  const auto got = Values16(currentBytes());
  ASSERT_EQ(got.size(), 5000u + 366u);
  EXPECT_EQ(currentMarks(), (Marks{10, 200, 200 + 183 * 10 - 1}));
  for (int i = 0; i < 200; ++i) ASSERT_EQ(got[i], i);
  for (int i = 200 + 183 * 12; i < static_cast<int>(got.size()); ++i) ASSERT_EQ(got[i], i - 366);
  command(CMD_UNDO);
  EXPECT_TRUE(currentBytes() == original);
}

TEST_F(GateSpliceTest, SettingZeroDoesNothingAndKeepsTheUndoState) {
  documentWith(PcmFormat(22050, 1, 16), Samples16(ramp(500)));
  command(CMD_INVERSE);
  const Bytes inverted = currentBytes();
  spliceWith(CMD_SPEED, 0);
  spliceWith(CMD_PITCH, 0);
  EXPECT_EQ(currentBytes(), inverted);
  EXPECT_EQ(undoState().lastCommand, CMD_INVERSE);
}

TEST_F(GateSpliceTest, PitchOnARangeShorterThanASegmentStaysInsideIt) {
  // Pitch 9 on 10 frames: the decimated five frames are written, then the shortfall of five is
  // taken from the decimated frames from frame 0 on.
  documentWith(PcmFormat(22050, 1, 16), Samples16(ramp(10)));
  spliceWith(CMD_PITCH, 9);
  EXPECT_EQ(Values16(currentBytes()), (std::vector<std::int16_t>{0, 2, 4, 6, 8, 0, 2, 4, 6, 8}));
  // Inside a selection the frames around it stay.
  documentWith(PcmFormat(22050, 1, 16), Samples16(ramp(30)));
  setMarks({0, 10, 19});
  spliceWith(CMD_PITCH, 9);
  const auto got = Values16(currentBytes());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(got[i], i);
  for (int i = 20; i < 30; ++i) EXPECT_EQ(got[i], i);
}

// sox's tempo and pitch stretch time another way, so only the lengths can agree: Speed within
// a segment (1/120 s) of tempo by the same factor, Pitch keeping the length as sox's pitch does.
TEST_F(GateSpliceTest, LengthsAgreeWithSoxTempoAndPitch) {
  if (!px::testing::requireTool("sox")) return;
  const std::string in = hostFile("C:\\SOUNDS\\TWO.WAV");
  const std::string out = hostFile("C:\\SOUNDS\\PEER.WAV");
  ASSERT_EQ(std::system(("sox -D -n -r 22050 -c 1 -b 16 " + in + " synth 2 sine 300 sine 500 gain -3").c_str()), 0);
  struct Case {
    UINT effect;
    int setting;
    const char* sox;
  };
  for (const Case& c : {Case{CMD_SPEED, -9, "tempo 2"}, Case{CMD_SPEED, -5, "tempo 1.2"}, Case{CMD_SPEED, 5, "tempo 0.8333"},
                        Case{CMD_SPEED, 9, "tempo 0.5"}, Case{CMD_PITCH, 5, "pitch 316"}, Case{CMD_PITCH, -5, "pitch -316"}}) {
    SCOPED_TRACE(c.sox);
    ASSERT_EQ(std::system(("sox -D " + in + " " + out + " " + c.sox).c_str()), 0);
    ASSERT_GE(openDocument("C:\\SOUNDS\\PEER.WAV"), 0);
    const auto peer = static_cast<long>(currentBytes().size() / 2);
    closeWithoutSaving();
    ASSERT_GE(openDocument("C:\\SOUNDS\\TWO.WAV"), 0);
    spliceWith(c.effect, c.setting);
    const auto ours = static_cast<long>(currentBytes().size() / 2);
    EXPECT_NEAR(ours, peer, 183);
    if (c.effect == CMD_PITCH) {
      EXPECT_EQ(ours, 44100);
    }
    closeWithoutSaving();
  }
}

// 16-bit stereo frames whose left and right samples differ everywhere, so that a frame out of
// place or a blend of the wrong frames shows.
std::vector<std::int16_t> stereoSignal(std::size_t frames) {
  std::vector<std::int16_t> out;
  for (std::size_t i = 0; i < frames; ++i) {
    out.push_back(static_cast<std::int16_t>(static_cast<int>(i % 20000) - 10000));
    out.push_back(static_cast<std::int16_t>(7000 - static_cast<int>(i * 3 % 14000)));
  }
  return out;
}

// The splices as written, over the whole range at once (16-bit stereo): segments of S frames in
// cycles of w, blends of X frames. No transfer block appears here, so these are the results
// whatever the blocks the recorder reads.
struct SpliceModel {
  std::size_t segment;
  std::size_t crossFade;
  std::size_t cycle;

  static void blendInto(std::int16_t* target, const std::int16_t* hold, std::size_t x) {
    for (std::size_t j = 1; j <= x; ++j) {
      for (std::size_t c = 0; c < 2; ++c) {
        auto& t = target[(j - 1) * 2 + c];
        const auto xj = static_cast<std::int32_t>(x - j);
        t = static_cast<std::int16_t>((xj * hold[(j - 1) * 2 + c] + static_cast<std::int32_t>(j) * t) / static_cast<std::int32_t>(x));
      }
    }
  }

  // The last segment of every cycle dropped; the kept segment after it blended from its start.
  std::vector<std::int16_t> shortened(const std::vector<std::int16_t>& in) const {
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> hold;
    bool keptBefore = false;
    const std::size_t frames = in.size() / 2;
    for (std::size_t first = 0, i = 0; first < frames; first += segment, ++i) {
      const std::size_t length = std::min(segment, frames - first);
      std::vector<std::int16_t> seg(in.begin() + 2 * first, in.begin() + 2 * (first + length));
      if (i % cycle == cycle - 1) {
        if (crossFade <= length) hold.assign(seg.begin(), seg.begin() + 2 * crossFade);
        continue;
      }
      if (i % cycle == 0 && keptBefore && crossFade < length) blendInto(seg.data(), hold.data(), crossFade);
      out.insert(out.end(), seg.begin(), seg.end());
      keptBefore = true;
    }
    return out;
  }

  // The last segment of every cycle written twice; the repeat's start blended from the next
  // cycle's start, every time (no flush falls between them in the cycles this is used for).
  std::vector<std::int16_t> lengthened(const std::vector<std::int16_t>& in) const {
    std::vector<std::int16_t> out;
    const std::size_t frames = in.size() / 2;
    for (std::size_t first = 0, i = 0; first < frames; first += segment, ++i) {
      const std::size_t length = std::min(segment, frames - first);
      const auto* seg = in.data() + 2 * first;
      if (i % cycle == 0 && i > 0 && crossFade < length) blendInto(out.data() + out.size() - 2 * segment, seg, crossFade);
      out.insert(out.end(), seg, seg + 2 * length);
      if (i % cycle == cycle - 1 && length == segment) out.insert(out.end(), seg, seg + 2 * length);
    }
    return out;
  }
};

SpliceModel modelAt(DWORD rate, std::size_t cycle) { return {rate / 120, rate * 10 / 11025, cycle}; }

// A transfer block holds 16,382 frames of 16-bit stereo. At 196,560 Hz (S = 1638) one cycle of
// ten segments fits in it; at 196,680 Hz (S = 1639) it does not and is read in pieces. Either
// side gives the lengths as written, and Undo gives back the document byte for byte.
TEST_F(GateSpliceTest, SpeedAndPitchEndOnBothSidesOfACycleThatFillsABlock) {
  constexpr std::size_t n = 45000;  // 2.7 cycles of ten segments, across three blocks
  const Bytes original = Samples16(stereoSignal(n));
  struct Case {
    UINT effect;
    int setting;
  };
  for (const DWORD rate : {196560u, 196680u}) {
    const std::size_t s = rate / 120;
    for (const Case c : {Case{CMD_SPEED, -1}, Case{CMD_SPEED, 1}, Case{CMD_PITCH, 1}, Case{CMD_PITCH, -1}}) {
      SCOPED_TRACE(::testing::Message() << rate << " Hz, " << (c.effect == CMD_SPEED ? "Speed " : "Pitch ") << c.setting);
      documentWith(PcmFormat(rate, 2, 16), original);
      spliceWith(c.effect, c.setting);
      const auto got = Values16(currentBytes());
      if (c.effect == CMD_PITCH) {
        EXPECT_EQ(got.size(), 2 * n);
      } else if (c.setting > 0) {
        EXPECT_EQ(got.size(), 2 * (n + s * (n / (s * 9))));
      } else {
        EXPECT_EQ(got, modelAt(rate, 10).shortened(stereoSignal(n)));
      }
      EXPECT_EQ(boxesWithText(IDS_FORMAT_NOT_SUPPORTED), 0);
      command(CMD_UNDO);
      EXPECT_TRUE(currentBytes() == original);
      closeWithoutSaving();
    }
  }
}

// 384 kHz (S = 3200): a block holds five segments, so no cycle of six or more fits. Slower by
// one (cycles of nine) writes every repeat and blends it into the next cycle as written; faster
// by five drops one segment in six; Pitch keeps the length.
TEST_F(GateSpliceTest, CyclesLongerThanABlockAreSplicedAsWritten) {
  constexpr DWORD rate = 384000;
  constexpr std::size_t n = 100000;  // three cycles of nine and four segments more
  const auto signal = stereoSignal(n);
  documentWith(PcmFormat(rate, 2, 16), Samples16(signal));
  spliceWith(CMD_SPEED, 1);
  EXPECT_EQ(Values16(currentBytes()), modelAt(rate, 9).lengthened(signal));
  documentWith(PcmFormat(rate, 2, 16), Samples16(signal));
  spliceWith(CMD_SPEED, -5);
  EXPECT_EQ(Values16(currentBytes()), modelAt(rate, 6).shortened(signal));
  for (const int setting : {1, -1, 4, -4}) {
    documentWith(PcmFormat(rate, 2, 16), Samples16(signal));
    spliceWith(CMD_PITCH, setting);
    EXPECT_EQ(currentBytes().size(), 4 * n) << setting;
  }
  // On a selection of two cycles of ten, two segments go and the frames behind it move down in
  // pieces of a block; Undo puts them back.
  documentWith(PcmFormat(rate, 2, 16), Samples16(signal));
  setMarks({0, 1000, 1000 + 3200 * 20 - 1});
  spliceWith(CMD_SPEED, -1);
  const auto got = Values16(currentBytes());
  ASSERT_EQ(got.size(), 2 * (n - 6400));
  EXPECT_EQ(currentMarks().selEnd, 1000 + 3200 * 18 - 1);
  EXPECT_TRUE(std::equal(got.begin() + 2 * (1000 + 3200 * 18), got.end(), signal.begin() + 2 * (1000 + 3200 * 20)));
  command(CMD_UNDO);
  EXPECT_TRUE(currentBytes() == Samples16(signal));
}

// The splice needs a segment of at least one frame that fits in a transfer block: below 120 Hz
// and, for 16-bit stereo, from 1,965,960 Hz (S = 16,383) Speed and Pitch are refused before
// anything changes; at 1,965,840 Hz (S = 16,382) a segment fills a block and is spliced.
TEST_F(GateSpliceTest, RatesWhoseSegmentDoesNotFitABlockAreRefused) {
  const Bytes original = Samples16(stereoSignal(40000));
  for (const DWORD rate : {100u, 1965960u}) {
    SCOPED_TRACE(rate);
    documentWith(PcmFormat(rate, 2, 16), original);
    command(CMD_INVERSE);
    const Bytes inverted = currentBytes();
    const int boxes = boxesWithText(IDS_FORMAT_NOT_SUPPORTED);
    spliceWith(CMD_SPEED, -3, "supports only");
    spliceWith(CMD_PITCH, 3, "supports only");
    EXPECT_TRUE(currentBytes() == inverted);
    EXPECT_EQ(undoState().lastCommand, CMD_INVERSE);
    EXPECT_EQ(boxesWithText(IDS_FORMAT_NOT_SUPPORTED), boxes + 2);
    closeWithoutSaving();
  }
  documentWith(PcmFormat(1965840, 2, 16), original);
  spliceWith(CMD_SPEED, -1);
  EXPECT_EQ(Values16(currentBytes()), modelAt(1965840, 10).shortened(stereoSignal(40000)));
}

}  // namespace
}  // namespace wavedeck::testing
