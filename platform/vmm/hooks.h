// Device-service hooks with chaining. The one service the drivers hook is DOSMGR's
// End_V86_App (0x0015000E); its original handler records that it was reached and with which
// registers, so tests see whether a hook chained unchanged.
#pragma once

#include "platform/vmm/client.h"

#include <cstdint>
#include <vector>

namespace px::vmm {

inline constexpr std::uint32_t kEndV86AppService = 0x0015000E;

using ServiceProc = void (*)(ClientRegs& regs);

// Puts `hook` in front of the service; answers the handler it replaces (to chain to), or
// nullptr on failure ("vmm.hook").
ServiceProc Hook_Device_Service(std::uint32_t service, ServiceProc hook);
bool Unhook_Device_Service(std::uint32_t service, ServiceProc hook);
bool serviceHooked(std::uint32_t service, ServiceProc hook);

// DOSMGR ends the application of a DOS VM (EBX = the VM).
void callEndV86App(VmHandle vm, ClientRegs regs);
// The register sets with which the original End_V86_App was reached.
const std::vector<ClientRegs>& endV86AppReached();

}  // namespace px::vmm
