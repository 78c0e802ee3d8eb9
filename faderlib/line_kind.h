// MIXLINEINFO's answer from an aux device's support flags.
#pragma once

#include "faderlib/faderlib.h"

#include "platform/mmsystem/auxaudio.h"

namespace faderlib {

inline WORD lineKindOfSupport(DWORD supportFlags) {
  if (supportFlags & AUXCAPS_LRVOLUME) return MIXLINE_STEREO;  // separate left and right volume
  if (supportFlags & AUXCAPS_VOLUME) return MIXLINE_MONO;
  return MIXLINE_NONE;
}

}  // namespace faderlib
