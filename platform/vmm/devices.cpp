/*
 * Holds the current machine's loaded virtual devices in load order and routes control messages and
 * API calls to their procedures, finding each device by its blank-padded eight-character name.
 * Every control message goes through deliver, which clears carry first, so a set carry afterwards
 * can only come from the device's handler. loadDevice, unloadDevice, broadcastControl and
 * sendToFirst put the system VM or the given VM in EBX before delivering.
 */
#include "platform/vmm/devices.h"

#include "platform/core/machine.h"
#include "platform/vmm/vms.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace px::vmm {

namespace {

struct DeviceState {
  std::vector<Ddb> devices;  // load order
};

DeviceState& state() { return machine().state<DeviceState>(); }

// Compares all eight bytes, so a name must go through ddbName before a lookup.
Ddb* find(const std::array<char, 8>& name) {
  auto& d = state().devices;
  auto it = std::find_if(d.begin(), d.end(), [&](const Ddb& x) { return x.name == name; });
  return it == d.end() ? nullptr : &*it;
}

ClientRegs deliver(const Ddb& ddb, std::uint32_t message, ClientRegs regs) {
  regs.setCarry(false);
  ddb.control(message, regs);
  return regs;
}

}  // namespace

// Pads with blanks or cuts to eight: "SB" becomes "SB" plus six blanks, and a nine-character name
// loses its last character.
std::array<char, 8> ddbName(const std::string& name) {
  std::array<char, 8> out{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 8), out.begin());
  return out;
}

bool loadDevice(const Ddb& ddb) {
  // A device whose name is already loaded is refused without being sent anything.
  if (find(ddb.name)) return false;
  // The device joins the list before its init message, so it can be found while that handler runs;
  // a carry answer takes it out again.
  state().devices.push_back(ddb);
  ClientRegs regs;
  regs.ebx = Get_Sys_VM_Handle();
  if (!deliver(ddb, Sys_Dynamic_Device_Init, regs).carry()) return true;
  auto& d = state().devices;
  d.erase(std::find_if(d.begin(), d.end(), [&](const Ddb& x) { return x.name == ddb.name; }));
  return false;
}

bool unloadDevice(const std::string& name) {
  Ddb* ddb = find(ddbName(name));
  if (!ddb) return false;
  ClientRegs regs;
  regs.ebx = Get_Sys_VM_Handle();
  // The exit message's carry is ignored; the device is removed either way.
  deliver(*ddb, Sys_Dynamic_Device_Exit, regs);
  auto& d = state().devices;
  d.erase(std::find_if(d.begin(), d.end(), [&](const Ddb& x) { return x.name == ddbName(name); }));
  return true;
}

bool deviceLoaded(const std::string& name) { return find(ddbName(name)) != nullptr; }

ClientRegs sendControl(const std::string& name, std::uint32_t message, ClientRegs regs) {
  Ddb* ddb = find(ddbName(name));
  if (!ddb) throw std::invalid_argument("vmm: device not loaded: " + name);
  return deliver(*ddb, message, regs);
}

std::size_t broadcastControl(std::uint32_t message, VmHandle vm, bool* failed) {
  if (failed) *failed = false;
  const std::vector<Ddb> devices = state().devices;  // a handler may not change the set
  std::size_t accepted = 0;
  for (const auto& ddb : devices) {
    ClientRegs regs;
    regs.ebx = vm;
    // With failed null, a device that answers with carry is skipped and not counted, and the
    // broadcast goes on; with failed given, the loop stops there and answers the count of devices
    // before it.
    if (deliver(ddb, message, regs).carry()) {
      if (failed) *failed = true;
      if (failed) return accepted;
      continue;
    }
    ++accepted;
  }
  return accepted;
}

void sendToFirst(std::uint32_t message, VmHandle vm, std::size_t count) {
  const std::vector<Ddb> devices = state().devices;
  // Stops at the end of the list when count exceeds the number of loaded devices.
  for (std::size_t i = 0; i < count && i < devices.size(); ++i) {
    ClientRegs regs;
    regs.ebx = vm;
    deliver(devices[i], message, regs);
  }
}

ClientRegs api(VmHandle vm, const std::string& device, std::uint8_t dh, std::uint8_t dl, ClientRegs regs) {
  Ddb* ddb = find(ddbName(device));
  if (!ddb) throw std::invalid_argument("vmm: device not loaded: " + device);
  // DH and DL replace the caller's values before dispatch; a device with no procedure for the
  // caller's mode returns the registers with only that change.
  regs.setDhDl(dh, dl);
  const ApiProc proc = regs.protectedMode ? ddb->pmApi : ddb->v86Api;
  if (proc) proc(vm, regs);
  return regs;
}

}  // namespace px::vmm
