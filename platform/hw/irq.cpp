#include "platform/hw/irq.h"

#include "platform/core/machine.h"

#include <vector>

namespace px::hw {

void IrqLines::set(int irq, bool level) {
  if (!valid(irq)) return;
  const auto i = static_cast<std::size_t>(irq);
  if (levels_[i] == level) return;
  levels_[i] = level;
  if (level) ++raises_[i];
  // Copy first: an observer may stop itself or others while it runs.
  std::vector<Observer> toCall;
  for (const auto& [id, observer] : observers_->byId) toCall.push_back(observer);
  for (const auto& observer : toCall) observer(irq, level);
}

IrqObservation IrqLines::observe(Observer observer) {
  const std::uint64_t id = observers_->nextId++;
  observers_->byId.emplace(id, std::move(observer));
  return IrqObservation(observers_, id);
}

IrqObservation& IrqObservation::operator=(IrqObservation&& other) noexcept {
  if (this != &other) {
    stop();
    observers_ = std::move(other.observers_);
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

void IrqObservation::stop() {
  if (id_ == 0) return;
  if (auto observers = observers_.lock()) observers->byId.erase(id_);
  id_ = 0;
}

IrqLines& irqLines() { return machine().state<IrqLines>(); }

}  // namespace px::hw
