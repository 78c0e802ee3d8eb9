// Virtual machines: the system VM and DOS VMs, each with a control block (whose device areas
// drivers reserve with _Allocate_Device_CB_Area) and 1 MB of V86 memory. VM handles are
// 32-bit and never reused. Creating and destroying VMs delivers the control messages to the
// loaded devices (devices.h).
#pragma once

#include "platform/vmm/vmmtypes.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace px::vmm {

VmHandle Get_Sys_VM_Handle();
// The VM after `vm` in creation order, circular: after the last comes the system VM.
VmHandle Get_Next_VM_Handle(VmHandle vm);
VmHandle Get_Cur_VM_Handle();
bool Test_Sys_VM_Handle(VmHandle vm);
bool Validate_VM_Handle(VmHandle vm);

// Makes a DOS VM: VM_Critical_Init to every loaded device; a device answering carry stops the
// creation (the devices that accepted get VM_Not_Executeable) and nothing is returned.
std::optional<VmHandle> createDosVm();
// Ends a DOS VM: VM_Not_Executeable to every device, then the VM is gone.
void destroyVm(VmHandle vm);
// Makes `vm` the current VM (the one whose code runs when an interrupt arrives).
void setCurrentVm(VmHandle vm);
std::vector<VmHandle> allVms();

// _Allocate_Device_CB_Area(size, flags): an offset into every VM control block, zeroed, also
// for later VMs; never freed. 0 on failure (failure point "vmm.cbarea").
std::uint32_t _Allocate_Device_CB_Area(std::uint32_t sizeBytes, std::uint32_t flags);
std::uint32_t cbRead32(VmHandle vm, std::uint32_t offset);
void cbWrite32(VmHandle vm, std::uint32_t offset, std::uint32_t value);
// Takes the value out and leaves `value` in one step (xchg).
std::uint32_t cbExchange32(VmHandle vm, std::uint32_t offset, std::uint32_t value);

// The linear base of a VM's V86 memory (seg * 16 + off lies above it).
LinearAddr vmMemoryBase(VmHandle vm);

}  // namespace px::vmm
