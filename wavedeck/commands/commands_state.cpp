#include "wavedeck/commands/commands_state.h"

#include "wavedeck/program.h"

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
  const HINSTANCE instance = program().instance;
  if (!slot || slot->instance != instance) {
    slot = std::make_unique<CommandsState>();
    slot->instance = instance;
  }
  return *slot;
}

}  // namespace wavedeck
