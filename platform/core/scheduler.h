// Tasks and their scheduling: one task per running program instance, exactly one running at
// a time, switching only inside blocking calls.
//
// Each task runs on a thread of its own, and one baton passes between the tasks and the
// driver (the test or the front end). A task that blocks hands the baton back to the driver,
// which resumes the next ready task in creation order, round robin. A message sent to another
// task's window hands the baton straight to that task, which calls the procedure and hands it
// back. Every run is therefore reproducible.
//
// Each thread sleeps on a wake signal of its own, so handing on the baton wakes exactly the
// thread that runs the receiver. While the driver moves the clock on through a run of idle
// steps (a manual clock advancing), a task that blocks with nothing else ready takes the
// driver's next step itself, on its own thread, as the driver: the same events fire at the
// same times and the same task runs next, without two thread switches per step.
#pragma once

#include "platform/core/types.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace px {

// How many task switches a run towards idle may take before a task counts as never going idle.
inline constexpr std::size_t kMaxSwitchesToIdle = 1'000'000;

// Thrown inside a task that is being ended by force (machine shutdown); it unwinds the
// task's stack to its entry.
struct TaskKilled {};

// A thread's wake-up call: one waiter, one pending wake at most. The waiter sleeps at once
// (no spinning or yielding first), so a thread waiting for the baton costs no processor time.
class WakeSignal {
 public:
  // Notified under the lock: the waiter cannot return, and its context go, before this call
  // is done with the signal.
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = true;
    signal_.notify_one();
  }
  void acquire() {
    std::unique_lock<std::mutex> lock(mutex_);
    signal_.wait(lock, [this] { return pending_; });
    pending_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable signal_;
  bool pending_ = false;
};

// Whoever can hold the baton: a task, or the driver.
class Context {
 public:
  virtual ~Context() = default;

 private:
  friend class Scheduler;
  WakeSignal wake_;          // the thread of this context sleeps on it
  Context* runsOn_ = this;   // whose thread runs this context now (the driver's moves)
};

struct SendRequest {
  std::function<LRESULT()> call;
  Context* sender = nullptr;
  LRESULT result = 0;
  bool done = false;
  bool replied = false;    // answered early by ReplyMessage
  bool abandoned = false;  // the sender stopped waiting (forced end, or the driver gave up)
};

class Task : public Context {
 public:
  enum class State { Starting, Running, Blocked, Yielding, WaitingReply, Ended };

  HTASK handle = 0;
  std::string name;
  State state = State::Starting;
  int exitCode = 0;
  bool killed = false;
  std::string failure;                     // what ended it, when it did not return normally

  // Per-task data of other areas (message queue, current directories, instance...).
  // Reaching data already made is an index and a load; making it is out of line.
  template <typename T>
  T& data() {
    const std::size_t slot = dataSlot<T>();
    if (slot < data_.size() && data_[slot] != nullptr) return *static_cast<T*>(data_[slot].get());
    return *static_cast<T*>(makeData(slot, [] { return static_cast<void*>(new T()); },
                                     [](void* p) { delete static_cast<T*>(p); }));
  }
  template <typename T>
  T* findData() {
    const std::size_t slot = dataSlot<T>();
    return slot < data_.size() ? static_cast<T*>(data_[slot].get()) : nullptr;
  }

 private:
  friend class Scheduler;
  std::function<int()> entry_;
  std::function<bool()> ready_;            // while blocked: true when there is work
  // Requests are shared by sender and receiver: either may stop caring before the other.
  std::deque<std::shared_ptr<SendRequest>> incoming_;
  std::vector<std::shared_ptr<SendRequest>> serving_;  // being served, innermost last
  SendRequest* awaiting_ = nullptr;        // own request whose reply it waits for
  std::thread thread_;
  // Per-task data by kind: each kind has one slot, numbered when it is first used, so that
  // reaching it (on every path and message call) is an index, not a lookup by type name.
  static std::size_t nextDataSlot();
  void* makeData(std::size_t slot, void* (*create)(), void (*destroy)(void*));
  template <typename T>
  static std::size_t dataSlot() {
    static const std::size_t slot = nextDataSlot();
    return slot;
  }
  std::vector<std::shared_ptr<void>> data_;
};

class Scheduler {
 public:
  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Makes a task; it first runs when the caller blocks or yields (or the driver runs).
  Task& createTask(std::string name, std::function<int()> entry);

  Task* currentTask();                     // nullptr while the driver runs
  HTASK currentTaskHandle();
  Task* find(HTASK handle);
  std::vector<Task*> tasks();              // in creation order, ended ones included
  bool isDriver();

  // --- Called by tasks (blocking points) ---
  // Parks the current task until `ready` answers true (checked by the driver) or a message
  // is sent to it. Sent messages are served while parked.
  void block(const std::function<bool()>& ready);
  // Lets every other ready task run once, then returns.
  void yield();
  // How many times a task has parked in a blocking call (a sleeping loop counts up once a
  // wait; a spinning one does not).
  std::uint64_t blockCount() const { return blocks_; }
  // Calls `call` in the context of `target` (made current for the call) and returns its
  // result; serves messages sent to the caller meanwhile.
  LRESULT sendTo(Task* target, std::function<LRESULT()> call);
  // True while the current task serves a message sent by another task.
  bool inSendMessage();
  // Answers the message being served now; the sender runs on at once.
  void replyMessage(LRESULT result);

  // --- Called by the driver ---
  // Runs ready tasks until none is ready. False when the limit of switches is reached first
  // (a task that never goes idle).
  bool runUntilIdle(std::size_t maxSwitches = kMaxSwitchesToIdle);
  // Any task ready to run now?
  bool anyReady();
  // The tasks ready to run now, in creation order: those a run towards idle would still
  // switch to (after it gave up, the ones that never went idle).
  std::vector<Task*> readyTasks();
  // The name of the task holding the baton, "" while the driver holds it. Unlike currentTask
  // it may be asked from any thread (a watchdog's, while a task runs and never hands it back).
  std::string batonHolderName();
  // How many times the baton has changed hands so far; asked from any thread too (a watchdog
  // tells a task that hands the baton back now and then from one that never does).
  std::uint64_t batonMoves() const { return batonMoves_; }
  // Ends every task by force (their blocking calls unwind) and waits for their threads.
  void killAll();
  // The driver's next step while every task waits, for a task to take in the driver's place
  // (see above): true when it moved on (the clock to its next event), false when the driver
  // has to take over (also to look at its time limits now and then). The step must fire only
  // events that switch no task. Set only around runs of such steps (IdleStepScope).
  void setIdleStep(std::function<bool()> step) { idleStep_ = std::move(step); }
  // How many idle steps tasks have taken in the driver's place.
  std::uint64_t stepsInPlace() const { return stepsInPlace_; }

  // Hooks run inside a task as it ends, lowest order first: windows go first (order 10),
  // libraries are released last (order 90).
  void addExitHook(int order, std::function<void(Task&)> hook);
  void addExitHook(std::function<void(Task&)> hook) { addExitHook(50, std::move(hook)); }

 private:
  std::uint64_t blocks_ = 0;
  void transfer(Context* to);              // hand the baton on and wait for it to come back
  void handoff(Context* to);               // hand the baton on and do not wait
  void waitForBaton(Context* self);
  bool stepInPlace(Task* self);            // the driver's idle steps taken by a blocking task
  bool takeDriverStep(Task* self);
  void resumed(Task* self);                // after regaining the baton: forced end?
  void serveIncoming(Task* self);
  void threadMain(Task* task);
  bool isReady(Task* task);
  Task* pickReady();
  void reap();

  Context driver_;
  void setHolder(Context* to);
  std::atomic<Context*> holder_;          // read by other threads only for batonHolderName
  std::atomic<std::uint64_t> batonMoves_{0};
  std::function<bool()> idleStep_;
  bool driverAwaitsIdle_ = false;         // the driver waits in runUntilIdle for the baton
  Task* steppingTask_ = nullptr;          // the task whose thread takes the driver's step now
  std::uint64_t stepsInPlace_ = 0;
  std::exception_ptr stepFailure_;        // thrown by a step taken in place, for the driver
  std::vector<std::unique_ptr<Task>> tasks_;
  std::size_t nextStart_ = 0;             // round robin: where the next search starts
  std::vector<std::pair<int, std::function<void(Task&)>>> exitHooks_;
};

// The driver's idle step for the length of a scope (a manual clock advancing to a target).
class IdleStepScope {
 public:
  IdleStepScope(Scheduler& scheduler, std::function<bool()> step) : scheduler_(scheduler) {
    scheduler_.setIdleStep(std::move(step));
  }
  ~IdleStepScope() { scheduler_.setIdleStep(nullptr); }
  IdleStepScope(const IdleStepScope&) = delete;
  IdleStepScope& operator=(const IdleStepScope&) = delete;

 private:
  Scheduler& scheduler_;
};

}  // namespace px
