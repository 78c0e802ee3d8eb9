// The configuration manager's calls for the card's device node: the IRQ filter, the start
// (allocated configuration, "Single Mode DMA" setting, controller chip, control interface,
// checks, instance, BLASTER and presence), stop and removal, the can-stop test and power
// management.
#pragma once

#include "drivers/wavecard/instance.h"
#include "platform/vmm/configmg.h"

#include <cstdint>
#include <string>

namespace wavecard {

using px::vmm::DevNode;

std::uint32_t WAVECARD_PnP_ConfigHandler(std::uint32_t function, std::uint32_t subfunction, DevNode devnode,
                                         std::uint32_t refData, std::uint32_t flags);

std::uint32_t Parse_Alloc_Log_Conf(DevNode devnode, CardConfig& config);
std::uint32_t Migrate_Single_Mode_DMA(DevNode devnode);
void Read_Single_Mode_DMA(DevNode devnode, std::uint16_t& flags);
std::uint32_t WAVECARD_Set_Config(DevNode devnode, const CardConfig& config, std::uint32_t bufferKb, std::uint16_t flags);
void WAVECARD_Remove_Config(DevNode devnode);
// The remove path of one instance (WAVECARD_Remove_Config's work).
void removeInstance(LinearAddr instance);
// What unloading the driver does with a live instance: the whole stop of CONFIG_REMOVE, so
// the BLASTER string goes with the instance.
void stopInstance(LinearAddr instance);
int WAVECARD_IsOwned(DevNode devnode);
int WAVECARD_Get_Flags(DevNode devnode, std::uint16_t& flags);

// "A%03X I%d D%d T4" of the SB base, SB IRQ (9 written as 2) and SB DMA channel.
std::string blasterText(Port sbBase, std::uint16_t sbIrq, std::uint16_t sbDma);

}  // namespace wavecard
