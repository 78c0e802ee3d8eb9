// The simulated PC as one object: the core services every area shares, and the state each
// area keeps for the life of one machine. A test makes a fresh machine for each case; pxrun
// makes one for its run.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace px {

class HandleTable;
class Clock;
class EventLog;
class Failures;
class Scheduler;

enum class ClockMode { Manual, RealTime };

struct MachineConfig {
  std::filesystem::path directory;        // host folder that holds the drives (C/ = C:)
  ClockMode clock = ClockMode::Manual;
  std::uint64_t memoryCapBytes = 64ull * 1024 * 1024;
  std::uint16_t windowsVersion = 0x0A03;  // low byte major, high byte minor: 3.10
  // Devices keep the bytes they played and recorded for tests to read; a user's run turns
  // this off so its memory does not grow with what it plays.
  bool keepWaveCaptures = true;
};

class Machine {
 public:
  // The machine every platform call acts on. The answer is one load once the machine is
  // made, so the hot paths (every handle lookup, every message) inline it.
  static Machine& current() {
    Machine* made = current_.load(std::memory_order_acquire);
    return made != nullptr ? *made : make();
  }
  ~Machine();

  // Ends every task, drops every area's state and starts afresh with `config`.
  void reset(const MachineConfig& config);
  // Ends every task and drops all state (used at the end of a test or a run).
  void shutdown();

  const MachineConfig& config() const { return config_; }
  MachineConfig& mutableConfig() { return config_; }

  HandleTable& handles() { return *handles_; }
  Clock& clock() { return *clock_; }
  EventLog& log() { return *log_; }
  Failures& failures() { return *failures_; }
  Scheduler& scheduler() { return *scheduler_; }

  // Area state: made on first use, destroyed in reverse order at reset or shutdown. Each
  // kind of area has one slot that remembers its object and the machine generation it was
  // made for, so reaching it is a comparison and a load; making it is out of line.
  template <typename T>
  T& state() {
    static AreaSlot slot;
    if (slot.madeFor == generation_ && slot.instance != nullptr) return *static_cast<T*>(slot.instance);
    return *static_cast<T*>(makeArea(slot, [] { return static_cast<void*>(new T()); },
                                     [](void* p) { delete static_cast<T*>(p); }));
  }

  std::uint64_t generation() const { return generation_; }

 private:
  struct AreaSlot {
    std::uint64_t madeFor = 0;
    void* instance = nullptr;
  };

  Machine();
  [[gnu::cold]] static Machine& make();
  // Makes the area for this generation and files it for destruction; once destroyed, the
  // slot forgets it first, so a later area's destructor that reaches it during teardown gets
  // a fresh, empty one instead of freed memory.
  void* makeArea(AreaSlot& slot, void* (*create)(), void (*destroy)(void*));
  void dropState();

  static inline std::atomic<Machine*> current_{nullptr};

  MachineConfig config_;
  std::uint64_t generation_ = 1;
  std::unique_ptr<HandleTable> handles_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<EventLog> log_;
  std::unique_ptr<Failures> failures_;
  std::unique_ptr<Scheduler> scheduler_;
  std::vector<std::shared_ptr<void>> areas_;
};

inline Machine& machine() { return Machine::current(); }
inline HandleTable& handles() { return machine().handles(); }
inline Clock& clock() { return machine().clock(); }
inline EventLog& eventLog() { return machine().log(); }
inline Failures& failures() { return machine().failures(); }
inline Scheduler& scheduler() { return machine().scheduler(); }

}  // namespace px
