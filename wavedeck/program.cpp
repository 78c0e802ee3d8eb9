#include "wavedeck/program.h"

#include "platform/core/machine.h"
#include "platform/core/scheduler.h"

#include <map>
#include <memory>

namespace wavedeck {

namespace {

// Every copy of the recorder has its own data segment: one record per task.
struct ProgramStates {
  std::map<HTASK, std::unique_ptr<ProgramState>> byTask;
};

}  // namespace

ProgramState& program() {
  auto& states = px::machine().state<ProgramStates>();
  HTASK task = px::scheduler().currentTaskHandle();
  auto& slot = states.byTask[task];
  if (!slot) slot = std::make_unique<ProgramState>();
  return *slot;
}

}  // namespace wavedeck
