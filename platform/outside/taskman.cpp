// The task list (TASKMAN.EXE): lists the running programs in the log (`taskman`) and ends.
#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/kernel/modules.h"
#include "platform/outside/outside.h"

#include <string>

namespace px::outside {

namespace {

std::string runningTasks() {
  std::string names;
  for (const Task* task : scheduler().tasks()) {
    // Ended tasks and the task running this list are left out, so with nothing else running the
    // list is empty.
    if (task->state == Task::State::Ended || task == scheduler().currentTask()) continue;
    // Names are joined by commas with no blanks: tasks A and B give "A,B".
    names += (names.empty() ? "" : ",") + task->name;
  }
  return names;
}

int taskmanMain(HINSTANCE, HINSTANCE, LPSTR cmdLine, int show) {
  // A null command line is logged as empty; the program makes no window and returns 0 at once.
  eventLog().add("taskman", {{"tasks", runningTasks()}, {"cmdline", cmdLine ? cmdLine : ""}, {"show", show}});
  return 0;
}

}  // namespace

void registerTaskmanModule() {
  // A second registration does nothing, so registerOutsidePrograms can run more than once.
  if (findModuleDescription("TASKMAN")) return;
  ModuleDescription program;
  program.name = "TASKMAN";
  program.fileName = "TASKMAN.EXE";
  program.winMain = taskmanMain;
  program.directory = "C:\\WINDOWS";
  registerModule(std::move(program));
}

}  // namespace px::outside
