// The sound card in a session: `card-chip` chooses the model of the card's controller chip,
// `boot-drivers` puts the default card with that chip in the machine, loads the
// drivers the build registers and starts their device nodes through the configuration
// manager; VMs are named by scripts (SYS is the system VM) and play DOS programs and ring-3
// drivers with port accesses and API calls. A driver's SHELL message shows as a message box
// (exclamation icon, OK) on the screen without blocking the VMM.
#pragma once

#include "platform/frontend/script.h"
#include "platform/vmm/configmg.h"
#include "platform/vmm/vmmtypes.h"

#include <map>
#include <string>

namespace px::frontend {

// One script line of the card's commands: "" when it held, else why not.
std::string runCardCommand(const ScriptCommand& command);

// Shows every SHELL message of this machine as a message box (a SHELL task per message).
void showShellMessagesAsBoxes();

// What a script named: its VMs and the device nodes of the started drivers.
std::map<std::string, vmm::VmHandle> namedVms();
std::string vmName(vmm::VmHandle vm);
std::map<std::string, vmm::DevNode> driverDeviceNodes();

}  // namespace px::frontend
