// The eight transport commands 240-247.
#include "discdeck/app/messages.h"
#include "discdeck/displays/displays.h"
#include "discdeck/drive/cd_device.h"
#include "discdeck/panel/panel_elements.h"
#include "discdeck/player_state.h"
#include "discdeck/transport/positions.h"
#include "discdeck/transport/transport.h"

#include "platform/mmsystem/mci.h"
#include "platform/user/winuser.h"

#include <algorithm>

namespace discdeck {

namespace {

constexpr UINT PLACE_TRANSPORT = 9;
constexpr int kSnippetFrames = 35;
constexpr int kMaxSeekStep = 15;
// Next and Previous in intro scan start this many frames into the track.
constexpr int kIntroSkipFrames = 15;

// A failed command: the mode signs go, the mode is normal, and the box tells (unless a host
// window runs and the player is not hosted).
void transportError(HWND window, UINT detail, MciResult error) {
  ClearModeSigns(window, TRUE);
  if (MayShowUnderHost()) ShowPlayerMciError(window, AREA_TRANSPORT, PLACE_TRANSPORT, detail, error);
}

// The held seek step grows by 3 after every 3 repeats, up to 15.
void growSeekStep(BOOL held) {
  PlayerState& p = player();
  if (held && p.SeekRepeatCount >= 3) {
    if (p.SeekStep < kMaxSeekStep) p.SeekStep += 3;
    p.SeekRepeatCount = 0;
  }
}

// The short play that leaves the head at `point`: the 12 frames before it. At a track's very
// start (a point 10 seconds before the end of a shorter track stops there) no frame of the
// track lies before it, so the play takes the track's first frames instead and is never empty.
MciResult leadPlayTo(DWORD point) {
  const DWORD from = TmsfSubFrames(point, kLeadFrames);
  if (from != point) return PlayWait(from, point);
  const int track = tmsfTrack(point);
  return PlayWait(point, makeTmsf(track, 0, 0, std::max(LeadFrames(track, kLeadFrames), 1)));
}

void eject(HWND window) {
  PlayerState& p = player();
  if (KeypadEntryActive()) FinishKeypadEntry(window, CMD_EJECT);
  // A door that does not open leaves the disc playing as it was: the box tells.
  if (const MciResult error = OpenDoorWait()) {
    if (MayShowUnderHost()) ShowPlayerMciError(window, AREA_TRANSPORT, PLACE_TRANSPORT, 14, error);
    return;
  }
  p.Playing = 0;
  if (p.PlayMode == MODE_INTRO || p.PlayMode == MODE_SHUFFLE) SendPlayerCommand(window, MODE_NORMAL);
}

void skip(HWND window, WORD id) {
  PlayerState& p = player();
  if (KeypadEntryActive()) return;
  const int t = id == CMD_PREVIOUS ? GetPrevTrack() : GetNextTrack();
  if (t == 0) return;
  if (!ProbeTrack(window, t)) {
    DrawPanelElement(window, 0, id == CMD_PREVIOUS ? ELEM_SKIP_BACK_UP : ELEM_SKIP_FORWARD_UP);
    return;
  }
  p.CurrentTrack = t;
  if (p.PlayMode == MODE_INTRO) {
    if (const MciResult error = PlayNotify(makeTmsf(t, 0, 0, LeadFrames(t, kIntroSkipFrames)), IntroEndPosition(t))) {
      transportError(window, id == CMD_PREVIOUS ? 6 : 4, error);
      return;
    }
    p.Playing = 1;
    DrawTitleLine(window, t);
    return;
  }
  if (p.Playing) {
    PostPlayerCommand(window, CMD_PLAY);
    DrawTitleLine(window, t);
  } else {
    DrawTitleLine(window, 0);
  }
  ShowTimeDisplay(window);
}

void fastForward(HWND window) {
  PlayerState& p = player();
  DWORD position = 0;
  if (const MciResult error = CurrentPosition(position)) return transportError(window, 7, error);
  growSeekStep(p.FastForwardHeld);
  const DWORD n = TmsfAddSeconds(position, p.SeekStep);
  const int track = tmsfTrack(position);
  const DWORD length = TrackLength(track);
  if (IsLastPlayableTrack(track)) {
    // The last track that plays: the steps end at its end, never wrapping to the first track.
    if (atOrBeyond(tmsfMinutes(n), tmsfSeconds(n), msfMinutes(length), msfSeconds(length))) return;
  } else {
    const DWORD limit = MsfSubSeconds(track, length, 10);
    if (atOrBeyond(tmsfMinutes(n), tmsfSeconds(n), tmsfMinutes(limit), tmsfSeconds(limit))) {
      SendPlayerCommand(window, CMD_NEXT);
      return;
    }
  }
  if (p.FastForwardHeld) {
    p.CurrentTrack = track;
    PlayWait(n, TmsfAddFrames(n, kSnippetFrames));
    p.SeekRepeatCount += 1;
  } else {
    if (const MciResult error = leadPlayTo(n)) return transportError(window, 8, error);
    if (p.Playing) PostPlayerCommand(window, CMD_PLAY);
    p.SeekRepeatCount = 0;
  }
  ShowTimeDisplay(window);
}

void rewind(HWND window) {
  PlayerState& p = player();
  DWORD position = 0;
  if (const MciResult error = CurrentPosition(position)) return transportError(window, 9, error);
  growSeekStep(p.RewindHeld);
  if (tmsfMinutes(position) == 0 && tmsfSeconds(position) < p.SeekStep) {
    const MciResult error = SkipBackToPreviousTrack(window);
    if (p.RewindHeld) p.SeekRepeatCount += 1;
    if (error) return transportError(window, 11, error);
  } else {
    const DWORD n = TmsfSubSeconds(position, p.SeekStep);
    if (p.RewindHeld) {
      if (const MciResult error = PlayWait(n, TmsfAddFrames(n, kSnippetFrames))) return transportError(window, 11, error);
      p.SeekRepeatCount += 1;
    } else {
      if (const MciResult error = leadPlayTo(n)) return transportError(window, 10, error);
      if (p.Playing) PostPlayerCommand(window, CMD_PLAY);
      p.SeekRepeatCount = 0;
    }
  }
  ShowTimeDisplay(window);
}

void pause(HWND window) {
  if (KeypadEntryActive() || !player().Playing) return;
  PauseDisc(window);
}

// Plays the current track from `from` (0: the current position) to its end; the play's MCI
// error, or 0.
MciResult playToTrackEnd(HWND window, DWORD from) {
  PlayerState& p = player();
  const DWORD end = GetTrackEndPosition(window);
  if (end == 0) return MCIERR_OUTOFRANGE;
  if (const MciResult error = PlayNotify(from, end)) return error;
  p.Playing = 1;
  p.Paused = 0;
  DrawTitleLine(window, p.CurrentTrack);
  return 0;
}

void play(HWND window) {
  PlayerState& p = player();
  if (KeypadEntryActive()) {
    if (p.KeypadCount == 0) ClearModeSigns(window, FALSE);
    FinishKeypadEntry(window, CMD_PLAY);
    return;
  }
  if (p.PlayMode == MODE_PROGRAM && p.ProgramLength == 0) return;
  if (p.PlayMode == MODE_INTRO && p.Playing) {
    SendPlayerCommand(window, MODE_NORMAL);
    ClearModeSigns(window, FALSE);
  } else if (p.PlayMode == MODE_INTRO && p.Paused) {
    if (const MciResult error = PlayNotify(0, IntroEndPosition(p.CurrentTrack))) return transportError(window, 1, error);
    p.Playing = 1;
    p.Paused = 0;
    if (p.TimeMode != TIME_TRACK_ELAPSED) SendPlayerCommand(window, TIME_TRACK_ELAPSED);
    return;
  }
  if (GetTrackEndPosition(window) == 0) return;
  MciResult error = playToTrackEnd(window, 0);
  if (error == 0) return;
  // Once per disc: a track that does not start is nudged, or a first track that does not
  // play gives way to the next audio track, wherever it stands.
  if (!p.FirstTrackRetried) {
    if (p.CurrentTrack != 1) {
      {
        MutedCdLine muted;
        PlayWait(makeTmsf(p.CurrentTrack, 0, 0, 30), makeTmsf(p.CurrentTrack, 0, 0, 40));
      }
      p.FirstTrackRetried = 1;
      if ((error = playToTrackEnd(window, 0)) == 0) return;
    } else if (const int next = NextAudioTrack(2)) {
      p.FirstAudioTrack = next;
      p.CurrentTrack = next;
      if ((error = playToTrackEnd(window, makeTmsf(next, 0, 0, LeadFrames(next, kLeadFrames)))) == 0) return;
    }
  }
  // The box names the play's own failure, not the stop's.
  StopWait();
  p.Playing = 0;
  if (!p.Hidden) ResetPlayMode(window);
  transportError(window, 2, error);
}

void stop(HWND window) {
  PlayerState& p = player();
  if (KeypadEntryActive()) {
    FinishKeypadEntry(window, CMD_STOP);
    return;
  }
  if (const MciResult error = StopWait()) return transportError(window, 13, error);
  p.Playing = p.Paused = p.RepeatTrack = 0;
  if (!FindFirstAudioTrack(window)) return;
  p.CurrentTrack = p.FirstAudioTrack;
  if (p.PlayMode == MODE_PROGRAM || p.PlayMode == MODE_SHUFFLE) SendPlayerCommand(window, MODE_NORMAL);
  ShowTimeDisplay(window);
  if (p.PlayMode == MODE_INTRO) SendPlayerCommand(window, MODE_NORMAL);
  DrawTitleLine(window, 0);
}

}  // namespace

void PauseDisc(HWND window) {
  PlayerState& p = player();
  if (const MciResult error = PauseWait()) return transportError(window, 12, error);
  p.Paused = 1;
  p.Playing = 0;
  DrawTitleLine(window, 0);
}

DWORD SkipBackToPreviousTrack(HWND window) {
  PlayerState& p = player();
  const int t = GetPrevTrack();
  if (t == 0) return 0;
  const DWORD point = MsfSubSeconds(t, TrackLength(t), 10);
  MciResult error = 0;
  if (p.RewindHeld) {
    error = PlayWait(point, TmsfAddFrames(point, kSnippetFrames));
  } else {
    error = leadPlayTo(point);
    // Track t is current before its play is asked for, so the play ends at t's own end and
    // the order goes on from there.
    if (error == 0) {
      p.CurrentTrack = t;
      SendPlayerCommand(window, CMD_PLAY);
    }
  }
  if (error == 0) {
    p.CurrentTrack = t;
    DrawTitleLine(window, t);
  }
  return error;
}

void SendPlayerCommand(HWND window, WORD command) { SendMessage(window, WM_COMMAND, command, 0); }

void PostPlayerCommand(HWND window, WORD command) { PostMessage(window, WM_COMMAND, command, 0); }

void DoTransportCommand(HWND window, WORD id) {
  if (player().TrackCount <= 0 && id != CMD_EJECT) return;
  switch (id) {
    case CMD_EJECT: eject(window); break;
    case CMD_PREVIOUS:
    case CMD_NEXT: skip(window, id); break;
    case CMD_FAST_FORWARD: fastForward(window); break;
    case CMD_REWIND: rewind(window); break;
    case CMD_PAUSE: pause(window); break;
    case CMD_PLAY: play(window); break;
    case CMD_STOP: stop(window); break;
    default: break;
  }
}

}  // namespace discdeck
