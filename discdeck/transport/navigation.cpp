// Order navigation, the end of the current track's play, and the muted probe plays.
#include "discdeck/app/messages.h"
#include "discdeck/drive/cd_device.h"
#include "discdeck/drive/track_table.h"
#include "discdeck/panel/panel_elements.h"
#include "discdeck/player_state.h"
#include "discdeck/transport/positions.h"
#include "discdeck/transport/transport.h"

#include <algorithm>
#include <array>

namespace discdeck {

namespace {

// The next (step +1) or previous (-1) entry of a play order of `length` entries (the shuffle
// order or the program) from OrderIndex, passing over every track that cannot be played, round
// the ends; at most one round, 0 when the order holds none.
int stepOrder(const std::array<BYTE, kMaxProgram>& order, int length, int step) {
  PlayerState& p = player();
  int index = p.OrderIndex;
  for (int tries = 0; tries < length; ++tries) {
    index = (index + step + length) % length;
    const int t = order[static_cast<std::size_t>(index)];
    if (!IsPlayableTrack(t)) continue;
    p.OrderIndex = index;
    return t;
  }
  return 0;
}

int stepShuffle(int step) { return stepOrder(player().ShuffleOrder, player().TrackCount, step); }

// The next (step +1) or previous (-1) playable track in disc order from `track`, after the
// last track the first and before the first the last; 0 when no track can be played.
int stepDiscOrder(int track, int step) {
  const int count = player().TrackCount;
  int t = track;
  for (int tries = 0; tries < count; ++tries) {
    t += step;
    if (t > count) t = 1;
    if (t < 1) t = count;
    if (IsPlayableTrack(t)) return t;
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

int stepProgram(int step) { return stepOrder(player().Program, player().ProgramLength, step); }

}  // namespace

DWORD TrackLength(int track) {
  LockedTracks tracks;
  const db::TrackEntry* entry = tracks ? tracks.track(track) : nullptr;
  return entry ? entry->Length : 0;
}

bool IsPlayableTrack(int track) {
  const PlayerState& p = player();
  if (track < 1 || track > p.TrackCount) return false;
  if (track < p.FirstAudioTrack) return false;
  return IsAudioTrack(track);
}

int NextAudioTrack(int from) {
  for (int t = std::max(from, 1); t <= player().TrackCount; ++t)
    if (IsAudioTrack(t)) return t;
  return 0;
}

int LeadFrames(int track, int lead) {
  const DWORD length = TrackLength(track);
  if (length == 0) return lead;
  const int frames = (msfMinutes(length) * 60 + msfSeconds(length)) * kFramesPerSecond + msfFrames(length);
  return std::clamp(frames - 1, 0, lead);
}

bool IsLastPlayableTrack(int track) {
  for (int t = track + 1; t <= player().TrackCount; ++t)
    if (IsPlayableTrack(t)) return false;
  return true;
}

int FirstPlayableEntry(const BYTE* order, int from, int length) {
  for (int i = std::max(from, 0); i < length; ++i)
    if (IsPlayableTrack(order[i])) return i;
  return -1;
}

int GetNextTrack() {
  PlayerState& p = player();
  if (p.TrackCount <= 0) return 0;
  if (KeypadEntryActive()) return std::min(p.CurrentTrack + 1, p.TrackCount);
  switch (p.PlayMode) {
    case MODE_SHUFFLE: return stepShuffle(+1);
    case MODE_PROGRAM: return stepProgram(+1);
    default: return stepDiscOrder(p.CurrentTrack, +1);
  }
}

int GetPrevTrack() {
  PlayerState& p = player();
  if (p.TrackCount <= 0) return 0;
  if (KeypadEntryActive()) return std::max(p.CurrentTrack - 1, 1);
  switch (p.PlayMode) {
    case MODE_SHUFFLE: return stepShuffle(-1);
    case MODE_PROGRAM: return stepProgram(-1);
    default: return stepDiscOrder(p.CurrentTrack, -1);
  }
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
  LockedTracks tracks;
  const db::TrackEntry* entry = tracks ? tracks.track(track) : nullptr;
  if (!entry) return tenSeconds;
  // A track shorter than ten seconds is played to its own end, never into the next track.
  const DWORD end = trackEnd(track, *entry);
  const bool last = track >= player().TrackCount;
  const int minutes = last ? tmsfMinutes(end) : msfMinutes(entry->Length);
  const int seconds = last ? tmsfSeconds(end) : msfSeconds(entry->Length);
  return atOrBeyond(minutes, seconds, 0, kIntroSeconds) ? tenSeconds : end;
}

BOOL AtLastShuffleEntry() {
  const PlayerState& p = player();
  return FirstPlayableEntry(p.ShuffleOrder.data(), p.OrderIndex + 1, p.TrackCount) < 0;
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
  // The tracks the device reports as data are passed over before any probe, wherever they
  // stand on the disc.
  int track = NextAudioTrack(p.FirstAudioTrack);
  if (track == 0) {
    p.FirstAudioTrack = 1;
    return FALSE;
  }
  MutedCdLine muted;
  int a = 10;
  int b = 10;
  for (;;) {
    p.FirstAudioTrack = track;
    const MciResult error = PlayWait(makeTmsf(track, 0, 0, a + p.StartFrame), makeTmsf(track, 0, 0, b + p.StopFrame));
    if (error == 0) return TRUE;
    if (b + p.StopFrame > 60 || a + p.StartFrame > 60) {
      p.FirstAudioTrack = 1;
      return FALSE;
    }
    // A track that does not play gives way to the next audio track; the last one is tried
    // again further in.
    if (const int next = NextAudioTrack(track + 1)) track = next;
    a += 8;
    b += 16;
  }
}

}  // namespace discdeck
