// The interrupt flag of the VMM's one ring-0 thread. Device interrupts never run while it is
// clear, and even with it set they run only at defined points: after a VM's port access
// returns, or when a test pumps (deliverInterrupts). Saving and restoring nests.
#pragma once

#include <cstdint>

namespace px::vmm {

bool interruptsEnabled();
// Clears the flag and answers the previous state (pushfd; cli).
bool disableInterrupts();
// Puts back a state saved by disableInterrupts (popfd).
void restoreInterrupts(bool previous);

// cli for a scope, the caller's state restored at its end.
class InterruptsDisabled {
 public:
  InterruptsDisabled() : previous_(disableInterrupts()) {}
  ~InterruptsDisabled() { restoreInterrupts(previous_); }
  InterruptsDisabled(const InterruptsDisabled&) = delete;
  InterruptsDisabled& operator=(const InterruptsDisabled&) = delete;

 private:
  bool previous_;
};

// Global events (Schedule_Global_Event): run after the interrupt procedure that scheduled
// them returns, or when a test pumps.
using GlobalEventProc = void (*)(std::uint32_t refData);
std::uint32_t Schedule_Global_Event(GlobalEventProc proc, std::uint32_t refData);

// A defined point: runs pending device interrupts (when the flag is set), then global events.
void deliverInterrupts();
// What a test calls to let time pass for the VMM: the same as a defined point.
inline void pump() { deliverInterrupts(); }

}  // namespace px::vmm
