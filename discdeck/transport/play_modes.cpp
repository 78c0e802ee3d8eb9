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

MciResult playIntroOf(int track, int fromFrames) {
  return PlayNotify(makeTmsf(track, 0, 0, fromFrames), IntroEndPosition(track));
}

BOOL introScan(HWND window) {
  PlayerState& p = player();
  if (p.PlayMode == MODE_INTRO) return TRUE;
  p.TimeMode = TIME_TRACK_ELAPSED;
  p.PlayMode = MODE_INTRO;
  p.CurrentTrack = p.FirstAudioTrack;
  DrawTitleLine(window, p.CurrentTrack);
  MciResult error = playIntroOf(p.CurrentTrack, kLeadFrames);
  if (error != 0 && p.FirstAudioTrack == 1 && p.TrackCount > 1) {
    p.FirstAudioTrack = p.CurrentTrack = 2;
    error = playIntroOf(p.CurrentTrack, kLeadFrames);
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
  if (p.Paused && p.PlayMode == MODE_PROGRAM) {
    p.Playing = 1;
    p.Paused = 0;
    SendPlayerCommand(window, CMD_PLAY);
    return TRUE;
  }
  if (p.ProgramLength <= 0) return FALSE;
  if (!ProbeTrack(window, p.Program[0])) {
    ResetPlayMode(window);
    return FALSE;
  }
  p.CurrentTrack = p.Program[0];
  p.OrderIndex = 0;
  SendPlayerCommand(window, CMD_PLAY);
  ShowTrackStart(window);
  p.Playing = 1;
  ShowSign(window, ELEM_PROGRAM_SIGN);
  return TRUE;
}

// Plays track `t` from frame 12 to the end of its play; a failure ends the order.
void playOn(HWND window, UINT detail) {
  const DWORD end = GetTrackEndPosition(window);
  if (end == 0) return;
  if (const MciResult error = PlayNotify(makeTmsf(player().CurrentTrack, 0, 0, kLeadFrames), end)) {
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
  if (p.CurrentTrack >= p.TrackCount) {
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
  if (const MciResult error = playIntroOf(p.CurrentTrack, kLeadFrames)) {
    ResetPlayMode(window);
    ClearModeSigns(window, TRUE);
    ShowPlayerMciError(window, AREA_TRANSPORT, PLACE_PLAY_END, 1, error);
  }
}

void endProgram(HWND window) {
  PlayerState& p = player();
  const bool atLast = p.OrderIndex >= p.ProgramLength - 1;
  const bool moved = p.OrderIndex < 0 || p.OrderIndex >= p.ProgramLength ||
                     p.CurrentTrack != p.Program[static_cast<std::size_t>(p.OrderIndex)];
  bool restart = false;
  if ((atLast || moved) && !p.RepeatTrack) {
    if (!p.RepeatAll || p.ProgramLength <= 0) {
      PostPlayerCommand(window, CMD_STOP);
      ClearModeSigns(window, TRUE);
      p.Playing = 0;
      return;
    }
    p.OrderIndex = 0;
    restart = true;
  }
  if (!p.RepeatTrack && !restart) p.OrderIndex += 1;
  p.CurrentTrack = p.Program[static_cast<std::size_t>(p.OrderIndex)];
  playOn(window, 3);
}

// The disc's last track that can be played: a last track that is data ends the order before it.
bool atLastAudioTrack() {
  const PlayerState& p = player();
  if (p.CurrentTrack >= p.TrackCount) return true;
  return p.CurrentTrack == p.TrackCount - 1 && !IsAudioTrack(p.TrackCount);
}

void endNormal(HWND window) {
  PlayerState& p = player();
  if (!atLastAudioTrack() || p.RepeatTrack) {
    if (p.RepeatTrack) {
      playOn(window, 2);
      return;
    }
    p.CurrentTrack = GetNextTrack();
    const DWORD end = GetTrackEndPosition(window);
    if (end == 0) return;
    if (const MciResult error = PlayNotify(0, end)) {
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
  if (p.FirstAudioTrack != 1 && p.ShuffleOrder[0] == 1 && count > 1) std::swap(p.ShuffleOrder[0], p.ShuffleOrder[1]);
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
