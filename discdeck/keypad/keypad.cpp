/*
 * Turns keypad commands into track choices. Digits and +10 build a number in the shared
 * PlayerState, and a digit ends it: outside program entry it jumps to that track, and during entry
 * it appends the track to the keypad program through AddProgramTrack. PGM starts entry, stores a
 * non-empty keypad program and plays its first track, or leaves an entry in which nothing was
 * typed. FinishKeypadEntry lets the transport end entry on play, stop, eject or close. Each path
 * that consumes a digit or PGM resets KeypadNumber to 0, so the next number starts fresh.
 */
#include "discdeck/keypad/keypad.h"

#include "discdeck/app/disc_lookup.h"
#include "discdeck/app/messages.h"
#include "discdeck/displays/displays.h"
#include "discdeck/drive/track_table.h"
#include "discdeck/panel/panel_elements.h"
#include "discdeck/player_state.h"
#include "discdeck/transport/positions.h"
#include "discdeck/transport/transport.h"

#include "platform/user/winuser.h"

#include <algorithm>

namespace discdeck {

namespace {

constexpr UINT IDS_NO_TRACK = 1047;
constexpr WORD CMD_DIGIT_0 = 100;
constexpr WORD CMD_PLUS_TEN = 110;
constexpr WORD CMD_PGM = 111;
constexpr int kMaxTypedNumber = 255;
constexpr int kMinutesLimit = 100;

void refuse(HWND window, UINT detail, UINT text) { ShowPlayerMessage(window, AREA_KEYPAD, 1, detail, text); }

// The typed number is the +10 total plus this digit. For example, +10, +10, 3 gives 23, which is
// refused on a 20-track disc and the number is cleared. A lone 0 gives n == 0 and is refused too.
void digit(HWND window, int d) {
  PlayerState& p = player();
  const int n = p.KeypadNumber + d;
  if (n == 0 || n > p.TrackCount) {
    p.KeypadNumber = 0;
    refuse(window, 4, IDS_NO_TRACK);
    return;
  }
  const bool entry = p.ProgramEntry != 0;
  if (!entry) {
    // Outside entry, a track that is not in the running program drops the player to normal mode.
    // When the track is found, FindProgramEntry also moves OrderIndex to it.
    if (p.PlayMode == MODE_PROGRAM && FindProgramEntry(n) < 0) SendPlayerCommand(window, MODE_NORMAL);
    if (p.PlayMode != MODE_PROGRAM) BlackOut(window, 92, 20, 133, 30);
  }
  if (!IsPlayableTrack(n)) {
    p.KeypadNumber = 0;
    refuse(window, 4, IDS_DATA_TRACK);
    return;
  }
  p.CurrentTrack = n;
  if (!entry) {
    // A failed probe leaves CurrentTrack at the new track but skips the title, the mode change and
    // play.
    if (!ProbeTrack(window, n)) {
      p.KeypadNumber = 0;
      return;
    }
    DrawTitleLine(window, n);
    if (p.PlayMode == MODE_INTRO || p.PlayMode == MODE_SHUFFLE) SendPlayerCommand(window, MODE_NORMAL);
    if (p.Playing) SendPlayerCommand(window, CMD_PLAY);
    ShowTimeDisplay(window);
  } else {
    AddProgramTrack(window, n);
  }
  p.KeypadNumber = 0;
}

// Works in one of three ways, depending on state. Outside entry, PGM stops the disc and opens an
// empty entry. In entry with tracks typed, it stores them, switches to program mode and sends play
// for Program[0] if that track probes. In entry with nothing typed, it only leaves entry and
// restores the time display.
void pgm(HWND window) {
  PlayerState& p = player();
  if (!p.ProgramEntry) {
    SendPlayerCommand(window, CMD_STOP);
    p.ProgramEntry = 1;
    p.KeypadCount = 0;
    p.KeypadTotal = 0;
    DrawEntryLabel(window);
  } else if (p.KeypadCount > 0) {
    p.ProgramEntry = 0;
    StoreKeypadProgram(window);
    p.PlayMode = MODE_PROGRAM;
    ShowSign(window, ELEM_PROGRAM_SIGN);
    if (!ProbeTrack(window, p.Program[0])) {
      p.CurrentTrack = 1;
    } else {
      p.CurrentTrack = p.Program[0];
      ShowTrackStart(window);
      DrawTitleLine(window, p.CurrentTrack);
      p.OrderIndex = 0;
      SendPlayerCommand(window, CMD_PLAY);
      ShowSign(window, ELEM_PLAY_SIGN);
    }
  } else {
    p.ProgramEntry = 0;
    RedrawTimeModeLabel(window);
    ShowTimeDisplay(window);
  }
  p.KeypadNumber = 0;
}

}  // namespace

BOOL KeypadEntryActive() { return player().ProgramEntry; }

void FinishKeypadEntry(HWND window, WORD code) {
  PlayerState& p = player();
  StoreKeypadProgram(window);
  p.KeypadNumber = 0;
  switch (code) {
    case MODE_PROGRAM:
    case CMD_PLAY:
      p.ProgramEntry = 0;
      if (p.ProgramLength > 0) SendPlayerCommand(window, MODE_PROGRAM);
      break;
    case CMD_STOP: p.ProgramEntry = 0; break;
    default:
      // An eject or a close: normal mode; entry stays marked until the disc is gone.
      SendPlayerCommand(window, MODE_NORMAL);
      break;
  }
}

int FindProgramEntry(int track) {
  PlayerState& p = player();
  for (int i = 0; i < p.ProgramLength; ++i) {
    if (p.Program[static_cast<std::size_t>(i)] == track) {
      p.OrderIndex = i;
      return i;
    }
  }
  return -1;
}

// Checks run in this order: range, data track, then limits. The pause and the ProgramEntry flag
// come before the limit check, so a refused track still leaves the disc paused and entry on.
void AddProgramTrack(HWND window, int t) {
  PlayerState& p = player();
  if (t <= 0 || t > p.TrackCount) {
    refuse(window, 4, IDS_NO_TRACK);
    return;
  }
  if (!IsPlayableTrack(t)) {
    refuse(window, 4, IDS_DATA_TRACK);
    return;
  }
  if (p.Playing) PauseDisc(window);
  p.ProgramEntry = 1;
  const DWORD length = TrackLength(t);
  const WORD total = MsAdd(p.KeypadTotal, makeMs(msfMinutes(length), msfSeconds(length)));
  // The new total is checked before it is stored, so a refused track leaves KeypadCount and
  // KeypadTotal unchanged and the count never passes kMaxProgram.
  if (p.KeypadCount >= kMaxProgram || msMinutes(total) >= kMinutesLimit) {
    refuse(window, 3, IDS_PROGRAM_LIMITS);
    return;
  }
  p.KeypadProgram[static_cast<std::size_t>(p.KeypadCount++)] = static_cast<BYTE>(t);
  p.KeypadTotal = total;
  LockedTracks tracks;
  const db::TrackEntry* entry = tracks ? tracks.track(t) : nullptr;
  if (entry && entry->Description[0]) {
    DrawTitleText(window, entry->Description);
  } else {
    DrawProgramEntryList(window);
  }
  ShowTrackTime(window, p.KeypadCount, msMinutes(p.KeypadTotal), msSeconds(p.KeypadTotal));
}

void OnKeypadCommand(HWND window, WORD command) {
  PlayerState& p = player();
  if (p.TrackCount <= 0) return;
  if (command == CMD_PLUS_TEN) {
    // The typed number stops at 255, which no disc reaches: the next digit is refused.
    p.KeypadNumber = std::min(p.KeypadNumber + 10, kMaxTypedNumber);
  } else if (command == CMD_PGM) {
    pgm(window);
  } else if (command >= CMD_DIGIT_0 && command < CMD_DIGIT_0 + 10) {
    digit(window, command - CMD_DIGIT_0);
  }
}

}  // namespace discdeck
