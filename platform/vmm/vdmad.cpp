#include "platform/vmm/vdmad.h"

#include "platform/core/failures.h"
#include "platform/core/machine.h"

#include <array>
#include <map>
#include <set>
#include <utility>

namespace px::vmm {

namespace {

constexpr int kChannels = 8;
constexpr std::uint32_t kMaxPhysPage = 0xFFF;  // ISA DMA reaches the first 16 MB

struct Channel {
  DmaHandle handle = 0;
  VirtualDmaProc proc = nullptr;
  bool physicallyMasked = false;
  std::uint16_t physCount = 0;
  std::map<VmHandle, DmaVirtState> virtState;
  std::set<VmHandle> noTranslation;
};

struct VdmadState {
  std::array<Channel, kChannels> channels{};
  std::vector<DefaultHandled> defaults;
  DmaHandle next = 0xC6000000;
};

VdmadState& state() { return machine().state<VdmadState>(); }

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

Channel* byNumber(std::uint8_t channel) { return channel < kChannels ? &state().channels[channel] : nullptr; }

}  // namespace

DmaHandle VDMAD_Virtualize_Channel(std::uint8_t channel, VirtualDmaProc proc) {
  Channel* c = byNumber(channel);
  if (!c || c->handle != 0 || failures().shouldFail("vmm.vdmad")) return 0;
  c->handle = state().next;
  state().next += 0x10;
  c->proc = proc;
  return c->handle;
}

void VDMAD_Unvirtualize_Channel(DmaHandle dma) {
  if (Channel* c = byHandle(dma)) {
    c->handle = 0;
    c->proc = nullptr;
    c->noTranslation.clear();
  }
}

DmaVirtState VDMAD_Get_Virt_State(DmaHandle dma, VmHandle vm) {
  Channel* c = byHandle(dma);
  if (!c) return {};
  return c->virtState[vm];
}

void VDMAD_Set_Virt_State(DmaHandle dma, VmHandle vm, const DmaVirtState& s) {
  if (Channel* c = byHandle(dma)) c->virtState[vm] = s;
}

void VDMAD_Default_Handler(DmaHandle dma, VmHandle vm) {
  const int channel = channelOf(dma);
  if (channel < 0) return;
  Channel& c = state().channels[static_cast<std::size_t>(channel)];
  state().defaults.push_back({static_cast<std::uint8_t>(channel), vm, c.virtState[vm]});
}

void VDMAD_Phys_Mask_Channel(DmaHandle dma) {
  if (Channel* c = byHandle(dma)) c->physicallyMasked = true;
}
void VDMAD_Phys_Unmask_Channel(DmaHandle dma) {
  if (Channel* c = byHandle(dma)) c->physicallyMasked = false;
}
void VDMAD_Disable_Translation(DmaHandle dma, VmHandle vm) {
  if (Channel* c = byHandle(dma)) c->noTranslation.insert(vm);
}
void VDMAD_Enable_Translation(DmaHandle dma, VmHandle vm) {
  if (Channel* c = byHandle(dma)) c->noTranslation.erase(vm);
}
std::uint32_t VDMAD_Get_Max_Phys_Page() { return kMaxPhysPage; }
std::uint16_t VDMAD_Get_Phys_Count(DmaHandle dma) {
  Channel* c = byHandle(dma);
  return c ? c->physCount : 0;
}

void programDmaChannel(VmHandle vm, std::uint8_t channel, const DmaVirtState& s) {
  Channel* c = byNumber(channel);
  if (!c) return;
  c->virtState[vm] = s;
  if (c->handle != 0 && c->proc) {
    c->proc(c->handle, vm);
    return;
  }
  state().defaults.push_back({channel, vm, s});
}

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
