// Per-port I/O trapping. An installed handler traps its port for every VM; a VM can have it
// switched off locally (Disable_Local_Trapping) and on again. A VM's port access goes to the
// handler when the port is trapped for that VM, otherwise straight to the bus; after it
// returns comes a defined point for interrupts. Ring-0 code uses the bus directly.
//
// Failure point: "vmm.iohandler" (the n-th Install_IO_Handler).
#pragma once

#include "platform/vmm/vmmtypes.h"

#include <cstdint>
#include <vector>

namespace px::vmm {

// I/O types of a trap callback.
inline constexpr std::uint32_t Byte_Input = 0x00;
inline constexpr std::uint32_t Byte_Output = 0x04;
inline constexpr std::uint32_t Word_Input = 0x08;
inline constexpr std::uint32_t Word_Output = 0x0C;
inline constexpr std::uint32_t Dword_Input = 0x10;
inline constexpr std::uint32_t Dword_Output = 0x14;
inline constexpr std::uint32_t Output = 0x04;  // the output bit of a type

// A trap callback bound to its reference data (the instance a trampoline supplies):
// (reference, VM, I/O type, port, output value) -> input value.
struct IoCallback {
  using Fn = std::uint32_t (*)(std::uint32_t refData, VmHandle vm, std::uint32_t ioType, Port port,
                               std::uint32_t outValue);
  Fn fn = nullptr;
  std::uint32_t refData = 0;
};

// False (carry) when the port is trapped already or the install is made to fail.
bool Install_IO_Handler(Port port, IoCallback callback);
bool Remove_IO_Handler(Port port);
void Enable_Local_Trapping(VmHandle vm, Port port);
void Disable_Local_Trapping(VmHandle vm, Port port);

// From inside a trap handler: performs an access the handler passes on. Byte accesses reach
// the bus; word and dword accesses are split into byte accesses, low byte first, each going
// through the trap for `vm` again (or the bus when untrapped).
std::uint32_t Simulate_IO(VmHandle vm, std::uint32_t ioType, Port port, std::uint32_t outValue);

// What a VM's program does (tests play DOS programs and ring-3 drivers with these).
std::uint8_t vmIn8(VmHandle vm, Port port);
void vmOut8(VmHandle vm, Port port, std::uint8_t value);
std::uint16_t vmIn16(VmHandle vm, Port port);
void vmOut16(VmHandle vm, Port port, std::uint16_t value);
std::uint32_t vmIn32(VmHandle vm, Port port);
void vmOut32(VmHandle vm, Port port, std::uint32_t value);
// REP INSB: `count` byte reads of one port, each a separate access (trapped or not).
std::vector<std::uint8_t> vmInsb(VmHandle vm, Port port, std::uint32_t count);

bool ioHandlerInstalled(Port port);
bool trappedFor(VmHandle vm, Port port);
std::uint32_t installedIoHandlers();
// How many accesses went through a trap handler.
std::uint64_t trappedAccesses();

}  // namespace px::vmm
