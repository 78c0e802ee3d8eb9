/*
 * Routes a client call through a four-group function table by DH and DL and turns each function's
 * boolean answer into the carry flag.
 */
#include "drivers/vxd/apidispatch.h"

namespace vxd {

void Api_Dispatch(const ApiGroupTable& groups, px::vmm::VmHandle vm, px::vmm::ClientRegs& client) {
  const std::uint8_t group = client.dh();
  const std::uint8_t function = client.dl();
  // A group with count 0 rejects every DL.
  if (group >= groups.size() || function >= groups[group].count) {
    client.setCarry(true);
    return;
  }
  const bool ok = groups[group].functions[function](vm, client);
  client.setCarry(!ok);
}

std::uint16_t Get_Version() { return kDriverVersion; }

bool Api_Get_Version(px::vmm::VmHandle, px::vmm::ClientRegs& client) {
  client.setAx(Get_Version());
  return true;
}

}  // namespace vxd
