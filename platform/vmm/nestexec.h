// Nested execution: a driver calls code of a VM (a ring-3 driver's callback) in the middle of
// handling that VM's API call. Client code at a 16:16 address is a registered C++ function; it
// reads its Pascal arguments from the simulated stack (the last one pushed is nearest), may
// call the API again, answers DX:AX and pops its own arguments.
#pragma once

#include "platform/vmm/client.h"
#include "platform/vmm/vmmtypes.h"

#include <cstdint>

namespace px::vmm {

// Client code: reads arguments with clientArgWord, answers DX:AX in `client`.
using ClientFunction = void (*)(VmHandle vm, ClientRegs& client);

// Registers `fn` at seg:off of every VM; it pops `argumentBytes` on return (Pascal).
void registerClientFunction(std::uint16_t segment, std::uint16_t offset, ClientFunction fn, std::uint16_t argumentBytes);
// The n-th 16-bit word above the far return address (0 = the last word pushed).
std::uint16_t clientArgWord(VmHandle vm, const ClientRegs& client, std::uint32_t index);

ClientRegs Save_Client_State(const ClientRegs& client);
void Restore_Client_State(ClientRegs& client, const ClientRegs& saved);
void Begin_Nest_Exec(VmHandle vm);
void End_Nest_Exec(VmHandle vm);
// Pushes a word on the client's stack (SS:SP in the VM's memory). False when it cannot.
bool Simulate_Push(VmHandle vm, ClientRegs& client, std::uint16_t value);
// Pushes CS:IP as the return address and points CS:IP at seg:off.
bool Simulate_Far_Call(VmHandle vm, ClientRegs& client, std::uint16_t segment, std::uint16_t offset);
// Runs the client until the far call returns. False when no code is registered there or no
// nested execution was begun.
bool Resume_Exec(VmHandle vm, ClientRegs& client);

std::uint32_t nestingDepth(VmHandle vm);

}  // namespace px::vmm
