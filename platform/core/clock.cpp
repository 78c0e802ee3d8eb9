/*
 * Keeps the machine's milliseconds two ways. Manual mode holds a counter that moves only when
 * advanced or when a program polls without retrieving a message. Real-time mode measures from a
 * steady-clock start point. Both modes share one event map ordered by due time and then id, with a
 * second map from id to due time so cancel can rebuild the key. fireUpTo drains due events in
 * order, and a guard lets a callback read or advance the clock without nesting that loop.
 */
#include "platform/core/clock.h"

namespace px {

Clock::Clock(ClockMode mode) : mode_(mode), realStart_(std::chrono::steady_clock::now()), wallStart_(defaultWallStart()) {}

std::time_t Clock::defaultWallStart() {
  std::tm tm{};
  tm.tm_year = 1995 - 1900;
  tm.tm_mon = 5;
  tm.tm_mday = 1;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

void Clock::setMode(ClockMode mode) {
  // Switching to the same mode must not reset manualNow_ or the start point.
  if (mode == mode_) return;
  const TimeMs t = now();
  mode_ = mode;
  manualNow_ = t;
  // Carries the time across the switch. Manual mode starts at t, and the real start is moved t ms
  // into the past so now() continues from t instead of jumping.
  realStart_ = std::chrono::steady_clock::now() - std::chrono::milliseconds(t);
}

TimeMs Clock::now() const {
  if (mode_ == ClockMode::Manual) return manualNow_;
  return static_cast<TimeMs>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - realStart_).count());
}

TimeMs Clock::read() {
  ++reads_;
  if (mode_ == ClockMode::RealTime) {
    fireDue();
    return now();
  }
  // The second and later reads before a retrieval add 1 ms, firing anything due at that
  // millisecond.
  if (readSinceRetrieval_) {
    advanceTo(manualNow_ + 1);
  }
  readSinceRetrieval_ = true;
  return manualNow_;
}

void Clock::noteRetrieval() { readSinceRetrieval_ = false; }

void Clock::advanceTo(TimeMs t) {
  if (mode_ == ClockMode::RealTime) {
    fireDue();
    return;
  }
  fireUpTo(t);
  // Never backwards: a t below manualNow_ fires nothing new and leaves the time as it was.
  if (t > manualNow_) manualNow_ = t;
}

void Clock::fireDue() { fireUpTo(now()); }

void Clock::fireUpTo(TimeMs t) {
  if (firing_) {
    // An event callback that reads the clock: move on without re-entering the loop.
    if (mode_ == ClockMode::Manual && t > manualNow_) manualNow_ = t;
    return;
  }
  // A callback that throws leaves the clock able to fire again.
  struct Firing {
    bool& flag;
    explicit Firing(bool& f) : flag(f) { flag = true; }
    ~Firing() { flag = false; }
  } firing{firing_};
  while (!events_.empty()) {
    auto it = events_.begin();
    if (it->first.due > t) break;
    if (mode_ == ClockMode::Manual && it->first.due > manualNow_) manualNow_ = it->first.due;
    // The callback is moved out and both map entries are erased before the call. A callback can
    // then schedule or cancel freely, and cancelling its own id finds nothing.
    auto callback = std::move(it->second.callback);
    dueOf_.erase(it->first.id);
    events_.erase(it);
    callback();
  }
}

EventId Clock::schedule(TimeMs due, std::function<void()> callback, EventKind kind) {
  const EventId id = nextId_++;
  events_.emplace(Key{due, id}, Event{std::move(callback), kind});
  dueOf_[id] = due;
  return id;
}

void Clock::cancel(EventId id) {
  auto it = dueOf_.find(id);
  if (it == dueOf_.end()) return;
  events_.erase(Key{it->second, id});
  dueOf_.erase(it);
}

std::optional<TimeMs> Clock::nextDue() const {
  if (events_.empty()) return std::nullopt;
  return events_.begin()->first.due;
}

bool Clock::stepQuietlyToward(TimeMs target) {
  const auto next = nextDue();
  // Example: now 10, target 50, next due 30 and every event at 30 switches no task, so the clock
  // moves to 30 and returns true.
  if (now() >= target || !next || *next > target || !nextDueSwitchesNoTask()) return false;
  advanceTo(*next);
  return true;
}

bool Clock::nextDueSwitchesNoTask() const {
  if (events_.empty()) return false;
  const TimeMs due = events_.begin()->first.due;
  for (auto it = events_.begin(); it != events_.end() && it->first.due == due; ++it)
    if (it->second.kind != EventKind::SwitchesNoTask) return false;
  return true;
}

}  // namespace px
