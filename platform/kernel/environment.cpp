/*
 * Holds the machine's environment variables in a per-machine map seeded with PATH and TEMP. Each
 * of the three functions upper-cases the given name before looking it up, setting it or erasing
 * it, so "path" and "PATH" name one entry. Setting an existing name overwrites its value.
 */
#include "platform/kernel/environment.h"

#include "platform/core/machine.h"
#include "platform/kernel/shortnames.h"

#include <map>

namespace px {

namespace {

struct EnvironmentState {
  std::map<std::string, std::string> variables{
      {"PATH", "C:\\WINDOWS;C:\\WINDOWS\\SYSTEM"},
      {"TEMP", "C:\\TEMP"},
  };
};

EnvironmentState& env() { return machine().state<EnvironmentState>(); }

}  // namespace

std::optional<std::string> machineEnv(std::string_view name) {
  auto& vars = env().variables;
  auto it = vars.find(shortnames::upper(name));
  if (it == vars.end()) return std::nullopt;
  return it->second;
}

void setMachineEnv(std::string_view name, std::string value) { env().variables[shortnames::upper(name)] = std::move(value); }

void unsetMachineEnv(std::string_view name) { env().variables.erase(shortnames::upper(name)); }

}  // namespace px
