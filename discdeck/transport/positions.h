// CD positions: TMSF (track, minutes, seconds, frames in bytes 0-3), MSF lengths (minutes,
// seconds, frames in bytes 0-2) and MS sums (minutes low byte, seconds high byte), at 75
// frames a second. Every result is normalised (seconds 0-59, frames 0-74); a subtraction
// that would go below 0:00:00 stops there, on the same track.
#pragma once

#include "platform/core/types.h"

namespace discdeck {

inline constexpr int kFramesPerSecond = 75;

constexpr DWORD makeTmsf(int track, int minutes, int seconds, int frames) {
  return static_cast<DWORD>(track & 0xFF) | (static_cast<DWORD>(minutes & 0xFF) << 8) |
         (static_cast<DWORD>(seconds & 0xFF) << 16) | (static_cast<DWORD>(frames & 0xFF) << 24);
}
constexpr int tmsfTrack(DWORD p) { return static_cast<int>(p & 0xFF); }
constexpr int tmsfMinutes(DWORD p) { return static_cast<int>((p >> 8) & 0xFF); }
constexpr int tmsfSeconds(DWORD p) { return static_cast<int>((p >> 16) & 0xFF); }
constexpr int tmsfFrames(DWORD p) { return static_cast<int>((p >> 24) & 0xFF); }

constexpr int msfMinutes(DWORD length) { return static_cast<int>(length & 0xFF); }
constexpr int msfSeconds(DWORD length) { return static_cast<int>((length >> 8) & 0xFF); }
constexpr int msfFrames(DWORD length) { return static_cast<int>((length >> 16) & 0xFF); }

constexpr WORD makeMs(int minutes, int seconds) { return static_cast<WORD>((minutes & 0xFF) | ((seconds & 0xFF) << 8)); }
constexpr int msMinutes(WORD ms) { return ms & 0xFF; }
constexpr int msSeconds(WORD ms) { return ms >> 8; }

DWORD TmsfAddSeconds(DWORD position, int seconds);
DWORD TmsfSubSeconds(DWORD position, int seconds);
DWORD TmsfAddFrames(DWORD position, int frames);
DWORD TmsfSubFrames(DWORD position, int frames);
// The minutes and seconds of an MSF length minus `seconds`, as a TMSF position on `track`
// (frames 0).
DWORD MsfSubSeconds(int track, DWORD length, int seconds);
WORD MsAdd(WORD a, WORD b);
WORD MsSubtract(WORD a, WORD b);
// length - position in minutes and seconds; 0 when the position lies beyond the length.
WORD MsfDifference(DWORD length, DWORD position);

// True when (m1, s1) is at or beyond (m2, s2).
constexpr bool atOrBeyond(int m1, int s1, int m2, int s2) { return m1 > m2 || (m1 == m2 && s1 >= s2); }

}  // namespace discdeck
