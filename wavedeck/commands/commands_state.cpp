#include "wavedeck/commands/commands_state.h"

#include "platform/core/machine.h"
#include "platform/core/scheduler.h"

#include <memory>

namespace wavedeck {

namespace {

// Every copy of the recorder keeps its own: one record per task.
struct CommandsStates {
  std::map<HTASK, std::unique_ptr<CommandsState>> byTask;
};

}  // namespace

CommandsState& commandsState() {
  auto& states = px::machine().state<CommandsStates>();
  auto& slot = states.byTask[px::scheduler().currentTaskHandle()];
  if (!slot) slot = std::make_unique<CommandsState>();
  return *slot;
}

}  // namespace wavedeck
