// The CD transport and the play orders: navigation in the current order, probe plays, the
// eight transport commands, the play modes and the chaining at the end of a play.
#pragma once

#include "platform/core/types.h"

namespace discdeck {

// A play starts this many frames into a track, and a seek plays as many before its point.
inline constexpr int kLeadFrames = 12;
// Intro scan plays the first ten seconds of every track.
inline constexpr int kIntroSeconds = 10;

// The track table's entry of `track` (1-based); its length, or 0 without a table.
DWORD TrackLength(int track);

// A track the orders can play: on the disc, not before the first audio track the probe
// found, and not reported as data by the device. Every order passes over the others.
bool IsPlayableTrack(int track);
// The first track from `from` on that the device does not report as data; 0 when none.
int NextAudioTrack(int from);
// How many frames into `track` a play that leads in by `lead` frames starts: `lead`, cut to
// a track shorter than that so the play stays within it.
int LeadFrames(int track, int lead);
// No playable track follows `track` in disc order.
bool IsLastPlayableTrack(int track);
// The first index from `from` on whose track in `order` (of `length` entries) is playable, or
// -1.
int FirstPlayableEntry(const BYTE* order, int from, int length);
int GetNextTrack();
int GetPrevTrack();
// TMSF where play of the current track ends: the next track's start, or for the last track
// its length minus one second; 0 on failure.
DWORD GetTrackEndPosition(HWND window);
// TMSF where the intro of `track` ends: ten seconds in, or the end of a track shorter than
// that (for the last track, its end position).
DWORD IntroEndPosition(int track);
// No entry the shuffle plays is left after the current one (tracks that cannot be played
// passed over).
BOOL AtLastShuffleEntry();
BOOL ProbeTrack(HWND window, int track);
BOOL FindFirstAudioTrack(HWND window);
DWORD SkipBackToPreviousTrack(HWND window);
void DoTransportCommand(HWND window, WORD command);
// A player command sent to (or posted for) the player window, as a menu or key gives it.
void SendPlayerCommand(HWND window, WORD command);
void PostPlayerCommand(HWND window, WORD command);
// Pauses the playing disc as command 245 does, without that command's refusal during program
// entry: entering a track while the disc still plays pauses it.
void PauseDisc(HWND window);
BOOL SetPlayMode(HWND window, WORD mode);
void MakeShuffleOrder();
void OnPlayEnded(HWND window);

// Hooks the keypad fills in: whether entry is active and finishing it for a command.
BOOL KeypadEntryActive();
void FinishKeypadEntry(HWND window, WORD code);

}  // namespace discdeck
