/*
 * Draws the panel's LED digits, the mode label and the title line straight onto the window through
 * its device context, reading everything from the shared player state. ShowTimeDisplay turns the
 * drive position into the number and minutes:seconds that the time mode asks for, and hands them
 * to ShowTrackTime. ShowTrackTime draws them through DrawLedDigit or, while the window is iconic,
 * puts them in the caption. The title line falls back from a description to the disc title and
 * then to the row of track numbers, which needs the digit cell width measured by
 * CreateDisplayFonts. Fonts live in one shared DisplayFonts, so CreateDisplayFonts should run
 * before the first drawing and DeleteDisplayFonts at the end; until then text uses the system font
 * and a 14-pixel cell.
 */
#include "discdeck/displays/displays.h"

#include "discdeck/drive/cd_device.h"
#include "discdeck/drive/track_table.h"
#include "discdeck/panel/panel_elements.h"
#include "discdeck/player_state.h"
#include "discdeck/transport/positions.h"
#include "discdeck/transport/transport.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/crttime.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace discdeck {

namespace {

// Top-left corner of each LED digit, in pairs: tens and units of the number, of the minutes and of
// the seconds.
constexpr POINT kDigitPlaces[6] = {{158, 33}, {176, 33}, {215, 33}, {233, 33}, {260, 33}, {278, 33}};
// Panel element of digit 0; digit d is element ELEM_DIGIT_ZERO + d.
constexpr int ELEM_DIGIT_ZERO = 28;
constexpr RECT kLabelRect = {170, 18, 292, 30};
constexpr RECT kTitleRect = {92, 71, 289, 86};
// Width of the track-number row in pixels; starting from the title rectangle's left edge at 92,
// whole cells end at or before x 289.
constexpr int kRowWidth = 198;
constexpr COLORREF kCyan = RGB(0, 255, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kOlive = RGB(128, 128, 0);

// Shared by every drawing function; zero handles make drawText use the system font instead.
struct DisplayFonts {
  HFONT title = 0;
  HFONT label = 0;
  // Pixel width of one track-number cell, measured by CreateDisplayFonts; 14 until then.
  int cellWidth = 14;
};

DisplayFonts& fonts() {
  static DisplayFonts made;
  return made;
}

// The label of each time mode (two blanks between words).
constexpr const char* kModeLabels[] = {"TIME", "TOTAL  TIME", "REMAINING  TIME", "TOTAL  REMAINING  TIME", "TOTAL"};
constexpr const char* kEntryLabel = "TOTAL  TIME";
constexpr RECT kLabelArea{169, 15, 300, 31};   // blacked out before a label is drawn again

// Length of `track` from the table, repacked from MSF into the minutes-and-seconds word that MsAdd
// sums.
WORD lengthMs(int track) {
  const DWORD length = TrackLength(track);
  return makeMs(msfMinutes(length), msfSeconds(length));
}

// The tracks of the current order, in play order.
int orderEntry(int index) {
  // `index` counts from 0 in play order; in normal mode entry i is simply track i+1, so no table
  // is read.
  const PlayerState& p = player();
  if (p.PlayMode == MODE_SHUFFLE) return p.ShuffleOrder[static_cast<std::size_t>(index)];
  if (p.PlayMode == MODE_PROGRAM) return p.Program[static_cast<std::size_t>(index)];
  return index + 1;
}

// Shuffle and program modes play through an order; every other mode plays the disc's tracks by
// number.
bool inOrder() { return player().PlayMode == MODE_SHUFFLE || player().PlayMode == MODE_PROGRAM; }
// A shuffle order spans every track, so only a program has its own length.
int orderLength() { return player().PlayMode == MODE_PROGRAM ? player().ProgramLength : player().TrackCount; }

void drawText(HWND window, HFONT font, COLORREF colour, const char* text, RECT r, UINT format) {
  const HDC dc = GetDC(window);
  // A null font, as before CreateDisplayFonts, falls back to the system font; the old object is
  // selected back before the DC is released.
  const HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  // `r` is passed by value, so DrawText can't change the caller's rectangle.
  DrawText(dc, text, -1, &r, format);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
}

void drawTitle(HWND window, const char* text) {
  drawText(window, fonts().title, kGreen, text, kTitleRect, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
}

// `text` must not be null; an empty text counts as untitled, as does a match with the untitled
// text.
bool isUntitled(const char* text) { return text[0] == '\0' || std::strcmp(text, texts().untitled) == 0; }

}  // namespace

// Updated only when digits are drawn, not when the time goes to the caption.
LedValues& shownLeds() {
  static LedValues values;
  return values;
}

void CreateDisplayFonts(HWND window) {
  DisplayFonts& f = fonts();
  f.title = CreateFont(-10, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0x22, "Helv");
  f.label = CreateFont(-8, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0x22, "Arial");
  // Twice the widest digit of the window's default font.
  const HDC dc = GetDC(window);
  // Zeroed first so that a failed GetCharWidth leaves widths of 0 and the floor of 1 below
  // applies.
  int widths[10] = {};
  GetCharWidth(dc, '0', '9', widths);
  ReleaseDC(window, dc);
  // Kept at least 1 because DrawTrackNumberRow divides the row width by it; a widest digit of 7
  // pixels gives 14.
  f.cellWidth = std::max(1, 2 * *std::max_element(widths, widths + 10));
}

void DeleteDisplayFonts() {
  DisplayFonts& f = fonts();
  if (f.title) DeleteObject(f.title);
  if (f.label) DeleteObject(f.label);
  // Back to null handles and the 14-pixel cell, so a second call deletes nothing.
  f = DisplayFonts{};
}

void DrawLedDigit(HWND window, int digit, int place) {
  // Out-of-range digits or places draw nothing, leaving the old digit in place.
  if (digit < 0 || digit > 9 || place < 0 || place > 5) return;
  DrawPanelElementAt(window, ELEM_DIGIT_ZERO + digit, kDigitPlaces[place].x, kDigitPlaces[place].y);
}

void ShowTrackTime(HWND window, int number, int minutes, int seconds) {
  // Iconic windows get the three values in the caption, each padded to two characters, and
  // shownLeds is left untouched.
  if (IsIconic(window)) {
    char caption[64];
    std::snprintf(caption, sizeof caption, "PX-4100 CD Player - %2d:%2d:%2d", number, minutes, seconds);
    SetWindowText(window, caption);
    return;
  }
  const int values[3] = {number, minutes, seconds};
  for (int i = 0; i < 3; ++i) {
    // Only two digits fit: tens of 10 to 19 drop to 0 to 9, so 123 shows as 23, while 200 and up
    // leave tens of 10 or more, which DrawLedDigit skips.
    int tens = values[i] / 10;
    if (tens >= 10) tens -= 10;
    DrawLedDigit(window, tens, 2 * i);
    DrawLedDigit(window, values[i] % 10, 2 * i + 1);
  }
  shownLeds() = {number, minutes, seconds};
}

void ShowTrackStart(HWND window) { ShowTrackTime(window, player().CurrentTrack, 0, 0); }

void ShowTimeDisplay(HWND window) {
  PlayerState& p = player();
  DWORD position = 0;
  // A failed read, or a position of 0, shows the start of the current track instead.
  if (CurrentPosition(position) != 0 || position == 0) position = makeTmsf(p.CurrentTrack, 0, 0, 0);
  const WORD at = makeMs(tmsfMinutes(position), tmsfSeconds(position));
  switch (p.TimeMode) {
    // Mode 208 (TOTAL TIME in DrawTimeModeLabel): time into the current track plus the lengths of
    // every entry before it, with the entry's 1-based place as the number.
    case 208: {
      WORD total = at;
      int number = 0;
      if (inOrder()) {
        for (int i = 0; i < p.OrderIndex; ++i) total = MsAdd(total, lengthMs(orderEntry(i)));
        number = p.OrderIndex + 1;
      } else {
        // Without an order, tracks before FirstAudioTrack are not summed and the number counts
        // from it: current track 5 with first track 2 shows 4.
        for (int t = p.FirstAudioTrack; t < p.CurrentTrack; ++t) total = MsAdd(total, lengthMs(t));
        number = p.CurrentTrack - p.FirstAudioTrack + 1;
      }
      ShowTrackTime(window, number, msMinutes(total), msSeconds(total));
      return;
    }
    // Mode 209 (REMAINING TIME): time left in the current track; a result of 0 draws nothing, so
    // the LEDs keep their last values.
    case 209: {
      const WORD left = MsfDifference(TrackLength(p.CurrentTrack), position);
      if (left == 0) return;
      ShowTrackTime(window, p.CurrentTrack, msMinutes(left), msSeconds(left));
      return;
    }
    // Mode 210 (TOTAL REMAINING TIME): time left in this track plus every later entry; the number
    // counts the entries left including this one, so 10 entries at OrderIndex 7 show 3.
    case 210: {
      WORD total = MsfDifference(TrackLength(p.CurrentTrack), position);
      int number = 0;
      if (inOrder()) {
        for (int i = p.OrderIndex + 1; i < orderLength(); ++i) total = MsAdd(total, lengthMs(orderEntry(i)));
        number = orderLength() - p.OrderIndex;
      } else {
        // Without an order, playing track 7 of 10 leaves tracks 7 to 10, so the number is 4.
        for (int t = p.CurrentTrack + 1; t <= p.TrackCount; ++t) total = MsAdd(total, lengthMs(t));
        number = p.TrackCount - p.CurrentTrack + 1;
      }
      ShowTrackTime(window, number, msMinutes(total), msSeconds(total));
      return;
    }
    // Mode 211 (TOTAL): the whole program, or every disc track in disc order, since a shuffle
    // covers the same tracks; the number is the track count.
    case 211: {
      WORD total = 0;
      const bool program = p.PlayMode == MODE_PROGRAM;
      const int count = program ? p.ProgramLength : p.TrackCount;
      for (int i = 0; i < count; ++i) total = MsAdd(total, lengthMs(program ? p.Program[static_cast<std::size_t>(i)] : i + 1));
      ShowTrackTime(window, count, msMinutes(total), msSeconds(total));
      return;
    }
    // Mode 207 and any other value: the drive's own track, minutes and seconds.
    default: ShowTrackTime(window, tmsfTrack(position), tmsfMinutes(position), tmsfSeconds(position)); return;
  }
}

void DrawLabelText(HWND window, const char* text) {
  drawText(window, fonts().label, kCyan, text, kLabelRect, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
}

void DrawTimeModeLabel(HWND window) {
  // Clamped so the index stays within the five labels: 207 gives TIME, 211 gives TOTAL, and values
  // outside take the nearer end.
  const int mode = std::clamp<int>(player().TimeMode, 207, 211);
  DrawLabelText(window, kModeLabels[mode - 207]);
}

void RedrawTimeModeLabel(HWND window) {
  // Blacked out first because drawText draws transparently and would otherwise lay the new label
  // over the old one.
  BlackOut(window, kLabelArea.left, kLabelArea.top, kLabelArea.right, kLabelArea.bottom);
  DrawTimeModeLabel(window);
}

void DrawEntryLabel(HWND window) {
  BlackOut(window, kLabelArea.left, kLabelArea.top, kLabelArea.right, kLabelArea.bottom);
  DrawLabelText(window, kEntryLabel);
}

void ClearTitleLine(HWND window) { BlackOut(window, kTitleRect.left, kTitleRect.top, kTitleRect.right, kTitleRect.bottom); }

void DrawTitleText(HWND window, const char* text) {
  ClearTitleLine(window);
  if (player().NoDisc) return;   // the table left from the disc taken out shows nothing
  // A given text wins unless it is empty or untitled; otherwise an untitled disc title brings up
  // the track-number row, and any other disc title is drawn.
  if (text != nullptr && !isUntitled(text)) {
    drawTitle(window, text);
  } else if (isUntitled(player().Title.data())) {
    DrawTrackNumberRow(window);
  } else {
    drawTitle(window, player().Title.data());
  }
}

void DrawTitleLine(HWND window, int track) {
  if (track == 0) {
    DrawTitleText(window, player().Title.data());
    return;
  }
  // Holds the table locked while the description is read; no table, or a track out of range, gives
  // an empty text, which falls back like an untitled one.
  LockedTracks tracks;
  const db::TrackEntry* entry = tracks ? tracks.track(track) : nullptr;
  DrawTitleText(window, entry ? entry->Description : "");
}

void DrawTrackNumberRow(HWND window) {
  const PlayerState& p = player();
  const int cell = fonts().cellWidth;
  // Whole cells per page, at least 1: a 14-pixel cell gives 198/14 = 14.
  const int perPage = std::max(1, kRowWidth / cell);
  int first = 0;
  int last = 0;
  int current = 0;
  if (inOrder()) {
    // Pages start on multiples of perPage: entry 19 with 14 per page starts the row at entry 14.
    first = p.OrderIndex / perPage * perPage;
    last = orderLength() - 1;
    current = p.OrderIndex;
  } else {
    first = (p.CurrentTrack - 1) / perPage * perPage;
    last = p.TrackCount - 1;
    current = p.CurrentTrack - 1;
  }
  for (int k = 0; first + k <= last; ++k) {
    // Cells run from x 92 in steps of `cell`; a cell whose right edge passes 289 would leave the
    // title line, so drawing stops there.
    const RECT r = {kTitleRect.left + k * cell, 71, kTitleRect.left + (k + 1) * cell - 1, 85};
    if (r.right > 289) break;
    char text[12];  // any int
    std::snprintf(text, sizeof text, "%2d", inOrder() ? orderEntry(first + k) : first + k + 1);
    // The current entry is red and the rest olive; in an order the cells show track numbers in
    // play order.
    drawText(window, fonts().title, first + k == current ? kRed : kOlive, text, r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  }
}

void DrawProgramEntryList(HWND window) {
  const PlayerState& p = player();
  ClearTitleLine(window);
  std::string line = "Program list : ";
  // Only the last page of up to nine entries is listed: with 12 entries the list starts at index 9
  // and shows the last three.
  const int start = p.KeypadCount > 0 ? (p.KeypadCount - 1) / 9 * 9 : 0;
  for (int i = start; i < p.KeypadCount; ++i) {
    char entry[8];
    std::snprintf(entry, sizeof entry, "%-3d", p.KeypadProgram[static_cast<std::size_t>(i)]);
    line += entry;
  }
  drawTitle(window, line.c_str());
}

void AnimateShuffleDigits(HWND window) {
  // Seeded from the clock so each start shows different digits; (state >> 16) % 10 always lands in
  // 0 to 9.
  unsigned state = static_cast<unsigned>(px::dos::time(nullptr)) * 2654435761u + 1u;
  const DWORD start = GetTickCount();
  // Busy-waits the full second, so the window handles no messages until it returns; the unsigned
  // subtraction stays right across a tick-count wrap.
  while (GetTickCount() - start < 1000) {
    for (int place = 0; place < 6; ++place) {
      state = state * 1103515245u + 12345u;
      DrawLedDigit(window, static_cast<int>((state >> 16) % 10), place);
    }
  }
}

}  // namespace discdeck
