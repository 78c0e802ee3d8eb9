// The front panel in a running program: painting, digits, meter, lamps, mouse, drag, timers
// and the File popup's Window submenu.
#include "wavedeck/timeformat/time_format.h"
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/panel/tests/panel_fixture.h"

#include "faderlib/faderlib.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/strings.h"
#include "platform/testing/modal.h"
#include "platform/user/menus/menus.h"
#include "platform/user/paint.h"
#include "wavedeck/app/iac.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/panel/panel_art.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/transport/midi.h"
#include "wavedeck/transport/playback.h"
#include "platform/mmsystem/wave.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

namespace wavedeck::testing {
namespace {

// The lit segment colour; the art's unlit segments are a darker green.
constexpr COLORREF kLit = RGB(0, 255, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// Segment probe points of the digit geometry, a to g.
constexpr POINT kProbes[7] = {{8, 2}, {13, 7}, {13, 18}, {8, 23}, {2, 18}, {2, 7}, {8, 12}};
// Lit segments of each digit in the usual seven-segment letters: a top, b and c right, d bottom, e
// and f left, g middle, matching the probe order.
constexpr const char* kDigitSegments[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};

// The digit shown in a time field, read by its segment probes; -1 when none matches.
int digitAt(int field) {
  const RECT& f = kPanelFieldRects[field];
  std::string lit;
  // Letters are appended in order a to g, so each table entry is written in that order too.
  for (int s = 0; s < 7; ++s)
    if (PanelTest::pixel(f.left + kProbes[s].x, f.top + kProbes[s].y) == kLit) lit += static_cast<char>('a' + s);
  // Partly drawn or painted-over digits match no entry and give -1.
  for (int d = 0; d < 10; ++d)
    if (lit == kDigitSegments[d]) return d;
  return -1;
}

std::string shownTime() {
  std::string text;
  for (int field = 0; field < 4; ++field) {
    const int d = digitAt(field);
    text += d < 0 ? '?' : static_cast<char>('0' + d);
    // Fields 0 and 1 hold the minutes and fields 2 and 3 the seconds.
    if (field == 1) text += ':';
  }
  return text;
}

// A pixel of the panel's own art (each picture drawn once).
COLORREF artPixel(int id, int x, int y) {
  // Static, so the cache lasts across tests.
  static std::map<int, px::gdi::Surface> pictures;
  auto it = pictures.find(id);
  if (it == pictures.end()) it = pictures.emplace(id, panelPicture(id)).first;
  // Converted to a COLORREF so it compares directly with screen pixels.
  return px::gdi::colorFromPixel(it->second.at(x, y));
}

void fillClient(const RECT& r, COLORREF colour) {
  HDC dc = GetDC(PanelTest::window());
  HBRUSH brush = CreateSolidBrush(colour);
  // Panel rectangles are inclusive while FillRect leaves out the right and bottom edges, hence +
  // 1.
  RECT area = {r.left, r.top, r.right + 1, r.bottom + 1};
  FillRect(dc, &area, brush);
  DeleteObject(brush);
  ReleaseDC(PanelTest::window(), dc);
}

// --- Painting ------------------------------------------------------------------------------

TEST_F(PanelTest, PressedButtonsShowTheirImagesExactlyOverTheirRectangles) {
  asRecorder([] {
    for (int button = 0; button < kPressableButtonCount; ++button) {
      SCOPED_TRACE(button);
      // Only the button under test is pressed, so no other button's picture lands in its
      // rectangle.
      panel().buttonState.fill(BUTTON_RELEASED);
      panel().buttonState[button] = BUTTON_PRESSED;
      repaint();
      const RECT& r = kPanelButtonRects[button];
      int differing = 0;
      // Pressed pictures are numbered from kPanelBitmapFirstId in button order and drawn at the
      // rectangle's corner.
      for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x)
          if (pixel(x, y) != artPixel(kPanelBitmapFirstId + button, x - r.left, y - r.top)) ++differing;
      EXPECT_EQ(differing, 0);
      // The pressed picture differs from the released one the background shows.
      int changed = 0;
      for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x)
          if (pixel(x, y) != artPixel(1023, x, y)) ++changed;
      // Without this, a pressed picture equal to the background would pass the first check
      // trivially.
      EXPECT_GT(changed, 0);
      // The volume buttons light the volume lamp while held.
      const bool volume = button == BTN_VOLUME_UP || button == BTN_VOLUME_DOWN;
      EXPECT_EQ(pixel(kVolumeLampAt.x + 5, kVolumeLampAt.y + 8),
                volume ? artPixel(1033, 5, 8) : artPixel(1023, kVolumeLampAt.x + 5, kVolumeLampAt.y + 8));
    }
    panel().buttonState.fill(BUTTON_RELEASED);
    repaint();
    // Releasing all buttons puts the background's lamp back.
    EXPECT_EQ(pixel(kVolumeLampAt.x + 5, kVolumeLampAt.y + 8), artPixel(1023, kVolumeLampAt.x + 5, kVolumeLampAt.y + 8));
  });
}

TEST_F(PanelTest, PlayAndRecordLightWhileTheyRunAndTheLampShowsTheState) {
  asRecorder([] {
    const RECT& play = kPanelButtonRects[BTN_PLAY];
    const RECT& record = kPanelButtonRects[BTN_RECORD];
    const RECT& lamp = kPanelFieldRects[FIELD_STATE_LAMP];
    const POINT playCentre = {(play.left + play.right) / 2, (play.top + play.bottom) / 2};
    const POINT recordCentre = {(record.left + record.right) / 2, (record.top + record.bottom) / 2};
    struct Case {
      BOOL playing, paused, recording;
      int lampId;  // 0: the background's unlit lamp
      bool playLit, recordLit;
    };
    // Paused play shows its own lamp and leaves Play unlit; only recording lights Record.
    const Case cases[] = {
        {FALSE, FALSE, FALSE, 0, false, false},
        {TRUE, FALSE, FALSE, 1027, true, false},
        {TRUE, TRUE, FALSE, 1028, false, false},
        {FALSE, FALSE, TRUE, 1029, false, true},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.lampId);
      program().playing = c.playing;
      program().paused = c.paused;
      program().recording = c.recording;
      repaint();
      const COLORREF lampPixel = pixel(lamp.left + 6, lamp.top + 6);
      EXPECT_EQ(lampPixel, c.lampId ? artPixel(c.lampId, 6, 6) : artPixel(1023, lamp.left + 6, lamp.top + 6));
      // The centre pixel is the lit colour only when the button's lit picture is drawn.
      EXPECT_EQ(pixel(playCentre.x, playCentre.y) == kLit, c.playLit);
      EXPECT_EQ(pixel(playCentre.x, playCentre.y),
                c.playLit ? artPixel(1021, playCentre.x - play.left, playCentre.y - play.top) : artPixel(1023, playCentre.x, playCentre.y));
      EXPECT_EQ(pixel(recordCentre.x, recordCentre.y),
                c.recordLit ? artPixel(1022, recordCentre.x - record.left, recordCentre.y - record.top)
                            : artPixel(1023, recordCentre.x, recordCentre.y));
    }
    // The state flags are program-wide, so they are put back at rest.
    program().playing = program().paused = program().recording = FALSE;
  });
}

TEST_F(PanelTest, TheDigitsShowTheTimeAndATickRedrawsOnlyTheDigitThatChanged) {
  asRecorder([] {
    EXPECT_EQ(shownTime(), "00:00");
    // Setting the remembered digits directly and repainting shows them without a tick.
    panel().shownMinutes = 1;
    panel().shownSeconds = 7;
    repaint();
    EXPECT_EQ(shownTime(), "01:07");
    // Paint over all four digits; the next second brings back only the last one.
    for (int field = 0; field < 4; ++field) fillClient(kPanelFieldRects[field], kMagenta);
    // 68 s is 01:08, which differs from 01:07 only in the last digit, so the three other fields
    // keep their magenta.
    ShowPanelTime(window(), 68);
    EXPECT_EQ(digitAt(FIELD_SECONDS_UNITS), 8);
    for (int field = 0; field < 3; ++field) EXPECT_EQ(pixel(kPanelFieldRects[field].left + 8, kPanelFieldRects[field].top + 12), kMagenta);
    // 09:59 -> 10:00 changes all four.
    ShowPanelTime(window(), 599);
    // 599 s is 09:59 and 600 s is 10:00: every digit changes, so all four are redrawn.
    ShowPanelTime(window(), 600);
    EXPECT_EQ(shownTime(), "10:00");
  });
}

TEST_F(PanelTest, TitleAndInformationOfAWaveDocument) {
  asRecorder([] {
    newWave(2, 22050, 16);
    repaint();
    // The kind icon of a wave document; its meter scale.
    const RECT& icon = kPanelFieldRects[FIELD_KIND_ICON];
    EXPECT_EQ(pixel(icon.left, icon.top), artPixel(1025, 0, 0));
    const RECT& scale = kPanelFieldRects[FIELD_METER_SCALE];
    int scaleMatches = 0;
    for (int y = 0; y < kMeterScaleHeight; ++y)
      for (int x = 0; x < kMeterScaleWidth; ++x) scaleMatches += pixel(scale.left + x, scale.top + y) == artPixel(1031, x, y);
    EXPECT_EQ(scaleMatches, kMeterScaleWidth * kMeterScaleHeight);
    // A mono 8-bit document of 8000 Hz and 12,345 frames: 1.543 seconds.
    newWave(1, 8000, 8);
    Document* doc = currentDocument();
    const UINT buffer = CreateWaveBuffer(WaveBufferFormat(doc->buffer), 12345, FALSE);
    FreeWaveBuffer(doc->buffer);
    // Swaps in a buffer of 12,345 frames; the old one is freed first so the document holds one
    // buffer.
    doc->buffer = static_cast<WORD>(buffer);
    repaint();
  });
  // Runs after the program ends: the drawn texts are read back from the event log.
  auto drawn = [this](const std::string& text) {
    return log().matching("text", [&](const px::LogEntry& e) { return e["text"] == text; });
  };
  // The log shows the text with its tabs expanded.
  const auto information = drawn("22.050 kHz      16-bit  Stereo  00:00.000");
  ASSERT_FALSE(information.empty());
  EXPECT_EQ(information.front().number("color"), static_cast<long long>(RGB(0, 255, 0)));
  EXPECT_EQ(information.front()["face"], "Helv");
  EXPECT_FALSE(drawn(" 8.000 kHz      8-bit   Mono    00:01.543").empty());
  // The title logged is the first document's, drawn by the first repaint.
  const auto title = drawn("UNTITLED - 1");
  ASSERT_FALSE(title.empty());
  EXPECT_EQ(title.front().number("color"), static_cast<long long>(RGB(0, 255, 255)));
}

// --- Meter ---------------------------------------------------------------------------------

TEST_F(PanelTest, MeterLevelsAndWidths) {
  struct Case {
    int level;
    int width;
  };
  // -32,768 becomes 32,768 in int: / 256 = 128, / 4 = 32, held at 31, the full 144-pixel width.
  EXPECT_EQ(MeterLevel16(-32768), 31);
  EXPECT_EQ(kMeterWidths[MeterLevel16(-32768)], 144);
  // Both 8-bit extremes reach the top level: 0 and 255 lie 128 and 127 from centre, 32 and 31
  // after / 4.
  EXPECT_EQ(kMeterWidths[MeterLevel8(0)], 144);
  EXPECT_EQ(kMeterWidths[MeterLevel8(255)], 144);
  EXPECT_EQ(MeterLevel16(1024), 1);
  // Level 1 lights one 6-pixel cell; 1,023 falls short by one and stays at level 0.
  EXPECT_EQ(kMeterWidths[MeterLevel16(1024)], 6);
  EXPECT_EQ(MeterLevel16(1023), 0);
  EXPECT_EQ(MeterLevel8(128), 0);
  EXPECT_EQ(MeterLevel8(132), 1);
  EXPECT_EQ(MeterLevel16(32767), 31);
}

TEST_F(PanelTest, TheMeterCopiesOnlyTheColumnsBetweenTheOldAndTheNewWidth) {
  asRecorder([] {
    const RECT& left = kPanelFieldRects[FIELD_LEFT_METER];
    const RECT& right = kPanelFieldRects[FIELD_RIGHT_METER];
    newWave(1, 11025, 8);
    repaint();
    auto litAt = [](const RECT& f, int x) { return pixel(f.left + x, f.top + 6) == artPixel(1032, x, 6); };
    // Left at full width, right at one cell.
    DrawLevelMeter(window(), 144, 6, FALSE);
    EXPECT_TRUE(litAt(left, 140));
    EXPECT_TRUE(litAt(right, 2));
    EXPECT_FALSE(litAt(right, 8));
    // Mark a column that must not be touched by the next change (144 -> 30 only clears 30..143).
    fillClient(RECT{left.left + 3, left.top + 6, left.left + 3, left.top + 6}, kMagenta);
    DrawLevelMeter(window(), 30, 6, FALSE);
    EXPECT_FALSE(litAt(left, 140));
    EXPECT_EQ(pixel(left.left + 3, left.top + 6), kMagenta);
    // Columns from 30 on show the unlit strip again.
    EXPECT_EQ(pixel(left.left + 31, left.top + 6), artPixel(1030, 31, 6));
    // Reset only remembers.
    DrawLevelMeter(window(), 0, 0, TRUE);
    EXPECT_EQ(panel().leftWidth, 0);
    // Column 12 is still drawn lit, so the reset drew nothing.
    EXPECT_EQ(pixel(left.left + 12, left.top + 6), artPixel(1032, 12, 6));
  });
}

// --- Timer ---------------------------------------------------------------------------------

TEST_F(PanelTest, DisplayTimerPeriodsByDataRate) {
  asRecorder([] {
    struct Case {
      WORD channels;
      DWORD rate;
      WORD bits;
      UINT period;
    };
    // Byte rates 22,050 and 22,051 lie on either side of the first limit, 88,200 and 88,201 on
    // either side of the second.
    const Case cases[] = {
        {1, 22050, 8, 66}, {1, 22051, 8, 100}, {2, 22050, 16, 100}, {1, 88201, 8, 200}, {2, 44100, 16, 200},
    };
    for (const Case& c : cases) {
      newWave(c.channels, c.rate, c.bits);
      // The streamed value is the byte rate, to read a failure by.
      EXPECT_EQ(DisplayTimerPeriod(), c.period) << c.rate * c.channels * c.bits / 8;
    }
    // 88,200 bytes a second exactly.
    newWave(1, 44100, 16);
    EXPECT_EQ(DisplayTimerPeriod(), 100u);
    ASSERT_TRUE(NewDocument(DOC_MIDI, FALSE, "C:\\SONG.MID"));
    // MIDI ignores the rate and takes its own period.
    EXPECT_EQ(DisplayTimerPeriod(), 333u);
  });
}

TEST_F(PanelTest, ConvertMmTimeInEveryUnitWithoutOverflowOrDivisionByZero) {
  asRecorder([] {
    long seconds = -1, samples = -1;
    MMTIME t;
    t.wType = TIME_MS;
    t.u.ms = 1000;
    // The outputs are still written; only the result tells the caller there was no format.
    EXPECT_FALSE(ConvertMmTime(t, &seconds, &samples));  // no document: nothing to convert by
    newWave(2, 44100, 16);
    t.u.ms = 3'000'000;  // 3,000,000 x 44,100 passes 32 bits
    ASSERT_TRUE(ConvertMmTime(t, &seconds, &samples));
    EXPECT_EQ(seconds, 3000);
    EXPECT_EQ(samples, 132'300'000);
    t.wType = TIME_BYTES;
    // 176,400 bytes a second and 4-byte frames, for 2 x 16 bits at 44,100 Hz.
    t.u.cb = 1'764'000;
    ConvertMmTime(t, &seconds, &samples);
    EXPECT_EQ(seconds, 10);
    EXPECT_EQ(samples, 441'000);
    t.wType = TIME_SMPTE;
    t.u.smpte.hour = 1;
    t.u.smpte.min = 2;
    t.u.smpte.sec = 3;
    ConvertMmTime(t, &seconds, &samples);
    EXPECT_EQ(seconds, 3723);
    EXPECT_EQ(samples, 3723L * 44100);
    t.wType = TIME_SAMPLES;
    // 88,200 samples at 44,100 Hz is exactly 2 s.
    t.u.sample = 88200;
    ConvertMmTime(t, &seconds, &samples);
    EXPECT_EQ(seconds, 2);
    EXPECT_EQ(samples, 88200);
    // A format with no byte rate gives position 0.
    newWave(1, 0, 8);
    t.wType = TIME_BYTES;
    t.u.cb = 5000;
    ConvertMmTime(t, &seconds, &samples);
    EXPECT_EQ(seconds, 0);
    // The union still holds 5000, now read as samples, and the zero rate again gives 0 s.
    t.wType = TIME_SAMPLES;
    ConvertMmTime(t, &seconds, &samples);
    EXPECT_EQ(seconds, 0);
  });
}

TEST_F(PanelTest, AnEmptyMidiDocumentDrawsAnEmptyBar) {
  asRecorder([] {
    ASSERT_TRUE(NewDocument(DOC_MIDI, FALSE, "C:\\EMPTY.MID"));
    // A length of 0 must not divide: the frame is drawn but no bar.
    midi().length = 0;
    midi().drawnPosition = 5000;
    program().playing = TRUE;
    repaint();
    const RECT& f = kPanelFieldRects[FIELD_MIDI_PROGRESS];
    EXPECT_EQ(pixel(f.left, f.top), RGB(0, 255, 255));         // the frame
    EXPECT_EQ(pixel(f.left + 5, f.top + 7), RGB(0, 0, 0));     // no bar
    // A long position in a short song stops at 122 pixels.
    midi().length = 1000;
    // A position far past the length is held to the full bar, columns 0 to 122.
    midi().drawnPosition = 4'000'000'000u;
    repaint();
    EXPECT_EQ(pixel(f.left + 122, f.top + 7), RGB(0, 255, 255));
    EXPECT_EQ(pixel(f.left + 123, f.top + 7), RGB(0, 0, 0));
    program().playing = FALSE;
  });
}

// --- Mouse ---------------------------------------------------------------------------------

TEST_F(PanelTest, HitTestingTakesTheFirstMatchingButton) {
  struct Case {
    POINT point;
    int element;
  };
  // Neighbouring points straddle rectangle edges, so the expected buttons pin down the inclusive
  // edges and which button wins where two meet.
  const Case cases[] = {
      {{486, 125}, BTN_STOP},     {{523, 110}, BTN_FORWARD}, {{488, 110}, BTN_PAUSE},   {{524, 110}, BTN_FORWARD},
      {{456, 130}, BTN_STOP},     {{487, 130}, BTN_STOP},    {{412, 122}, BTN_PAUSE},   {{412, 123}, BTN_RECORD},
      {{540, 68}, BTN_VOLUME_UP}, {{30, 20}, BTN_SYSTEM_POPUP}, {{360, 140}, BTN_EDIT_VIEW}, {{200, 170}, PANEL_BACKGROUND},
      {{559, 130}, PANEL_BACKGROUND},
  };
  for (const Case& c : cases) EXPECT_EQ(PanelHitTest(c.point), c.element) << c.point.x << "," << c.point.y;
}

TEST_F(PanelTest, ButtonsSendTheirCommands) {
  asRecorder([] {
    mouse(WM_LBUTTONDOWN, 470, 140);  // Stop
    // Pressing shows the button down at once; release brings it up.
    EXPECT_EQ(panel().buttonState[BTN_STOP], BUTTON_PRESSED);
    mouse(WM_LBUTTONUP, 470, 140, 0);
    EXPECT_EQ(panel().buttonState[BTN_STOP], BUTTON_RELEASED);
    program().recording = TRUE;
    mouse(WM_LBUTTONDOWN, 470, 140);
    mouse(WM_LBUTTONUP, 470, 140, 0);
    program().recording = FALSE;
    // Pause only while playing.
    mouse(WM_LBUTTONDOWN, 430, 110);
    mouse(WM_LBUTTONUP, 430, 110, 0);
    program().playing = TRUE;
    mouse(WM_LBUTTONDOWN, 430, 110);
    mouse(WM_LBUTTONUP, 430, 110, 0);
    program().playing = FALSE;
    // Exit acts on release.
    mouse(WM_LBUTTONDOWN, 30, 140);
    // Pause while not playing added nothing, and the Exit press has sent nothing yet.
    EXPECT_EQ(commands(), (std::vector<WPARAM>{102, 107, 103}));
    mouse(WM_LBUTTONUP, 30, 140, 0);
    EXPECT_EQ(commands(), (std::vector<WPARAM>{102, 107, 103, 1060}));
  });
}

TEST_F(PanelTest, PlayWithNoDocumentRunsOpenAndTheButtonComesBackUp) {
  asRecorder([] {
    mouse(WM_LBUTTONDOWN, 520, 140);
    // The test's window procedure only records commands, so Open never opens anything and Play is
    // not sent.
    EXPECT_EQ(commands(), (std::vector<WPARAM>{1020}));  // Open, cancelled: no Play
    EXPECT_EQ(panel().buttonState[BTN_PLAY], BUTTON_PRESSED);
    // The release is posted rather than done in the click, so it waits for the queue to be pumped.
    pump();  // the posted release
    EXPECT_EQ(panel().buttonState[BTN_PLAY], BUTTON_RELEASED);
    newWave(1, 11025, 8);
    mouse(WM_LBUTTONDOWN, 520, 140);
    pump();
    // With a document, the press sends Play directly.
    EXPECT_EQ(commands(), (std::vector<WPARAM>{1020, 101}));
    // Record that did not start is released again.
    mouse(WM_LBUTTONDOWN, 430, 140);
    pump();
    EXPECT_EQ(commands().back(), 106u);
    // Record never starts here because commands are only recorded, so the posted release brings
    // the button back up.
    EXPECT_EQ(panel().buttonState[BTN_RECORD], BUTTON_RELEASED);
  });
}

TEST_F(PanelTest, ADragMovesTheWindowOnceTheThresholdIsReached) {
  asRecorder([] {
    RECT before, after;
    GetWindowRect(window(), &before);
    mouse(WM_LBUTTONDOWN, 200, 170);
    // A move of (3, 0) stays below the drag threshold, and the release leaves the window where it
    // was.
    mouse(WM_MOUSEMOVE, 203, 170);
    EXPECT_FALSE(panel().dragging);
    mouse(WM_LBUTTONUP, 203, 170, 0);
    GetWindowRect(window(), &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);

    mouse(WM_LBUTTONDOWN, 200, 170);
    // (3, 1) reaches it: the focus rectangle follows the mouse offset in screen coordinates.
    mouse(WM_MOUSEMOVE, 203, 171);
    EXPECT_TRUE(panel().dragging);
    EXPECT_TRUE(panel().focusShown);
    EXPECT_EQ(panel().focusRect.left, before.left + 3);
    EXPECT_EQ(panel().focusRect.top, before.top + 1);
    mouse(WM_LBUTTONUP, 203, 171, 0);
    GetWindowRect(window(), &after);
    EXPECT_EQ(after.left, before.left + 3);
    // The release moves the window by that same offset, keeps its size, hides the focus rectangle
    // and sends no command.
    EXPECT_EQ(after.top, before.top + 1);
    EXPECT_EQ(after.right - after.left, kPanelWidth);
    EXPECT_EQ(after.bottom - after.top, kPanelHeight);
    EXPECT_FALSE(panel().focusShown);
    EXPECT_TRUE(commands().empty());
    // A double click on the background minimises.
    mouse(WM_LBUTTONDBLCLK, 200, 170);
    EXPECT_EQ(sysCommands(), (std::vector<WPARAM>{SC_MINIMIZE}));
  });
}

TEST_F(PanelTest, HostedTheSystemButtonsPlaceDragsAndTheHostIsTold) {
  asRecorder([] {
    makeHost();
    mouse(WM_LBUTTONDOWN, 30, 20);
    // Hosted, the system button's place counts as background, so a press there starts a drag
    // instead.
    EXPECT_EQ(panel().pressed, PANEL_BACKGROUND);
    mouse(WM_MOUSEMOVE, 34, 20);
    mouse(WM_MOUSEMOVE, 40, 25);
    // The first move begins the drag at the point it reached; later moves and the release are
    // passed to the host too.
    mouse(WM_LBUTTONUP, 41, 26, 0);
    mouse(WM_LBUTTONDBLCLK, 30, 20);
    pump();
    const std::vector<std::pair<WPARAM, LPARAM>> expected = {
        {IAC_DRAGBEGIN, PackIacPoint(34, 20)},
        {IAC_DRAGMOVE, PackIacPoint(40, 25)},
        {IAC_DRAGEND, PackIacPoint(41, 26)},
        {IAC_MINIMIZE, 0},
    };
    EXPECT_EQ(hostMessages(), expected);
    // Packing puts x in the high word and y in the low word.
    EXPECT_EQ(PackIacPoint(34, 20), static_cast<LPARAM>((34u << 16) | 20u));
    // The host is told to minimise instead of the window getting SC_MINIMIZE.
    EXPECT_TRUE(sysCommands().empty());
    // The system button is not drawn when hosted: the place shows plain surface.
    repaint();
    // (30, 62) lies in the background's plain grey area, the colour the hosted panel shows where
    // the button would be.
    EXPECT_EQ(pixel(30, 20), artPixel(1023, 30, 62));
  });
}

TEST_F(PanelTest, AHeldVolumeButtonRepeatsOnEveryTimerTick) {
  asRecorder([] {
    MIXINIT();
    auto left = [] {
      DWORD v = 0;
      // Reads back the wave channel's volume and keeps its high word.
      MIXGETVOLUME(MIXCH_WAVE, &v);
      return static_cast<int>(HIWORD(static_cast<LPARAM>(v)));
    };
    MIXSETVOLUME(MIXCH_WAVE, MAKELONG(60000, 60000));
    mouse(WM_LBUTTONDOWN, 490, 68);  // volume down: one step at once
    // The press itself makes one step of 4,681 and starts the display timer for the repeat.
    EXPECT_EQ(left(), 60000 - 4681);
    EXPECT_TRUE(program().displayTimer);
    pumpFor(1010);  // idle: every 250 ms
    // Idle, the timer runs every 250 ms: ticks at 250, 500, 750 and 1000 add four steps, five in
    // all.
    EXPECT_EQ(left(), 60000 - 5 * 4681);
    mouse(WM_LBUTTONUP, 490, 68, 0);
    EXPECT_FALSE(program().displayTimer);
    pumpFor(500);
    // After the release the timer is gone and the volume holds.
    EXPECT_EQ(left(), 60000 - 5 * 4681);

    // While playing the display timer's rate (66 ms at 22,050 bytes a second) repeats it.
    newWave(1, 22050, 8);
    MIXSETVOLUME(MIXCH_WAVE, MAKELONG(10000, 10000));
    program().playing = TRUE;
    StartDisplayTimer(window());
    mouse(WM_LBUTTONDOWN, 540, 68);  // volume up
    pumpFor(340);
    mouse(WM_LBUTTONUP, 540, 68, 0);
    // Ticks every 66 ms over 340 ms give five steps after the press's one: 10,000 + 6 x 4,681.
    EXPECT_EQ(left(), 10000 + 6 * 4681);
    EXPECT_TRUE(program().displayTimer);  // still needed for the display
    program().playing = FALSE;
    StopDisplayTimer(window());
  });
}

// --- Popups --------------------------------------------------------------------------------

std::string itemText(HMENU menu, UINT position) {
  char text[300] = {};
  GetMenuString(menu, position, text, sizeof text, MF_BYPOSITION);
  // Reads by position; an item without text gives an empty string.
  return text;
}

TEST_F(PanelTest, WindowSubmenuWithTwelveDocumentsShowsTheCurrentTwelfthAsEntryNine) {
  asRecorder([] {
    // Each new document becomes current, so the twelfth is current at the end.
    for (int i = 0; i < 12; ++i) newWave(1, 11025, 8);
    HMENU menu = LoadMenu(program().instance, MAKEINTRESOURCE(kFilePopupMenuId));
    HMENU popup = GetSubMenu(menu, 0);
    const int before = GetMenuItemCount(popup);
    // Adds one item, the Window submenu, at the end of the popup.
    BuildPanelFileMenu(popup);
    ASSERT_EQ(GetMenuItemCount(popup), before + 1);
    EXPECT_EQ(itemText(popup, before), "Window");
    HMENU windows = GetSubMenu(popup, before);
    ASSERT_EQ(GetMenuItemCount(windows), 10);
    for (int k = 0; k < 8; ++k) {
      // The first eight documents fill entries 1 to 8 with consecutive ids from 5101.
      EXPECT_EQ(GetMenuItemID(windows, k), 5101u + k);
      EXPECT_EQ(itemText(windows, k), "&" + std::to_string(k + 1) + " UNTITLED - " + std::to_string(k + 1));
      EXPECT_FALSE(GetMenuState(windows, k, MF_BYPOSITION) & MF_CHECKED);
    }
    EXPECT_EQ(GetMenuItemID(windows, 8), 5109u);
    // The current twelfth document takes the ninth entry with the next id and a check mark.
    EXPECT_EQ(itemText(windows, 8), "&9 UNTITLED - 12");
    EXPECT_TRUE(GetMenuState(windows, 8, MF_BYPOSITION) & MF_CHECKED);
    // The last entry leads to the remaining documents.
    EXPECT_EQ(GetMenuItemID(windows, 9), 1072u);
    EXPECT_EQ(itemText(windows, 9), "&More Files...");
    DestroyMenu(menu);
  });
}

TEST_F(PanelTest, FilePopupGreysWhatTheDocumentCannotDo) {
  asRecorder([] {
    auto greyed = [](HMENU popup) {
      std::vector<UINT> ids;
      for (UINT id : {1010u, 1020u, 1030u, 1031u, 1040u, 1050u, 1076u, 1073u, 2030u})
        if (GetMenuState(popup, id, MF_BYCOMMAND) & MF_GRAYED) ids.push_back(id);
      return ids;
    };
    HMENU menu = LoadMenu(program().instance, MAKEINTRESOURCE(kFilePopupMenuId));
    HMENU popup = GetSubMenu(menu, 0);
    const int items = GetMenuItemCount(popup);
    BuildPanelFileMenu(popup);
    // With no document, every id in this list but 1010, 1020 and 1073 is greyed.
    EXPECT_EQ(greyed(popup), (std::vector<UINT>{1030, 1031, 1040, 1050, 1076, 2030}));
    EXPECT_EQ(GetMenuItemCount(popup), items);  // no Window submenu without documents
    DestroyMenu(menu);

    ASSERT_TRUE(NewDocument(DOC_MIDI, FALSE, "C:\\SONG.MID"));
    menu = LoadMenu(program().instance, MAKEINTRESOURCE(kFilePopupMenuId));
    popup = GetSubMenu(menu, 0);
    BuildPanelFileMenu(popup);
    // A MIDI document enables 1030, 1031 and 1076 but leaves 1040, 1050 and 2030 greyed.
    EXPECT_EQ(greyed(popup), (std::vector<UINT>{1040, 1050, 2030}));
    DestroyMenu(menu);
  });
}

}  // namespace
}  // namespace wavedeck::testing

namespace wavedeck::testing {
namespace {

// A memory buffer of 8-bit mono frames, all of one value after `quietFrames` of silence,
// playing on wave output device 0 from frame `from`; the program's state says so as playback
// would.
class DevicePlayback {
 public:
  DevicePlayback(DWORD rate, DWORD frames, BYTE value, LONG from, DWORD quietFrames = 0) {
    PCMWAVEFORMAT format{};
    format.wf.nChannels = 1;
    format.wf.nSamplesPerSec = rate;
    format.wf.nAvgBytesPerSec = rate;
    format.wf.nBlockAlign = 1;
    format.wBitsPerSample = 8;
    EXPECT_TRUE(NewWaveDocument(format));
    Document* doc = currentDocument();
    buffer_ = static_cast<WORD>(CreateWaveBuffer(format, frames, FALSE));
    EXPECT_NE(buffer_, 0);
    EXPECT_EQ(WaveBufferStorage(buffer_), StorageKind::Memory);
    EXPECT_TRUE(OpenWaveBuffer(buffer_));
    std::vector<BYTE> data(frames, value);
    // The first quietFrames frames are silence at 128, held to the buffer length.
    std::fill_n(data.begin(), std::min(quietFrames, frames), BYTE{128});
    WriteFramesAt(buffer_, 0, frames, data.data());
    FreeWaveBuffer(doc->buffer);
    doc->buffer = buffer_;
    // The panel takes the start from doc.position, as a playback without a range does.
    doc->position = from;
    EXPECT_EQ(waveOutOpen(&device_, 0, &format.wf, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    // One-byte frames make the frame offset the byte offset; the header covers from `from` to the
    // end.
    header_.lpData = reinterpret_cast<LPSTR>(WaveBufferAt(buffer_)->base + from);
    header_.dwBufferLength = frames - static_cast<DWORD>(from);
    waveOutPrepareHeader(device_, &header_, sizeof header_);
    waveOutWrite(device_, &header_, sizeof header_);
    // These are the fields readMeterFrame and waveTick read during the tick.
    playback().device = device_;
    playback().buffer = buffer_;
    playback().fileBuffer = FALSE;
    playback().range = FALSE;
    program().playing = TRUE;
  }
  ~DevicePlayback() {
    program().playing = FALSE;
    // Reset returns the header from the device before it is unprepared.
    waveOutReset(device_);
    waveOutUnprepareHeader(device_, &header_, sizeof header_);
    waveOutClose(device_);
    playback().device = 0;
    CloseWaveBuffer(buffer_);
  }

 private:
  WORD buffer_ = 0;
  HWAVEOUT device_ = 0;
  WAVEHDR header_{};
};

TEST_F(PanelTest, TheDisplayTimerShowsThePlayedTimeAndTheLevelAtThePlayPoint) {
  asRecorder([] {
    constexpr DWORD kRate = 8000;
    // Starts 67 s into 70 s of full-scale frames at 8,000 Hz.
    DevicePlayback play(kRate, 70 * kRate, 0, 67 * kRate);  // 8-bit 0: the top level
    panel().shownMinutes = 1;
    panel().shownSeconds = 7;
    repaint();
    EXPECT_EQ(shownTime(), "01:07");
    StartDisplayTimer(window());
    // 8,000 bytes a second lies under the first limit.
    EXPECT_EQ(DisplayTimerPeriod(), 66u);
    pumpFor(1100);
    // About a second of play adds 1 s to the 67 s before the start.
    EXPECT_EQ(shownTime(), "01:08");
    EXPECT_EQ(panel().leftWidth, 144);
    EXPECT_EQ(panel().rightWidth, 144);  // mono shows its channel on both meters
    const RECT& right = kPanelFieldRects[FIELD_RIGHT_METER];
    // Column 140 of the right meter lies in the red cells.
    EXPECT_EQ(pixel(right.left + 140, right.top + 6), RGB(255, 0, 0));
    StopDisplayTimer(window());
  });
}

TEST_F(PanelTest, TheMeterNeverReadsPastTheLastFramePlayed) {
  asRecorder([] {
    constexpr DWORD kRate = 8000;
    // A selection of frames 0..100 plays 100 quiet frames; loud frames follow in the buffer.
    DevicePlayback play(kRate, 2 * kRate, 0, 0, 100);
    currentDocument()->selStart = 0;
    currentDocument()->selEnd = 100;
    playback().range = TRUE;
    playback().rangeStart = 0;
    // Reset primes both remembered widths to 144 without drawing, so 0 afterwards shows that a
    // tick drew a quiet frame.
    DrawLevelMeter(window(), 144, 144, TRUE);
    StartDisplayTimer(window());
    pumpFor(500);  // the device is far past frame 100
    // Frame 99, the last played, is silence, giving level 0.
    EXPECT_EQ(panel().leftWidth, 0);
    StopDisplayTimer(window());
    playback().range = FALSE;
  });
}

TEST_F(PanelTest, WithAnimationDisabledTheDisplayStaysStillDuringPlayback) {
  asRecorder([] {
    constexpr DWORD kRate = 8000;
    DevicePlayback play(kRate, 70 * kRate, 0, 67 * kRate);
    program().settings.disableAnimation = 1;
    repaint();
    StartDisplayTimer(window());
    pumpFor(1100);
    // The tick returns before reading the device, so digits, widths and meter keep their rest
    // state.
    EXPECT_EQ(shownTime(), "00:00");
    EXPECT_EQ(panel().leftWidth, 0);
    const RECT& left = kPanelFieldRects[FIELD_LEFT_METER];
    EXPECT_EQ(pixel(left.left + 2, left.top + 6), RGB(0, 64, 0));  // unlit
    StopDisplayTimer(window());
    program().settings.disableAnimation = 0;
  });
}

}  // namespace
}  // namespace wavedeck::testing

namespace wavedeck::testing {
namespace {

// Format 0, 480 ticks a quarter at 120 beats a minute, ending at tick 1920: 2000 ms.
std::vector<std::uint8_t> twoSecondSong() {
  const std::vector<std::uint8_t> events = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90, 60,   100,
                                            0x8F, 0x00, 0x80, 60,   0,    0x00, 0xFF, 0x2F, 0x00};
  // The track length sits only in the last of its four length bytes, so the events must stay under
  // 256 bytes.
  std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0,
                                   static_cast<std::uint8_t>(events.size())};
  out.insert(out.end(), events.begin(), events.end());
  return out;
}

class MidiPanelTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    const auto song = twoSecondSong();
    // Written into the machine's C drive before each test so the program can open it as
    // C:\TEMP\SONG.MID.
    std::ofstream(hostPath("C/TEMP/SONG.MID"), std::ios::binary)
        .write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
  }
};

TEST_F(MidiPanelTest, TheBarGrowsWithThePlayedPositionAndShrinksWhenItFallsBack) {
  asRecorder([] {
    ASSERT_TRUE(NewDocument(DOC_MIDI, FALSE, "C:\\TEMP\\SONG.MID"));
    MCI_OPEN_PARMS open;
    open.lpstrDeviceType = "sequencer";
    open.lpstrElementName = "C:\\TEMP\\SONG.MID";
    ASSERT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, reinterpret_cast<LPARAM>(&open)), 0u);
    MCI_SET_PARMS ms;
    ms.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
    // Milliseconds match midiTick's / 1000 and the 2000 set as the length.
    mciSendCommand(open.wDeviceID, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<LPARAM>(&ms));
    midi().deviceId = open.wDeviceID;
    midi().length = 2000;
    midi().drawnPosition = 0;
    MCI_PLAY_PARMS play;
    ASSERT_EQ(mciSendCommand(open.wDeviceID, MCI_PLAY, 0, reinterpret_cast<LPARAM>(&play)), 0u);
    program().playing = TRUE;
    repaint();
    const RECT& f = kPanelFieldRects[FIELD_MIDI_PROGRESS];
    const int barY = f.top + 7;
    StartDisplayTimer(window());
    pumpFor(1010);  // ticks at 333, 666 and 999 ms: 999 x 123 / 2000 = 61 pixels
    EXPECT_GE(midi().drawnPosition, 999u);
    // The bar width is position x 123 / 2000 pixels, the scale whose full bar ends at column 122.
    const int width = static_cast<int>(midi().drawnPosition * 123 / 2000);
    EXPECT_EQ(pixel(f.left + width, barY), RGB(0, 255, 255));
    EXPECT_EQ(pixel(f.left + width + 2, barY), RGB(0, 0, 0));
    // Under 1,000 ms the time still reads zero seconds.
    EXPECT_EQ(shownTime(), "00:00");
    // A bar drawn further than the position shrinks back with black.
    midi().drawnPosition = 2000;
    repaint();
    EXPECT_EQ(pixel(f.left + 120, barY), RGB(0, 255, 255));
    pumpFor(340);
    EXPECT_EQ(pixel(f.left + 120, barY), RGB(0, 0, 0));
    // About 1.3 s played now shows 00:01.
    EXPECT_EQ(shownTime(), "00:01");
    StopDisplayTimer(window());
    program().playing = FALSE;
    mciSendCommand(open.wDeviceID, MCI_CLOSE, 0, 0);
  });
}

}  // namespace
}  // namespace wavedeck::testing

namespace wavedeck::testing {
namespace {

// The edit view open over a stand-in window at its place, 10 frames a column.
HWND openStandInView() {
  EditViewState& v = editView();
  v.open = TRUE;
  v.stale = FALSE;
  v.spp = 10;
  // A plain Static child at the view's place gives v.pro a window for readouts to be drawn into.
  v.pro = CreateWindow("Static", nullptr, WS_CHILD, 70, 7, 324, 173, PanelTest::window(), 0, program().instance, nullptr);
  return v.pro;
}

void closeStandInView() {
  EditViewState& v = editView();
  DestroyWindow(v.pro);
  // Resets every field of the view's state, closing it.
  v = EditViewState{};
}

// The position readouts drawn into a window since log entry `from`.
std::vector<std::string> readoutsIn(HWND window, std::size_t from) {
  std::vector<std::string> out;
  const auto& entries = px::eventLog().entries();
  // Only text entries drawn into the given window count, from index `from` on.
  for (std::size_t i = from; i < entries.size(); ++i)
    if (entries[i].kind == "text" && static_cast<HWND>(entries[i].number("window")) == window) out.push_back(entries[i]["text"]);
  return out;
}

TEST_F(PanelTest, PositionButtonsStepTheOpenViewTwoColumnsAndRepeat) {
  asRecorder([] {
    newWave(1, 11025, 8);
    Document* doc = currentDocument();
    // 45 frames make 44 the last frame.
    const UINT buffer = CreateWaveBuffer(WaveBufferFormat(doc->buffer), 45, FALSE);
    FreeWaveBuffer(doc->buffer);
    doc->buffer = static_cast<WORD>(buffer);
    doc->position = 0;
    const HWND view = openStandInView();
    const std::size_t from = px::eventLog().entries().size();

    // Back at position 0 does nothing; forward steps 20 frames at once.
    mouse(WM_LBUTTONDOWN, 500, 110);
    mouse(WM_LBUTTONUP, 500, 110, 0);
    EXPECT_EQ(doc->position, 0);
    mouse(WM_LBUTTONDOWN, 540, 110);
    // Two columns of 10 frames: one step moves 20.
    EXPECT_EQ(doc->position, 20);
    mouse(WM_LBUTTONUP, 540, 110, 0);
    // The view's timers repeat the steps; StepPositionForward stops at the last frame.
    StepPositionForward();
    StepPositionForward();
    // 40, then 44: the second step is held to the last frame.
    EXPECT_EQ(doc->position, 44);
    StepPositionBack();
    // Back moves a full 20 frames.
    EXPECT_EQ(doc->position, 24);
    // The view moved its position line (and readout) to each new position.
    std::vector<std::string> expected;
    for (LONG position : {20, 40, 44, 24}) expected.push_back(FormatSamplePosition(position, 11025));
    // The click at position 0 drew no readout.
    EXPECT_EQ(readoutsIn(view, from), expected);
    // Nothing steps while playing.
    program().playing = TRUE;
    mouse(WM_LBUTTONDOWN, 540, 110);
    mouse(WM_LBUTTONUP, 540, 110, 0);
    EXPECT_EQ(doc->position, 24);
    program().playing = FALSE;
    closeStandInView();
  });
}

TEST_F(PanelTest, TheEditViewButtonOpensTheViewOnlyForWaveDocumentsAtRest) {
  asRecorder([] {
    // Whether a click on the button started the view's opening animation (stopped again).
    auto clickEditButton = [] {
      mouse(WM_LBUTTONDOWN, 360, 140);
      mouse(WM_LBUTTONUP, 360, 140, 0);
      const bool started = editView().animation == 1;
      // Stops the animation so each click is judged from rest.
      KillTimer(program().mainWindow, kAnimationTimerId);
      editView().animation = 0;
      return started;
    };
    EXPECT_TRUE(clickEditButton());  // no document
    program().playing = TRUE;
    EXPECT_FALSE(clickEditButton());
    program().playing = FALSE;
    ASSERT_TRUE(NewDocument(DOC_MIDI, FALSE, "C:\\SONG.MID"));
    // A MIDI document never opens the view.
    EXPECT_FALSE(clickEditButton());
    newWave(1, 11025, 8);
    EXPECT_TRUE(clickEditButton());
  });
}

}  // namespace
}  // namespace wavedeck::testing

namespace wavedeck::testing {
namespace {

TEST_F(PanelTest, TheFileAndSystemButtonsShowTheirPopupsOnRelease) {
  px::testing::ModalScript script;
  int fileItems = 0;
  UINT restoreState = 0;
  // Each popup in turn gets its item chosen by the script, which also reads the menu while it is
  // open.
  script.chooseMenuItem(1073, [&](HMENU menu) { fileItems = GetMenuItemCount(menu); });
  script.chooseMenuItem(1080, [&](HMENU menu) { restoreState = GetMenuState(menu, 61728, MF_BYCOMMAND); });
  asRecorder([] {
    newWave(1, 11025, 8);
    mouse(WM_LBUTTONDOWN, 480, 30);
    EXPECT_TRUE(commands().empty());  // nothing until the release
    mouse(WM_LBUTTONUP, 480, 30, 0);
    EXPECT_EQ(panel().buttonState[BTN_FILE_POPUP], BUTTON_RELEASED);
    mouse(WM_LBUTTONDOWN, 40, 20);
    mouse(WM_LBUTTONUP, 40, 20, 0);
    // The choices arrive as commands in the order the popups opened.
    pump();
    EXPECT_EQ(commands(), (std::vector<WPARAM>{1073, 1080}));
    // Nothing pops up while a device runs.
    program().playing = TRUE;
    mouse(WM_LBUTTONDOWN, 480, 30);
    mouse(WM_LBUTTONUP, 480, 30, 0);
    // A popup here would be unscripted and counted below.
    program().playing = FALSE;
  });
  EXPECT_EQ(fileItems, 12);  // the nine items and two separators of menu 500 and "Window"
  EXPECT_TRUE(restoreState & MF_GRAYED);
  // No popup beyond the two scripted ones appeared.
  EXPECT_EQ(script.unscripted(), 0);
}

}  // namespace
}  // namespace wavedeck::testing
