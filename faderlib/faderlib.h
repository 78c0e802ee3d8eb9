// FADERLIB ("MixerDLL -- Mixer DLL calls"): mixer channels over the auxiliary-audio devices.
// Clients import the calls by ordinal; every call answers a 16-bit value.
//
// LineVolume, as clients pass and receive it: left side in the high word, right side in the
// low word (the opposite of the aux interface, whose low word is the left side).
#pragma once

#include "platform/core/types.h"

#include <string_view>

namespace faderlib {

inline constexpr std::string_view kModuleName = "FADERLIB";
inline constexpr std::string_view kFileName = "FADERLIB.DLL";
inline constexpr std::string_view kModuleDescription = "MixerDLL -- Mixer DLL calls";

// Export ordinals.
inline constexpr WORD kOrdWep = 1;
inline constexpr WORD kOrdMixInit = 2;
inline constexpr WORD kOrdMixSetVolume = 3;
inline constexpr WORD kOrdMixGetVolume = 4;
inline constexpr WORD kOrdMixSetConnection = 5;
inline constexpr WORD kOrdMixLineInfo = 6;
inline constexpr WORD kOrdMixGetStatus = 7;
inline constexpr WORD kOrdMixGetTone = 8;
inline constexpr WORD kOrdMixSetTone = 9;
inline constexpr WORD kOrdMixSetSpecial = 10;
inline constexpr WORD kOrdMixChannelExist = 11;
inline constexpr WORD kOrdMixSetMute = 12;

// Registers the library's module description (exports, LibMain, WEP); safe to call again.
void registerModule();

// Ordinal 1, the library's exit procedure: does nothing and answers 1 whatever the code.
// (In the library's namespace: every library of the suite has a WEP.)
WORD WEP(WORD exitCode);

}  // namespace faderlib

// Channels of this suite's programs.
inline constexpr WORD MIXCH_MIDI = 0;
inline constexpr WORD MIXCH_CD = 3;
inline constexpr WORD MIXCH_WAVE = 5;

// MIXLINEINFO answers.
inline constexpr WORD MIXLINE_NONE = 0;
inline constexpr WORD MIXLINE_MONO = 1;
inline constexpr WORD MIXLINE_STEREO = 2;

// MIXGETSTATUS answers.
inline constexpr WORD MIXSTATUS_IDLE = 1;
inline constexpr WORD MIXSTATUS_ACTIVE = 5;

// The exports (Win16 names).
WORD MIXINIT();                                            // 2
WORD MIXSETVOLUME(WORD channel, DWORD lineVolume);         // 3
WORD MIXGETVOLUME(WORD channel, DWORD* lineVolume);        // 4
WORD MIXSETCONNECTION(WORD first, WORD second);            // 5
WORD MIXLINEINFO(WORD channel);                            // 6
WORD MIXGETSTATUS(WORD channel);                           // 7
WORD MIXGETTONE(WORD first, WORD second);                  // 8
WORD MIXSETTONE(WORD first, WORD second);                  // 9
WORD MIXSETSPECIAL(WORD first, WORD second);               // 10
WORD MIXCHANNELEXIST(WORD channel);                        // 11
WORD MIXSETMUTE(WORD channel, short muteFlag);             // 12
