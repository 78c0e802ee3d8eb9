#include "platform/frontend/stuck_watch.h"

#include "platform/core/scheduler.h"

#include <utility>

namespace px::frontend {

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
    const Clock::time_point deadline = deadline_;
    changed_.wait_until(lock, deadline, [&] { return stopping_ || !armed_ || run_ != run; });
    if (stopping_ || !armed_ || run_ != run || Clock::now() < deadline) continue;
    const std::string task = scheduler().batonHolderName();
    if (task.empty()) {  // the driver has it: the run is about to come back
      changed_.wait_for(lock, std::chrono::milliseconds(100));
      continue;
    }
    lock.unlock();
    onStuck_(task);
    return;
  }
}

}  // namespace px::frontend
