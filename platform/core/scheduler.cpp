#include "platform/core/scheduler.h"

#include "platform/core/clock.h"
#include "platform/core/eventlog.h"
#include "platform/core/handles.h"
#include "platform/core/machine.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace px {

std::size_t Task::nextDataSlot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

void* Task::makeData(std::size_t slot, void* (*create)(), void (*destroy)(void*)) {
  if (slot >= data_.size()) data_.resize(slot + 1);
  data_[slot] = std::shared_ptr<void>(create(), destroy);
  return data_[slot].get();
}

namespace {

struct TaskHandleObject : HandleObject {
  Task* task;
  explicit TaskHandleObject(Task* t) : task(t) {}
};

}  // namespace

Scheduler::Scheduler() : holder_(&driver_) {}

Scheduler::~Scheduler() { killAll(); }

Task& Scheduler::createTask(std::string name, std::function<int()> entry) {
  auto task = std::make_unique<Task>();
  Task* t = task.get();
  t->name = std::move(name);
  t->entry_ = std::move(entry);
  t->handle = machine().handles().allocate(HandleType::Task, std::make_unique<TaskHandleObject>(t));
  tasks_.push_back(std::move(task));
  t->thread_ = std::thread([this, t] { threadMain(t); });
  return *t;
}

Task* Scheduler::currentTask() {
  Context* holder = holder_;
  return holder == &driver_ ? nullptr : static_cast<Task*>(holder);
}

HTASK Scheduler::currentTaskHandle() {
  Task* t = currentTask();
  return t ? t->handle : 0;
}

bool Scheduler::isDriver() { return holder_ == &driver_; }

Task* Scheduler::find(HTASK handle) {
  for (auto& t : tasks_)
    if (t->handle == handle) return t.get();
  return nullptr;
}

std::vector<Task*> Scheduler::tasks() {
  std::vector<Task*> result;
  for (auto& t : tasks_) result.push_back(t.get());
  return result;
}

// --- The baton ---
// Each thread sleeps on the wake signal of its own context. The driver's context runs on a
// task's thread while that task takes the driver's step (stepInPlace), so a hand-off wakes
// the thread that runs the receiver now, and the one handing on sleeps on the wake signal of
// the thread it is.

void Scheduler::waitForBaton(Context* self) { self->runsOn_->wake_.acquire(); }

void Scheduler::transfer(Context* to) {
  Context* self = holder_;
  Context* thread = self->runsOn_;
  if (to == steppingTask_) throw std::logic_error("an event fired in a task's place switched to that task");
  setHolder(to);
  to->runsOn_->wake_.release();
  thread->wake_.acquire();
}

void Scheduler::setHolder(Context* to) {
  holder_ = to;
  batonMoves_.fetch_add(1, std::memory_order_relaxed);
}

void Scheduler::handoff(Context* to) {
  setHolder(to);
  to->runsOn_->wake_.release();
}

void Scheduler::resumed(Task* self) {
  if (self->killed) throw TaskKilled{};
}

// --- Task threads ---

void Scheduler::threadMain(Task* task) {
  waitForBaton(task);
  if (!task->killed) {
    task->state = Task::State::Running;
    try {
      task->exitCode = task->entry_();
    } catch (const TaskKilled&) {
      task->failure = "ended by force";
    } catch (const std::exception& e) {
      task->failure = e.what();
      task->exitCode = -1;
      eventLog().add("task.exception", {{"task", task->name}, {"what", e.what()}});
    } catch (...) {
      task->failure = "unknown exception";
      task->exitCode = -1;
      eventLog().add("task.exception", {{"task", task->name}, {"what", "unknown"}});
    }
  }
  if (!task->killed) {
    // Ending normally: the areas clean up inside the task (windows get WM_DESTROY).
    try {
      // A hook may make an area's state, which registers a hook of its own: run a copy.
      const auto hooks = exitHooks_;
      for (const auto& [order, hook] : hooks) hook(*task);
    } catch (const TaskKilled&) {
    }
  }
  // A sender waiting on a request this task never answered gets 0.
  for (const auto& r : task->incoming_) r->done = true;
  task->incoming_.clear();
  task->state = Task::State::Ended;
  machine().handles().release(task->handle, HandleType::Task);
  eventLog().add("task.end", {{"task", task->name}, {"exit", task->exitCode}});
  handoff(&driver_);
}

void Scheduler::addExitHook(int order, std::function<void(Task&)> hook) {
  auto at = std::upper_bound(exitHooks_.begin(), exitHooks_.end(), order,
                             [](int o, const auto& entry) { return o < entry.first; });
  exitHooks_.insert(at, {order, std::move(hook)});
}

// --- Blocking points (inside a task) ---

void Scheduler::serveIncoming(Task* self) {
  // The state the task waits in once it has answered (the caller's blocking state).
  const auto waitState = self->state;
  while (!self->incoming_.empty()) {
    std::shared_ptr<SendRequest> request = self->incoming_.front();
    self->incoming_.pop_front();
    self->serving_.push_back(request);
    LRESULT result = 0;
    try {
      result = request->call();
    } catch (...) {
      request->done = true;
      self->serving_.pop_back();
      throw;
    }
    self->serving_.pop_back();
    // Answered early, or nobody waits any more: the procedure's result goes nowhere.
    if (request->replied || request->abandoned) continue;
    request->result = result;
    request->done = true;
    self->state = waitState;
    transfer(request->sender);
    resumed(self);
  }
  self->state = waitState;
}

void Scheduler::block(const std::function<bool()>& ready) {
  Task* self = currentTask();
  if (!self) throw std::logic_error("a blocking call was made outside any task");
  auto savedReady = std::move(self->ready_);
  self->ready_ = ready;
  for (;;) {
    self->state = Task::State::Blocked;
    serveIncoming(self);
    if (ready()) break;
    ++blocks_;
    if (!stepInPlace(self)) transfer(&driver_);
    resumed(self);
  }
  self->state = Task::State::Running;
  self->ready_ = std::move(savedReady);
}

// A task that blocks while the driver, in a run towards idle, steps the clock on (the idle
// step is set) and no other task is ready would hand the baton to the driver only for the
// driver to take its step and pick the next ready task. It does both itself: the step as the
// driver (its thread runs the driver's context, so the events fire as the driver's), then the
// driver's pick, round robin. False hands the baton to the driver as usual: when the driver
// would pick another task first, or the step says the driver has to take over.
bool Scheduler::stepInPlace(Task* self) {
  if (!idleStep_ || !driverAwaitsIdle_ || steppingTask_ != nullptr || anyReady()) return false;
  for (;;) {
    if (!takeDriverStep(self)) return false;
    ++stepsInPlace_;
    Task* next = pickReady();
    if (next == self) return true;
    if (next != nullptr) {
      transfer(next);
      return true;
    }
  }
}

// A failing step is the driver's failure: kept for the driver, which throws it on.
bool Scheduler::takeDriverStep(Task* self) {
  steppingTask_ = self;
  driver_.runsOn_ = self;
  setHolder(&driver_);
  bool moved = false;
  try {
    moved = idleStep_();
  } catch (...) {
    stepFailure_ = std::current_exception();
  }
  setHolder(self);
  driver_.runsOn_ = &driver_;
  steppingTask_ = nullptr;
  return moved;
}

void Scheduler::yield() {
  Task* self = currentTask();
  if (!self) return;
  self->state = Task::State::Yielding;
  transfer(&driver_);
  resumed(self);
  serveIncoming(self);
  self->state = Task::State::Running;
}

LRESULT Scheduler::sendTo(Task* target, std::function<LRESULT()> call) {
  Context* self = holder_;
  if (target == self) return call();
  if (target == nullptr || target->state == Task::State::Ended) return 0;
  auto request = std::make_shared<SendRequest>();
  request->call = std::move(call);
  request->sender = self;
  target->incoming_.push_back(request);

  Task* selfTask = currentTask();
  SendRequest* savedAwait = selfTask ? selfTask->awaiting_ : nullptr;
  // However the wait ends (answer, forced end, the driver giving up), the sender stops
  // waiting on this request and the receiver will not hand the answer back.
  struct Restore {
    Task* task;
    SendRequest* saved;
    Task* target;
    std::shared_ptr<SendRequest> request;
    ~Restore() {
      if (task) task->awaiting_ = saved;
      if (!request->done) request->abandoned = true;
      std::erase(target->incoming_, request);
    }
  } restore{selfTask, savedAwait, target, request};
  if (selfTask) {
    selfTask->awaiting_ = request.get();
    selfTask->state = Task::State::WaitingReply;
  }
  Context* next = target;
  while (!request->done) {
    if (selfTask) selfTask->state = Task::State::WaitingReply;
    transfer(next);
    if (selfTask) {
      if (selfTask->killed) throw TaskKilled{};
      serveIncoming(selfTask);
    }
    next = &driver_;
    if (!selfTask && !request->done) {
      // The driver sent to a task that went on to block before answering (a modal loop
      // waiting for the script): run the others until it answers, or give up when nothing
      // is left to run.
      Task* t = pickReady();
      if (!t) break;
      next = t;
    }
  }
  if (selfTask) selfTask->state = Task::State::Running;
  return request->result;
}

bool Scheduler::inSendMessage() {
  Task* self = currentTask();
  return self && !self->serving_.empty() && !self->serving_.back()->replied;
}

void Scheduler::replyMessage(LRESULT result) {
  Task* self = currentTask();
  if (!self || self->serving_.empty()) return;
  const std::shared_ptr<SendRequest> request = self->serving_.back();
  if (request->replied) return;
  request->replied = true;
  if (request->abandoned) return;
  request->result = result;
  request->done = true;
  self->state = Task::State::Yielding;  // ready to go on once the sender blocks
  transfer(request->sender);
  resumed(self);
  self->state = Task::State::Running;
}

// --- The driver ---

bool Scheduler::isReady(Task* task) {
  switch (task->state) {
    case Task::State::Starting:
    case Task::State::Yielding: return true;
    case Task::State::Blocked: return !task->incoming_.empty() || (task->ready_ && task->ready_());
    case Task::State::WaitingReply: return !task->incoming_.empty() || (task->awaiting_ && task->awaiting_->done);
    case Task::State::Running:
    case Task::State::Ended: return false;
  }
  return false;
}

Task* Scheduler::pickReady() {
  const std::size_t n = tasks_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t index = (nextStart_ + i) % n;
    if (isReady(tasks_[index].get())) {
      nextStart_ = index + 1;
      return tasks_[index].get();
    }
  }
  return nullptr;
}

bool Scheduler::anyReady() {
  for (auto& t : tasks_)
    if (isReady(t.get())) return true;
  return false;
}

std::vector<Task*> Scheduler::readyTasks() {
  std::vector<Task*> ready;
  for (auto& t : tasks_)
    if (isReady(t.get())) ready.push_back(t.get());
  return ready;
}

std::string Scheduler::batonHolderName() {
  Context* holder = holder_;
  return holder == &driver_ ? "" : static_cast<Task*>(holder)->name;
}

bool Scheduler::runUntilIdle(std::size_t maxSwitches) {
  if (!isDriver()) throw std::logic_error("runUntilIdle is the driver's call");
  for (std::size_t i = 0; i < maxSwitches; ++i) {
    if (machine().config().clock == ClockMode::RealTime) machine().clock().fireDue();
    Task* t = pickReady();
    if (!t) {
      reap();
      return true;
    }
    driverAwaitsIdle_ = true;
    transfer(t);
    driverAwaitsIdle_ = false;
    if (stepFailure_) std::rethrow_exception(std::exchange(stepFailure_, nullptr));
  }
  return false;
}

void Scheduler::reap() {
  for (auto& t : tasks_)
    if (t->state == Task::State::Ended && t->thread_.joinable()) t->thread_.join();
}

void Scheduler::killAll() {
  for (auto& t : tasks_) {
    if (t->state != Task::State::Ended) {
      t->killed = true;
      transfer(t.get());
    }
  }
  reap();
}

}  // namespace px
