// PortTrapTable: a port count and, per port, the port number and its trap handler. The port
// numbers are filled in from an instance's base just before each install or remove, so one
// table (and one handler per port) serves every instance. Installing yields a thunk block of
// one 10-byte trampoline per port: "mov ecx, instance" (B9 imm32) then "jmp handler" (E9
// rel32); the platform calls the handler with the instance the trampoline names.
#pragma once

#include "platform/vmm/iotrap.h"
#include "platform/vmm/vmmtypes.h"

#include <cstdint>
#include <vector>

namespace vxd {

using px::vmm::LinearAddr;
using px::vmm::Port;

inline constexpr std::uint32_t kThunkBytes = 10;

struct PortTrapEntry {
  Port port = 0;
  px::vmm::IoCallback::Fn handler = nullptr;
};

struct PortTrapTable {
  std::vector<PortTrapEntry> ports;  // the count is ports.size()
};

// A table of `count` ports, all served by `handler`.
PortTrapTable makePortTrapTable(std::uint16_t count, px::vmm::IoCallback::Fn handler);
// base, base + 1, ... into the table's port numbers.
void fillPortTrapTable(PortTrapTable& table, Port base);

// The thunk block, or 0 when the block cannot be allocated or a port cannot be trapped (then
// no port of the table stays trapped and the block is freed).
LinearAddr Install_Mult_IO_Handlers_Ex(const PortTrapTable& table, LinearAddr instance);
void Remove_Mult_IO_Handlers_Ex(const PortTrapTable& table, LinearAddr block);

// The 32-bit code address a trampoline jumps to for a handler.
std::uint32_t handlerCodeAddress(px::vmm::IoCallback::Fn handler);

}  // namespace vxd
