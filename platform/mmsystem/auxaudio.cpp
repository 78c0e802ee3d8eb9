/*
 * Implements the aux* calls on the machine's audio mixer, with one device id per entry of
 * kMixerLines and the exposed count capped by auxSettings().devices. Each call checks the device
 * id through lineOf first, then its pointer argument, then its failure point, and only then reads
 * or changes the mixer. Every outcome, errors included, passes through logAux, which records it
 * and hands the result back, so each path ends in a single return.
 */
#include "platform/mmsystem/auxaudio.h"

#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/hw/audiomixer.h"
#include "platform/mmsystem/wave.h"

#include <cstring>
#include <string>

namespace {

constexpr WORD kDriverVersion = 0x0100;

// An id must be below both the configured count and the table size, so setting devices to 0 makes
// every id bad.
std::optional<px::hw::MixerLine> lineOf(UINT deviceId) {
  if (deviceId >= px::mm::auxSettings().devices || deviceId >= px::hw::kMixerLines.size()) return std::nullopt;
  return px::hw::kMixerLines[deviceId].line;
}

// With no armed failure this returns MMSYSERR_NOERROR, which the callers' if-initialisers read as
// false; an armed point with code 0 gives MMSYSERR_ERROR.
MMRESULT injected(std::string_view point) {
  if (!px::failures().shouldFail(point)) return MMSYSERR_NOERROR;
  const long code = px::failures().code(point);
  return code != 0 ? static_cast<MMRESULT>(code) : MMSYSERR_ERROR;
}

template <typename Result>
Result logAux(std::string_view call, UINT deviceId, const std::string& value, Result result) {
  px::eventLog().add("aux", {{"call", std::string(call)},
                             {"device", static_cast<int>(deviceId)},
                             {"value", value},
                             {"result", static_cast<long long>(result)}});
  return result;
}

// Produces eight upper-case hex digits, e.g. 0x0000FFFF; the 16-byte buffer holds those 10
// characters and the terminator.
std::string hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

}  // namespace

UINT auxGetNumDevs() {
  // When more devices are configured than there are mixer lines, only the lines that exist are
  // reported.
  return static_cast<UINT>(std::min<std::size_t>(px::mm::auxSettings().devices, px::hw::kMixerLines.size()));
}

MMRESULT auxGetDevCaps(UINT deviceId, AUXCAPS* caps, UINT size_bytes) {
  auto line = lineOf(deviceId);
  if (!line) return logAux("caps", deviceId, "", MMSYSERR_BADDEVICEID);
  if (!caps) return logAux("caps", deviceId, "", MMSYSERR_INVALPARAM);
  if (MMRESULT failed = injected("mm.aux.caps")) return logAux("caps", deviceId, "", failed);
  const auto& info = px::hw::kMixerLines[deviceId];
  // The caps are built whole in a local, and only size_bytes of them are copied. A caller with a
  // shorter structure gets just the leading fields, and never more than 44 bytes are written.
  AUXCAPS full;
  full.wMid = px::hw::kAuxManufacturerId;
  full.wPid = info.auxProductId;
  full.vDriverVersion = kDriverVersion;
  px::mm::copyText(std::string(info.name).c_str(), full.szPname, sizeof full.szPname);
  full.wTechnology = *line == px::hw::MixerLine::Cd ? AUXCAPS_CDAUDIO : AUXCAPS_AUXIN;
  full.dwSupport = AUXCAPS_VOLUME | AUXCAPS_LRVOLUME;
  std::memcpy(caps, &full, std::min<std::size_t>(size_bytes, sizeof full));
  return logAux("caps", deviceId, "", MMSYSERR_NOERROR);
}

MMRESULT auxGetVolume(UINT deviceId, DWORD* volume) {
  auto line = lineOf(deviceId);
  if (!line) return logAux("get", deviceId, "", MMSYSERR_BADDEVICEID);
  if (!volume) return logAux("get", deviceId, "", MMSYSERR_INVALPARAM);
  if (MMRESULT failed = injected("mm.aux.get")) return logAux("get", deviceId, "", failed);
  *volume = px::hw::audioMixer().volume(*line).packedLeftLow();
  return logAux("get", deviceId, hex(*volume), MMSYSERR_NOERROR);
}

MMRESULT auxSetVolume(UINT deviceId, DWORD volume) {
  auto line = lineOf(deviceId);
  if (!line) return logAux("set", deviceId, hex(volume), MMSYSERR_BADDEVICEID);
  if (MMRESULT failed = injected("mm.aux.set")) return logAux("set", deviceId, hex(volume), failed);
  px::hw::audioMixer().setVolume(*line, px::hw::LineVolume::fromLeftLow(volume));
  return logAux("set", deviceId, hex(volume), MMSYSERR_NOERROR);
}

DWORD auxOutMessage(UINT deviceId, UINT message, DWORD param1, DWORD param2) {
  const std::string value = hex(message) + " " + hex(param1) + " " + hex(param2);
  auto line = lineOf(deviceId);
  if (!line) return logAux("message", deviceId, value, DWORD{MMSYSERR_BADDEVICEID});
  if (MMRESULT failed = injected("mm.aux.message")) return logAux("message", deviceId, value, DWORD{failed});
  switch (message) {
    case AUXDM_MUTE:
      // Any non-zero param1 mutes the line, and zero unmutes it.
      px::hw::audioMixer().setMuted(*line, param1 != 0);
      return logAux("message", deviceId, value, DWORD{MMSYSERR_NOERROR});
    case AUXDM_STATUS:
      // The configured status answer is returned as it is, not as an error code.
      return logAux("message", deviceId, value, px::mm::auxSettings().statusAnswer);
    default:
      return logAux("message", deviceId, value, DWORD{MMSYSERR_NOTSUPPORTED});
  }
}

namespace px::mm {

AuxSettings& auxSettings() { return machine().state<AuxSettings>(); }

}  // namespace px::mm
