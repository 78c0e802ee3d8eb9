// Fade, Pan and Echo: their arithmetic by hand-computed cases, their dialogs, undo and redo, and
// their results on long buffers against a reference written from the formulas.
#include "wavedeck/effects/echo.h"
#include "wavedeck/effects/effects.h"
#include "wavedeck/effects/speed_pitch.h"

#include "platform/testing/fixture.h"
#include "platform/user/controls/controls.h"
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
#include <fstream>

namespace wavedeck::testing {
namespace {

void scroll(HWND dialog, int bar, WPARAM code) {
  SendMessage(dialog, WM_HSCROLL, code, MAKELPARAM(0, GetDlgItem(dialog, bar)));
}

int shownNumber(HWND dialog, int id) {
  BOOL translated = FALSE;
  return static_cast<std::int16_t>(GetDlgItemInt(dialog, id, &translated, TRUE));
}

class ShapingEffectsTest : public RecorderEditTest {
 public:
  using RecorderEditTest::hostPath;
  void SetUp() override {
    RecorderEditTest::SetUp();
    startRecorder();
  }

  // Runs the effect's dialog: `inside` acts on it, then OK (or Cancel).
  void withDialog(UINT effect, const std::string& name, const std::function<void(HWND)>& inside, bool ok = true) {
    px::testing::ModalScript script;
    script.onDialog(name, [&](HWND dialog) {
      inside(dialog);
      SendMessage(dialog, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
    });
    command(effect);
  }
};

TEST(FadeSteps, GainsMoveFromTheStartTowardTheEnd) {
  struct Case {
    const char* what;
    DWORD remaining;
    DWORD total;
    std::int16_t start;
    std::int16_t end;
    std::int16_t in;
    std::int16_t out;
  };
  const Case cases[] = {
      {"frame 0 of 4, 0 to 100", 4, 4, 0, 100, 1000, 0},
      {"frame 1 of 4", 3, 4, 0, 100, 1000, 250},
      {"frame 2 of 4", 2, 4, 0, 100, 1000, 500},
      {"frame 3 of 4: the end itself is never reached", 1, 4, 0, 100, 1000, 750},
      {"a 1-frame range takes the start", 1, 1, 30, 100, 1000, 300},
      {"a fade out truncates toward zero", 1, 3, 100, 0, -1001, -340},
      {"the last of 25 M frames stays just under the end", 1, 25000000, 0, 100, 10000, 9900},
      {"frame 21.5 M of 25 M", 3500000, 25000000, 0, 100, 10000, 8600},
  };
  for (const Case& c : cases) {
    std::int16_t got = 0;
    FadeSamples(reinterpret_cast<BYTE*>(&got), reinterpret_cast<const BYTE*>(&c.in), 1, c.remaining, c.total, true,
                true, c.start, c.end);
    EXPECT_EQ(got, c.out) << c.what;
  }
  // 8-bit samples are scaled around 128 without widening: (28 - 128) x 50 / 100 = -50.
  const BYTE eight[] = {28, 228, 128};
  BYTE out[3] = {};
  FadeSamples(out, eight, 3, 3, 3, true, false, 50, 50);
  EXPECT_EQ(out[0], 78);
  EXPECT_EQ(out[1], 178);
  EXPECT_EQ(out[2], 128);
}

// 25 M frames of 8-bit mono in a temporary file, faded 0 to 100 over all but the last 10
// frames. Every sample is 228 (100 above the middle), so a faded sample reads 128 plus its
// gain: frame i gets i x 100 / 25 M, whose product outgrows 32 bits from frame 21,474,837 on.
TEST_F(ShapingEffectsTest, AFadeOver25MillionFramesInAFileKeepsToItsLine) {
  constexpr DWORD kFaded = 25'000'000;
  documentWith(PcmFormat(11025, 1, 8), Bytes(kFaded + 10, 228), true);
  const auto buffer = static_cast<UINT>(currentBuffer());
  StorageKind storage = StorageKind::Free;
  inRecorder([&] { storage = WaveBufferStorage(buffer); });
  ASSERT_EQ(storage, StorageKind::TempFile);
  setMarks({0, 0, kFaded - 1});
  withDialog(CMD_FADE, "FADE", [](HWND) {});  // 0 to 100
  auto sampleAt = [&](DWORD frame) {
    BYTE sample = 0;
    inRecorder([&] {
      const UINT now = static_cast<UINT>(document(currentDocumentIndex()).buffer);
      OpenWaveBuffer(now);
      ReadFramesAt(now, frame, 1, &sample);
      CloseWaveBuffer(now);
    });
    return static_cast<int>(sample);
  };
  struct Frame {
    DWORD frame;
    int sample;
  };
  for (const Frame& f : {Frame{0, 128}, Frame{249'999, 128}, Frame{250'000, 129}, Frame{21'474'836, 213},
                         Frame{21'474'837, 213}, Frame{21'500'000, 214}, Frame{kFaded - 1, 227},
                         Frame{kFaded, 228}, Frame{kFaded + 9, 228}}) {
    EXPECT_EQ(sampleAt(f.frame), f.sample) << "frame " << f.frame;
  }
  EXPECT_EQ(currentMarks(), (Marks{0, 0, static_cast<long>(kFaded - 1)}));
}

TEST(EchoSteps, CountsAndMixing) {
  struct Count {
    WORD decay;
    WORD bound;
    WORD n;
  };
  for (const Count& c : {Count{39, 6, 3}, Count{75, 3, 11}, Count{77, 30, 5}, Count{44, 6, 4}, Count{99, 1, 99},
                         Count{0, 0, 1}}) {
    EXPECT_EQ(EchoCount(c.decay, c.bound), c.n) << c.decay << "/" << c.bound;
  }
  auto mix16 = [](std::int16_t dst, std::int16_t src, WORD level, bool mono) {
    std::int16_t d[2] = {dst, dst};
    const std::int16_t s[2] = {src, src};
    MixEchoSamples(reinterpret_cast<BYTE*>(d), 100, reinterpret_cast<const BYTE*>(s), level, 1, true, mono);
    return std::pair{d[0], d[1]};
  };
  EXPECT_EQ(mix16(30000, 30000, 50, true).first, 32767);
  EXPECT_EQ(mix16(-30000, -30000, 50, true).first, -32768);
  // The left and the right forms part where dst and src x level have opposite signs.
  EXPECT_EQ(mix16(1, -1, 50, false), (std::pair<std::int16_t, std::int16_t>{1, 0}));
  BYTE dst8[] = {128, 250, 5};
  const BYTE src8[] = {228, 255, 0};
  MixEchoSamples(dst8, 100, src8, 50, 3, false, true);
  EXPECT_EQ(dst8[0], 178);
  EXPECT_EQ(dst8[1], 255);
  EXPECT_EQ(dst8[2], 0);
}

TEST_F(ShapingEffectsTest, PanDefaultsFadeTheLeftInAndTheRightOut) {
  documentWith(PcmFormat(22050, 2, 16), Samples16(std::vector<std::int16_t>(8, 1000)));
  withDialog(CMD_PAN, "PAN", [](HWND) {});
  EXPECT_EQ(Values16(currentBytes()), (std::vector<std::int16_t>{0, 1000, 250, 750, 500, 500, 750, 250}));

  // Mono documents have nothing to pan.
  const Bytes mono = RandomBytes(100, 1);
  documentWith(PcmFormat(22050, 1, 16), mono);
  command(CMD_PAN);
  EXPECT_EQ(currentBytes(), mono);
}

TEST_F(ShapingEffectsTest, PercentBarsStayWithinTheirRange) {
  documentWith(PcmFormat(22050, 2, 16), RandomBytes(400, 2));
  int leftStart = -1, leftEnd = -1;
  withDialog(CMD_PAN, "PAN", [&](HWND dialog) {
    scroll(dialog, 101, SB_LINEUP);    // from 0
    scroll(dialog, 103, SB_LINEDOWN);  // from 100
    scroll(dialog, 105, SB_PAGEUP);    // 100 - 5
    scroll(dialog, 107, SB_TOP);       // the maximum
    leftStart = shownNumber(dialog, 102);
    leftEnd = shownNumber(dialog, 104);
  });
  EXPECT_EQ(leftStart, 0);
  EXPECT_EQ(leftEnd, 100);
  EffectSettings remembered;
  inRecorder([&] { remembered = RememberedEffects(); });
  EXPECT_EQ(remembered.panLeftStart, 0);
  EXPECT_EQ(remembered.panLeftEnd, 100);
  EXPECT_EQ(remembered.panRightStart, 95);
  EXPECT_EQ(remembered.panRightEnd, 100);
}

TEST_F(ShapingEffectsTest, FadeRedoUsesTheValuesItRanWith) {
  const Bytes original = RandomBytes(2 * 3000, 3);
  documentWith(PcmFormat(11025, 1, 16), original);
  setMarks({0, 100, 2099});
  withDialog(CMD_FADE, "FADE", [](HWND dialog) { scroll(dialog, 101, SB_PAGEDOWN); });  // 5 to 100
  const Bytes faded = currentBytes();
  EXPECT_NE(faded, original);
  command(CMD_UNDO);
  EXPECT_EQ(currentBytes(), original);
  // Another fade is remembered but not run; the redo runs 5 to 100 again.
  withDialog(CMD_FADE, "FADE", [](HWND dialog) { scroll(dialog, 103, SB_BOTTOM); }, false);
  inRecorder([] { RememberedEffects().fadeEnd = 0; });
  setMarks({0, 100, 2099});
  command(CMD_UNDO);
  EXPECT_EQ(currentBytes(), faded);
}

// Undo brings back the original bytes and length, the redo the command's own result.
TEST_F(ShapingEffectsTest, PanEchoAndPitchUndoToTheOriginalAndRedoToTheirResult) {
  auto pitch = [](int steps) {
    return [steps](ShapingEffectsTest& t) {
      t.withDialog(CMD_PITCH, "HIGHERLOWER", [steps](HWND dialog) {
        for (int i = 0; i < std::abs(steps); ++i) scroll(dialog, 101, steps < 0 ? SB_LINEUP : SB_LINEDOWN);
      });
    };
  };
  struct Row {
    const char* name;
    Marks marks;
    std::function<void(ShapingEffectsTest&)> run;
  };
  const Row rows[] = {
      {"Pan", {0, -1, 0}, [](ShapingEffectsTest& t) { t.withDialog(CMD_PAN, "PAN", [](HWND) {}); }},
      {"Long Echo on a selection", {0, 500, 2499}, [](ShapingEffectsTest& t) { t.command(CMD_LONG_ECHO); }},
      {"Long Echo past the end", {0, -1, 0}, [](ShapingEffectsTest& t) { t.command(CMD_LONG_ECHO); }},
      {"Pitch higher", {0, -1, 0}, pitch(5)},
      {"Pitch lower on a selection", {0, 300, 7299}, pitch(-5)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Bytes original = RandomBytes(4 * 9000, 7);
    documentWith(PcmFormat(22050, 2, 16), original);
    setMarks(row.marks);
    row.run(*this);
    const Bytes result = currentBytes();
    ASSERT_NE(result, original);
    command(CMD_UNDO);
    EXPECT_EQ(currentBytes(), original);
    command(CMD_UNDO);
    EXPECT_EQ(currentBytes(), result);
    closeWithoutSaving();
  }
}

TEST_F(ShapingEffectsTest, EchoTailsGrowTheBufferOnlyPastItsEnd) {
  // Long Echo at 11025 Hz: three echoes 3748 frames apart.
  documentWith(PcmFormat(11025, 1, 8), RandomBytes(1000, 4));
  command(CMD_LONG_ECHO);
  EXPECT_EQ(currentBytes().size(), 1000u + 11244u);
  command(CMD_UNDO);
  EXPECT_EQ(currentBytes().size(), 1000u);

  // A selection whose echoes end inside the buffer keeps its length.
  documentWith(PcmFormat(11025, 1, 16), Samples16(std::vector<std::int16_t>(20000, 0)));
  setMarks({0, 100, 199});
  command(CMD_STADIUM);  // 4 echoes 1102 frames apart: the last ends at frame 4607
  EXPECT_EQ(currentBytes().size(), 2u * 20000u);
  setMarks({0, 19000, 19099});
  command(CMD_STADIUM);
  EXPECT_EQ(currentBytes().size(), 2u * (19100u + 4 * 1102u));
}

// The delay in frames is worked out in 64 bits: at 2.2 MHz a 2-second delay is 4,400,000
// frames, where a 32-bit nSamplesPerSec x delay would wrap and give 105,032.
TEST_F(ShapingEffectsTest, EchoDelaysAtMegahertzRatesDoNotWrap) {
  constexpr std::size_t delay = 4400000;
  documentWith(PcmFormat(2200000, 1, 8), Bytes(10, 228));
  inRecorder([] { EXPECT_EQ(EchoSelection({2000, 50, 40}, CMD_ECHO), 1); });  // echoes of 50 and 25 %
  Bytes expected(10 + 2 * delay, 128);
  std::fill_n(expected.begin(), 10, 228);
  std::fill_n(expected.begin() + delay, 10, 178);
  std::fill_n(expected.begin() + 2 * delay, 10, 153);
  EXPECT_TRUE(currentBytes() == expected);
}

TEST_F(ShapingEffectsTest, EchoDialogKeepsPresetsUntilOk) {
  documentWith(PcmFormat(11025, 1, 16), Samples16(std::vector<std::int16_t>(100, 1000)));
  struct Shown {
    LRESULT preset = -1;
    int delay = -1;
    int decay = -1;
  };
  auto look = [](HWND dialog) {
    return Shown{SendDlgItemMessage(dialog, 107, CB_GETCURSEL, 0, 0), shownNumber(dialog, 102), shownNumber(dialog, 104)};
  };
  Shown moved;
  // A bar moved, then Cancel: the next opening shows Long Echo as before.
  withDialog(CMD_ECHO, "ECHO", [&](HWND dialog) {
    scroll(dialog, 103, SB_LINEDOWN);
    moved = look(dialog);
  }, false);
  EXPECT_EQ(moved.preset, kUserDefinedEcho);
  EXPECT_EQ(moved.decay, 40);
  Shown reopened;
  withDialog(CMD_ECHO, "ECHO", [&](HWND dialog) { reopened = look(dialog); }, false);
  EXPECT_EQ(reopened.preset, 0);
  EXPECT_EQ(reopened.delay, 340);
  EXPECT_EQ(reopened.decay, 39);
  // A bar moved, then OK: User Defined with those values from then on.
  withDialog(CMD_ECHO, "ECHO", [&](HWND dialog) { scroll(dialog, 101, SB_PAGEDOWN); });
  withDialog(CMD_ECHO, "ECHO", [&](HWND dialog) { reopened = look(dialog); }, false);
  EXPECT_EQ(reopened.preset, kUserDefinedEcho);
  EXPECT_EQ(reopened.delay, 840);
  EXPECT_EQ(reopened.decay, 39);
  EXPECT_EQ(currentBytes().size(), 2u * (100u + EchoCount(39, 6) * 11025u * 840u / 1000u));
}

struct ReferenceCase {
  PCMWAVEFORMAT format;
  std::string job;  // effect and parameters for the reference script
  long first;       // -1: no selection
  long last;
  std::function<void(ShapingEffectsTest&)> run;
  bool alsoInFile = false;  // run a second time on a temporary-file buffer
};

// Every case on seeded random loud sound (saturation everywhere; every splice blends), in
// memory (and in a temporary file where the case asks), against the reference script written
// from the formulas.
void expectReference(ShapingEffectsTest& t, const std::vector<ReferenceCase>& cases) {
  if (!px::testing::requireTool("python3")) return;
  const std::string script = px::testing::sourcePath("wavedeck/effects/tests/edit_reference.py").string();
  const std::size_t frames = 17000;
  // Every case's input file and its reference, computed by one run of the script.
  std::vector<Bytes> originals;
  std::string list;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ReferenceCase& c = cases[i];
    originals.push_back(RandomBytes(frames * c.format.wf.nBlockAlign, static_cast<unsigned>(i + 10)));
    const std::string name = "IN" + std::to_string(i) + ".WAV";
    t.writeWave("C:\\SOUNDS\\" + name, c.format, originals.back());
    list += t.hostFile("C:\\SOUNDS\\" + name) + " " + c.job + "," + std::to_string(c.first) + "," +
            std::to_string(c.last) + "," + t.hostPath("reference" + std::to_string(i) + ".raw").string() + "\n";
  }
  std::ofstream(t.hostPath("jobs.txt")) << list;
  ASSERT_EQ(std::system(("python3 " + script + " --batch " + t.hostPath("jobs.txt").string()).c_str()), 0);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ReferenceCase& c = cases[i];
    const Bytes& original = originals[i];
    const Bytes reference = HostFileBytes(t.hostPath("reference" + std::to_string(i) + ".raw"));
    for (bool inFile : {false, true}) {
      if (inFile && !c.alsoInFile) continue;
      SCOPED_TRACE(c.job + " on " + std::to_string(c.format.wf.nChannels) + "x" +
                   std::to_string(c.format.wBitsPerSample) + (inFile ? " in a file" : " in memory"));
      t.documentWith(c.format, original, inFile);
      t.setMarks({0, c.first, c.last});
      c.run(t);
      const Bytes got = t.currentBytes();
      EXPECT_EQ(got.size(), reference.size());
      EXPECT_TRUE(got == reference);
      t.closeWithoutSaving();
    }
  }
}

// Speed or Pitch through its dialog with the bar moved `steps` lines from 0.
std::function<void(ShapingEffectsTest&)> splice(UINT effect, int steps) {
  return [effect, steps](ShapingEffectsTest& t) {
    t.withDialog(effect, effect == CMD_SPEED ? "FASTERSLOWER" : "HIGHERLOWER", [steps](HWND d) {
      for (int i = 0; i < std::abs(steps); ++i) scroll(d, 101, steps < 0 ? SB_LINEUP : SB_LINEDOWN);
    });
  };
}

// 16-bit stereo at 44100 Hz crosses the 16,382-frame blocks and the splice's input blocks.
TEST_F(ShapingEffectsTest, FadePanAndEchoEqualTheReference) {
  auto resonance = [](ShapingEffectsTest& t) { t.command(CMD_RESONANCE); };
  expectReference(*this, {
      {PcmFormat(44100, 2, 16), "fade:0:100", -1, 0, [](ShapingEffectsTest& t) { t.withDialog(CMD_FADE, "FADE", [](HWND) {}); }, true},
      {PcmFormat(22050, 1, 8), "fade:100:0", 5, 16000, [](ShapingEffectsTest& t) {
         t.withDialog(CMD_FADE, "FADE", [](HWND d) { scroll(d, 101, SB_TOP); scroll(d, 103, SB_BOTTOM); });
       }},
      {PcmFormat(22050, 2, 8), "pan:0:100:100:0", 17, 16500, [](ShapingEffectsTest& t) { t.withDialog(CMD_PAN, "PAN", [](HWND) {}); }},
      {PcmFormat(8000, 2, 16), "echo:20:77:30", 1000, 16900, resonance, true},
      {PcmFormat(8000, 1, 16), "echo:20:77:30", -1, 0, resonance},
      {PcmFormat(8000, 2, 8), "echo:20:77:30", 3, 16990, resonance},
      {PcmFormat(8000, 1, 8), "echo:100:44:6", 2, 15000, [](ShapingEffectsTest& t) { t.command(CMD_STADIUM); }},
  });
}

TEST_F(ShapingEffectsTest, SpeedEqualsTheReference) {
  expectReference(*this, {
      {PcmFormat(44100, 2, 16), "speed:-9", -1, 0, splice(CMD_SPEED, -9), true},
      {PcmFormat(22050, 1, 16), "speed:-5", 100, 15000, splice(CMD_SPEED, -5)},
      {PcmFormat(22050, 2, 8), "speed:-1", -1, 0, splice(CMD_SPEED, -1)},
      {PcmFormat(44100, 2, 16), "speed:1", 7, 16900, splice(CMD_SPEED, 1)},
      {PcmFormat(11025, 1, 8), "speed:5", -1, 0, splice(CMD_SPEED, 5)},
      {PcmFormat(44100, 2, 16), "speed:9", -1, 0, splice(CMD_SPEED, 9)},
  });
}

TEST_F(ShapingEffectsTest, PitchEqualsTheReference) {
  expectReference(*this, {
      {PcmFormat(44100, 2, 16), "pitch:9", -1, 0, splice(CMD_PITCH, 9), true},
      {PcmFormat(22050, 2, 8), "pitch:5", 33, 16000, splice(CMD_PITCH, 5)},
      {PcmFormat(22050, 1, 16), "pitch:1", -1, 0, splice(CMD_PITCH, 1)},
      {PcmFormat(44100, 2, 16), "pitch:-1", 500, 16999, splice(CMD_PITCH, -1), true},
      {PcmFormat(11025, 1, 8), "pitch:-5", -1, 0, splice(CMD_PITCH, -5)},
      {PcmFormat(44100, 2, 16), "pitch:-9", -1, 0, splice(CMD_PITCH, -9)},
  });
}

}  // namespace
}  // namespace wavedeck::testing
