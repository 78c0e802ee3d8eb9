// What the view shows and how the mouse works on it, probed on the screen after each action:
// the waveform columns where their peaks map, the inverted band, the red position line and the
// readout, selection by dragging and clicking, and the two animations.
#include "wavedeck/editview/tests/view_fixture.h"

#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/timeformat/time_format.h"
#include "wavedeck/undo/undo.h"

#include <gtest/gtest.h>

#include <vector>

namespace wavedeck::testing {
namespace {

// The colours the probes expect: blue for waveform columns, grey for the background, white between
// a column's two peaks when they differ, and red for the position line.
constexpr COLORREF kBlue = RGB(0, 0, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Each channel is complemented, so grey (192, 192, 192) becomes (63, 63, 63) and blue (0, 0, 128)
// becomes (255, 255, 127).
COLORREF inverted(COLORREF c) { return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)); }

// Full-scale samples that swap sign every frame. The channel index shifts the phase, so in stereo
// frame 0 holds 32767 and -32768 and every column already spans both peaks.
Bytes alternating16(int frames, int channels) {
  std::vector<std::int16_t> values;
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) values.push_back((f + c) % 2 ? -32768 : 32767);
  return Samples16(values);
}

// f * 997 mod 60000 minus 30000 stays within -30000..29999, so the cast never wraps.
Bytes ramp16(int frames) {
  std::vector<std::int16_t> values;
  for (int f = 0; f < frames; ++f) values.push_back(static_cast<std::int16_t>((f * 997) % 60000 - 30000));
  return Samples16(values);
}

class ViewScreenTest : public EditViewTest {
 public:
  // Read inside the recorder. The tests expect 0 once a click has dropped the last undo state.
  int lastUndoCommand() {
    int c = 0;
    inRecorder([&] { c = CurrentUndoState().lastCommand; });
    return c;
  }
  // The pixels of "Pro"'s waveform area and its rims.
  std::vector<COLORREF> waveArea() {
    std::vector<COLORREF> out;
    for (int y = 18; y <= 118; ++y)
      for (int x = 0; x < 324; ++x) out.push_back(viewPixel(x, y));
    return out;
  }
  static COLORREF at(const std::vector<COLORREF>& area, int x, int y) { return area[static_cast<std::size_t>((y - 18) * 324 + x)]; }
};

// Column i is drawn at x 3 + i. In the first case frame 0 (32767) tops out at y 22 and frame 1
// (-32768) bottoms at y 112.
TEST_F(ViewScreenTest, WaveformColumnsSitWhereTheirPeaksMap) {
  startViewRecorder();
  openView();
  struct Probe {
    int x, y;
    COLORREF colour;
  };
  struct Case {
    const char* what;
    PCMWAVEFORMAT format;
    Bytes data;
    long position;
    std::vector<Probe> probes;
  };
  const std::vector<Case> cases = {
      {"16-bit, one frame a column", PcmFormat(22050, 1, 16), alternating16(316, 1), 300,
       {{3, 22, kBlue}, {3, 23, kGrey}, {4, 112, kBlue}, {4, 111, kGrey}}},
      {"16-bit, two frames a column", PcmFormat(22050, 1, 16), alternating16(632, 1), 600,
       {{3, 21, kGrey}, {3, 22, kBlue}, {3, 23, kWhite}, {3, 67, kWhite}, {3, 111, kWhite}, {3, 112, kBlue}, {3, 113, kGrey}}},
      {"16-bit stereo, both channels count", PcmFormat(22050, 2, 16), alternating16(316, 2), 300,
       {{3, 22, kBlue}, {3, 67, kWhite}, {3, 112, kBlue}}},
      {"8-bit 128, 0, 255", PcmFormat(11025, 1, 8), Bytes{128, 0, 255, 128, 128, 128, 128, 128, 128, 128}, 9,
       {{3, 67, kBlue}, {4, 112, kBlue}, {4, 111, kGrey}, {5, 22, kBlue}, {5, 23, kGrey}}},
  };
  // Each position sits far from the probed x 3..5, so its red line at position + 3 covers none of
  // them.
  for (const Case& c : cases) {
    showDocument(c.format, c.data);
    // A selStart of -1 means no selection, so no band is drawn over the probes.
    setMarks({c.position, -1, 0});
    inRecorder([] { RedrawEditViewSelection(); });
    for (const Probe& p : c.probes) EXPECT_EQ(viewPixel(p.x, p.y), p.colour) << c.what << " at " << p.x << ", " << p.y;
  }
}

TEST_F(ViewScreenTest, TheBandIsInvertedOverTheWaveformAndLeavesNoTrace) {
  startViewRecorder();
  openView();
  showDocument(PcmFormat(22050, 1, 16), ramp16(200));
  setMarks({150, -1, 0});
  // The log size marks where this redraw starts, so textsIn sees only text drawn from here on.
  const std::size_t mark = log().entries().size();
  inRecorder([] { RedrawEditViewSelection(); });
  const auto before = waveArea();

  // The position line is red at column + 3, and the readout shows the position in blue.
  for (int y = 20; y <= 115; ++y) EXPECT_EQ(viewPixel(153, y), kRed) << y;
  EXPECT_NE(viewPixel(153, 19), kRed);
  EXPECT_NE(viewPixel(153, 116), kRed);
  std::string position;
  // The expected readout is formatted inside the recorder, then matched against text drawn in pure
  // blue.
  inRecorder([&] { position = FormatSamplePosition(150, 22050); });
  HWND pro = viewState().pro;
  bool readout = false;
  for (const auto& t : textsIn(pro, mark)) readout = readout || (t.text == position && t.colour == RGB(0, 0, 255));
  EXPECT_TRUE(readout) << position;

  // Selection 10..40 should invert x 13..43 and nothing outside it.
  setMarks({150, 10, 40});
  inRecorder([] { RedrawEditViewSelection(); });
  const auto band = waveArea();
  for (int x = 0; x < 324; ++x) {
    for (int y = 18; y <= 118; ++y) {
      // The time ruler lies over the area's last row (y 115).
      const bool inside = x >= 13 && x <= 43 && y >= 20 && y <= 114;
      EXPECT_EQ(at(band, x, y), inside ? inverted(at(before, x, y)) : at(before, x, y)) << x << ", " << y;
    }
  }
  // Clearing the selection must restore every pixel captured before the band, which shows the
  // inversion is undone exactly.
  command(CMD_SELECT_NONE);
  EXPECT_EQ(waveArea(), before);
}

TEST_F(ViewScreenTest, DraggingSelectsFromThePointersFrameAndAClickRemovesTheSelection) {
  startViewRecorder();
  // 100000 frames over 316 columns rounds up to 317 frames a column.
  constexpr long kFrames = 100000;  // 317 frames a column
  openView();
  showDocument(PcmFormat(22050, 1, 16), ramp16(kFrames));
  const auto before = waveArea();
  // The drag runs from x 50 (column 47) back to x 20 (column 17). The selection is 5389..14899,
  // and the position stays at the drag's start.
  dragView(50, 60, 20, 60);
  EXPECT_EQ(currentMarks(), (Marks{47 * 317, 17 * 317, 47 * 317}));
  const auto band = waveArea();
  // x 30 lies inside the band and x 60 outside it.
  EXPECT_EQ(at(band, 30, 40), inverted(at(before, 30, 40)));
  EXPECT_EQ(at(band, 60, 40), at(before, 60, 40));

  // The pause keeps this click from pairing with the drag as a double click.
  advance(1000);
  const std::size_t mark = log().entries().size();
  // x 60 is column 57, so the position becomes 18069 and selStart -1 removes the selection.
  clickView(60, 60);
  EXPECT_EQ(currentMarks(), (Marks{57 * 317, -1, 57 * 317}));
  bool noSelection = false;
  for (const auto& t : textsIn(viewState().selection, mark))
    noSelection = noSelection || (t.text == "No Selection" && t.colour == RGB(0, 0, 255));
  EXPECT_TRUE(noSelection);
  EXPECT_EQ(at(waveArea(), 30, 40), at(before, 30, 40));

  // A double click selects everything, a right click nothing.
  advance(1000);
  // This helper takes screen coordinates, hence the offsets of "Pro" on the screen.
  doubleClick(kProScreenX + 100, kProScreenY + 60);
  EXPECT_EQ(currentMarks().selStart, 0);
  EXPECT_EQ(currentMarks().selEnd, kFrames - 1);
  advance(1000);
  rightClick(kProScreenX + 100, kProScreenY + 60);
  EXPECT_EQ(currentMarks().selStart, -1);
}

TEST_F(ViewScreenTest, ClicksPastTheLastColumnOrBesideTheWaveformAreIgnored) {
  startViewRecorder();
  openView();
  showDocument(PcmFormat(22050, 1, 16), ramp16(100));
  setMarks({5, 10, 20});
  // With one frame a column the 100 columns end at x 102. So x 150 lies past them, x 2 lies before
  // the first, and y 130 lies below the area.
  for (POINT p : {POINT{150, 60}, POINT{2, 60}, POINT{60, 130}}) {
    clickView(p.x, p.y);
    advance(1000);
    EXPECT_EQ(currentMarks(), (Marks{5, 10, 20})) << p.x << ", " << p.y;
  }
}

// A Speed state is dropped by the first click. An Inverse state committed afterwards survives a
// second click.
TEST_F(ViewScreenTest, AClickDropsASpeedUndoStateAndNoOther) {
  startViewRecorder();
  openView();
  showDocument(PcmFormat(22050, 1, 16), ramp16(1000));
  inRecorder([] {
    UndoStep step;
    step.command = CMD_SPEED;
    step.document = currentDocumentIndex();
    step.undoBuffer = CreateWaveBuffer(WaveBufferFormat(currentDocument()->buffer), 5, FALSE);
    CommitUndo(step);
  });
  ASSERT_EQ(lastUndoCommand(), static_cast<int>(CMD_SPEED));
  clickView(40, 60);
  EXPECT_EQ(lastUndoCommand(), 0);
  command(CMD_INVERSE);
  ASSERT_EQ(lastUndoCommand(), static_cast<int>(CMD_INVERSE));
  advance(1000);
  clickView(60, 60);
  EXPECT_EQ(lastUndoCommand(), static_cast<int>(CMD_INVERSE));
}

// 520100 frames at 8000 Hz is 65 s, which the panel reads back as 1:05 once the view has closed.
TEST_F(ViewScreenTest, OpeningAndClosingRunTheirStepsAndIgnoreTheMouseMeanwhile) {
  const PCMWAVEFORMAT format = PcmFormat(8000, 1, 16);
  writeWave("C:\\SOUNDS\\A.WAV", format, ramp16(8000 * 70));
  startViewRecorder();
  ASSERT_GE(openDocument("C:\\SOUNDS\\A.WAV"), 0);
  setMarks({8000 * 65 + 100, -1, 0});
  // This click opens the view. Each 100 ms tick advances openStep, and the seventh tick creates
  // the windows.
  click(30 + 367, 291 + 140);
  EditViewState v = viewState();
  EXPECT_EQ(v.animation, 1);
  for (int step = 1; step <= 6; ++step) {
    advance(100);
    v = viewState();
    EXPECT_EQ(v.openStep, step);
    EXPECT_FALSE(v.open);
  }
  advance(100);
  v = viewState();
  EXPECT_TRUE(v.open);
  EXPECT_EQ(v.animation, 0);
  EXPECT_NE(v.pro, 0);

  // This closes the view. Until the seventh tick it stays open and ignores the mouse.
  clickView(300, 157);
  EXPECT_EQ(viewState().animation, -1);
  const Marks marks = currentMarks();
  clickView(60, 60);  // ignored while the view slides in
  EXPECT_EQ(currentMarks(), marks);
  for (int step = 1; step <= 6; ++step) {
    advance(100);
    EXPECT_TRUE(viewState().open) << step;
  }
  advance(100);
  v = viewState();
  EXPECT_FALSE(v.open);
  EXPECT_EQ(v.animation, 0);
  EXPECT_TRUE(v.stale);
  int minutes = 0, seconds = 0;
  inRecorder([&] {
    minutes = panel().shownMinutes;
    seconds = panel().shownSeconds;
  });
  EXPECT_EQ(minutes, 1);
  EXPECT_EQ(seconds, 5);
}

// The first press marks the play position, at least 5512 frames (a quarter second) into the 300 ms
// played. The second press, 800 ms later, closes the range at least 16537 frames beyond it.
TEST_F(ViewScreenTest, MarkDuringPlayMarksARangeUnlessAnimationIsOff) {
  startViewRecorder();
  openView();
  showDocument(PcmFormat(22050, 1, 16), ramp16(22050 * 3));
  inRecorder([] {
    UndoStep step;
    step.command = CMD_SPEED;
    step.document = currentDocumentIndex();
    step.undoBuffer = CreateWaveBuffer(WaveBufferFormat(currentDocument()->buffer), 5, FALSE);
    CommitUndo(step);
  });
  command(CMD_PLAY);
  advance(300);
  clickView(188, 157);  // Mark, first press
  EXPECT_TRUE(viewState().marking);
  const Marks first = currentMarks();
  EXPECT_EQ(first.selStart, first.selEnd);
  EXPECT_GE(first.selStart, 22050 / 4);
  EXPECT_EQ(lastUndoCommand(), 0) << "marking changes the selection: the Speed state goes";
  advance(800);
  clickView(188, 157);  // second press
  EXPECT_FALSE(viewState().marking);
  const Marks marked = currentMarks();
  EXPECT_EQ(marked.selStart, first.selStart);
  EXPECT_GE(marked.selEnd, first.selStart + 22050 * 3 / 4);
  command(CMD_STOP);
  runUntilIdle();

  // With the animation off the button does nothing.
  inRecorder([] { program().settings.disableAnimation = 1; });
  setMarks({0, -1, 0});
  command(CMD_PLAY);
  advance(300);
  clickView(188, 157);
  EXPECT_FALSE(viewState().marking);
  EXPECT_EQ(currentMarks().selStart, -1);
  command(CMD_STOP);
}

TEST_F(ViewScreenTest, ADocumentTheViewCannotShowIsRefusedAndTheViewStaysClosed) {
  // 24-bit mono (300 bytes, 100 frames) and 16-bit with three channels (900 bytes, 150 frames) are
  // both formats the view refuses.
  for (WORD bits : {WORD{24}, WORD{16}}) {
    const WORD channels = bits == 24 ? 1 : 3;
    writeWave("C:\\SOUNDS\\ODD.WAV", PcmFormat(8000, channels, bits), Bytes(static_cast<std::size_t>(3 * 100 * channels), 0));
    startViewRecorder();
    ASSERT_GE(openDocument("C:\\SOUNDS\\ODD.WAV"), 0);
    px::testing::ModalScript script;
    script.answerBox("supports only", IDOK);
    click(30 + 367, 291 + 140);
    advance(1000);
    EXPECT_EQ(boxesWithText(2066), 1) << bits;
    EXPECT_FALSE(viewState().open);
    EXPECT_EQ(viewState().animation, 0);
    // The fixture is restarted so the second file opens with fresh state.
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace wavedeck::testing
