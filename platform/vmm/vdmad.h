// VDMAD: virtualised DMA channels. A DOS program programming a channel (mode, address, count)
// reaches the virtualising driver's procedure, or the default handler when nobody
// virtualised the channel; tests see what reached the default handler. The default handler
// programs the machine's 8237 (when one is on the bus) from the VM's virtual state: the
// mode byte in the 8237's format (bits 7-6 transfer mode, 5 decrement, 4 auto-init, 3-2
// type) with bit 0 meaning virtually masked, the physical address, and the count in bytes.
// The physical count is then the controller's current count; without a controller it is
// what a test sets.
//
// Failure point: "vmm.vdmad" (VDMAD_Virtualize_Channel).
#pragma once

#include "platform/vmm/vmmtypes.h"

#include <cstdint>
#include <vector>

namespace px::vmm {

struct DmaVirtState {
  std::uint32_t address = 0;
  std::uint32_t count = 0;
  std::uint8_t mode = 0;  // bits 7-6 transfer mode (00 demand, 01 single), bit 0 virtually masked
  std::uint8_t extendedMode = 0;
  bool operator==(const DmaVirtState&) const = default;
};

using VirtualDmaProc = void (*)(DmaHandle dma, VmHandle vm);

// 0 (carry) when the channel is virtualised already or the call is made to fail.
DmaHandle VDMAD_Virtualize_Channel(std::uint8_t channel, VirtualDmaProc proc);
void VDMAD_Unvirtualize_Channel(DmaHandle dma);
DmaVirtState VDMAD_Get_Virt_State(DmaHandle dma, VmHandle vm);
void VDMAD_Set_Virt_State(DmaHandle dma, VmHandle vm, const DmaVirtState& state);
// Programs the physical channel from the VM's virtual state (what a driver's procedure chains
// to); recorded.
void VDMAD_Default_Handler(DmaHandle dma, VmHandle vm);
void VDMAD_Phys_Mask_Channel(DmaHandle dma);
void VDMAD_Phys_Unmask_Channel(DmaHandle dma);
void VDMAD_Disable_Translation(DmaHandle dma, VmHandle vm);
void VDMAD_Enable_Translation(DmaHandle dma, VmHandle vm);
std::uint32_t VDMAD_Get_Max_Phys_Page();
std::uint16_t VDMAD_Get_Phys_Count(DmaHandle dma);

// The DOS side and the tests.
void programDmaChannel(VmHandle vm, std::uint8_t channel, const DmaVirtState& state);
void setPhysCount(std::uint8_t channel, std::uint16_t count);
bool channelVirtualized(std::uint8_t channel);
bool channelPhysicallyMasked(std::uint8_t channel);
bool translationDisabled(std::uint8_t channel, VmHandle vm);

struct DefaultHandled {
  std::uint8_t channel = 0;
  VmHandle vm = 0;
  DmaVirtState state;
  bool operator==(const DefaultHandled&) const = default;
};
const std::vector<DefaultHandled>& defaultHandled();

}  // namespace px::vmm
