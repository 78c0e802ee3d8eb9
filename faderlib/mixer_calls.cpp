// The mixer calls: channel dispatch onto the auxiliary-audio devices.
#include "faderlib/channel_map.h"
#include "faderlib/faderlib.h"
#include "faderlib/line_kind.h"

#include "platform/mmsystem/auxaudio.h"

#include <cstdint>
#include <optional>

namespace {

// The caps size passed to every auxGetDevCaps call in this file.
constexpr UINT kCapsSize_bytes = 44;

// LineVolume (left high) <-> aux volume (left low): the two halves change places.
DWORD exchangeHalves(DWORD value) { return (value >> 16) | (value << 16); }

// Gives none when the driver refuses the caps query.
std::optional<AUXCAPS> capsOfDevice(UINT device) {
  AUXCAPS caps;
  if (auxGetDevCaps(device, &caps, kCapsSize_bytes) != MMSYSERR_NOERROR) return std::nullopt;
  return caps;
}

}  // namespace

using faderlib::deviceOfChannel;

WORD faderlib::WEP(WORD) { return 1; }

WORD MIXINIT() {
  const UINT devices = auxGetNumDevs();
  // Devices are walked in order, and each whose manufacturer and product are in the table is
  // mapped. Entries from earlier calls are never cleared.
  for (UINT device = 0; device < devices; ++device) {
    AUXCAPS caps;
    // The first failing caps query ends the walk and its error becomes the answer; devices before
    // it stay mapped.
    if (MMRESULT error = auxGetDevCaps(device, &caps, kCapsSize_bytes); error != MMSYSERR_NOERROR)
      return static_cast<WORD>(error);
    if (auto channel = faderlib::channelOfProduct(caps.wMid, caps.wPid)) faderlib::mapChannel(*channel, device);
  }
  return 0;
}

WORD MIXSETVOLUME(WORD channel, DWORD lineVolume) {
  // An unmapped channel sends nothing, and the answer is 0 either way.
  if (auto device = deviceOfChannel(channel)) auxSetVolume(*device, exchangeHalves(lineVolume));
  return 0;
}

WORD MIXGETVOLUME(WORD channel, DWORD* lineVolume) {
  // A null pointer answers 0 with nothing written. Otherwise the output is zeroed first, so an
  // unmapped channel or a failed query reads as 0.
  if (!lineVolume) return 0;
  *lineVolume = 0;
  const auto device = deviceOfChannel(channel);
  if (!device) return 0;
  DWORD auxVolume = 0;
  if (auxGetVolume(*device, &auxVolume) == MMSYSERR_NOERROR) *lineVolume = exchangeHalves(auxVolume);
  return 0;
}

WORD MIXSETCONNECTION(WORD, WORD) { return 0; }

WORD MIXLINEINFO(WORD channel) {
  const auto device = deviceOfChannel(channel);
  if (!device) return MIXLINE_NONE;
  const auto caps = capsOfDevice(*device);
  if (!caps) return MIXLINE_NONE;
  return faderlib::lineKindOfSupport(caps->dwSupport);
}

WORD MIXGETSTATUS(WORD channel) {
  const auto device = deviceOfChannel(channel);
  if (!device) return MIXSTATUS_IDLE;
  // Any non-zero driver answer, error codes included, counts as active.
  return auxOutMessage(*device, AUXDM_STATUS, 0, 0) != 0 ? MIXSTATUS_ACTIVE : MIXSTATUS_IDLE;
}

WORD MIXGETTONE(WORD, WORD) { return 0; }
WORD MIXSETTONE(WORD, WORD) { return 0; }
WORD MIXSETSPECIAL(WORD, WORD) { return 0; }

WORD MIXCHANNELEXIST(WORD channel) {
  const BYTE number = faderlib::channelNumber(channel);
  // Channels 20 to 255 have no flag and answer 0.
  if (number >= faderlib::kChannelCount) return 0;
  return faderlib::channelMap().Exists[number];
}

WORD MIXSETMUTE(WORD channel, short muteFlag) {
  // Widened with its sign: -1 sends 0xFFFFFFFF and 1 sends 1.
  const DWORD signExtended = static_cast<DWORD>(static_cast<std::int32_t>(muteFlag));
  if (auto device = deviceOfChannel(channel)) auxOutMessage(*device, AUXDM_MUTE, signExtended, 0);
  // Always answers 1, whether or not a message was sent.
  return 1;
}
