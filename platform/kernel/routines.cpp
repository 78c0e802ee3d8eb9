/*
 * Gives each routine a lasting handle: its index in a per-machine list plus kFirstHandle.
 * routineHandle searches the list linearly and appends routines it has not seen; routineFromHandle
 * undoes the offset and rejects handles below the base or past the end.
 */
#include "platform/kernel/routines.h"

#include "platform/core/machine.h"

#include <vector>

namespace px {

namespace {

// Handles start well above the window-procedure tokens so the two are never confused.
constexpr DWORD kFirstHandle = 0x00200000;

struct RoutineTable {
  std::vector<AnyRoutine> routines;
};

RoutineTable& table() { return machine().state<RoutineTable>(); }

}  // namespace

DWORD routineHandle(AnyRoutine routine) {
  if (!routine) return 0;
  auto& routines = table().routines;
  for (std::size_t i = 0; i < routines.size(); ++i)
    if (routines[i] == routine) return kFirstHandle + static_cast<DWORD>(i);
  // Routines are only ever appended, so each handle given out keeps its meaning; the third
  // distinct routine gets 0x00200002.
  routines.push_back(routine);
  return kFirstHandle + static_cast<DWORD>(routines.size() - 1);
}

AnyRoutine routineFromHandle(DWORD handle) {
  const auto& routines = table().routines;
  if (handle < kFirstHandle || handle - kFirstHandle >= routines.size()) return nullptr;
  return routines[handle - kFirstHandle];
}

}  // namespace px
