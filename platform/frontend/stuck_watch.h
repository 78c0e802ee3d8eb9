// Watches the front end's runs towards idle from a thread of its own. A program that loops
// without ever calling a function that switches tasks never hands the baton back, so the run
// cannot give up by itself; once such a run has gone on past its deadline with a task holding
// the baton that does not hand it on for a while, the watch calls `onStuck` on its thread, with
// the name of that task. Nothing can stop that task, so `onStuck` reports it and ends the
// process.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace px::frontend {

class StuckWatch {
 public:
  using Clock = std::chrono::steady_clock;

  explicit StuckWatch(std::function<void(const std::string& task)> onStuck);
  ~StuckWatch();
  StuckWatch(const StuckWatch&) = delete;
  StuckWatch& operator=(const StuckWatch&) = delete;

  // A run starts that must come back by `deadline`; the thread starts with the first.
  void arm(Clock::time_point deadline);
  // The run came back.
  void disarm();

 private:
  void watch();

  std::function<void(const std::string&)> onStuck_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool armed_ = false;
  bool stopping_ = false;
  std::uint64_t run_ = 0;  // counts the runs armed, so a late wake-up does not blame a newer one
  Clock::time_point deadline_{};
  std::thread thread_;
};

}  // namespace px::frontend
