// The play modes (shuffle, intro scan, program, normal), the shuffle order, and the chaining
// from one track to the next when the device reports the end of a play.
#include "discdeck/app/messages.h"
#include "discdeck/displays/displays.h"
#include "discdeck/drive/cd_device.h"
#include "discdeck/panel/panel_elements.h"
#include "discdeck/player_state.h"
#include "discdeck/transport/positions.h"
#include "discdeck/transport/transport.h"

#include "platform/kernel/crttime.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <utility>

namespace discdeck {

namespace {

constexpr UINT PLACE_MODES = 13;
constexpr UINT PLACE_PLAY_END = 17;

// The player's own pseudo-random sequence (its values are not part of the behaviour).
class ShuffleRandom {
 public:
  explicit ShuffleRandom(unsigned seed) : state_(seed * 2654435761u + 1u) {}
  unsigned next() {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 16) & 0x7FFF;
  }

 private:
  unsigned state_;
};

unsigned timeOfDaySeed() {
  const std::time_t now = px::dos::time(nullptr);
  const std::tm* local = px::dos::localtime(&now);
  if (local == nullptr) return static_cast<unsigned>(now);
  return static_cast<unsigned>(local->tm_hour * 3600 + local->tm_min * 60 + local->tm_sec);
}

BOOL shuffle(HWND window) {
  PlayerState& p = player();
  if (p.Paused && p.PlayMode == MODE_SHUFFLE) {
    p.Paused = 0;
    PostPlayerCommand(window, CMD_PLAY);
    return TRUE;
  }
  StopWait();
  MakeShuffleOrder();
  if (!ProbeTrack(window, p.ShuffleOrder[0])) return FALSE;
  p.CurrentTrack = p.ShuffleOrder[0];
  ClearTitleLine(window);
  PostPlayerCommand(window, CMD_PLAY);
  AnimateShuffleDigits(window);
  ShowTrackStart(window);
  p.OrderIndex = 0;
  p.Playing = 1;
  return TRUE;
}

MciResult playIntroOf(int track) {
  return PlayNotify(makeTmsf(track, 0, 0, LeadFrames(track, kLeadFrames)), IntroEndPosition(track));
}

BOOL introScan(HWND window) {
  PlayerState& p = player();
  if (p.PlayMode == MODE_INTRO) return TRUE;
  p.TimeMode = TIME_TRACK_ELAPSED;
  p.PlayMode = MODE_INTRO;
  p.CurrentTrack = p.FirstAudioTrack;
  DrawTitleLine(window, p.CurrentTrack);
  MciResult error = playIntroOf(p.CurrentTrack);
  // Once: a first track that does not play gives way to the next audio track.
  if (error != 0 && p.FirstAudioTrack == 1) {
    if (const int next = NextAudioTrack(2)) {
      p.FirstAudioTrack = p.CurrentTrack = next;
      error = playIntroOf(p.CurrentTrack);
    }
  }
  if (error != 0) {
    p.FirstAudioTrack = p.CurrentTrack = 1;
    DrawTitleLine(window, 1);
    ResetPlayMode(window);
    ClearModeSigns(window, TRUE);
    ShowPlayerMciError(window, AREA_TRANSPORT, PLACE_MODES, 2, error);
    return FALSE;
  }
  p.Playing = 1;
  if (p.TimeMode != TIME_TRACK_ELAPSED) PostPlayerCommand(window, TIME_TRACK_ELAPSED);
  DrawTimeModeLabel(window);
  return TRUE;
}

BOOL program(HWND window) {
  PlayerState& p = player();
  if (KeypadEntryActive()) FinishKeypadEntry(window, MODE_PROGRAM);
  // The play's own answer decides: a failed play has told and cleared Playing already.
  if (p.Paused && p.PlayMode == MODE_PROGRAM) {
    p.Playing = 1;
    p.Paused = 0;
    SendPlayerCommand(window, CMD_PLAY);
    return p.Playing ? TRUE : FALSE;
  }
  if (p.ProgramLength <= 0) return FALSE;
  // The program starts with its first entry that can be played.
  const int first = std::max(FirstPlayableEntry(p.Program.data(), 0, p.ProgramLength), 0);
  const int track = p.Program[static_cast<std::size_t>(first)];
  if (!ProbeTrack(window, track)) {
    ResetPlayMode(window);
    return FALSE;
  }
  p.CurrentTrack = track;
  p.OrderIndex = first;
  SendPlayerCommand(window, CMD_PLAY);
  if (!p.Playing) return FALSE;
  ShowTrackStart(window);
  ShowSign(window, ELEM_PROGRAM_SIGN);
  return TRUE;
}

// Plays the current track from frame 12 (or, on a shorter track, within it) to the end of its
// play; a failure ends the order.
void playOn(HWND window, UINT detail) {
  const DWORD end = GetTrackEndPosition(window);
  if (end == 0) return;
  const int track = player().CurrentTrack;
  if (const MciResult error = PlayNotify(makeTmsf(track, 0, 0, LeadFrames(track, kLeadFrames)), end)) {
    ResetPlayMode(window);
    ClearModeSigns(window, TRUE);
    ShowPlayerMciError(window, AREA_TRANSPORT, PLACE_PLAY_END, detail, error);
  }
}

void endShuffle(HWND window) {
  PlayerState& p = player();
  if (AtLastShuffleEntry() && !p.RepeatTrack) {
    PostPlayerCommand(window, CMD_STOP);
    if (p.RepeatAll) {
      PostPlayerCommand(window, MODE_SHUFFLE);
    } else {
      p.Playing = 0;
      ClearModeSigns(window, TRUE);
    }
    return;
  }
  if (!p.RepeatTrack) p.CurrentTrack = GetNextTrack();
  playOn(window, 2);
}

void endIntro(HWND window) {
  PlayerState& p = player();
  if (IsLastPlayableTrack(p.CurrentTrack)) {
    if (p.RepeatAll) {
      PostPlayerCommand(window, CMD_STOP);
      PostPlayerCommand(window, MODE_INTRO);
    } else {
      p.Playing = 0;
      SendPlayerCommand(window, MODE_NORMAL);
      PostPlayerCommand(window, CMD_STOP);
      ClearModeSigns(window, TRUE);
    }
    return;
  }
  p.CurrentTrack = GetNextTrack();
  if (const MciResult error = playIntroOf(p.CurrentTrack)) {
    ResetPlayMode(window);
    ClearModeSigns(window, TRUE);
    ShowPlayerMciError(window, AREA_TRANSPORT, PLACE_PLAY_END, 1, error);
  }
}

// Program order passes over entries that cannot be played: the last entry is the last
// playable one, and the order steps to the next playable entry.
void endProgram(HWND window) {
  PlayerState& p = player();
  const int next = FirstPlayableEntry(p.Program.data(), p.OrderIndex + 1, p.ProgramLength);
  const bool atLast = next < 0;
  const bool moved = p.OrderIndex < 0 || p.OrderIndex >= p.ProgramLength ||
                     p.CurrentTrack != p.Program[static_cast<std::size_t>(p.OrderIndex)];
  bool restart = false;
  if ((atLast || moved) && !p.RepeatTrack) {
    const int first = FirstPlayableEntry(p.Program.data(), 0, p.ProgramLength);
    if (!p.RepeatAll || first < 0) {
      PostPlayerCommand(window, CMD_STOP);
      ClearModeSigns(window, TRUE);
      p.Playing = 0;
      return;
    }
    p.OrderIndex = first;
    restart = true;
  }
  if (!p.RepeatTrack && !restart) p.OrderIndex = next;
  p.CurrentTrack = p.Program[static_cast<std::size_t>(p.OrderIndex)];
  playOn(window, 3);
}

void endNormal(HWND window) {
  PlayerState& p = player();
  if (!IsLastPlayableTrack(p.CurrentTrack) || p.RepeatTrack) {
    if (p.RepeatTrack) {
      playOn(window, 2);
      return;
    }
    // The drive goes on into the next track; past a data track, play starts at the next
    // audio track's start.
    const int next = GetNextTrack();
    const DWORD from = next == p.CurrentTrack + 1 ? 0 : makeTmsf(next, 0, 0, 0);
    p.CurrentTrack = next;
    const DWORD end = GetTrackEndPosition(window);
    if (end == 0) return;
    if (const MciResult error = PlayNotify(from, end)) {
      ResetPlayMode(window);
      ClearModeSigns(window, TRUE);
      ShowPlayerMciError(window, AREA_TRANSPORT, PLACE_PLAY_END, 2, error);
    }
    return;
  }
  SendPlayerCommand(window, CMD_STOP);
  ClearModeSigns(window, TRUE);
  if (p.RepeatAll) {
    ShowSign(window, ELEM_PLAY_SIGN);
    DrawPanelElement(window, 0, ELEM_PLAY_LIT);
    PostPlayerCommand(window, CMD_PLAY);
  } else {
    p.Playing = 0;
  }
}

}  // namespace

void MakeShuffleOrder() {
  PlayerState& p = player();
  const int count = p.TrackCount;
  p.ShuffleOrder.fill(0);
  if (count <= 0) return;
  for (int i = 0; i < count; ++i) p.ShuffleOrder[static_cast<std::size_t>(i)] = static_cast<BYTE>(i + 1);
  ShuffleRandom random(timeOfDaySeed());
  const unsigned passes = random.next() % 5 + 1;
  for (unsigned pass = 0; pass < passes; ++pass)
    for (int swap = 0; swap < count; ++swap) {
      const auto a = static_cast<std::size_t>(random.next() % static_cast<unsigned>(count));
      const auto b = static_cast<std::size_t>(random.next() % static_cast<unsigned>(count));
      std::swap(p.ShuffleOrder[a], p.ShuffleOrder[b]);
    }
  // The order starts with a track that can be played.
  const int first = FirstPlayableEntry(p.ShuffleOrder.data(), 0, count);
  if (first > 0) std::swap(p.ShuffleOrder[0], p.ShuffleOrder[static_cast<std::size_t>(first)]);
}

BOOL SetPlayMode(HWND window, WORD mode) {
  if (player().TrackCount <= 0) return mode == MODE_NORMAL;
  switch (mode) {
    case MODE_SHUFFLE: return shuffle(window);
    case MODE_INTRO: return introScan(window);
    case MODE_PROGRAM: return program(window);
    default: return TRUE;
  }
}

void OnPlayEnded(HWND window) {
  PlayerState& p = player();
  if (p.TrackCount <= 0) return;
  const BOOL repeatWasSet = p.RepeatTrack;
  switch (p.PlayMode) {
    case MODE_SHUFFLE: endShuffle(window); break;
    case MODE_INTRO: endIntro(window); break;
    case MODE_PROGRAM: endProgram(window); break;
    default: endNormal(window); break;
  }
  if (repeatWasSet) {
    p.RepeatTrack = 0;
    if (panelSigns().RpSignShown) BlackOut(window, 115, 48, 132, 55);
    panelSigns().RpSignShown = 0;
  }
  DrawTitleLine(window, p.CurrentTrack);
}

}  // namespace discdeck
