// The recorder's front panel: the 577 x 183 bitmap of a hi-fi unit that is the main window's
// face. It paints the panel, updates the time digits, the level meter and the MIDI bar from
// the display timer, turns presses on its twelve buttons into commands, lets the captionless
// window be dragged (or tells the host about the drag), and shows the panel's two popups.
#pragma once

#include "platform/core/types.h"
#include "platform/mmsystem/mmsystem.h"

#include <array>
#include <cstdint>

namespace wavedeck {

// --- Bitmaps -------------------------------------------------------------------------------

// Resources 1000 to 1033, kept in one array indexed by id - 1000.
inline constexpr WORD kPanelBitmapFirstId = 1000;
inline constexpr int kPanelBitmapCount = 34;
// The 8 x 8 tile of the pattern brush the edit view's name field is filled with.
inline constexpr WORD kPatternBitmapId = 1100;

// Roles of the entries of the bitmap array (0 to 10 are the pressed images of buttons 0 to 10).
enum PanelBitmapIndex : int {
  BMP_DIGIT_0 = 11,  // LED digits 0 to 9 at 11 to 20
  BMP_PLAY_ACTIVE = 21,
  BMP_RECORD_ACTIVE = 22,
  BMP_BACKGROUND = 23,
  BMP_EDIT_BACKGROUND = 24,
  BMP_KIND_WAVE = 25,
  BMP_KIND_MIDI = 26,
  BMP_LAMP_PLAYING = 27,
  BMP_LAMP_PAUSED = 28,
  BMP_LAMP_RECORDING = 29,
  BMP_METER_UNLIT = 30,
  BMP_METER_SCALE = 31,
  BMP_METER_LIT = 32,
  BMP_VOLUME_LAMP = 33,
};

inline constexpr int kPanelWidth = 577;
inline constexpr int kPanelHeight = 183;
inline constexpr int kDigitWidth = 16;
inline constexpr int kDigitHeight = 26;
inline constexpr int kMeterStripWidth = 144;
inline constexpr int kMeterStripHeight = 13;
inline constexpr int kMeterScaleWidth = 11;
inline constexpr int kMeterScaleHeight = 30;
inline constexpr POINT kVolumeLampAt = {510, 61};
inline constexpr int kVolumeLampWidth = 11;
inline constexpr int kVolumeLampHeight = 17;

// --- Buttons and display fields ------------------------------------------------------------

enum PanelButton : int {
  BTN_STOP = 0,
  BTN_PLAY = 1,
  BTN_PAUSE = 2,
  BTN_FORWARD = 3,
  BTN_BACK = 4,
  BTN_VOLUME_UP = 5,
  BTN_VOLUME_DOWN = 6,
  BTN_EXIT = 7,
  BTN_FILE_POPUP = 8,
  BTN_SYSTEM_POPUP = 9,
  BTN_RECORD = 10,
  BTN_EDIT_VIEW = 11,
  PANEL_BACKGROUND = 12,  // the pressed element when no button holds the point
};
inline constexpr int kPanelButtonCount = 12;
inline constexpr int kPressableButtonCount = 11;  // 0 to 10 have a pressed image

inline constexpr int BUTTON_RELEASED = 1;
inline constexpr int BUTTON_PRESSED = 2;

// Client rectangles with the right and bottom edges inside (size = right - left + 1).
// They overlap in places; hit testing takes the first that holds the point.
inline constexpr std::array<RECT, kPanelButtonCount> kPanelButtonRects = {{
    {455, 122, 487, 153},  // 0 Stop
    {486, 121, 558, 152},  // 1 Play
    {411, 104, 488, 122},  // 2 Pause
    {523, 104, 558, 121},  // 3 forward
    {488, 104, 524, 122},  // 4 back
    {527, 64, 556, 74},    // 5 volume up
    {475, 63, 504, 74},    // 6 volume down
    {17, 122, 58, 155},    // 7 Exit
    {414, 12, 555, 50},    // 8 File popup
    {19, 13, 60, 35},      // 9 system popup
    {412, 121, 456, 152},  // 10 Record
    {350, 130, 385, 150},  // 11 edit view
}};

enum PanelField : int {
  FIELD_MINUTES_TENS = 0,
  FIELD_MINUTES_UNITS = 1,
  FIELD_SECONDS_TENS = 2,
  FIELD_SECONDS_UNITS = 3,
  FIELD_TITLE = 4,
  FIELD_INFORMATION = 5,
  FIELD_KIND_ICON = 6,
  FIELD_STATE_LAMP = 7,
  FIELD_LEFT_METER = 8,
  FIELD_RIGHT_METER = 9,
  FIELD_METER_SCALE = 10,
  FIELD_MIDI_PROGRESS = 11,
};
inline constexpr int kPanelFieldCount = 12;

inline constexpr std::array<RECT, kPanelFieldCount> kPanelFieldRects = {{
    {299, 35, 313, 61},   // 0 minutes tens
    {317, 35, 331, 61},   // 1 minutes units
    {344, 35, 358, 61},   // 2 seconds tens
    {362, 35, 376, 61},   // 3 seconds units
    {124, 78, 385, 94},   // 4 title
    {124, 96, 385, 110},  // 5 information
    {84, 79, 112, 106},   // 6 document kind icon
    {91, 38, 103, 50},    // 7 state lamp
    {134, 32, 278, 45},   // 8 left meter
    {134, 48, 278, 61},   // 9 right meter
    {120, 32, 131, 62},   // 10 meter scale
    {122, 38, 244, 52},   // 11 MIDI progress
}};

// A button or field rectangle as a window area (right and bottom edges outside).
constexpr RECT PanelArea(const RECT& r) { return RECT{r.left, r.top, r.right + 1, r.bottom + 1}; }

// Meter level 0 to 31 -> lit width in pixels.
inline constexpr std::array<int, 32> kMeterWidths = {0,  6,  12, 18, 24, 30, 36, 42, 48, 54, 60,
                                                     66, 72, 78, 84, 90, 96, 96, 102, 108, 108, 114,
                                                     120, 120, 126, 126, 132, 132, 138, 138, 144, 144};

// The MIDI bar: width = position x 123 / length, never wider than 122.
inline constexpr int kMidiBarScale = 123;
inline constexpr int kMidiBarMax = 122;

// The display timer and its periods.
inline constexpr UINT kDisplayTimerId = 1000;
inline constexpr UINT kVolumeRepeatMs = 250;
inline constexpr UINT kMidiDisplayMs = 333;
struct DisplayPeriod {
  DWORD maxBytesPerSecond;  // nAvgBytesPerSec up to this value
  UINT periodMs;
};
inline constexpr std::array<DisplayPeriod, 2> kDisplayPeriods = {{{22050, 66}, {88200, 100}}};
inline constexpr UINT kFastDisplayMs = 200;  // above the last entry

// Edit view timers that repeat a held position button.
inline constexpr UINT kStepBackTimerId = 1002;
inline constexpr UINT kStepForwardTimerId = 1003;
inline constexpr UINT kStepRepeatMs = 55;

// A drag begins once dx * dx + dy * dy reaches this.
inline constexpr int kDragThreshold = 10;

// Panel popups.
inline constexpr WORD kFilePopupMenuId = 500;
inline constexpr WORD kSystemPopupMenuId = 501;
inline constexpr int kFilePopupY = 53;
inline constexpr int kSystemPopupY = 38;

// --- Panel state ---------------------------------------------------------------------------

struct PanelState {
  std::array<HBITMAP, kPanelBitmapCount> bitmaps{};
  std::array<SIZE, kPanelButtonCount> buttonSizes{};
  std::array<int, kPressableButtonCount> buttonState{};  // BUTTON_RELEASED / BUTTON_PRESSED
  HFONT font = 0;        // "Helv" -12 for the title and information lines
  HBRUSH cyanBrush = 0;  // the MIDI bar and its frame
  BOOL ownsFont = FALSE;
  BOOL ownsCyanBrush = FALSE;

  int shownMinutes = 0;
  int shownSeconds = 0;
  int leftWidth = 0;   // meter widths drawn
  int rightWidth = 0;
  int volumeDirection = 0;  // +1 up, -1 down, 0 none
  POINT pressPoint{};
  int pressed = PANEL_BACKGROUND;
  BOOL buttonDown = FALSE;   // between a left press on the panel and its release
  BOOL dragging = FALSE;     // the drag threshold was passed
  BOOL hostDragBegun = FALSE;  // the host was told that a drag began
  BOOL focusShown = FALSE;   // the focus rectangle is on the screen
  RECT focusRect{};
};

// The panel of the recorder running in the current task.
PanelState& panel();

// --- Interfaces ----------------------------------------------------------------------------

// Loads bitmaps 1000 to 1033 into the array; FALSE (and nothing kept) when one is missing.
BOOL LoadPanelBitmaps(HINSTANCE instance);
// Deletes the bitmaps and the drawing objects the panel made itself.
void FreePanelBitmaps();
// Sizes of the twelve button rectangles, computed once at start.
void ComputePanelButtonSizes();
// The font and cyan brush of the text and MIDI bar; the main window passes its own, or 0 to
// have the panel make (and later free) them.
void SetPanelDrawingObjects(HFONT helvFont, HBRUSH cyanBrush);

// WM_PAINT of the main window.
void PaintFrontPanel(HWND window);
// The same painting of the update area `area` on any DC (a memory bitmap as well).
void PaintFrontPanelOn(HDC dc, const RECT& area);
// WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP and WM_LBUTTONDBLCLK of the main window.
void OnPanelMouse(HWND window, UINT message, WPARAM keys, POINT point);
// Timer 1000 while playing or recording.
void OnDisplayTimer(HWND window);
// Every WM_TIMER of the main window: one volume step while a volume button is held.
void OnPanelVolumeTimer(HWND window);

// The display timer's period for the current document.
UINT DisplayTimerPeriod();
// (Re)starts timer 1000 at that period.
void StartDisplayTimer(HWND window);
// Kills timer 1000 when it runs.
void StopDisplayTimer(HWND window);

void DrawLevelMeter(HWND window, int leftWidth, int rightWidth, BOOL reset);
void DrawLedDigit(HWND window, int position, int bitmapIndex);
// Shows a time on the four digits, redrawing only the digits that change.
void ShowPanelTime(HWND window, long totalSeconds);
void DrawMidiProgress(HDC dc, int field);
void DrawPanelText(HDC dc, int field);
void BlitPanelBitmap(HDC dc, int field, int bitmapIndex, int width, int height);
// With dc 0 the main window's DC is taken for the call.
void BlitBitmapAt(HDC dc, const RECT& rect, int width, int height, int bitmapIndex);
// Draws a button pressed or released (BUTTON_PRESSED / BUTTON_RELEASED) and keeps its state.
void DrawPanelButton(HWND window, int button, int state);

// Device time -> whole seconds and samples in the current document's format. FALSE when no
// wave document is current.
BOOL ConvertMmTime(const MMTIME& time, long* seconds, long* samples);

// Menu 500 before it is shown: the Window submenu and the entries greyed or renamed.
void BuildPanelFileMenu(HMENU menu);
// Shows the File popup (button 8) or the system popup (button 9).
void TrackPanelPopup(HWND window, POINT point, int button);

// Moves the current document's position two columns of the edit view on or back.
void StepPositionForward();
void StepPositionBack();

// The first button whose rectangle holds the point, else PANEL_BACKGROUND.
int PanelHitTest(POINT point);
// Meter level 0 to 31 of one sample.
int MeterLevel8(BYTE sample);
int MeterLevel16(std::int16_t sample);

}  // namespace wavedeck
