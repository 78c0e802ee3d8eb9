// waveIn*: the card's input device on a WaveInEngine reading the machine's wave-in source.
#include "platform/core/handles.h"
#include "platform/core/machine.h"
#include "platform/hw/wavengine.h"
#include "platform/mmsystem/wavecommon.h"
#include "platform/user/winuser.h"

#include <cstring>

using px::mm::WaveDirection;

namespace {

constexpr WORD kWaveInProductId = 2;

// The object behind each HWAVEIN handle. `window` receives the MM_WIM_* messages. `format` is kept
// here because position answers need it. `engine` holds the queued buffers and the capture that
// close hands to keepCapture.
struct WaveInDevice : px::HandleObject {
  HWND window = 0;
  px::hw::AudioFormat format;
  std::unique_ptr<px::hw::WaveInEngine> engine;
};

// Returns null for anything that is not a live WaveIn handle. Every entry point turns that into
// MMSYSERR_INVALHANDLE before touching the device.
WaveInDevice* device(HWAVEIN handle, std::string_view api) {
  return px::handles().get<WaveInDevice>(handle, px::HandleType::WaveIn, api);
}

// Tags the log entry as input and hands back `result` unchanged, so each call site can log and
// return in one statement.
MMRESULT logIn(std::string_view call, HWAVEIN handle, const std::string& detail, MMRESULT result) {
  return px::mm::logWave(WaveDirection::In, call, handle, detail, result);
}

// Built before any check so that failures also log the buffer size, e.g. a 4096-byte buffer logs
// "4096 bytes". A null header logs "no header" instead of being dereferenced.
std::string headerDetail(const WAVEHDR* header) {
  return header ? std::to_string(header->dwBufferLength) + " bytes" : "no header";
}

}  // namespace

// Only the card's single input device exists, matching isWaveDeviceId.
UINT waveInGetNumDevs() { return 1; }

// The device id is checked before the caps pointer, so a bad id wins even when caps is null.
MMRESULT waveInGetDevCaps(UINT deviceId, WAVEINCAPS* caps, UINT size_bytes) {
  if (!px::mm::isWaveDeviceId(deviceId)) return MMSYSERR_BADDEVICEID;
  if (!caps) return MMSYSERR_INVALPARAM;
  WAVEINCAPS full;
  full.wMid = px::mm::kWaveManufacturerId;
  full.wPid = kWaveInProductId;
  full.vDriverVersion = px::mm::kWaveDriverVersion;
  px::mm::copyText("Wave Input", full.szPname, MAXPNAMELEN);
  full.dwFormats = px::mm::kAllStandardFormats;
  full.wChannels = 2;
  // Copies at most `size_bytes`, so a caller passing a smaller structure gets only its leading
  // fields, and a larger size never reads past `full`.
  std::memcpy(caps, &full, std::min<std::size_t>(size_bytes, sizeof(full)));
  return MMSYSERR_NOERROR;
}

// Input and output share one error-text table.
MMRESULT waveInGetErrorText(MMRESULT error, LPSTR text, UINT size) { return waveOutGetErrorText(error, text, size); }

MMRESULT waveInOpen(HWAVEIN* handle, UINT deviceId, const WAVEFORMAT* format, DWORD callback, DWORD,
                    DWORD flags) {
  // checkOpen runs the checks in Windows' order. A failure or a WAVE_FORMAT_QUERY is logged with
  // handle 0 and returns before anything is built, so *handle is not written.
  const auto check = px::mm::checkOpen(WaveDirection::In, handle != nullptr, deviceId, format, callback, flags);
  if (check.result != MMSYSERR_NOERROR || check.query) return logIn(check.call, 0, check.detail, check.result);
  const std::string_view call = check.call;
  const std::string& detail = check.detail;
  auto dev = std::make_unique<WaveInDevice>();
  dev->window = check.window;
  dev->format = check.format;
  try {
    // The engine opens the machine's wave-in source. If that throws EndpointError, the open
    // reports MMSYSERR_NOTENABLED and the unique_ptr frees the half-built device.
    dev->engine = std::make_unique<px::hw::WaveInEngine>(dev->format, px::mm::waveInSource());
  } catch (const px::hw::EndpointError&) {
    return logIn(call, 0, detail, MMSYSERR_NOTENABLED);
  }
  const HWAVEIN h = px::handles().allocate(px::HandleType::WaveIn, std::move(dev));
  // A zero handle means the handle table could not take the device.
  if (h == 0) return logIn(call, 0, detail, MMSYSERR_NOMEM);
  *handle = h;
  // The handle is stored before MM_WIM_OPEN is posted, so the program already holds it when the
  // message arrives.
  px::mm::postToCallback(check.window, MM_WIM_OPEN, h, 0);
  return logIn(call, h, detail, MMSYSERR_NOERROR);
}

MMRESULT waveInClose(HWAVEIN handle) {
  WaveInDevice* dev = device(handle, "waveInClose");
  if (!dev) return logIn("close", handle, "", MMSYSERR_INVALHANDLE);
  // Closing is refused while any added buffer is still queued in the engine.
  if (dev->engine->queuedBlocks() > 0) return logIn("close", handle, "", WAVERR_STILLPLAYING);
  // The window and the capture are taken before release, because `dev` is not used once its handle
  // is released.
  const HWND window = dev->window;
  px::mm::keepCapture(WaveDirection::In, dev->engine->capture());
  px::handles().release(handle, px::HandleType::WaveIn);
  // MM_WIM_CLOSE carries the handle value even though it no longer names a live device.
  px::mm::postToCallback(window, MM_WIM_CLOSE, handle, 0);
  return logIn("close", handle, "", MMSYSERR_NOERROR);
}

MMRESULT waveInPrepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size_bytes) {
  const std::string detail = headerDetail(header);
  // The handle is checked first. prepareChecked then does the header checks and the input failure
  // point.
  if (!device(handle, "waveInPrepareHeader")) return logIn("prepare", handle, detail, MMSYSERR_INVALHANDLE);
  return logIn("prepare", handle, detail, px::mm::prepareChecked(WaveDirection::In, header, size_bytes));
}

MMRESULT waveInUnprepareHeader(HWAVEIN handle, WAVEHDR* header, UINT size_bytes) {
  const std::string detail = headerDetail(header);
  if (!device(handle, "waveInUnprepareHeader")) return logIn("unprepare", handle, detail, MMSYSERR_INVALHANDLE);
  return logIn("unprepare", handle, detail, px::mm::unprepareChecked(header, size_bytes));
}

MMRESULT waveInAddBuffer(HWAVEIN handle, WAVEHDR* header, UINT size_bytes) {
  const std::string detail = headerDetail(header);
  WaveInDevice* dev = device(handle, "waveInAddBuffer");
  if (!dev) return logIn("add", handle, detail, MMSYSERR_INVALHANDLE);
  // Order of refusals: bad header, not prepared, already queued, then the injected failure, which
  // receives the buffer size.
  if (MMRESULT bad = px::mm::checkHeader(header, size_bytes)) return logIn("add", handle, detail, bad);
  if (!(header->dwFlags & WHDR_PREPARED)) return logIn("add", handle, detail, WAVERR_UNPREPARED);
  if (header->dwFlags & WHDR_INQUEUE) return logIn("add", handle, detail, WAVERR_STILLPLAYING);
  if (MMRESULT failed = px::mm::injectedFailure("mm.wavein.add", header->dwBufferLength))
    return logIn("add", handle, detail, failed);

  // Clears DONE and sets INQUEUE. It also zeroes the recorded count so a reused header does not
  // show the previous fill.
  header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
  header->dwBytesRecorded = 0;
  const HWND window = dev->window;
  px::hw::InputBlock block;
  // The block points straight at the program's buffer, so that buffer must stay valid until `done`
  // runs.
  block.bytes = {reinterpret_cast<std::uint8_t*>(header->lpData), header->dwBufferLength};
  // Captures the header, window and handle by value rather than `dev`. On completion it stores the
  // recorded count (the engine filling 1000 of 4096 bytes leaves dwBytesRecorded 1000), swaps
  // INQUEUE for DONE and posts MM_WIM_DATA with the header as lParam.
  block.done = [header, window, handle](std::size_t recorded_bytes) {
    header->dwBytesRecorded = static_cast<DWORD>(recorded_bytes);
    header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    px::mm::postToCallback(window, MM_WIM_DATA, handle, reinterpret_cast<LPARAM>(header));
  };
  dev->engine->queue(std::move(block));
  return logIn("add", handle, detail, MMSYSERR_NOERROR);
}

MMRESULT waveInStart(HWAVEIN handle) {
  WaveInDevice* dev = device(handle, "waveInStart");
  if (!dev) return logIn("start", handle, "", MMSYSERR_INVALHANDLE);
  // Only start has a failure point; stop and reset always reach the engine.
  if (MMRESULT failed = px::mm::injectedFailure("mm.wavein.start")) return logIn("start", handle, "", failed);
  dev->engine->start();
  return logIn("start", handle, "", MMSYSERR_NOERROR);
}

MMRESULT waveInStop(HWAVEIN handle) {
  WaveInDevice* dev = device(handle, "waveInStop");
  if (!dev) return logIn("stop", handle, "", MMSYSERR_INVALHANDLE);
  dev->engine->stop();
  return logIn("stop", handle, "", MMSYSERR_NOERROR);
}

MMRESULT waveInReset(HWAVEIN handle) {
  WaveInDevice* dev = device(handle, "waveInReset");
  if (!dev) return logIn("reset", handle, "", MMSYSERR_INVALHANDLE);
  dev->engine->reset();
  return logIn("reset", handle, "", MMSYSERR_NOERROR);
}

MMRESULT waveInGetPosition(HWAVEIN handle, MMTIME* time, UINT size_bytes) {
  WaveInDevice* dev = device(handle, "waveInGetPosition");
  if (!dev) return MMSYSERR_INVALHANDLE;
  // Not logged. The engine's byte count is converted using the format stored at open.
  return px::mm::answerPosition(time, size_bytes, dev->engine->positionBytes(), dev->format);
}

MMRESULT waveInGetID(HWAVEIN handle, UINT* deviceId) {
  if (!device(handle, "waveInGetID")) return MMSYSERR_INVALHANDLE;
  if (!deviceId) return MMSYSERR_INVALPARAM;
  *deviceId = 0;
  return MMSYSERR_NOERROR;
}

namespace px::mm {

const hw::WaveCapture* waveInCapture(HWAVEIN handle) {
  // Gives access to a live device's capture; the pointer belongs to the engine and is null for an
  // invalid handle.
  WaveInDevice* dev = device(handle, {});
  return dev ? &dev->engine->capture() : nullptr;
}

}  // namespace px::mm
