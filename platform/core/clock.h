// The one clock: milliseconds since the machine started, read by GetTickCount, timeGetTime,
// MSG.time, timers and device progress, plus the due-time ordered event queue they share.
//
// Manual mode (tests, scripts): time moves only when advanced, or jumps to the next due event
// when every task is idle. The first read after a message retrieval returns the current time;
// every further read before the next retrieval first moves the clock on by 1 ms, so polling
// loops always end. Real-time mode follows the host's steady clock.
#pragma once

#include "platform/core/machine.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <optional>

namespace px {

using TimeMs = std::uint64_t;
using EventId = std::uint64_t;

// What an event's callback may do to the tasks. Most may do whatever the driver does (send a
// message, which runs a task). Some only change state and post messages: those may also fire
// on a task's thread taking the driver's step (Scheduler::stepInPlace).
enum class EventKind { MaySwitchTasks, SwitchesNoTask };

class Clock {
 public:
  explicit Clock(ClockMode mode = ClockMode::Manual);

  ClockMode mode() const { return mode_; }
  void setMode(ClockMode mode);

  // The time without side effects (platform internals, logging).
  TimeMs now() const;

  // A program's read (GetTickCount and friends): applies the busy-wait rule in manual mode.
  TimeMs read();
  // A message was retrieved: the next read returns the current time unchanged.
  void noteRetrieval();
  // How many program reads there have been (idle detection compares it).
  std::uint64_t readSerial() const { return reads_; }

  // Manual mode: moves to `t` (never backwards), firing every event due on the way in
  // due-time order. Real-time mode: fires what is due now.
  void advanceTo(TimeMs t);
  void advanceBy(TimeMs ms) { advanceTo(now() + ms); }
  void fireDue();

  // Events: callbacks run when the clock reaches their due time; same-time events run in
  // the order they were scheduled. Callbacks may schedule further events.
  EventId schedule(TimeMs due, std::function<void()> callback, EventKind kind = EventKind::MaySwitchTasks);
  void cancel(EventId id);
  std::optional<TimeMs> nextDue() const;
  // True when every event due at the next due time switches no task (false when none is due).
  bool nextDueSwitchesNoTask() const;
  // Manual mode, on the way to `target`: moves to the next due time and fires its events when
  // that time is not past `target` and all of them switch no task, so a program waiting with
  // nothing else to run may take the step itself. Whether it moved.
  bool stepQuietlyToward(TimeMs target);

  // The virtual wall clock (time(), localtime, DOS file dates): a settable start date plus
  // the clock's milliseconds. Default 1995-06-01 12:00:00.
  void setWallStart(std::time_t start) { wallStart_ = start; }
  std::time_t wallTime() const { return wallStart_ + static_cast<std::time_t>(now() / 1000); }
  static std::time_t defaultWallStart();

 private:
  void fireUpTo(TimeMs t);

  ClockMode mode_;
  TimeMs manualNow_ = 0;
  std::chrono::steady_clock::time_point realStart_;
  bool readSinceRetrieval_ = false;
  std::uint64_t reads_ = 0;
  std::time_t wallStart_;

  struct Key {
    TimeMs due;
    EventId id;
    bool operator<(const Key& o) const { return due != o.due ? due < o.due : id < o.id; }
  };
  struct Event {
    std::function<void()> callback;
    EventKind kind;
  };
  std::map<Key, Event> events_;
  std::map<EventId, TimeMs> dueOf_;
  EventId nextId_ = 1;
  bool firing_ = false;
};

}  // namespace px
