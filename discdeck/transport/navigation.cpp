// Order navigation, the end of the current track's play, and the muted probe plays.
#include "discdeck/app/messages.h"
#include "discdeck/drive/cd_device.h"
#include "discdeck/drive/track_table.h"
#include "discdeck/panel/panel_elements.h"
#include "discdeck/player_state.h"
#include "discdeck/transport/positions.h"
#include "discdeck/transport/transport.h"

namespace discdeck {

namespace {

bool skipsTrackOne() { return player().FirstAudioTrack != 1; }

// The shuffle order's next (step +1) or previous (-1) entry, passing over track 1 when it is
// not playable; at most one round.
int stepShuffle(int step) {
  PlayerState& p = player();
  const int count = p.TrackCount;
  int index = p.OrderIndex;
  for (int tries = 0; tries < count; ++tries) {
    index = (index + step + count) % count;
    const int t = p.ShuffleOrder[static_cast<std::size_t>(index)];
    if (t == 1 && skipsTrackOne()) continue;
    p.OrderIndex = index;
    return t;
  }
  return 0;
}

// Where play of `track` ends: the next track's start; for the last track its length minus one
// second, or, for a last track shorter than two seconds (which would leave nothing to play
// before that point), its own end.
DWORD trackEnd(int track, const db::TrackEntry& entry) {
  if (track < player().TrackCount) return makeTmsf(track + 1, 0, 0, 0);
  const DWORD end = MsfSubSeconds(track, entry.Length, 1);
  if (tmsfMinutes(end) != 0 || tmsfSeconds(end) != 0) return end;
  return makeTmsf(track, msfMinutes(entry.Length), msfSeconds(entry.Length), msfFrames(entry.Length));
}

int stepProgram(int step) {
  PlayerState& p = player();
  if (p.ProgramLength <= 0) return 0;
  p.OrderIndex = (p.OrderIndex + step + p.ProgramLength) % p.ProgramLength;
  return p.Program[static_cast<std::size_t>(p.OrderIndex)];
}

}  // namespace

DWORD TrackLength(int track) {
  LockedTracks tracks;
  const db::TrackEntry* entry = tracks ? tracks.track(track) : nullptr;
  return entry ? entry->Length : 0;
}

int GetNextTrack() {
  PlayerState& p = player();
  if (p.TrackCount <= 0) return 0;
  if (KeypadEntryActive()) return std::min(p.CurrentTrack + 1, p.TrackCount);
  int t = 0;
  switch (p.PlayMode) {
    case MODE_SHUFFLE: return stepShuffle(+1);
    case MODE_PROGRAM: t = stepProgram(+1); break;
    default: t = p.CurrentTrack + 1 > p.TrackCount ? 1 : p.CurrentTrack + 1; break;
  }
  if (t == 1 && skipsTrackOne()) t = p.FirstAudioTrack;
  return t;
}

int GetPrevTrack() {
  PlayerState& p = player();
  if (p.TrackCount <= 0) return 0;
  if (KeypadEntryActive()) return std::max(p.CurrentTrack - 1, 1);
  int t = 0;
  switch (p.PlayMode) {
    case MODE_SHUFFLE: return stepShuffle(-1);
    case MODE_PROGRAM: t = stepProgram(-1); break;
    default: t = p.CurrentTrack - 1 < 1 ? p.TrackCount : p.CurrentTrack - 1; break;
  }
  if (t == 1 && skipsTrackOne()) t = p.TrackCount;
  return t;
}

DWORD GetTrackEndPosition(HWND window) {
  PlayerState& p = player();
  LockedTracks tracks;
  if (!tracks) {
    if (p.TrackCount > 0) ShowPlayerMessage(window, AREA_TRANSPORT, 3, 1, IDS_MEMORY_LOW);
    return 0;
  }
  const db::TrackEntry* entry = tracks.track(p.CurrentTrack);
  if (!entry) return 0;
  return trackEnd(p.CurrentTrack, *entry);
}

DWORD IntroEndPosition(int track) {
  const DWORD tenSeconds = makeTmsf(track, 0, kIntroSeconds, 0);
  if (track < player().TrackCount) return tenSeconds;
  LockedTracks tracks;
  const db::TrackEntry* entry = tracks ? tracks.track(track) : nullptr;
  if (!entry) return tenSeconds;
  const DWORD end = trackEnd(track, *entry);
  return atOrBeyond(tmsfMinutes(end), tmsfSeconds(end), 0, kIntroSeconds) ? tenSeconds : end;
}

BOOL AtLastShuffleEntry() {
  PlayerState& p = player();
  for (int i = p.OrderIndex + 1; i < p.TrackCount; ++i)
    if (p.ShuffleOrder[static_cast<std::size_t>(i)] != 1 || !skipsTrackOne()) return FALSE;
  return TRUE;
}

BOOL ProbeTrack(HWND window, int track) {
  PlayerState& p = player();
  MciResult error = 0;
  {
    MutedCdLine muted;
    error = PlayWait(makeTmsf(track, 0, 0, p.StartFrame), makeTmsf(track, 0, 0, p.StopFrame));
  }
  if (error == 0) return TRUE;
  ClearModeSigns(window, TRUE);
  ShowPlayerMciError(window, AREA_PROBE, 1, 1, error);
  return FALSE;
}

BOOL FindFirstAudioTrack(HWND) {
  PlayerState& p = player();
  MutedCdLine muted;
  int a = 10;
  int b = 10;
  for (;;) {
    const MciResult error = PlayWait(makeTmsf(p.FirstAudioTrack, 0, 0, a + p.StartFrame),
                                     makeTmsf(p.FirstAudioTrack, 0, 0, b + p.StopFrame));
    if (error == 0) return TRUE;
    if (b + p.StopFrame > 60 || a + p.StartFrame > 60) {
      p.FirstAudioTrack = 1;
      return FALSE;
    }
    p.FirstAudioTrack = 2;
    a += 8;
    b += 16;
  }
}

}  // namespace discdeck
