// The CD-audio device in the TMSF time format: the few MCI requests the player makes, each
// answering the MCI error (0 on success), and the muting of the CD line around probes.
#pragma once

#include "platform/core/types.h"

namespace discdeck {

using MciResult = DWORD;

// Plays with wait from `from` to `to` (TMSF).
MciResult PlayWait(DWORD from, DWORD to);
// Plays with notification to the player window; `from` 0 continues from the current position.
MciResult PlayNotify(DWORD from, DWORD to);
MciResult StopWait();
MciResult PauseWait();
MciResult OpenDoorWait();
MciResult SetTmsfFormat();
// A status item (of `track` when not 0) into `value`.
MciResult StatusItem(DWORD item, DWORD track, DWORD& value);
// The current position as TMSF.
MciResult CurrentPosition(DWORD& position);
// Whether the device reports `track` as an audio track (a failed request counts as audio).
bool IsAudioTrack(int track);

// The CD line's volume while a probe plays: muted on construction, restored on destruction.
class MutedCdLine {
 public:
  MutedCdLine();
  ~MutedCdLine();
  MutedCdLine(const MutedCdLine&) = delete;
  MutedCdLine& operator=(const MutedCdLine&) = delete;

 private:
  DWORD remembered_ = 0;
};

// Waits on the system tick count until `ms` have passed.
void WaitMilliseconds(DWORD ms);

}  // namespace discdeck
