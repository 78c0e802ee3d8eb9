// wavecard's V86 and protected-mode API: group in DH, function in DL; status in AX, carry set
// on failure.
//
//   0.0, 1.0, 3.0  version                 AX = 0x400
//   0.1, 0.2       reserved                AX = 0
//   0.3            IRQ information         AX = bytes wanted, ES:BX buffer -> min(AX, 15) bytes, AX = 1
//   1.1            FM information          AX = 1, ECX = device node, ES:BX FmInfoBlock -> AX = 1
//   1.2 / 1.3      acquire / release FM    AX = OPL3 base -> AX = 0, 1, 2 / 0, 1, 3
//   2.0            register callback pair  stack (after the 4-byte far return address at SS:SP):
//                                          +4 device node, +8 far name, +12 far record
//                                          -> DX:AX = handle (0 with carry on failure)
//   2.1            unregister callback     stack: +4 device node, +8 handle -> AX = 0
//   3.1            instance record         AX = 0 (first) or 1 (ECX = device node), ES:BX block
//                                          whose first u32 is its size (1-184) -> AX = 1
//   3.2 / 3.3      acquire / release       AX = CODEC base (or AutoSel base), BX = kinds
//                                          (1 wave, 2 FM, 3 both) -> AX = 0, 1, 2
//   3.4 / 3.5      write / read DMA buffer ES:DI memory, BX offset, CX count -> AX = 1
//   3.6            DMA position            ECX = device node, BX = 1 playback, 2 capture
//                                          -> AX = current count (0xFFFF with carry)
//
// Callbacks of a pair are called nested in the calling VM with four u32 arguments (handle,
// code, device node, fourth), each pushed high word first; they answer DX:AX. Codes: 0 may the
// partner join (0 accepts), 0x10000 joined (fourth = the partner's callback), 0x40000 dissolved.
#pragma once

#include "drivers/vxd/apidispatch.h"
#include "platform/vmm/client.h"

#include <array>
#include <cstdint>
#include <string>

namespace wavecard {

using px::vmm::ClientRegs;
using px::vmm::LinearAddr;
using px::vmm::VmHandle;

inline constexpr std::uint32_t kIrqInfoBytes = 15;
inline constexpr std::uint32_t kFmInfoMaxBytes = 28;
inline constexpr std::uint32_t kCallbackPairBytes = 21;
inline constexpr std::uint32_t kPairNameChars = 8;

inline constexpr std::uint32_t kCallbackMayJoin = 0;
inline constexpr std::uint32_t kCallbackJoined = 0x10000;
inline constexpr std::uint32_t kCallbackDissolved = 0x40000;

const vxd::ApiGroupTable& apiGroups();

bool Api_Reserved1(VmHandle vm, ClientRegs& client);
bool Api_Reserved2(VmHandle vm, ClientRegs& client);
bool Api_Get_IRQ_Info(VmHandle vm, ClientRegs& client);
bool Api_Get_FM_Info(VmHandle vm, ClientRegs& client);
bool Api_Acquire_FM(VmHandle vm, ClientRegs& client);
bool Api_Release_FM(VmHandle vm, ClientRegs& client);
bool Api_Register_Callback_Pair(VmHandle vm, ClientRegs& client);
bool Api_Unregister_Callback_Pair(VmHandle vm, ClientRegs& client);
bool Api_Get_Instance(VmHandle vm, ClientRegs& client);
bool Api_Acquire(VmHandle vm, ClientRegs& client);
bool Api_Release(VmHandle vm, ClientRegs& client);
bool Api_Write_DMA_Buffer(VmHandle vm, ClientRegs& client);
bool Api_Read_DMA_Buffer(VmHandle vm, ClientRegs& client);
bool Api_Get_DMA_Position(VmHandle vm, ClientRegs& client);

// The pair's handle (its node), or 0.
LinearAddr Register_Callback_Pair(VmHandle vm, ClientRegs& client, std::uint32_t devNode, LinearAddr instance,
                                  const std::string& name, std::uint32_t callback);
// Only a node of the instance's list is dissolved; any other handle is ignored.
void Unregister_Callback_Pair(VmHandle vm, ClientRegs& client, LinearAddr instance, LinearAddr handle);
// The callback's DX:AX answer; a callback of 0 (or code that cannot run) answers -1, a refusal.
std::uint32_t Call_Client_Callback(VmHandle vm, ClientRegs& client, std::uint32_t callback,
                                   const std::array<std::uint32_t, 4>& arguments);

}  // namespace wavecard
