#include "platform/frontend/stuck_watch.h"

#include "platform/core/scheduler.h"

#include <utility>

namespace px::frontend {

namespace {

// How long a task past the deadline is watched for handing the baton on before it counts as stuck.
constexpr std::chrono::milliseconds kLook{200};

}  // namespace

StuckWatch::StuckWatch(std::function<void(const std::string&)> onStuck) : onStuck_(std::move(onStuck)) {}

StuckWatch::~StuckWatch() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void StuckWatch::arm(Clock::time_point deadline) {
  std::lock_guard lock(mutex_);
  armed_ = true;
  ++run_;
  deadline_ = deadline;
  if (!thread_.joinable()) thread_ = std::thread([this] { watch(); });
}

void StuckWatch::disarm() {
  std::lock_guard lock(mutex_);
  armed_ = false;
}

void StuckWatch::watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!armed_) {
      changed_.wait_for(lock, std::chrono::seconds(1));
      continue;
    }
    const std::uint64_t run = run_;
    const auto runEnded = [&] { return stopping_ || !armed_ || run_ != run; };
    changed_.wait_until(lock, deadline_, runEnded);
    if (runEnded() || Clock::now() < deadline_) continue;
    // Past the deadline, a task holds the baton and has not handed it on for a look's length:
    // it never will. A run whose baton still moves comes back at its next look at the clock
    // (a loaded host may make that late).
    const std::uint64_t moves = scheduler().batonMoves();
    if (changed_.wait_for(lock, kLook, runEnded)) continue;
    const std::string task = scheduler().batonHolderName();
    if (task.empty() || scheduler().batonMoves() != moves) continue;
    lock.unlock();
    onStuck_(task);
    return;
  }
}

}  // namespace px::frontend
