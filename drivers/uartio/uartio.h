// uartio, the MPU-401 port's virtual device ("msuartio"): it programs the controller chip's
// MPU register when the port's device node starts, checks that an MPU-401 answers and that its
// IRQ works, and shares the two ports between VMs the way wavecard shares the wave part: lazy
// ownership through I/O traps, one refusal message per VM, the IRQ routed to the owner, release
// when the owner's DOS application ends or the VM stops.
//
// API (group in DH, function in DL; carry set on failure):
//   0.0, 3.0  version       AX = 0x400
//   3.1       information   AX = 1, ECX = device node, ES:BX UartInfoBlock (its first u32 the
//                           size, 1-36) -> u16 0 @4, u16 port @6, u8 IRQ (0xFF none) @8, u32
//                           device node @0x10, each only when it fits; AX = 1
//   3.2       acquire       AX = port -> AX = 0 done, 1 not found, 2 owned by another VM
//   3.3       release       AX = port -> AX = 0 done, 1 not found, 3 owned by another VM
#pragma once

#include "drivers/tarvohw/portio.h"
#include "drivers/vxd/apidispatch.h"
#include "drivers/vxd/framework.h"
#include "platform/vmm/configmg.h"
#include "platform/vmm/devices.h"

#include <cstdint>

namespace uartio {

using px::vmm::ClientRegs;
using px::vmm::DevNode;
using px::vmm::LinearAddr;
using px::vmm::VmHandle;
using tarvohw::Port;
using tarvohw::PortIo;

inline constexpr std::uint16_t kNoIrq = 0xFFFF;
inline constexpr std::uint32_t kUartPolls = 0x6000;
inline constexpr std::uint32_t kUartResetDelayReads = 0x2000;
inline constexpr std::uint32_t kDrainReads = 64;
inline constexpr std::uint32_t kContentionFlags = 0x30;
inline constexpr const char* kContentionText =
    "Unable to access MIDI port - the MPU-401 is in use by another application.";

px::vmm::Ddb msuartio_DDB();
void MSUARTIO_Control(std::uint32_t message, ClientRegs& regs);
void Api_Dispatch(VmHandle vm, ClientRegs& client);
vxd::Framework& framework();

std::uint32_t MSUARTIO_PnP_ConfigHandler(std::uint32_t function, std::uint32_t subfunction, DevNode devnode,
                                         std::uint32_t refData, std::uint32_t flags);
std::uint32_t MSUARTIO_Set_Config(DevNode devnode, Port port, std::uint16_t irq);
// -1 while the device node had an instance, 0 otherwise.
int MSUARTIO_Remove_Config(DevNode devnode);
int MSUARTIO_IsOwned(DevNode devnode);

// -1 on success, 0 on failure (everything undone).
int Allocate_UARTIO(DevNode devnode, Port port, std::uint16_t irq);
void DeAllocate_UARTIO(LinearAddr listNode);

bool UART_Detect(const PortIo& io, Port port);
void UART_Write_Command(const PortIo& io, Port port, std::uint8_t command);
void UART_Reset(const PortIo& io, Port port);
void UART_Flush(const PortIo& io, Port port);
// Non-zero when the IRQ works: a reset's acknowledge raises it in the 8259's request register.
int Validate_UART_IRQ(const PortIo& io, Port port, std::uint16_t irq);

std::uint32_t MSUARTIO_IO_Trap(std::uint32_t instance, VmHandle vm, std::uint32_t ioType, px::vmm::Port port,
                               std::uint32_t out);
bool MSUARTIO_Acquire(VmHandle vm, LinearAddr instance);
void MSUARTIO_Release(VmHandle vm, LinearAddr instance);
void MSUARTIO_Enable_Trapping(VmHandle vm, LinearAddr instance);
void MSUARTIO_Disable_Trapping(VmHandle vm, LinearAddr instance);
void MSUARTIO_Show_Contention_Message(VmHandle vm, LinearAddr instance);

void MSUARTIO_Hw_Int_Proc(px::vmm::IrqHandle irq, VmHandle currentVm, std::uint32_t refData);
void MSUARTIO_EOI_Proc(px::vmm::IrqHandle irq, VmHandle vm, std::uint32_t refData);
void MSUARTIO_Mask_Change_Proc(px::vmm::IrqHandle irq, VmHandle vm, bool masking, std::uint32_t refData);

bool MSUARTIO_Api_Get_Info(VmHandle vm, ClientRegs& client);
bool MSUARTIO_Api_Acquire(VmHandle vm, ClientRegs& client);
bool MSUARTIO_Api_Release(VmHandle vm, ClientRegs& client);

}  // namespace uartio
