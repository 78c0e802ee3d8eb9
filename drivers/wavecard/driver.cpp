/*
 * Binds the wavecard driver to the shared VxD framework. driverTables gives the framework the node
 * size, the key table and the callbacks it calls for new VM nodes, released and ending VMs,
 * instance removal, end of a V86 application and configuration. The entry points pass control
 * messages, API calls and configuration calls on to the framework, the API group dispatcher and
 * the PnP handler.
 */
#include "drivers/wavecard/driver.h"

#include "drivers/vxd/apidispatch.h"
#include "drivers/vxd/ddbs.h"
#include "drivers/vxd/keytables.h"
#include "drivers/wavecard/api.h"
#include "drivers/wavecard/instance.h"
#include "drivers/wavecard/ownership.h"
#include "drivers/wavecard/pnpconfig.h"
#include "platform/core/machine.h"

#include <optional>

namespace wavecard {

namespace {

void End_V86_App_Hook(ClientRegs& regs) { framework().endV86App(regs); }

vxd::DriverTables driverTables() {
  vxd::DriverTables t;
  t.vmNodeBytes = vxd::kWavecardVmNodeBytes;
  t.keyTable = vxd::kWavecardKeyTable;
  t.endV86AppHook = &End_V86_App_Hook;
  t.fillVmNode = &fillDefaultNode;
  t.releaseVm = &releaseOwnedBy;
  t.vmEnding = &forgetEndingVm;
  t.removeInstance = &stopInstance;
  t.configEntry = &WAVECARD_PnP_Config_Entry;
  return t;
}

struct DriverState {
  std::optional<vxd::Framework> framework;
};

}  // namespace

vxd::Framework& framework() {
  auto& state = px::machine().state<DriverState>();
  // The framework is built from driverTables on first use and kept in the machine's state, so
  // later calls on that machine reuse the same one.
  if (!state.framework) state.framework.emplace(driverTables());
  return *state.framework;
}

px::vmm::Ddb wavecard_DDB() { return vxd::makeDdb(vxd::kWavecardDdb, &WAVECARD_Control, &Api_Dispatch); }

void WAVECARD_Control(std::uint32_t message, ClientRegs& regs) { framework().control(message, regs); }

void Api_Dispatch(VmHandle vm, ClientRegs& client) { vxd::Api_Dispatch(apiGroups(), vm, client); }

std::uint32_t WAVECARD_PnP_Config_Entry(std::uint32_t function, std::uint32_t subfunction, px::vmm::DevNode devnode,
                                        std::uint32_t refData, std::uint32_t flags) {
  return WAVECARD_PnP_ConfigHandler(function, subfunction, devnode, refData, flags);
}

}  // namespace wavecard
