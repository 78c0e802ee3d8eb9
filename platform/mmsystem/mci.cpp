// mciSendCommand: device lookup, failure points, notifications, MCI_WAIT and logging.
#include "platform/core/clock.h"
#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/mmsystem/mcidevice.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <string_view>
#include <thread>

namespace px::mm {

namespace {

struct CommandName {
  UINT message;
  std::string_view name;
};

// The eleven commands with their names, used for log entries and for failure point names such as
// mm.mci.play.
constexpr std::array<CommandName, 11> kCommandNames = {{
    {MCI_OPEN, "open"},
    {MCI_CLOSE, "close"},
    {MCI_PLAY, "play"},
    {MCI_SEEK, "seek"},
    {MCI_STOP, "stop"},
    {MCI_PAUSE, "pause"},
    {MCI_INFO, "info"},
    {MCI_GETDEVCAPS, "getdevcaps"},
    {MCI_SET, "set"},
    {MCI_STATUS, "status"},
    {MCI_RESUME, "resume"},
}};

std::string commandName(UINT message) {
  for (const auto& c : kCommandNames)
    if (c.message == message) return std::string(c.name);
  // Messages not in the table still get a name, so they are logged and can have failure points.
  return "0x" + std::to_string(message);
}

std::string lower(std::string text) {
  // Device types compare case-insensitively, so "CDAudio" opens cdaudio; the cast to unsigned char
  // keeps tolower defined for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

MCIERROR armedCode(std::string_view point) {
  const long code = failures().code(point);
  return code != 0 ? static_cast<MCIERROR>(code) : MCIERR_HARDWARE;
}

// The general point is checked before the per-device one, so for play on cdaudio, mm.mci.play wins
// over mm.mci.cdaudio.play when both are armed; a result of 0 means carry on.
MCIERROR injected(const std::string& type, UINT message) {
  const std::string command = commandName(message);
  const std::string general = "mm.mci." + command;
  if (failures().shouldFail(general)) return armedCode(general);
  const std::string perDevice = "mm.mci." + type + "." + command;
  if (failures().shouldFail(perDevice)) return armedCode(perDevice);
  return 0;
}

std::string rangeText(UINT message, DWORD flags, LPARAM params) {
  // Only a play with a parameter block has a range, e.g. "from 10 to 20", or just "to 20" without
  // MCI_FROM.
  if (message != MCI_PLAY || !params) return "";
  const auto* play = paramsAs<MCI_PLAY_PARMS>(params);
  std::string text;
  if (flags & MCI_FROM) text += "from " + std::to_string(play->dwFrom);
  if (flags & MCI_TO) text += std::string(text.empty() ? "" : " ") + "to " + std::to_string(play->dwTo);
  return text;
}

MCIERROR logCommand(MCIDEVICEID id, const std::string& type, UINT message, DWORD flags, LPARAM params,
                    MCIERROR result) {
  eventLog().add("mci", {{"device", static_cast<int>(id)},
                         {"type", type},
                         {"command", commandName(message)},
                         {"flags", static_cast<unsigned long>(flags)},
                         {"range", rangeText(message, flags, params)},
                         {"result", static_cast<unsigned long>(result)}});
  return result;
}

HWND callbackWindow(LPARAM params) {
  // Only the low word of dwCallback names the window; a missing parameter block gives window 0,
  // and postMciNotify never delivers to window 0.
  return params ? static_cast<HWND>(paramsAs<MCI_GENERIC_PARMS>(params)->dwCallback & 0xFFFF) : 0;
}

// MCI_WAIT: time runs (in manual mode it jumps from event to event) until the command is done.
void waitUntilDone(const std::function<bool()>& stillRunning) {
  while (stillRunning()) {
    if (clock().mode() == ClockMode::Manual) {
      const auto due = clock().nextDue();
      // With nothing due, a manual clock cannot make progress, so the wait ends even if the
      // command is still running, rather than looping forever.
      if (!due) return;
      clock().advanceTo(*due);
    } else {
      // A real-time clock is polled every millisecond, firing whatever events have come due.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      clock().fireDue();
    }
  }
}

MCIERROR openDevice(DWORD flags, LPARAM params) {
  auto* open = paramsAs<MCI_OPEN_PARMS>(params);
  // The checks run in order: null block, missing type, injected failure, then the device factory.
  // Each failure is logged with id 0.
  if (!open) return logCommand(0, "", MCI_OPEN, flags, params, MCIERR_NULL_PARAMETER_BLOCK);
  if (!(flags & MCI_OPEN_TYPE) || !open->lpstrDeviceType)
    return logCommand(0, "", MCI_OPEN, flags, params, MCIERR_DEVICE_TYPE_REQUIRED);
  const std::string type = lower(open->lpstrDeviceType);
  if (MCIERROR failed = injected(type, MCI_OPEN)) return logCommand(0, type, MCI_OPEN, flags, params, failed);
  MCIERROR error = 0;
  std::unique_ptr<MciDevice> device;
  if (type == "sequencer") {
    device = makeSequencer(*open, flags, error);
  } else if (type == "cdaudio") {
    device = makeCdAudio(*open, flags, error);
  } else {
    error = MCIERR_INVALID_DEVICE_NAME;
  }
  // A factory that returns neither a device nor an error code reports MCIERR_CANNOT_LOAD_DRIVER.
  if (!device) return logCommand(0, type, MCI_OPEN, flags, params, error ? error : MCIERR_CANNOT_LOAD_DRIVER);
  // The raw pointer is kept because the handle table takes ownership of the device; an id of 0
  // means no handle could be allocated.
  MciDevice* raw = device.get();
  const MCIDEVICEID id = handles().allocate(HandleType::MciDevice, std::move(device));
  if (id == 0) return logCommand(0, type, MCI_OPEN, flags, params, MCIERR_OUT_OF_MEMORY);
  raw->setId(id);
  open->wDeviceID = id;
  if (flags & MCI_NOTIFY) postMciNotify(callbackWindow(params), MCI_NOTIFY_SUCCESSFUL, id, type);
  return logCommand(id, type, MCI_OPEN, flags, params, 0);
}

MCIERROR closeDevice(MciDevice& device, DWORD flags, LPARAM params) {
  const MCIDEVICEID id = device.id();
  // id and type are copied before the handle is released, so the log entry and the notification
  // that follow do not read from the device.
  const std::string type = device.type();
  if (MCIERROR failed = injected(type, MCI_CLOSE)) return logCommand(id, type, MCI_CLOSE, flags, params, failed);
  // With MCI_NOTIFY, any waiting notification is posted as superseded before the close's own
  // success notice; without it, the pending one is interrupted.
  if (flags & MCI_NOTIFY) {
    device.notifyPending(MCI_NOTIFY_SUPERSEDED);
  } else {
    device.interruptPending();
  }
  device.closing();
  handles().release(id, HandleType::MciDevice);
  if (flags & MCI_NOTIFY) postMciNotify(callbackWindow(params), MCI_NOTIFY_SUCCESSFUL, id, type);
  return logCommand(id, type, MCI_CLOSE, flags, params, 0);
}

}  // namespace

void MciDevice::notifyPending(WPARAM code) {
  // Each pending notification is posted once: the flag is cleared first, and with nothing pending
  // the call does nothing.
  if (!pending_) return;
  pending_ = false;
  postMciNotify(pendingWindow_, code, id_, type_);
}

void postMciNotify(HWND window, WPARAM code, MCIDEVICEID device, const std::string& type) {
  // Because of short-circuiting, IsWindow is not called for window 0; an undelivered notification
  // is still logged, with delivered false.
  const bool delivered = window != 0 && IsWindow(window) && PostMessage(window, MM_MCINOTIFY, code, device);
  eventLog().add("mci", {{"device", static_cast<int>(device)},
                         {"type", type},
                         {"notification", static_cast<int>(code)},
                         {"window", static_cast<int>(window)},
                         {"delivered", delivered}});
}

MciDevice* findMciDevice(MCIDEVICEID id) { return handles().get<MciDevice>(id, HandleType::MciDevice); }

MCIERROR injectedTrackFailure(const std::string& type, int track) {
  // Points are per type and per track, e.g. mm.mci.cdaudio.track3.
  const std::string point = "mm.mci." + type + ".track" + std::to_string(track);
  return failures().shouldFail(point) ? armedCode(point) : 0;
}

MciSettings& mciSettings() { return machine().state<MciSettings>(); }

}  // namespace px::mm

MCIERROR mciSendCommand(MCIDEVICEID deviceId, UINT message, DWORD flags, LPARAM params) {
  using namespace px::mm;
  // Open has no device id yet and close removes the device, so each of them takes its own path.
  if (message == MCI_OPEN) return openDevice(flags, params);
  MciDevice* device = findMciDevice(deviceId);
  if (!device) return logCommand(deviceId, "", message, flags, params, MCIERR_INVALID_DEVICE_ID);
  if (message == MCI_CLOSE) return closeDevice(*device, flags, params);
  const std::string type = device->type();
  if (MCIERROR failed = injected(type, message)) return logCommand(deviceId, type, message, flags, params, failed);
  // A new request for notification supersedes the one waiting.
  if (flags & MCI_NOTIFY) device->notifyPending(MCI_NOTIFY_SUPERSEDED);
  MciResult result = device->command(message, flags, params);
  // The command is logged before any notification or wait, so its entry comes first; an error
  // returns without notifying.
  logCommand(deviceId, type, message, flags, params, result.error);
  if (result.error) return result.error;
  const HWND window = callbackWindow(params);
  // A command that is still running keeps its notification pending on the device and, with
  // MCI_WAIT, runs the clock until it ends; a command already done is notified at once.
  if (result.stillRunning && result.stillRunning()) {
    if (flags & MCI_NOTIFY) device->setPending(window);
    if (flags & MCI_WAIT) waitUntilDone(result.stillRunning);
  } else if (flags & MCI_NOTIFY) {
    postMciNotify(window, MCI_NOTIFY_SUCCESSFUL, deviceId, type);
  }
  return 0;
}
