/*
 * Holds the per-machine wave state and the helpers that waveOut and waveIn share. The machine's
 * WaveEndpoints holds the current sink and source, the ones they replaced, and the closed-device
 * captures that keepCapture trims. checkOpen puts an open or query through its checks in a fixed
 * order. The header helpers validate a header before touching its flags. answerPosition turns a
 * byte count into the asked MMTIME type, and logWave records a call and hands back its result.
 */
#include "platform/mmsystem/wavecommon.h"

#include "platform/core/failures.h"
#include "platform/core/handles.h"
#include "platform/core/machine.h"
#include "platform/hw/wavfile.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace px::mm {

namespace {

// One per machine, reached through endpoints(); silence is what waveInSource gives when no source
// is set.
struct WaveEndpoints {
  WaveSettings settings;
  std::unique_ptr<hw::AudioSink> sink;
  std::unique_ptr<hw::AudioSource> source;
  hw::SilenceSource silence;
  // Endpoints replaced while a device may still hold them stay alive until the machine ends.
  std::vector<std::unique_ptr<hw::AudioSink>> retiredSinks;
  std::vector<std::unique_ptr<hw::AudioSource>> retiredSources;
  std::vector<hw::WaveCapture> closedOut;
  std::vector<hw::WaveCapture> closedIn;
};

WaveEndpoints& endpoints() { return machine().state<WaveEndpoints>(); }

struct ErrorText {
  MMRESULT code;
  const char* text;
};

// Searched one entry at a time by waveErrorText; codes not listed give no text.
constexpr std::array<ErrorText, 16> kWaveErrorTexts = {{
    {MMSYSERR_NOERROR, "The command completed."},
    {MMSYSERR_ERROR, "An unknown error occurred in the device."},
    {MMSYSERR_BADDEVICEID, "The device number is out of range."},
    {MMSYSERR_NOTENABLED, "The device driver is not enabled."},
    {MMSYSERR_ALLOCATED, "The device is already in use by another program."},
    {MMSYSERR_INVALHANDLE, "The device handle is not valid."},
    {MMSYSERR_NODRIVER, "No device driver is installed."},
    {MMSYSERR_NOMEM, "There is not enough memory for the device."},
    {MMSYSERR_NOTSUPPORTED, "The device does not support this function."},
    {MMSYSERR_BADERRNUM, "The error number is not defined."},
    {MMSYSERR_INVALFLAG, "A flag passed to the device is not valid."},
    {MMSYSERR_INVALPARAM, "A parameter passed to the device is not valid."},
    {WAVERR_BADFORMAT, "The device cannot play or record in this wave format."},
    {WAVERR_STILLPLAYING, "The device is still playing or recording its buffers."},
    {WAVERR_UNPREPARED, "The wave buffer has not been prepared."},
    {WAVERR_SYNC, "The device is synchronous and cannot be opened without the synchronous flag."},
}};

}  // namespace

WaveSettings& waveSettings() { return endpoints().settings; }

void setWaveOutSink(std::unique_ptr<hw::AudioSink> sink) {
  auto& e = endpoints();
  // The old sink goes to retiredSinks rather than being destroyed. A null replacement is stored as
  // given, and waveOutSink then returns null.
  if (e.sink) e.retiredSinks.push_back(std::move(e.sink));
  e.sink = std::move(sink);
}

hw::AudioSink* waveOutSink() { return endpoints().sink.get(); }

void setWaveOutToFile(const std::string& hostPath) { setWaveOutSink(std::make_unique<hw::WavFileSink>(hostPath)); }

void setWaveInSource(std::unique_ptr<hw::AudioSource> source) {
  auto& e = endpoints();
  if (e.source) e.retiredSources.push_back(std::move(e.source));
  e.source = std::move(source);
}

hw::AudioSource& waveInSource() {
  auto& e = endpoints();
  if (e.source) return *e.source;
  return e.silence;
}

void setWaveInFromFile(const std::string& hostPath) {
  setWaveInSource(std::make_unique<hw::WavFileSource>(hostPath));
}

void keepCapture(WaveDirection direction, hw::WaveCapture capture) {
  auto& e = endpoints();
  auto& history = direction == WaveDirection::Out ? e.closedOut : e.closedIn;
  history.push_back(std::move(capture));
  // The history keeps the bytes of the newest devices only, up to twice one device's share;
  // older entries keep their block list and total.
  std::size_t kept = 0;
  // kept only grows, so once the total counted from the newest entry passes the limit, that entry
  // and every older one are cleared. With a limit of 2L and entries of L then 1.5L (newest last),
  // the newest keeps its bytes, and the older one, which brings the total to 2.5L, is cleared. A
  // newest entry above 2L is cleared itself.
  for (auto it = history.rbegin(); it != history.rend(); ++it) {
    kept += it->bytes.size();
    if (kept > 2 * hw::kWaveCaptureKeptBytes) {
      it->bytes.clear();
      it->bytes.shrink_to_fit();
    }
  }
}

const std::vector<hw::WaveCapture>& closedWaveOutCaptures() { return endpoints().closedOut; }
const std::vector<hw::WaveCapture>& closedWaveInCaptures() { return endpoints().closedIn; }

const char* waveErrorText(MMRESULT error) {
  for (const auto& entry : kWaveErrorTexts)
    if (entry.code == error) return entry.text;
  return nullptr;
}

// text must not be null, since its length is taken. A null out or a size of 0 does nothing;
// otherwise at most size − 1 characters are copied and a NUL follows, so a size of 5 holds 4
// characters.
void copyText(const char* text, LPSTR out, UINT size) {
  if (!out || size == 0) return;
  const std::size_t n = std::min<std::size_t>(std::strlen(text), size - 1u);
  std::memcpy(out, text, n);
  out[n] = '\0';
}

// A null format gives nullopt, which checkOpen answers with MMSYSERR_INVALPARAM; tags other than
// PCM get 0 bits per sample.
std::optional<hw::WaveFormatBlock> readWaveFormat(const WAVEFORMAT* format) {
  if (!format) return std::nullopt;
  hw::WaveFormatBlock block;
  block.formatTag = format->wFormatTag;
  block.channels = format->nChannels;
  block.samplesPerSec = format->nSamplesPerSec;
  block.avgBytesPerSec = format->nAvgBytesPerSec;
  block.blockAlign = format->nBlockAlign;
  // PCM formats carry wBitsPerSample right after the WAVEFORMAT (PCMWAVEFORMAT).
  block.bitsPerSample = format->wFormatTag == WAVE_FORMAT_PCM
                            ? reinterpret_cast<const PCMWAVEFORMAT*>(format)->wBitsPerSample
                            : 0;
  return block;
}

// An empty string means the format is accepted; a refusal hook in the settings replaces the card's
// table entirely.
std::string waveFormatRefusal(const hw::WaveFormatBlock& block) {
  const auto& refusal = waveSettings().refusal;
  if (refusal) return refusal(block);
  return hw::formatRefusal(block);
}

std::string describeFormat(const hw::WaveFormatBlock& block) {
  return "tag " + std::to_string(block.formatTag) + ", " + std::to_string(block.channels) + " ch, " +
         std::to_string(block.samplesPerSec) + " Hz, " + std::to_string(block.bitsPerSample) + " bits";
}

// Only device 0 and WAVE_MAPPER are accepted; any other id makes checkOpen return
// MMSYSERR_BADDEVICEID.
bool isWaveDeviceId(UINT deviceId) { return deviceId == 0 || deviceId == WAVE_MAPPER; }

// Callers test the result with if, so no failure reads as false; a rule armed with no code, or
// code 0, gives MMSYSERR_NOMEM.
MMRESULT injectedFailure(std::string_view point, std::uint64_t size_bytes) {
  if (!failures().shouldFail(point, size_bytes)) return MMSYSERR_NOERROR;
  const long code = failures().code(point);
  return code != 0 ? static_cast<MMRESULT>(code) : MMSYSERR_NOMEM;
}

MMRESULT checkHeader(const WAVEHDR* header, UINT size_bytes) {
  if (!header || size_bytes < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  // A null lpData is accepted only with a zero length.
  if (!header->lpData && header->dwBufferLength != 0) return MMSYSERR_INVALPARAM;
  return MMSYSERR_NOERROR;
}

MMRESULT prepareHeader(WAVEHDR* header) {
  // This only sets the flag, so preparing twice is harmless, and a WHDR_DONE left from an earlier
  // pass stays set.
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT unprepareHeader(WAVEHDR* header) {
  // A queued header cannot be unprepared; on success only PREPARED is cleared and DONE remains.
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

// CALLBACK_NULL maps to window 0, so nothing is posted. A window callback keeps only the low 16
// bits of callback, and any other type gives nullopt, which checkOpen refuses as
// MMSYSERR_NOTSUPPORTED.
std::optional<HWND> callbackWindow(DWORD callback, DWORD flags) {
  switch (flags & CALLBACK_TYPEMASK) {
    case CALLBACK_NULL:
      return HWND{0};
    case CALLBACK_WINDOW:
      return static_cast<HWND>(callback & 0xFFFF);
    default:
      return std::nullopt;
  }
}

void postToCallback(HWND window, UINT message, HANDLE device, LPARAM lParam) {
  // Window 0 and windows that no longer exist get nothing.
  if (window != 0 && IsWindow(window)) PostMessage(window, message, device, lParam);
}

MMRESULT answerPosition(MMTIME* time, UINT size_bytes, std::uint64_t bytes, const hw::AudioFormat& format) {
  if (!time || size_bytes < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
  UINT type = waveSettings().forcedPositionType.value_or(time->wType);
  // Positions count whole frames: 5513 bytes of 16-bit stereo (4 bytes per frame) is 1378 frames.
  const std::uint64_t frames = bytes / format.bytesPerFrame();
  switch (type) {
    case TIME_MS:
      time->u.ms = static_cast<DWORD>(frames * 1000 / format.rate_hz);
      break;
    case TIME_BYTES:
      time->u.cb = static_cast<DWORD>(bytes);
      break;
    default:
      // The device counts in samples; other types are answered in samples, as drivers did.
      type = TIME_SAMPLES;
      time->u.sample = static_cast<DWORD>(frames);
      break;
  }
  // wType is set to the type actually answered, so the caller can see a substitution.
  time->wType = type;
  return MMSYSERR_NOERROR;
}

OpenCheck checkOpen(WaveDirection direction, bool handleGiven, UINT deviceId, const WAVEFORMAT* format,
                    DWORD callback, DWORD flags) {
  OpenCheck check;
  check.query = (flags & WAVE_FORMAT_QUERY) != 0;
  check.call = check.query ? "query" : "open";
  const auto block = readWaveFormat(format);
  check.detail = block ? describeFormat(*block) : "no format";
  const auto fail = [&check](MMRESULT result) {
    check.result = result;
    return check;
  };
  if (!isWaveDeviceId(deviceId)) return fail(MMSYSERR_BADDEVICEID);
  if (!block) return fail(MMSYSERR_INVALPARAM);
  if (!waveFormatRefusal(*block).empty()) return fail(WAVERR_BADFORMAT);
  // A query stops here, with no handle, callback or device-use checks, so it needs no handle and
  // never uses up an armed open failure.
  if (check.query) return check;
  if (!handleGiven) return fail(MMSYSERR_INVALPARAM);
  const auto window = callbackWindow(callback, flags);
  if (!window) return fail(MMSYSERR_NOTSUPPORTED);
  const bool out = direction == WaveDirection::Out;
  if (handles().liveCount(out ? HandleType::WaveOut : HandleType::WaveIn) > 0) return fail(MMSYSERR_ALLOCATED);
  // The failure point comes last, so it fires only on an open that would otherwise succeed.
  if (MMRESULT failed = injectedFailure(out ? "mm.waveout.open" : "mm.wavein.open")) return fail(failed);
  check.format = hw::toAudioFormat(*block);
  check.window = *window;
  return check;
}

MMRESULT prepareChecked(WaveDirection direction, WAVEHDR* header, UINT size_bytes) {
  // The header is checked before the failure point, so a malformed header does not use up an armed
  // rule; the buffer length is passed to the rule as the size.
  if (MMRESULT bad = checkHeader(header, size_bytes)) return bad;
  const char* point = direction == WaveDirection::Out ? "mm.waveout.prepare" : "mm.wavein.prepare";
  if (MMRESULT failed = injectedFailure(point, header->dwBufferLength)) return failed;
  return prepareHeader(header);
}

MMRESULT unprepareChecked(WAVEHDR* header, UINT size_bytes) {
  if (MMRESULT bad = checkHeader(header, size_bytes)) return bad;
  return unprepareHeader(header);
}

MMRESULT logWave(WaveDirection direction, std::string_view call, HANDLE device, const std::string& detail,
                 MMRESULT result) {
  eventLog().add("wave", {{"direction", direction == WaveDirection::Out ? "out" : "in"},
                          {"call", std::string(call)},
                          {"device", static_cast<int>(device)},
                          {"detail", detail},
                          {"result", static_cast<int>(result)}});
  // The result comes back unchanged, so a call can log and return in one expression.
  return result;
}

}  // namespace px::mm
