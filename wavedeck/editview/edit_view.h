// The edit view: the waveform panel "Pro" (324 x 173 at (70, 7) of the main window) that
// slides out of the front panel. It shows the current wave document as 316 columns of minimum
// and maximum values, the selection as inverted columns and the position as a red line; the
// user selects with the mouse and zooms, scrolls, plays and marks with eight buttons. Its four
// children are the menu bar "ProMenu", the name-and-length field "ProInfo", the selection
// readout "ProSel" and the time ruler "ProHInd".
//
// The view exists only while it is open. It is kept per running copy of the recorder.
#pragma once

#include "platform/core/types.h"

#include <array>
#include <cstdint>

namespace wavedeck {

// --- Geometry ------------------------------------------------------------------------------

inline constexpr int kViewColumns = 316;
inline constexpr int kColumnX = 3;           // column i is drawn at x = i + 3
inline constexpr int kLastColumnX = 319;
inline constexpr int kWaveTop = 20;          // the band and the position line span y 20..115
inline constexpr int kWaveBottom = 116;      // (exclusive)
inline constexpr int kWaveMiddle = 67;
inline constexpr int kWaveSwing = 45;
inline constexpr RECT kWaveArea = {3, 20, 321, 116};
inline constexpr RECT kPositionReadout = {222, 129, 316, 140};
inline constexpr RECT kRulerStrip = {0, 5, 324, 14};  // of "ProHInd"

// Window places (x, y, width, height), children of "Pro" but for "Pro" itself.
struct ViewPlace {
  int x, y, width, height;
};
inline constexpr ViewPlace kProPlace = {70, 7, 324, 173};
inline constexpr ViewPlace kProMenuPlace = {3, 2, 141, 18};
inline constexpr ViewPlace kProInfoPlace = {4, 129, 112, 13};
// The selection readout starts beside the menu bar: three time fields of the M:S.ms format
// need its whole width.
inline constexpr ViewPlace kProSelPlace = {146, 3, 171, 14};
inline constexpr ViewPlace kProHIndPlace = {4, 115, 316, 14};

// Hit areas of "Pro", inclusive-exclusive, tested in this order on a button press.
enum ViewArea : int {
  AREA_WAVEFORM = 0,
  AREA_SCROLL_LEFT = 1,
  AREA_SCROLL_RIGHT = 2,
  AREA_ZOOM_SELECTION = 3,
  AREA_PLAY_SELECTION = 4,
  AREA_MARK = 5,
  AREA_ZOOM_OUT = 6,
  AREA_ZOOM_IN = 7,
  AREA_CLOSE = 8,
  AREA_NONE_HIT = -1,
};
inline constexpr std::array<RECT, 9> kViewHitAreas = {{
    {3, 20, 321, 116},     // 0 waveform: click and drag
    {8, 150, 44, 166},     // 1 scroll left
    {45, 150, 84, 166},    // 2 scroll right
    {85, 150, 125, 166},   // 3 zoom to selection
    {126, 150, 167, 166},  // 4 play selection
    {168, 150, 209, 166},  // 5 mark (on button down)
    {210, 150, 247, 166},  // 6 zoom out
    {248, 150, 285, 166},  // 7 zoom in
    {286, 150, 315, 166},  // 8 close the panel
}};

// The main window's timer of the two animations, and its period.
inline constexpr UINT kAnimationTimerId = 1001;
inline constexpr UINT kAnimationStepMs = 100;

// Bitmaps of the view: its background and the six frames of the slide-out.
inline constexpr WORD kEditBackgroundBitmapId = 1024;
inline constexpr WORD kSlideFrameFirstId = 1201;  // 1201 to 1206, 340 x 78 at (62, 124)
inline constexpr int kSlideFrameCount = 6;
inline constexpr int kSlideFrameWidth = 340;
inline constexpr int kSlideFrameHeight = 78;
inline constexpr POINT kSlideFrameAt = {62, 124};

// Modes of SetViewRange.
enum ViewRangeMode : int {
  VIEW_FIT = 1,
  VIEW_SCROLL_LEFT = 2,
  VIEW_SCROLL_RIGHT = 3,
  VIEW_ZOOM_SELECTION = 4,
};

// One column of the peak table: 16-bit values for 16-bit data, 0-255 for 8-bit data.
struct PeakEntry {
  std::int16_t min;
  std::int16_t max;
  bool operator==(const PeakEntry&) const = default;
};

// --- State ---------------------------------------------------------------------------------

struct EditViewState {
  BOOL open = FALSE;
  std::int16_t animation = 0;  // 0 idle, 1 opening, -1 closing
  WORD openStep = 0;
  WORD closeStep = 0;
  HWND pro = 0;
  HWND menuBar = 0;
  HWND info = 0;
  HWND selection = 0;
  HWND ruler = 0;
  HBITMAP background = 0;
  HPEN redPen = 0;
  HPEN bluePen = 0;
  HPEN greyPen = 0;
  HGLOBAL peakTable = 0;  // kViewColumns entries
  HGLOBAL peakRead = 0;   // the table build's own read area (no device ever holds it)
  int peakEntries = 0;    // entries the last build filled
  LONG spp = 0;           // frames per column; 0: the next view computation fits
  LONG fit = 0;           // ceil(frames / 316)
  LONG start = 0;         // first and last frame of the view
  LONG end = 0;
  int bandLeft = 0;       // the inverted columns (x), none while bandRight < bandLeft
  int bandRight = -1;
  int anchorX = 0;        // where a drag began
  int cursorColumn = -1;  // column of the drawn position line, -1 none
  int pointerArea = AREA_NONE_HIT;
  BOOL dragging = FALSE;
  POINT lastPoint{};
  BOOL marking = FALSE;
  BOOL stale = FALSE;     // set when the panel goes, cleared by each table build
  std::int16_t panelMinutes = 0;  // the position's time kept for the front panel
  std::int16_t panelSeconds = 0;
  int ringPauseMs = 7;    // the pause after each ring of the animations

  // Menu bar.
  int pressedSpot = -1;
  BOOL menuCapture = FALSE;
  POINT popupPoint{};
  int substitute = 0;     // open-order index shown as Window entry 9, 0 when none
  HMENU pasteMenu = 0;    // the Edit popup's Paste submenu while it is shown
  int shownSpot = -1;     // the spot whose popup is open, -1 when none
  int neighbourBy = 0;    // -1 / +1: Left or Right asked for the neighbouring spot's popup

  // What the last table build read.
  DWORD lastBuildReads = 0;
  DWORD lastBuildFrames = 0;
};

// The view of the recorder running in the current task.
EditViewState& editView();

// Whether the view is open, slides, marks, and shows a computed picture of a buffer.
BOOL EditViewIsOpen();
BOOL EditViewIsSliding();
BOOL EditViewIsMarking();
BOOL EditViewHasPicture();
BOOL EditViewIsDragging();
// The view's window "Pro" (0 while closed).
HWND EditViewWindow();

// The pause after each ring of the open and close animations: about half a second per
// animation in real runs; tests set 0.
void SetAnimationRingPause(int milliseconds);

// --- Opening and closing -------------------------------------------------------------------

// The edit-view button: a document the view cannot show is refused with box 2066, else the
// open animation starts on timer 1001 of the main window.
void StartOpenAnimation();
// The close button: the panel frame comes back and the close animation starts.
void StartCloseAnimation();
void StepOpenAnimation();
void StepCloseAnimation();
// WM_TIMER 1001 of the main window: one step of the running animation.
void OnAnimationTimer();

// Builds the five windows, the bitmap, the pens and the peak table (1), or leaves the view
// closed (0).
BOOL CreateEditPanel();
// Tears the view down at once (no animation); nothing when it is not open.
void DestroyEditPanel();

// --- View range and peak table -------------------------------------------------------------

void SetViewRange(int mode);
BOOL BuildPeakTable();
// The entries of the last build (a copy; kViewColumns entries, the unused ones zero).
std::array<PeakEntry, kViewColumns> PeakTableEntries();

void ZoomIn();
void ZoomOut();
void ScrollLeft();
void ScrollRight();
void ZoomToSelection();

// After an edit, a load, a recording or a change of document: the view fits the whole
// buffer, rebuilds its peaks and is painted again with its readouts.
void RefreshEditView();
// The selection or position changed by a command: the view and its selection readout are
// painted again.
void RedrawEditViewSelection();
// A document change: with no document the children hide; a MIDI or unshowable document
// closes the view; else the view fits the new document.
void EditViewFollowDocument();

// --- Drawing -------------------------------------------------------------------------------

// y of a sample value in the waveform area.
int WaveY16(int value);
int WaveY8(int value);

void PaintEditPanel(HWND window);
void DrawWaveform(HDC dc);
// With dc 0 a DC of "Pro" is taken for the call.
void DrawPlayCursor(HDC dc, LONG position);
void EraseCursorColumn(HDC dc, BOOL restoreBand);
void DrawPositionText(HDC dc, LONG position);

// --- Mouse, marking and play tracking ------------------------------------------------------

// The hit area of a "Pro" client point (AREA_NONE_HIT outside them all).
int ViewHitTest(POINT point);
void OnEditPanelMouse(HWND window, UINT message, POINT point);
void MarkAtPlayPosition();
void TrackPlayPosition();
// The display timer during playback: the line goes to the play position.
void MovePositionLine(LONG position);
// While marking: the band and the selection end follow the play position.
void ExtendMark(LONG position);
// Playback ended: marking ends, a mark that ended before it began is dropped.
void EndMarking();

// --- Menu bar and readouts -----------------------------------------------------------------

void OnProMenuMouse(HWND window, UINT message, POINT point);
void TrackProMenu(HWND owner, POINT screenPoint, int spot);
// WM_NEXTMENU to the main window: while a spot's popup is open, Left and Right close it and
// the spot beside it opens (1); otherwise 0.
LRESULT OnProMenuNext(WPARAM key);
void SetupFileMenu(HMENU menu);
void SetupEditMenu(HMENU menu);
void SetupEffectMenu(HMENU menu);
void BuildWindowMenu(HMENU menu);
// The open-order index the Window menu's entry 9 stands for (0 when none).
int WindowMenuSubstitute();

void DrawSelectionText();
void DrawNoSelection();
void UpdateInfoWindow();
void DrawTimeRuler(HDC dc);

// The window procedures' work (the procedures live with the window classes).
LRESULT OnProMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnProMenuMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnProInfoMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnProSelMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnProHIndMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace wavedeck
