// SHELL_Message, the boot log and the environment and presence entries MMDEVLDR keeps: what
// the drivers tell the user or the system, logged for tests ("shellmsg", "bootlog", "env",
// "presence").
#pragma once

#include "platform/vmm/vmmtypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace px::vmm {

// Asynchronous: appended to the VM's messages and returns at once. A front end that shows the
// messages on the screen sets an observer, which must not block.
void SHELL_Message(VmHandle vm, std::uint32_t flags, const std::string& text);
using ShellMessageObserver = std::function<void(VmHandle vm, std::uint32_t flags, const std::string& text)>;
void setShellMessageObserver(ShellMessageObserver observer);
std::vector<std::string> shellMessages(VmHandle vm);

// The boot log: open can fail ("vmm.bootlog.open"); append writes raw bytes; each complete
// line is logged. A machine with drive C: keeps it as C:\BOOTLOG.TXT too.
bool bootLogOpen();
void bootLogAppend(const std::string& bytes);
void bootLogClose();
const std::string& bootLogText();

void SetEnvironmentString(const std::string& name, const std::string& value);
void RemoveEnvironmentString(const std::string& name);
std::optional<std::string> environmentString(const std::string& name);

void SetDevicePresence(std::uint32_t devnode, const std::string& name, bool present);
bool devicePresent(std::uint32_t devnode, const std::string& name);

}  // namespace px::vmm
