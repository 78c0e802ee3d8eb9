// The machine's DOS environment (what getenv answers inside the machine): PATH and TEMP by
// default; names are matched without regard to case and stored upper-case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace px {

std::optional<std::string> machineEnv(std::string_view name);
void setMachineEnv(std::string_view name, std::string value);
void unsetMachineEnv(std::string_view name);

}  // namespace px
