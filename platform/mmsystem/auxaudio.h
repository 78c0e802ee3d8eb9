// Auxiliary audio (aux*): one device per line of the card's mixer, in kMixerLines order
// (manufacturer 66, products 16-23). Volumes: left in the low word, right in the high word.
// Driver messages: 0x400 mutes (dw1 non-zero) or unmutes the line, 0x401 answers its status.
//
// Failure points: mm.aux.caps / get / set / message (the armed code is the result,
// MMSYSERR_ERROR when it names none). Logged `aux`.
#pragma once

#include "platform/mmsystem/mmsystem.h"

#include <optional>

constexpr WORD AUXCAPS_CDAUDIO = 1;
constexpr WORD AUXCAPS_AUXIN = 2;
constexpr DWORD AUXCAPS_VOLUME = 0x0001;
constexpr DWORD AUXCAPS_LRVOLUME = 0x0002;

constexpr UINT AUXDM_MUTE = 0x0400;
constexpr UINT AUXDM_STATUS = 0x0401;

// 44 bytes: wMid@0, wPid@2, vDriverVersion@4, szPname[32]@6, wTechnology@38, dwSupport@40.
struct AUXCAPS {
  WORD wMid = 0;
  WORD wPid = 0;
  WORD vDriverVersion = 0;
  char szPname[32] = {};
  WORD wTechnology = 0;
  DWORD dwSupport = 0;
};
static_assert(sizeof(AUXCAPS) == 44);

UINT auxGetNumDevs();
MMRESULT auxGetDevCaps(UINT deviceId, AUXCAPS* caps, UINT size_bytes);
MMRESULT auxGetVolume(UINT deviceId, DWORD* volume);
MMRESULT auxSetVolume(UINT deviceId, DWORD volume);
DWORD auxOutMessage(UINT deviceId, UINT message, DWORD param1, DWORD param2);

namespace px::mm {

struct AuxSettings {
  UINT devices = 8;                 // how many of the mixer's lines are exposed (0 allowed)
  DWORD statusAnswer = 0;           // what message 0x401 answers
};
AuxSettings& auxSettings();

}  // namespace px::mm
