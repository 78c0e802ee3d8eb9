#include "platform/vmm/vpicd.h"

#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/hw/irq.h"
#include "platform/hw/portbus.h"
#include "platform/vmm/interrupts.h"
#include "platform/vmm/vms.h"

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace px::vmm {

namespace {

constexpr int kIrqCount = 16;

struct VirtualIrq {
  IrqHandle handle = 0;
  VirtualIrqDescriptor descriptor;
};

// A hardware interrupt waiting for a defined point: from a device's line, or injected by a test.
struct Request {
  int irq = 0;
  bool fromLine = false;
};

struct VpicdState {
  std::array<VirtualIrq, kIrqCount> lines{};
  std::array<bool, kIrqCount> physicallyMasked{};
  std::array<std::uint32_t, kIrqCount> physicalEois{};
  std::array<bool, kIrqCount> inService{};
  // A request that came while the line was physically masked: kept, as the PIC's request
  // register keeps it, and delivered once the line is unmasked, unless the device has lowered
  // its line meanwhile.
  std::array<std::optional<Request>, kIrqCount> held{};
  // The VM a line that no driver virtualised belongs to: the first VM that unmasked it.
  std::array<VmHandle, kIrqCount> defaultOwner{};
  std::set<std::pair<VmHandle, int>> requests;
  std::set<std::pair<VmHandle, int>> virtuallyMasked;
  std::deque<Request> pending;
  std::vector<int> defaults;
  IrqHandle next = 0xC4000000;
  hw::IrqObservation observation;

  VpicdState() {
    observation = hw::irqLines().observe([this](int irq, bool raised) {
      if (raised) pending.push_back({irq, true});
    });
  }
};

VpicdState& state() { return machine().state<VpicdState>(); }

int lineOf(IrqHandle handle) {
  const auto& lines = state().lines;
  for (int i = 0; i < kIrqCount; ++i) {
    if (handle != 0 && lines[static_cast<std::size_t>(i)].handle == handle) return i;
  }
  return -1;
}

bool validIrq(int irq) { return irq >= 0 && irq < kIrqCount; }

// With the board's 8259 pair on the bus the physical mask is its IMR; without one the VPICD
// keeps the mask itself.
constexpr hw::Port kMasterImr = 0x21;
constexpr hw::Port kSlaveImr = 0xA1;

bool picOnBus() { return hw::portBus().claimed(kMasterImr); }
hw::Port imrPort(int irq) { return irq < 8 ? kMasterImr : kSlaveImr; }
std::uint8_t imrBit(int irq) { return static_cast<std::uint8_t>(1u << (irq & 7)); }

bool physicallyMasked(int irq) {
  if (!picOnBus()) return state().physicallyMasked[static_cast<std::size_t>(irq)];
  return (hw::portBus().in8(imrPort(irq)) & imrBit(irq)) != 0;
}

void setPhysicalMask(int irq, bool masked) {
  state().physicallyMasked[static_cast<std::size_t>(irq)] = masked;
  if (!picOnBus()) return;
  auto& bus = hw::portBus();
  const std::uint8_t imr = bus.in8(imrPort(irq));
  bus.out8(imrPort(irq), masked ? static_cast<std::uint8_t>(imr | imrBit(irq)) : static_cast<std::uint8_t>(imr & ~imrBit(irq)));
}

// The owner of a default line while it exists; without one the line is global and its
// interrupts go to the VM that runs.
VmHandle defaultOwnerOf(int irq) {
  const VmHandle owner = state().defaultOwner[static_cast<std::size_t>(irq)];
  return owner != 0 && Validate_VM_Handle(owner) ? owner : 0;
}

// An interrupt on a line no driver virtualised is reflected into a VM as a virtual request.
void reflect(int irq) {
  auto& s = state();
  s.defaults.push_back(irq);
  const VmHandle owner = defaultOwnerOf(irq);
  s.requests.insert({owner != 0 ? owner : Get_Cur_VM_Handle(), irq});
}

// Requests held back by a mask that has since been lifted join the queue.
void releaseHeldRequests() {
  auto& s = state();
  for (int irq = 0; irq < kIrqCount; ++irq) {
    auto& held = s.held[static_cast<std::size_t>(irq)];
    if (!held || physicallyMasked(irq)) continue;
    if (!held->fromLine || hw::irqLines().raised(irq)) s.pending.push_back(*held);
    held.reset();
  }
}

}  // namespace

IrqHandle VPICD_Virtualize_IRQ(const VirtualIrqDescriptor& descriptor) {
  auto& s = state();
  const int irq = descriptor.irq;
  if (!validIrq(irq) || s.lines[static_cast<std::size_t>(irq)].handle != 0) return 0;
  if (failures().shouldFail("vmm.vpicd")) return 0;
  const IrqHandle handle = s.next;
  s.next += 0x10;
  s.lines[static_cast<std::size_t>(irq)] = VirtualIrq{handle, descriptor};
  return handle;
}

void VPICD_Force_Default_Behavior(IrqHandle handle) {
  const int irq = lineOf(handle);
  if (irq < 0) return;
  state().lines[static_cast<std::size_t>(irq)] = VirtualIrq{};
}

void VPICD_Physically_Mask(IrqHandle handle) {
  const int irq = lineOf(handle);
  if (irq >= 0) setPhysicalMask(irq, true);
}

void VPICD_Physically_Unmask(IrqHandle handle) {
  const int irq = lineOf(handle);
  if (irq >= 0) setPhysicalMask(irq, false);
}

void VPICD_Phys_EOI(IrqHandle handle) {
  const int irq = lineOf(handle);
  if (irq < 0) return;
  ++state().physicalEois[static_cast<std::size_t>(irq)];
  state().inService[static_cast<std::size_t>(irq)] = false;
}

void VPICD_Set_Int_Request(IrqHandle handle, VmHandle vm) {
  const int irq = lineOf(handle);
  if (irq >= 0) state().requests.insert({vm, irq});
}

void VPICD_Clear_Int_Request(IrqHandle handle, VmHandle vm) {
  const int irq = lineOf(handle);
  if (irq >= 0) state().requests.erase({vm, irq});
}

std::uint32_t VPICD_Get_Complete_Status(IrqHandle handle, VmHandle vm) {
  const int irq = lineOf(handle);
  if (irq < 0) return 0;
  const auto& s = state();
  std::uint32_t status = 0;
  if (s.requests.count({vm, irq})) status |= 0x1;
  if (s.virtuallyMasked.count({vm, irq})) status |= 0x2;
  if (physicallyMasked(irq)) status |= 0x4;
  if (s.inService[static_cast<std::size_t>(irq)]) status |= VPICD_STAT_PHYS_IN_SERVICE;
  return status;
}

void raiseHardwareIrq(int irq) {
  if (validIrq(irq)) state().pending.push_back({irq, false});
}

void virtualEoi(VmHandle vm, int irq) {
  if (!validIrq(irq)) return;
  auto& s = state();
  const VirtualIrq line = s.lines[static_cast<std::size_t>(irq)];
  if (line.handle != 0 && line.descriptor.eoiProc) {
    line.descriptor.eoiProc(line.handle, vm, line.descriptor.refData);
    return;
  }
  s.requests.erase({vm, irq});
  ++s.physicalEois[static_cast<std::size_t>(irq)];
}

void setVirtualMask(VmHandle vm, int irq, bool masked) {
  if (!validIrq(irq)) return;
  auto& s = state();
  if (masked) {
    s.virtuallyMasked.insert({vm, irq});
  } else {
    s.virtuallyMasked.erase({vm, irq});
  }
  const VirtualIrq line = s.lines[static_cast<std::size_t>(irq)];
  if (line.handle != 0) {
    if (line.descriptor.maskChangeProc) line.descriptor.maskChangeProc(line.handle, vm, masked, line.descriptor.refData);
    return;
  }
  // A default line: the first VM to unmask it owns it, and its mask is the physical one.
  VmHandle owner = defaultOwnerOf(irq);
  if (owner == 0 && !masked) owner = s.defaultOwner[static_cast<std::size_t>(irq)] = vm;
  if (owner == vm) setPhysicalMask(irq, masked);
}

bool irqVirtualized(int irq) { return validIrq(irq) && state().lines[static_cast<std::size_t>(irq)].handle != 0; }
bool irqPhysicallyMasked(int irq) { return validIrq(irq) && physicallyMasked(irq); }
bool virtualRequestPending(VmHandle vm, int irq) { return state().requests.count({vm, irq}) != 0; }
std::uint32_t physicalEois(int irq) { return validIrq(irq) ? state().physicalEois[static_cast<std::size_t>(irq)] : 0; }
const std::vector<int>& defaultInterrupts() { return state().defaults; }

void runPendingHardwareInterrupts() {
  auto& s = state();
  if (!interruptsEnabled()) return;
  releaseHeldRequests();
  while (!s.pending.empty() && interruptsEnabled()) {
    const Request request = s.pending.front();
    s.pending.pop_front();
    const int irq = request.irq;
    if (physicallyMasked(irq)) {  // the PIC holds it back until the line is unmasked
      s.held[static_cast<std::size_t>(irq)] = request;
      continue;
    }
    const VirtualIrq line = s.lines[static_cast<std::size_t>(irq)];
    if (line.handle == 0 || !line.descriptor.hwIntProc) {
      reflect(irq);
      continue;
    }
    InterruptsDisabled inHandler;  // interrupt procedures run with interrupts off
    s.inService[static_cast<std::size_t>(irq)] = true;
    line.descriptor.hwIntProc(line.handle, Get_Cur_VM_Handle(), line.descriptor.refData);
  }
}

}  // namespace px::vmm
