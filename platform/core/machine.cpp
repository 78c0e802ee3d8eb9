#include "platform/core/machine.h"

#include "platform/core/clock.h"
#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/core/handles.h"
#include "platform/core/scheduler.h"

namespace px {

Machine::~Machine() = default;

Machine& Machine::make() {
  static Machine instance;
  current_.store(&instance, std::memory_order_release);
  return instance;
}

void* Machine::makeArea(AreaSlot& slot, void* (*create)(), void (*destroy)(void*)) {
  void* instance = create();
  slot.instance = instance;
  slot.madeFor = generation_;
  areas_.push_back(std::shared_ptr<void>(instance, [&slot, destroy](void* p) {
    if (slot.instance == p) slot.instance = nullptr;
    destroy(p);
  }));
  return instance;
}

Machine::Machine()
    : handles_(std::make_unique<HandleTable>()),
      clock_(std::make_unique<Clock>(ClockMode::Manual)),
      log_(std::make_unique<EventLog>()),
      failures_(std::make_unique<Failures>()),
      scheduler_(std::make_unique<Scheduler>()) {}

void Machine::dropState() {
  // Tasks first (their stacks may hold area objects), then the open devices (they play into
  // and record from endpoints that areas own), then the areas newest first.
  scheduler_->killAll();
  for (HandleType type : {HandleType::WaveOut, HandleType::WaveIn, HandleType::MciDevice})
    for (WORD handle : handles_->liveHandles(type)) handles_->release(handle, type);
  // Taken off the list before it is destroyed, so a destructor may make another area.
  while (!areas_.empty()) {
    std::shared_ptr<void> area = std::move(areas_.back());
    areas_.pop_back();
    area.reset();
  }
  scheduler_ = std::make_unique<Scheduler>();
  handles_->clear();
  failures_->clear();
  ++generation_;
}

void Machine::reset(const MachineConfig& config) {
  dropState();
  config_ = config;
  clock_ = std::make_unique<Clock>(config.clock);
  log_ = std::make_unique<EventLog>();
}

void Machine::shutdown() {
  dropState();
  log_->setSink(nullptr);
}


}  // namespace px
