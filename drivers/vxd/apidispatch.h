// The V86 and protected-mode API: DH selects one of four groups, DL a function of the group.
// A function answers success (carry cleared) or failure (carry set); a group or function out
// of range, or a group without functions, fails without touching any other register.
#pragma once

#include "platform/vmm/client.h"

#include <array>
#include <cstdint>

namespace vxd {

using ApiFunction = bool (*)(px::vmm::VmHandle vm, px::vmm::ClientRegs& client);

struct ApiGroup {
  std::uint32_t count = 0;
  const ApiFunction* functions = nullptr;
};

using ApiGroupTable = std::array<ApiGroup, 4>;

inline constexpr std::uint16_t kDriverVersion = 0x0400;

void Api_Dispatch(const ApiGroupTable& groups, px::vmm::VmHandle vm, px::vmm::ClientRegs& client);

std::uint16_t Get_Version();
// Function 0 of every group: AX = 0x400.
bool Api_Get_Version(px::vmm::VmHandle vm, px::vmm::ClientRegs& client);

}  // namespace vxd
