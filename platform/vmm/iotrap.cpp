/*
 * Decides, for each port access a VM makes, whether it goes to an installed trap callback or
 * straight to the port bus, and then runs a defined point for interrupts. State is a 64K table of
 * optional traps indexed by port, each holding the set of VMs for which it is switched off, plus
 * counts of installed handlers and of callback calls. Word and dword accesses go through wideIn
 * and wideOut, which give the whole access to the first port's trap, split it into bytes when only
 * a later byte is trapped, or pass it whole to the bus. Simulate_IO is the way back out from
 * inside a handler.
 */
#include "platform/vmm/iotrap.h"

#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/hw/portbus.h"
#include "platform/vmm/interrupts.h"

#include <array>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace px::vmm {

namespace {

struct PortTrap {
  IoCallback callback;
  // VMs for which this port goes to the bus; a new handler starts with an empty set, so removing
  // and reinstalling a handler turns trapping back on for every VM.
  std::set<VmHandle> locallyOff;
};

struct TrapState {
  // Indexed by port: a null entry is an untrapped port (one lookup on the fast path).
  std::array<std::unique_ptr<PortTrap>, 0x10000> traps{};
  std::uint32_t installed = 0;
  // Counts each callback call, whether it carries a single byte or a whole wider access.
  std::uint64_t trappedAccesses = 0;
};

TrapState& state() { return machine().state<TrapState>(); }

const PortTrap* trapFor(VmHandle vm, Port port) {
  const PortTrap* t = state().traps[port].get();
  if (!t || t->locallyOff.count(vm) != 0) return nullptr;
  return t;
}

std::uint32_t callTrap(const PortTrap& trap, VmHandle vm, std::uint32_t type, Port port, std::uint32_t value) {
  ++state().trappedAccesses;
  return trap.callback.fn(trap.callback.refData, vm, type, port, value);
}

// A byte port beyond 0xFFFF (the end of a wider access) is no port: the bus answers it.
const PortTrap* byteTrap(VmHandle vm, std::uint32_t port) {
  // A dword access at 0xFFFE covers 0xFFFE to 0x10001; the two bytes past 0xFFFF always go to the
  // bus.
  return port <= 0xFFFF ? trapFor(vm, static_cast<Port>(port)) : nullptr;
}

std::uint8_t byteIn(VmHandle vm, std::uint32_t port) {
  if (const PortTrap* t = byteTrap(vm, port)) {
    return static_cast<std::uint8_t>(callTrap(*t, vm, Byte_Input, static_cast<Port>(port), 0));
  }
  return hw::portBus().in8(port, vm);
}

void byteOut(VmHandle vm, std::uint32_t port, std::uint8_t value) {
  if (const PortTrap* t = byteTrap(vm, port)) {
    callTrap(*t, vm, Byte_Output, static_cast<Port>(port), value);
    return;
  }
  hw::portBus().out8(port, value, vm);
}

// Relies on the type values rising in steps of 8: 0x00 and 0x04 are bytes, 0x08 and 0x0C words,
// 0x10 and 0x14 dwords.
std::uint32_t bytesOf(std::uint32_t type) {
  if (type >= Dword_Input) return 4;
  if (type >= Word_Input) return 2;
  return 1;
}

// Whether any byte port of a wider access is trapped for the VM.
bool anyTrapped(VmHandle vm, Port port, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    if (byteTrap(vm, port + i) != nullptr) return true;
  }
  return false;
}

// A word or dword access of a VM: the trap of its first port gets the whole access (its handler
// splits it when it passes it on); otherwise, when a later byte port is trapped, the access is
// split into byte accesses, low byte first, each through its own port's trap; an untrapped
// access reaches the bus whole.
std::uint32_t wideIn(VmHandle vm, std::uint32_t type, Port port) {
  const std::uint32_t count = bytesOf(type);
  if (const PortTrap* t = trapFor(vm, port)) return callTrap(*t, vm, type, port, 0);
  // With only 0x221 trapped, a word read at 0x220 takes 0x220 from the bus and 0x221 through its
  // trap, and the byte from 0x220 becomes the low byte.
  if (anyTrapped(vm, port, count)) {
    std::uint32_t in = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      in |= static_cast<std::uint32_t>(byteIn(vm, port + i)) << (8 * i);
    }
    return in;
  }
  if (count == 2) return hw::portBus().in16(port, vm);
  // An untrapped dword reaches the bus as two word reads, the low word first.
  return hw::portBus().in16(port, vm) | (static_cast<std::uint32_t>(hw::portBus().in16(port + 2u, vm)) << 16);
}

void wideOut(VmHandle vm, std::uint32_t type, Port port, std::uint32_t value) {
  const std::uint32_t count = bytesOf(type);
  if (const PortTrap* t = trapFor(vm, port)) {
    callTrap(*t, vm, type, port, value);
    return;
  }
  if (anyTrapped(vm, port, count)) {
    for (std::uint32_t i = 0; i < count; ++i) {
      byteOut(vm, port + i, static_cast<std::uint8_t>(value >> (8 * i)));
    }
    return;
  }
  hw::portBus().out16(port, static_cast<std::uint16_t>(value), vm);
  if (count == 4) hw::portBus().out16(port + 2u, static_cast<std::uint16_t>(value >> 16), vm);
}

}  // namespace

bool Install_IO_Handler(Port port, IoCallback callback) {
  auto& s = state();
  // The failure point is consulted only when the port is free; an occupied port fails without
  // consulting it.
  if (s.traps[port] || failures().shouldFail("vmm.iohandler")) return false;
  s.traps[port] = std::make_unique<PortTrap>(PortTrap{callback, {}});
  // installed stays equal to the number of non-null table entries, since Remove_IO_Handler
  // decrements only when it actually resets a trap.
  ++s.installed;
  return true;
}

bool Remove_IO_Handler(Port port) {
  auto& s = state();
  if (!s.traps[port]) return false;
  s.traps[port].reset();
  --s.installed;
  return true;
}

void Enable_Local_Trapping(VmHandle vm, Port port) {
  // Both local switches do nothing on a port that has no handler.
  if (PortTrap* t = state().traps[port].get()) t->locallyOff.erase(vm);
}

void Disable_Local_Trapping(VmHandle vm, Port port) {
  if (PortTrap* t = state().traps[port].get()) t->locallyOff.insert(vm);
}

std::uint32_t Simulate_IO(VmHandle vm, std::uint32_t ioType, Port port, std::uint32_t outValue) {
  const std::uint32_t count = bytesOf(ioType);
  const bool output = (ioType & Output) != 0;
  // A byte goes to the bus without checking any trap, including the calling handler's own, while
  // wider accesses go byte by byte through byteIn and byteOut, which do check traps.
  if (count == 1) {
    if (output) {
      hw::portBus().out8(port, static_cast<std::uint8_t>(outValue), vm);
      return 0;
    }
    return hw::portBus().in8(port, vm);
  }
  std::uint32_t in = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t p = port + i;
    if (output) {
      byteOut(vm, p, static_cast<std::uint8_t>(outValue >> (8 * i)));
    } else {
      in |= static_cast<std::uint32_t>(byteIn(vm, p)) << (8 * i);
    }
  }
  return in;
}

std::uint8_t vmIn8(VmHandle vm, Port port) {
  const std::uint8_t value = byteIn(vm, port);
  // The value is taken before the defined point, so interrupts this access raises run after the
  // read, not before it.
  deliverInterrupts();
  return value;
}

void vmOut8(VmHandle vm, Port port, std::uint8_t value) {
  byteOut(vm, port, value);
  deliverInterrupts();
}

std::uint16_t vmIn16(VmHandle vm, Port port) {
  const auto value = static_cast<std::uint16_t>(wideIn(vm, Word_Input, port));
  deliverInterrupts();
  return value;
}

void vmOut16(VmHandle vm, Port port, std::uint16_t value) {
  wideOut(vm, Word_Output, port, value);
  deliverInterrupts();
}

std::uint32_t vmIn32(VmHandle vm, Port port) {
  const std::uint32_t value = wideIn(vm, Dword_Input, port);
  deliverInterrupts();
  return value;
}

void vmOut32(VmHandle vm, Port port, std::uint32_t value) {
  wideOut(vm, Dword_Output, port, value);
  deliverInterrupts();
}

std::vector<std::uint8_t> vmInsb(VmHandle vm, Port port, std::uint32_t count) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) bytes.push_back(byteIn(vm, port));
  // One defined point after all the reads rather than one per byte, so interrupts a read raises
  // wait until the whole transfer is done.
  deliverInterrupts();
  return bytes;
}

bool ioHandlerInstalled(Port port) { return state().traps[port] != nullptr; }
// Also false when the port has a handler that is switched off locally for vm.
bool trappedFor(VmHandle vm, Port port) { return trapFor(vm, port) != nullptr; }
std::uint32_t installedIoHandlers() { return state().installed; }
std::uint64_t trappedAccesses() { return state().trappedAccesses; }

}  // namespace px::vmm
