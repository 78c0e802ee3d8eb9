// The devices behind mciSendCommand: each keeps its notification window and answers the
// commands it knows. mci.cpp does what is common (lookup, failure points, superseding, WAIT,
// the success notification, logging).
#pragma once

#include "platform/core/handles.h"
#include "platform/mmsystem/mci.h"

#include <functional>
#include <memory>
#include <string>

namespace px::mm {

// What a device answers to one command.
struct MciResult {
  MCIERROR error = 0;
  // The command goes on after it returns (a play): the success notification waits for its end,
  // and MCI_WAIT runs the clock until this answers false.
  std::function<bool()> stillRunning;
};

class MciDevice : public HandleObject {
 public:
  MciDevice(std::string type) : type_(std::move(type)) {}
  const std::string& type() const { return type_; }
  MCIDEVICEID id() const { return id_; }
  void setId(MCIDEVICEID id) { id_ = id; }

  virtual MciResult command(UINT message, DWORD flags, LPARAM params) = 0;
  // Called once the device is no longer reachable (after MCI_CLOSE's own work).
  virtual void closing() {}

  // The pending notification, if any, gets `code`.
  void notifyPending(WPARAM code);
  void setPending(HWND window) {
    pendingWindow_ = window;
    pending_ = true;
  }
  bool hasPending() const { return pending_; }
  // A play, seek, stop or pause cuts the play whose notification waits: ABORTED when the new
  // command asks for no notification (with MCI_NOTIFY it was SUPERSEDED already).
  void interruptPending() { notifyPending(MCI_NOTIFY_ABORTED); }

 private:
  std::string type_;
  MCIDEVICEID id_ = 0;
  HWND pendingWindow_ = 0;
  bool pending_ = false;
};

// Posts one notification and logs it (dropped when the window is gone).
void postMciNotify(HWND window, WPARAM code, MCIDEVICEID device, const std::string& type);
// The device of `id`, or nullptr.
MciDevice* findMciDevice(MCIDEVICEID id);
// The failure point rule for a track: MCI error or 0.
MCIERROR injectedTrackFailure(const std::string& type, int track);

std::unique_ptr<MciDevice> makeSequencer(const MCI_OPEN_PARMS& open, DWORD flags, MCIERROR& error);
std::unique_ptr<MciDevice> makeCdAudio(const MCI_OPEN_PARMS& open, DWORD flags, MCIERROR& error);

template <typename T>
T* paramsAs(LPARAM params) {
  return reinterpret_cast<T*>(params);
}

}  // namespace px::mm
