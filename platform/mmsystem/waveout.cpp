// waveOut*: the card's output device on a WaveOutEngine.
#include "platform/core/handles.h"
#include "platform/core/machine.h"
#include "platform/hw/wavengine.h"
#include "platform/mmsystem/wavecommon.h"
#include "platform/user/winuser.h"

#include <cstring>

using px::mm::WaveDirection;

namespace {

// The product id waveOutGetDevCaps reports; the input device reports 2.
constexpr WORD kWaveOutProductId = 1;

// The object behind each HWAVEOUT handle. It keeps no format of its own; position answers ask the
// engine for it.
struct WaveOutDevice : px::HandleObject {
  HWND window = 0;
  std::unique_ptr<px::hw::WaveOutEngine> engine;
};

// Null for anything but a live WaveOut handle, which callers report as MMSYSERR_INVALHANDLE.
WaveOutDevice* device(HWAVEOUT handle, std::string_view api) {
  return px::handles().get<WaveOutDevice>(handle, px::HandleType::WaveOut, api);
}

MMRESULT logOut(std::string_view call, HWAVEOUT handle, const std::string& detail, MMRESULT result) {
  return px::mm::logWave(WaveDirection::Out, call, handle, detail, result);
}

// Evaluated before validation so failed calls still log the buffer length, or "no header" for
// null.
std::string headerDetail(const WAVEHDR* header) {
  return header ? std::to_string(header->dwBufferLength) + " bytes" : "no header";
}

}  // namespace

UINT waveOutGetNumDevs() { return 1; }

// The device id is checked before the caps pointer, and the copy is cut to `size_bytes`, so a
// short structure receives only its leading fields.
MMRESULT waveOutGetDevCaps(UINT deviceId, WAVEOUTCAPS* caps, UINT size_bytes) {
  if (!px::mm::isWaveDeviceId(deviceId)) return MMSYSERR_BADDEVICEID;
  if (!caps) return MMSYSERR_INVALPARAM;
  WAVEOUTCAPS full;
  full.wMid = px::mm::kWaveManufacturerId;
  full.wPid = kWaveOutProductId;
  full.vDriverVersion = px::mm::kWaveDriverVersion;
  px::mm::copyText("Wave Output", full.szPname, MAXPNAMELEN);
  full.dwFormats = px::mm::kAllStandardFormats;
  full.wChannels = 2;
  full.dwSupport = 0;
  std::memcpy(caps, &full, std::min<std::size_t>(size_bytes, sizeof(full)));
  return MMSYSERR_NOERROR;
}

// waveErrorText gives null for codes it does not know. The call then answers MMSYSERR_BADERRNUM
// and leaves `text` alone; otherwise copyText writes at most `size` characters.
MMRESULT waveOutGetErrorText(MMRESULT error, LPSTR text, UINT size) {
  const char* message = px::mm::waveErrorText(error);
  if (!message) return MMSYSERR_BADERRNUM;
  px::mm::copyText(message, text, size);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(HWAVEOUT* handle, UINT deviceId, const WAVEFORMAT* format, DWORD callback, DWORD,
                     DWORD flags) {
  // A failed check or a format query is logged with handle 0 and returns without creating a device
  // or writing *handle.
  const auto check = px::mm::checkOpen(WaveDirection::Out, handle != nullptr, deviceId, format, callback, flags);
  if (check.result != MMSYSERR_NOERROR || check.query) return logOut(check.call, 0, check.detail, check.result);
  const std::string_view call = check.call;
  const std::string& detail = check.detail;
  auto dev = std::make_unique<WaveOutDevice>();
  dev->window = check.window;
  try {
    // The engine is built from the checked format and the machine's wave-out sink. EndpointError
    // becomes MMSYSERR_NOTENABLED, and `dev` is freed on the way out.
    dev->engine = std::make_unique<px::hw::WaveOutEngine>(check.format, px::mm::waveOutSink());
  } catch (const px::hw::EndpointError&) {
    return logOut(call, 0, detail, MMSYSERR_NOTENABLED);
  }
  const HWAVEOUT h = px::handles().allocate(px::HandleType::WaveOut, std::move(dev));
  if (h == 0) return logOut(call, 0, detail, MMSYSERR_NOMEM);
  *handle = h;
  // MM_WOM_OPEN is posted only after *handle is set.
  px::mm::postToCallback(check.window, MM_WOM_OPEN, h, 0);
  return logOut(call, h, detail, MMSYSERR_NOERROR);
}

MMRESULT waveOutClose(HWAVEOUT handle) {
  WaveOutDevice* dev = device(handle, "waveOutClose");
  if (!dev) return logOut("close", handle, "", MMSYSERR_INVALHANDLE);
  // A device with blocks still queued cannot close; the program gets WAVERR_STILLPLAYING and the
  // device stays open.
  if (dev->engine->queuedBlocks() > 0) return logOut("close", handle, "", WAVERR_STILLPLAYING);
  // The window and capture are read before release, after which `dev` is not touched.
  const HWND window = dev->window;
  px::mm::keepCapture(WaveDirection::Out, dev->engine->capture());
  px::handles().release(handle, px::HandleType::WaveOut);
  px::mm::postToCallback(window, MM_WOM_CLOSE, handle, 0);
  return logOut("close", handle, "", MMSYSERR_NOERROR);
}

MMRESULT waveOutPrepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size_bytes) {
  const std::string detail = headerDetail(header);
  if (!device(handle, "waveOutPrepareHeader")) return logOut("prepare", handle, detail, MMSYSERR_INVALHANDLE);
  return logOut("prepare", handle, detail, px::mm::prepareChecked(WaveDirection::Out, header, size_bytes));
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT handle, WAVEHDR* header, UINT size_bytes) {
  const std::string detail = headerDetail(header);
  if (!device(handle, "waveOutUnprepareHeader")) return logOut("unprepare", handle, detail, MMSYSERR_INVALHANDLE);
  return logOut("unprepare", handle, detail, px::mm::unprepareChecked(header, size_bytes));
}

// Checks run in this order: handle, header size, prepared, not already queued, then the injected
// failure sized by the buffer length.
MMRESULT waveOutWrite(HWAVEOUT handle, WAVEHDR* header, UINT size_bytes) {
  const std::string detail = headerDetail(header);
  WaveOutDevice* dev = device(handle, "waveOutWrite");
  if (!dev) return logOut("write", handle, detail, MMSYSERR_INVALHANDLE);
  if (MMRESULT bad = px::mm::checkHeader(header, size_bytes)) return logOut("write", handle, detail, bad);
  if (!(header->dwFlags & WHDR_PREPARED)) return logOut("write", handle, detail, WAVERR_UNPREPARED);
  if (header->dwFlags & WHDR_INQUEUE) return logOut("write", handle, detail, WAVERR_STILLPLAYING);
  if (MMRESULT failed = px::mm::injectedFailure("mm.waveout.write", header->dwBufferLength))
    return logOut("write", handle, detail, failed);

  // The header is marked queued before the engine sees it, so a second write of it is refused
  // until `done` clears INQUEUE.
  header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
  px::hw::OutputBlock block;
  block.bytes = {reinterpret_cast<const std::uint8_t*>(header->lpData), header->dwBufferLength};
  // The loop flags are copied from the header. The repeat count matters only on the block that
  // begins a loop, and dwLoops 0 is raised to 1: BEGINLOOP with dwLoops 3 gives 3, with 0 gives 1,
  // and without BEGINLOOP it is 1 whatever dwLoops holds.
  block.beginsLoop = (header->dwFlags & WHDR_BEGINLOOP) != 0;
  block.endsLoop = (header->dwFlags & WHDR_ENDLOOP) != 0;
  block.loops = block.beginsLoop ? std::max<DWORD>(header->dwLoops, 1) : 1;
  const HWND window = dev->window;
  // Output completion carries no byte count. It swaps INQUEUE for DONE and posts MM_WOM_DONE with
  // the header as lParam. It captures values, not `dev`.
  block.done = [header, window, handle] {
    header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    px::mm::postToCallback(window, MM_WOM_DONE, handle, reinterpret_cast<LPARAM>(header));
  };
  dev->engine->queue(std::move(block));
  return logOut("write", handle, detail, MMSYSERR_NOERROR);
}

MMRESULT waveOutPause(HWAVEOUT handle) {
  WaveOutDevice* dev = device(handle, "waveOutPause");
  if (!dev) return logOut("pause", handle, "", MMSYSERR_INVALHANDLE);
  // Pause, restart and reset each have their own failure point, checked before the engine is
  // touched.
  if (MMRESULT failed = px::mm::injectedFailure("mm.waveout.pause")) return logOut("pause", handle, "", failed);
  dev->engine->pause();
  return logOut("pause", handle, "", MMSYSERR_NOERROR);
}

MMRESULT waveOutRestart(HWAVEOUT handle) {
  WaveOutDevice* dev = device(handle, "waveOutRestart");
  if (!dev) return logOut("restart", handle, "", MMSYSERR_INVALHANDLE);
  if (MMRESULT failed = px::mm::injectedFailure("mm.waveout.restart")) return logOut("restart", handle, "", failed);
  // Restart maps onto the engine's resume.
  dev->engine->resume();
  return logOut("restart", handle, "", MMSYSERR_NOERROR);
}

MMRESULT waveOutReset(HWAVEOUT handle) {
  WaveOutDevice* dev = device(handle, "waveOutReset");
  if (!dev) return logOut("reset", handle, "", MMSYSERR_INVALHANDLE);
  if (MMRESULT failed = px::mm::injectedFailure("mm.waveout.reset")) return logOut("reset", handle, "", failed);
  dev->engine->reset();
  return logOut("reset", handle, "", MMSYSERR_NOERROR);
}

MMRESULT waveOutBreakLoop(HWAVEOUT handle) {
  WaveOutDevice* dev = device(handle, "waveOutBreakLoop");
  if (!dev) return logOut("breakloop", handle, "", MMSYSERR_INVALHANDLE);
  // Breaking a loop has no failure point and always reports success for a live handle.
  dev->engine->breakLoop();
  return logOut("breakloop", handle, "", MMSYSERR_NOERROR);
}

MMRESULT waveOutGetPosition(HWAVEOUT handle, MMTIME* time, UINT size_bytes) {
  WaveOutDevice* dev = device(handle, "waveOutGetPosition");
  if (!dev) return MMSYSERR_INVALHANDLE;
  // Not logged. Here the format comes from the engine, which got it at open.
  return px::mm::answerPosition(time, size_bytes, dev->engine->positionBytes(), dev->engine->format());
}

MMRESULT waveOutGetID(HWAVEOUT handle, UINT* deviceId) {
  if (!device(handle, "waveOutGetID")) return MMSYSERR_INVALHANDLE;
  if (!deviceId) return MMSYSERR_INVALPARAM;
  *deviceId = 0;
  return MMSYSERR_NOERROR;
}

namespace px::mm {

const hw::WaveCapture* waveOutCapture(HWAVEOUT handle) {
  // A pointer into the live engine's capture, or null when the handle is not a live output device.
  WaveOutDevice* dev = device(handle, {});
  return dev ? &dev->engine->capture() : nullptr;
}

}  // namespace px::mm
