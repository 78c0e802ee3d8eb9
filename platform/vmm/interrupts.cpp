/*
 * Keeps the machine's interrupt flag and a FIFO queue of global events, and runs both at a defined
 * point. deliverInterrupts does nothing while the flag is clear or while a delivery is already
 * under way, so a handler whose own port access reaches another defined point does not re-enter.
 * Hardware interrupts run before queued events.
 */
#include "platform/vmm/interrupts.h"

#include "platform/core/machine.h"
#include "platform/vmm/vpicd.h"

#include <deque>
#include <utility>

namespace px::vmm {

namespace {

struct GlobalEvent {
  std::uint32_t handle = 0;
  GlobalEventProc proc = nullptr;
  std::uint32_t refData = 0;
};

struct InterruptState {
  bool enabled = true;
  bool delivering = false;
  std::deque<GlobalEvent> events;
  std::uint32_t nextEvent = 0xC5000000;
};

InterruptState& state() { return machine().state<InterruptState>(); }

void runGlobalEvents() {
  auto& s = state();
  // Loops until the queue is empty, so events scheduled by the hardware interrupts just run, or by
  // a running event, are handled in the same pass.
  while (!s.events.empty()) {
    // Copied and popped before the call, so a procedure that schedules more events does not
    // disturb the entry being run.
    const GlobalEvent e = s.events.front();
    s.events.pop_front();
    e.proc(e.refData);
  }
}

}  // namespace

bool interruptsEnabled() { return state().enabled; }

bool disableInterrupts() {
  auto& s = state();
  const bool previous = s.enabled;
  s.enabled = false;
  return previous;
}

void restoreInterrupts(bool previous) { state().enabled = previous; }

std::uint32_t Schedule_Global_Event(GlobalEventProc proc, std::uint32_t refData) {
  auto& s = state();
  // Handles count up from 0xC5000000 and are only handed back; nothing here looks an event up by
  // its handle.
  const std::uint32_t handle = s.nextEvent++;
  s.events.push_back({handle, proc, refData});
  return handle;
}

void deliverInterrupts() {
  auto& s = state();
  if (s.delivering || !s.enabled) return;
  s.delivering = true;
  runPendingHardwareInterrupts();
  runGlobalEvents();
  s.delivering = false;
}

}  // namespace px::vmm
