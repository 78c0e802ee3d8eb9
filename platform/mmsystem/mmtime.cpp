/*
 * These are the multimedia timer calls on the machine's clock. timeGetTime reads the clock.
 * timeSetEvent stores each event by id in per-machine state and schedules a clock callback, and a
 * periodic event reschedules itself before calling the program's callback. timeKillEvent cancels
 * the pending clock event and drops the entry. The period calls only check their argument.
 */
#include "platform/mmsystem/mmtime.h"

#include "platform/core/clock.h"
#include "platform/core/machine.h"

#include <map>

namespace {

constexpr UINT kPeriodMin_ms = 1;
constexpr UINT kPeriodMax_ms = 65535;

struct TimeEvent {
  px::EventId clockEvent = 0;
  UINT delay_ms = 0;
  bool periodic = false;
  LPTIMECALLBACK callback;
  DWORD user = 0;
};

struct TimeEvents {
  std::map<UINT, TimeEvent> events;
  UINT nextId = 1;
};

TimeEvents& timeEvents() { return px::machine().state<TimeEvents>(); }

void scheduleTimeEvent(UINT id) {
  auto& all = timeEvents().events;
  auto it = all.find(id);
  if (it == all.end()) return;
  // Each firing is scheduled delay_ms after the current clock time, so a periodic event is timed
  // from its previous firing.
  it->second.clockEvent = px::clock().schedule(px::clock().now() + it->second.delay_ms, [id] {
    auto& events = timeEvents().events;
    auto found = events.find(id);
    if (found == events.end()) return;
    // The entry is copied and then rescheduled or erased before the callback runs, so the callback
    // may set or kill events. Killing a periodic event from inside its own callback cancels the
    // firing that was just scheduled.
    TimeEvent event = found->second;
    if (event.periodic) {
      scheduleTimeEvent(id);
    } else {
      events.erase(found);
    }
    if (event.callback) event.callback(id, 0, event.user, 0, 0);
  });
}

}  // namespace

DWORD timeGetTime() { return static_cast<DWORD>(px::clock().read()); }

MMRESULT timeGetSystemTime(MMTIME* time, UINT size_bytes) {
  if (!time || size_bytes < sizeof(MMTIME)) return TIMERR_STRUCT;
  time->wType = TIME_MS;
  time->u.ms = timeGetTime();
  return TIMERR_NOERROR;
}

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size_bytes) {
  if (!caps || size_bytes < sizeof(TIMECAPS)) return TIMERR_STRUCT;
  caps->wPeriodMin = kPeriodMin_ms;
  caps->wPeriodMax = kPeriodMax_ms;
  return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT period_ms) {
  // Any period of 1 ms or more is accepted, and nothing changes as a result.
  return period_ms >= kPeriodMin_ms ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

MMRESULT timeEndPeriod(UINT period_ms) { return timeBeginPeriod(period_ms); }

UINT timeSetEvent(UINT delay_ms, UINT, LPTIMECALLBACK callback, DWORD user, UINT flags) {
  if (delay_ms < kPeriodMin_ms || !callback) return 0;
  auto& state = timeEvents();
  // Ids wrap around and skip 0, because 0 is the failure result.
  const UINT id = state.nextId++;
  if (state.nextId == 0) state.nextId = 1;
  state.events[id] = TimeEvent{0, delay_ms, (flags & TIME_PERIODIC) != 0, std::move(callback), user};
  scheduleTimeEvent(id);
  return id;
}

MMRESULT timeKillEvent(UINT id) {
  auto& all = timeEvents().events;
  auto it = all.find(id);
  if (it == all.end()) return TIMERR_NOCANDO;
  px::clock().cancel(it->second.clockEvent);
  all.erase(it);
  return TIMERR_NOERROR;
}
