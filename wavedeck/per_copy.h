// Every running copy of the recorder has its own data segment. A component keeps its
// variables in one record and reaches it through perCopy<Record>(): one record per task,
// made on first use and kept for the life of the machine.
#pragma once

#include "platform/core/machine.h"
#include "platform/core/scheduler.h"

#include <map>
#include <memory>

namespace wavedeck {

template <typename Record>
Record& perCopy() {
  struct Records {
    std::map<HTASK, std::unique_ptr<Record>> byTask;
  };
  auto& slot = px::machine().state<Records>().byTask[px::scheduler().currentTaskHandle()];
  if (!slot) slot = std::make_unique<Record>();
  return *slot;
}

}  // namespace wavedeck
