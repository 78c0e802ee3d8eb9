// Window timers on the one clock: exact periods, at most one WM_TIMER pending per timer,
// and setting a running timer restarts its countdown.
#include "platform/core/clock.h"
#include "platform/user/window.h"

#include <algorithm>

namespace px::user {

namespace {

// Schedules the clock event for `due`; when it fires, the timer is marked pending only if no
// WM_TIMER already waits, and the next expiry is `due` plus the period, so expiries stay on exact
// multiples however late the event runs. The closure holds the raw Timer pointer, so the event has
// to be cancelled before the Timer is freed.
void arm(Timer* t, TimeMs due) {
  t->event = px::clock().schedule(due, [t, due] {
    if (!t->pending) {
      t->pending = true;
      t->pendingSince = ++state().timerSerial;
    }
    arm(t, due + t->period_ms);
  }, EventKind::SwitchesNoTask);
}

Timer* findTimer(HWND hwnd, UINT id, Task* task) {
  for (auto& t : state().timers)
    if (t->hwnd == hwnd && t->id == id && (hwnd != 0 || t->task == task)) return t.get();
  return nullptr;
}

// Cancels the matching timers' clock events before erasing, because erasing frees the Timers that
// the scheduled closures point to.
void removeTimers(const std::function<bool(const Timer&)>& which) {
  auto& timers = state().timers;
  for (auto& t : timers)
    if (which(*t)) px::clock().cancel(t->event);
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const auto& t) { return which(*t); }), timers.end());
}

}  // namespace

void killWindowTimers(HWND hwnd) {
  removeTimers([hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

void killTaskTimers(Task* task) {
  removeTimers([task](const Timer& t) { return t.task == task; });
}

}  // namespace px::user

using namespace px;
using namespace px::user;

UINT SetTimer(HWND hwnd, UINT id, UINT elapse_ms, TIMERPROC proc) {
  UserState& s = state();
  Task* task = nullptr;
  if (hwnd) {
    Window* w = window(hwnd, "SetTimer");
    if (!w) return 0;
    task = w->task;
  } else {
    task = scheduler().currentTask();
    if (!task) return 0;
    // Without a window the given id is ignored, and each call takes a fresh number.
    id = static_cast<UINT>(s.nextAnonymousTimer++);
  }
  const UINT period = std::max<UINT>(elapse_ms, 1);
  Timer* t = findTimer(hwnd, id, task);
  // Setting an existing timer cancels its event, so the countdown restarts from now.
  if (t) {
    px::clock().cancel(t->event);
  } else {
    auto owned = std::make_unique<Timer>();
    t = owned.get();
    t->hwnd = hwnd;
    t->id = id;
    t->task = task;
    s.timers.push_back(std::move(owned));
  }
  t->period_ms = period;
  t->proc = proc;
  arm(t, px::clock().now() + period);
  // A window timer set with id 0 reports 1.
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT id) {
  Task* task = scheduler().currentTask();
  if (!findTimer(hwnd, id, task)) return FALSE;
  removeTimers([&](const Timer& t) { return t.hwnd == hwnd && t.id == id && (hwnd != 0 || t.task == task); });
  return TRUE;
}
