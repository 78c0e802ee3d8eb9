/*
 * A line is high while any output holds it. Each line keeps the set of outputs driving it high,
 * and only changes of the combined level reach the observers. The observers sit in a shared map
 * that observations reach through a weak pointer. IrqRoute remembers its device's level and
 * carries it from line to line when it is rewired.
 */
#include "platform/hw/irq.h"

#include "platform/core/machine.h"

#include <vector>

namespace px::hw {

void IrqLines::drive(int irq, const void* output, bool level) {
  if (!valid(irq)) return;
  const auto i = static_cast<std::size_t>(irq);
  if (level) {
    holders_[i].insert(output);
  } else {
    holders_[i].erase(output);
  }
  level = !holders_[i].empty();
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

void IrqRoute::drive(bool level) {
  if (level == level_) return;  // only a change of the device's own output moves the line
  level_ = level;
  if (irq_ >= 0) lines_->drive(irq_, this, level);
}

void IrqRoute::connect(int irq) {
  if (irq == irq_) return;
  if (level_ && irq_ >= 0) lines_->drive(irq_, this, false);
  irq_ = irq;
  if (level_ && irq_ >= 0) lines_->drive(irq_, this, true);
}

IrqLines& irqLines() { return machine().state<IrqLines>(); }

}  // namespace px::hw
