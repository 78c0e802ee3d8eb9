// Dynamically loaded virtual devices: the device descriptor block, control-message delivery
// and the V86/protected-mode API entry that ring-3 callers reach with a register set.
#pragma once

#include "platform/vmm/client.h"
#include "platform/vmm/vmmtypes.h"

#include <array>
#include <cstdint>
#include <string>

namespace px::vmm {

// Control messages.
inline constexpr std::uint32_t Sys_VM_Init = 0x03;
inline constexpr std::uint32_t VM_Critical_Init = 0x08;
inline constexpr std::uint32_t VM_Not_Executeable = 0x0B;
inline constexpr std::uint32_t Sys_Dynamic_Device_Init = 0x1B;
inline constexpr std::uint32_t Sys_Dynamic_Device_Exit = 0x1C;
inline constexpr std::uint32_t PnP_New_DevNode = 0x22;

// The control procedure: message number, registers in (EBX = VM, EDX = message data);
// result in EAX and the carry flag.
using ControlProc = void (*)(std::uint32_t message, ClientRegs& regs);
// The API procedure: the calling VM and its client registers.
using ApiProc = void (*)(VmHandle vm, ClientRegs& client);

struct Ddb {
  std::uint16_t sdkVersion = 0x0400;
  std::uint16_t deviceNumber = 0;
  std::uint8_t versionMajor = 4;
  std::uint8_t versionMinor = 0;
  std::array<char, 8> name{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};  // blank padded
  std::uint32_t initOrder = 0x80000000;
  ControlProc control = nullptr;
  ApiProc v86Api = nullptr;
  ApiProc pmApi = nullptr;
};

std::array<char, 8> ddbName(const std::string& name);

// Sys_Dynamic_Device_Init; a carry answer fails the load (the device is not kept).
bool loadDevice(const Ddb& ddb);
// Sys_Dynamic_Device_Exit, then the device is gone. False when it was not loaded.
bool unloadDevice(const std::string& name);
bool deviceLoaded(const std::string& name);

// Sends one control message to a loaded device (tests; PnP_New_DevNode).
ClientRegs sendControl(const std::string& name, std::uint32_t message, ClientRegs regs);
// Sends a message to every loaded device in load order; stops at the first carry and answers
// how many devices accepted.
std::size_t broadcastControl(std::uint32_t message, VmHandle vm, bool* failed);
// Sends a message to the first `count` loaded devices (undoing a stopped broadcast).
void sendToFirst(std::uint32_t message, VmHandle vm, std::size_t count);

// A ring-3 call of a device's API from `vm`: DH = group, DL = function, the rest as given.
ClientRegs api(VmHandle vm, const std::string& device, std::uint8_t dh, std::uint8_t dl, ClientRegs regs);

}  // namespace px::vmm
