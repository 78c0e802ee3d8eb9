/*
 * Eight DMA channels, each with an optional driver handle and procedure, a virtual state per VM,
 * and a set of VMs with translation disabled. programDmaChannel is the DOS-side entry: it stores
 * the VM's state, then either calls the driver's procedure or takes the default path. The default
 * path logs the request and loads the 8237 from that state. VDMAD_Default_Handler does the same
 * for a driver that chains to it. The controller's mask combines a driver's physical mask with the
 * virtual mask of the VM whose state it holds. All state lives in the machine, so a reset clears
 * it.
 */
#include "platform/vmm/vdmad.h"

#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/hw/portbus.h"

#include <array>
#include <map>
#include <set>
#include <utility>

namespace px::vmm {

namespace {

// Channels 0-3 are on the first controller and 4-7 on the second.
constexpr int kChannels = 8;
constexpr std::uint32_t kMaxPhysPage = 0xFFF;  // ISA DMA reaches the first 16 MB

struct Channel {
  DmaHandle handle = 0;
  VirtualDmaProc proc = nullptr;
  bool physicallyMasked = false;
  std::uint16_t physCount = 0;
  std::map<VmHandle, DmaVirtState> virtState;
  std::set<VmHandle> noTranslation;
  // 0 means no VM's state is loaded; maskAtController then keeps the channel masked.
  VmHandle programmedBy = 0;  // whose virtual state the physical channel holds
};

struct VdmadState {
  std::array<Channel, kChannels> channels{};
  std::vector<DefaultHandled> defaults;
  // Each virtualisation advances this by 0x10 and it never goes back, so a channel virtualised
  // again gets a new handle.
  DmaHandle next = 0xC6000000;
};

VdmadState& state() { return machine().state<VdmadState>(); }

// A zero handle never matches, so a free channel, whose handle is 0, cannot be found through 0.
Channel* byHandle(DmaHandle dma) {
  for (auto& c : state().channels) {
    if (dma != 0 && c.handle == dma) return &c;
  }
  return nullptr;
}

int channelOf(DmaHandle dma) {
  const auto& channels = state().channels;
  for (int i = 0; i < kChannels; ++i) {
    if (dma != 0 && channels[static_cast<std::size_t>(i)].handle == dma) return i;
  }
  return -1;
}

// Numbers of 8 or more give null, and callers then return quietly or answer false.
Channel* byNumber(std::uint8_t channel) { return channel < kChannels ? &state().channels[channel] : nullptr; }

// The machine's two 8237s, reached through their ports as the VDMAD reaches them. Without
// them on the bus the VDMAD keeps the physical count a test sets.
struct ControllerPorts {
  hw::Port address, count, page, singleMask, mode, clearFlipFlop;
};

// On the first controller, channel n uses address port 2n and count port 2n + 1, so channel 2 uses
// 4 and 5. On the second, channel 5 (n = 1) uses 0xC4 and 0xC6. Mask, mode and flip-flop ports are
// shared per controller.
ControllerPorts controllerPorts(int channel) {
  constexpr std::array<hw::Port, kChannels> kPage{0x87, 0x83, 0x81, 0x82, 0x8F, 0x8B, 0x89, 0x8A};
  const hw::Port page = kPage[static_cast<std::size_t>(channel)];
  if (channel < 4) {
    const auto n = static_cast<hw::Port>(channel);
    return {static_cast<hw::Port>(2 * n), static_cast<hw::Port>(2 * n + 1), page, 0x0A, 0x0B, 0x0C};
  }
  const auto n = static_cast<hw::Port>(channel - 4);
  return {static_cast<hw::Port>(0xC0 + 4 * n), static_cast<hw::Port>(0xC2 + 4 * n), page, 0xD4, 0xD6, 0xD8};
}

// The controller counts as present when something on the bus has claimed its flip-flop port.
bool controllerOnBus(int channel) { return hw::portBus().claimed(controllerPorts(channel).clearFlipFlop); }

// A channel is masked at the controller while a driver masks it physically or the VM whose
// state it holds has it virtually masked (mode bit 0).
void maskAtController(int channel) {
  if (!controllerOnBus(channel)) return;
  Channel& c = state().channels[static_cast<std::size_t>(channel)];
  // Indexing virtState inserts a zero entry for programmedBy if it has none.
  const bool virtuallyMasked = c.programmedBy == 0 || (c.virtState[c.programmedBy].mode & 0x01) != 0;
  const bool masked = c.physicallyMasked || virtuallyMasked;
  // The single-mask byte carries bit 2 to mask and the channel within the controller in bits 1-0;
  // masking channel 6 writes 0x06 to 0xD4.
  const auto request = static_cast<std::uint8_t>((masked ? 0x04 : 0x00) | (channel & 3));
  hw::portBus().out8(controllerPorts(channel).singleMask, request);
}

// The 8237 from a virtual state: its mode byte with the channel number in bits 1-0, the
// address (words on channels 4-7) and page, and the count of units less one.
void programController(int channel, const DmaVirtState& s) {
  if (!controllerOnBus(channel)) return;
  auto& bus = hw::portBus();
  const ControllerPorts ports = controllerPorts(channel);
  const bool words = channel >= 4;
  // On word channels the address and count are in words: 0x1000 bytes on channel 5 become 0x800
  // words, programmed as 0x7FF. The page still takes the byte address bits 23-16.
  const std::uint32_t address = words ? s.address >> 1 : s.address;
  const std::uint32_t units = words ? s.count / 2 : s.count;
  // The controller is loaded with one less than the number of units; a count of 0 stays 0.
  const auto count = static_cast<std::uint16_t>(units == 0 ? 0 : units - 1);
  bus.out8(ports.singleMask, static_cast<std::uint8_t>(0x04 | (channel & 3)));
  bus.out8(ports.mode, static_cast<std::uint8_t>((s.mode & 0xFC) | (channel & 3)));
  bus.out8(ports.clearFlipFlop, 0);
  bus.out8(ports.address, static_cast<std::uint8_t>(address));
  bus.out8(ports.address, static_cast<std::uint8_t>(address >> 8));
  bus.out8(ports.page, static_cast<std::uint8_t>(s.address >> 16));
  bus.out8(ports.count, static_cast<std::uint8_t>(count));
  bus.out8(ports.count, static_cast<std::uint8_t>(count >> 8));
  // The final mask is recomputed from the driver's mask and the owning VM's mode bit 0.
  maskAtController(channel);
}

// This reads the controller's current count, low byte then high byte, after the flip-flop is
// cleared.
std::uint16_t controllerCount(int channel) {
  auto& bus = hw::portBus();
  const ControllerPorts ports = controllerPorts(channel);
  bus.out8(ports.clearFlipFlop, 0);
  const std::uint8_t low = bus.in8(ports.count);
  const std::uint8_t high = bus.in8(ports.count);
  return static_cast<std::uint16_t>(low | (high << 8));
}

}  // namespace

// The failure point is consulted only for a free, in-range channel, because the checks
// short-circuit.
DmaHandle VDMAD_Virtualize_Channel(std::uint8_t channel, VirtualDmaProc proc) {
  Channel* c = byNumber(channel);
  if (!c || c->handle != 0 || failures().shouldFail("vmm.vdmad")) return 0;
  c->handle = state().next;
  state().next += 0x10;
  c->proc = proc;
  return c->handle;
}

// Only the handle, procedure and translation set are cleared; virtual states, physicallyMasked and
// programmedBy remain.
void VDMAD_Unvirtualize_Channel(DmaHandle dma) {
  if (Channel* c = byHandle(dma)) {
    c->handle = 0;
    c->proc = nullptr;
    c->noTranslation.clear();
  }
}

// An unknown handle gives a zeroed state. A VM without a state gets a zero entry inserted and
// returned.
DmaVirtState VDMAD_Get_Virt_State(DmaHandle dma, VmHandle vm) {
  Channel* c = byHandle(dma);
  if (!c) return {};
  return c->virtState[vm];
}

void VDMAD_Set_Virt_State(DmaHandle dma, VmHandle vm, const DmaVirtState& s) {
  if (Channel* c = byHandle(dma)) c->virtState[vm] = s;
}

// Logs the request, makes vm the channel's owner for masking, and loads the controller from vm's
// state.
void VDMAD_Default_Handler(DmaHandle dma, VmHandle vm) {
  const int channel = channelOf(dma);
  if (channel < 0) return;
  Channel& c = state().channels[static_cast<std::size_t>(channel)];
  state().defaults.push_back({static_cast<std::uint8_t>(channel), vm, c.virtState[vm]});
  c.programmedBy = vm;
  programController(channel, c.virtState[vm]);
}

void VDMAD_Phys_Mask_Channel(DmaHandle dma) {
  const int channel = channelOf(dma);
  if (channel < 0) return;
  state().channels[static_cast<std::size_t>(channel)].physicallyMasked = true;
  maskAtController(channel);
}
void VDMAD_Phys_Unmask_Channel(DmaHandle dma) {
  const int channel = channelOf(dma);
  if (channel < 0) return;
  state().channels[static_cast<std::size_t>(channel)].physicallyMasked = false;
  maskAtController(channel);
}
void VDMAD_Disable_Translation(DmaHandle dma, VmHandle vm) {
  if (Channel* c = byHandle(dma)) c->noTranslation.insert(vm);
}
void VDMAD_Enable_Translation(DmaHandle dma, VmHandle vm) {
  if (Channel* c = byHandle(dma)) c->noTranslation.erase(vm);
}
std::uint32_t VDMAD_Get_Max_Phys_Page() { return kMaxPhysPage; }
// With a controller on the bus this reads its live count; otherwise it returns the value
// setPhysCount stored.
std::uint16_t VDMAD_Get_Phys_Count(DmaHandle dma) {
  const int channel = channelOf(dma);
  if (channel < 0) return 0;
  if (controllerOnBus(channel)) return controllerCount(channel);
  return state().channels[static_cast<std::size_t>(channel)].physCount;
}

// The state is stored before the procedure runs, so the driver can read it with
// VDMAD_Get_Virt_State. A virtualised channel reaches the hardware only if its procedure chains to
// VDMAD_Default_Handler.
void programDmaChannel(VmHandle vm, std::uint8_t channel, const DmaVirtState& s) {
  Channel* c = byNumber(channel);
  if (!c) return;
  c->virtState[vm] = s;
  if (c->handle != 0 && c->proc) {
    c->proc(c->handle, vm);
    return;
  }
  state().defaults.push_back({channel, vm, s});
  c->programmedBy = vm;
  programController(channel, s);
}

// Seen only when no controller is on the bus for that channel.
void setPhysCount(std::uint8_t channel, std::uint16_t count) {
  if (Channel* c = byNumber(channel)) c->physCount = count;
}
bool channelVirtualized(std::uint8_t channel) {
  Channel* c = byNumber(channel);
  return c && c->handle != 0;
}
bool channelPhysicallyMasked(std::uint8_t channel) {
  Channel* c = byNumber(channel);
  return c && c->physicallyMasked;
}
bool translationDisabled(std::uint8_t channel, VmHandle vm) {
  Channel* c = byNumber(channel);
  return c && c->noTranslation.count(vm) != 0;
}
const std::vector<DefaultHandled>& defaultHandled() { return state().defaults; }

}  // namespace px::vmm
