// wavecard, the sound card's virtual device: its descriptor block, control procedure and API
// entry, and the driver's global state (the framework with its instance list and VM lists).
//
// It starts as under Windows 95: loadDevice(wavecard_DDB()) (dynamic initialisation), then
// PnP_New_DevNode for the card's device node registers WAVECARD_PnP_Config_Entry with
// MMDEVLDR, through which the configuration manager sends CONFIG_FILTER and CONFIG_START.
#pragma once

#include "drivers/vxd/framework.h"
#include "platform/vmm/configmg.h"
#include "platform/vmm/devices.h"

namespace wavecard {

using px::vmm::ClientRegs;
using px::vmm::LinearAddr;
using px::vmm::VmHandle;

px::vmm::Ddb wavecard_DDB();
void WAVECARD_Control(std::uint32_t message, ClientRegs& regs);
void Api_Dispatch(VmHandle vm, ClientRegs& client);
std::uint32_t WAVECARD_PnP_Config_Entry(std::uint32_t function, std::uint32_t subfunction, px::vmm::DevNode devnode,
                                        std::uint32_t refData, std::uint32_t flags);

// The driver's framework (one per machine).
vxd::Framework& framework();

}  // namespace wavecard
