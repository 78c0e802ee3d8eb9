/*
 * Converts packed TMSF positions to a flat frame count, does the arithmetic there, and packs the
 * result back onto the position's own track, so steps in seconds or frames carry across second and
 * minute boundaries. MS sums and differences work the same way in whole seconds.
 */
#include "discdeck/transport/positions.h"

#include <algorithm>

namespace discdeck {

namespace {

// The track byte is ignored. Example: 2:03:10 gives (2*60+3)*75+10 = 9235 frames.
long framesOf(DWORD p) {
  return (static_cast<long>(tmsfMinutes(p)) * 60 + tmsfSeconds(p)) * kFramesPerSecond + tmsfFrames(p);
}

// A frame count on `track` as TMSF; below 0 stops at 0:00:00, above 255 minutes at 255:59:74.
DWORD tmsfOf(int track, long frames) {
  frames = std::clamp(frames, 0L, (255L * 60 + 59) * kFramesPerSecond + 74);
  const long seconds = frames / kFramesPerSecond;
  return makeTmsf(track, static_cast<int>(seconds / 60), static_cast<int>(seconds % 60),
                  static_cast<int>(frames % kFramesPerSecond));
}

}  // namespace

// Seconds become frames before the add, so 0:59:70 plus 2 seconds gives 4495+150 = 4645 frames,
// which is 1:01:70.
DWORD TmsfAddSeconds(DWORD p, int seconds) { return tmsfOf(tmsfTrack(p), framesOf(p) + seconds * kFramesPerSecond); }
// A step past the start clamps on the same track: 0:03:00 less 5 seconds gives 0:00:00, not a
// point on the previous track.
DWORD TmsfSubSeconds(DWORD p, int seconds) { return tmsfOf(tmsfTrack(p), framesOf(p) - seconds * kFramesPerSecond); }
DWORD TmsfAddFrames(DWORD p, int frames) { return tmsfOf(tmsfTrack(p), framesOf(p) + frames); }
DWORD TmsfSubFrames(DWORD p, int frames) { return tmsfOf(tmsfTrack(p), framesOf(p) - frames); }

DWORD MsfSubSeconds(int track, DWORD length, int seconds) {
  // The length's frames are dropped before the subtraction.
  return TmsfSubSeconds(makeTmsf(track, msfMinutes(length), msfSeconds(length), 0), seconds);
}

WORD MsAdd(WORD a, WORD b) {
  const int total = (msMinutes(a) + msMinutes(b)) * 60 + msSeconds(a) + msSeconds(b);
  // Only minutes cap at 255, and seconds still come from the full total: 200:30 plus 100:45 is
  // 18075 seconds, which gives 255:15.
  return makeMs(std::min(total / 60, 255), total % 60);
}

WORD MsSubtract(WORD a, WORD b) {
  // Clamped at 0, so a larger b gives 0:00 rather than a wrapped value.
  const int total = std::max(0, msMinutes(a) * 60 + msSeconds(a) - msMinutes(b) * 60 - msSeconds(b));
  return makeMs(total / 60, total % 60);
}

WORD MsfDifference(DWORD length, DWORD position) {
  const int total = msfMinutes(length) * 60 + msfSeconds(length) - tmsfMinutes(position) * 60 - tmsfSeconds(position);
  // Frames of both are ignored, so an equal length and position also give 0.
  if (total <= 0) return 0;
  return makeMs(total / 60, total % 60);
}

}  // namespace discdeck
