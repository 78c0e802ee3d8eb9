/*
 * Hands out the running copy's command and help state, resetting it to defaults whenever the
 * program's instance handle differs from the one it was built for.
 */
#include "wavedeck/commands/commands_state.h"

#include "wavedeck/per_copy.h"
#include "wavedeck/program.h"

namespace wavedeck {

CommandsState& commandsState() {
  CommandsState& state = perCopy<CommandsState>();
  const HINSTANCE instance = program().instance;
  if (state.instance != instance) {
    state = CommandsState{};
    state.instance = instance;
  }
  return state;
}

}  // namespace wavedeck
