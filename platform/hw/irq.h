// The ISA interrupt lines IRQ 0-15. Devices raise and lower them; observers (the interrupt
// controllers, the VMM's virtual PIC) hear every change. Observations are RAII: dropping one
// stops it, also after the lines are gone.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace px::hw {

inline constexpr int kIrqLineCount = 16;

class IrqObservation;

class IrqLines {
 public:
  using Observer = std::function<void(int irq, bool raised)>;

  IrqLines() : observers_(std::make_shared<Observers>()) {}
  IrqLines(const IrqLines&) = delete;
  IrqLines& operator=(const IrqLines&) = delete;

  // Raising a raised line (or lowering a low one) changes nothing and tells nobody.
  void raise(int irq) { set(irq, true); }
  void lower(int irq) { set(irq, false); }
  bool raised(int irq) const { return valid(irq) && levels_[static_cast<std::size_t>(irq)]; }
  // How often the line went up (tests count interrupts).
  std::uint64_t raiseCount(int irq) const { return valid(irq) ? raises_[static_cast<std::size_t>(irq)] : 0; }

  [[nodiscard]] IrqObservation observe(Observer observer);

 private:
  friend class IrqObservation;
  struct Observers {
    std::map<std::uint64_t, Observer> byId;
    std::uint64_t nextId = 1;
  };
  static bool valid(int irq) { return irq >= 0 && irq < kIrqLineCount; }
  void set(int irq, bool level);

  std::array<bool, kIrqLineCount> levels_{};
  std::array<std::uint64_t, kIrqLineCount> raises_{};
  std::shared_ptr<Observers> observers_;
};

class IrqObservation {
 public:
  IrqObservation() = default;
  IrqObservation(const IrqObservation&) = delete;
  IrqObservation& operator=(const IrqObservation&) = delete;
  IrqObservation(IrqObservation&& other) noexcept : observers_(std::move(other.observers_)), id_(other.id_) { other.id_ = 0; }
  IrqObservation& operator=(IrqObservation&& other) noexcept;
  ~IrqObservation() { stop(); }
  void stop();

 private:
  friend class IrqLines;
  IrqObservation(std::weak_ptr<IrqLines::Observers> observers, std::uint64_t id) : observers_(std::move(observers)), id_(id) {}
  std::weak_ptr<IrqLines::Observers> observers_;
  std::uint64_t id_ = 0;
};

// A device's connection to one line (or to none): raise and lower are no-ops when unwired.
class IrqLine {
 public:
  IrqLine() = default;
  IrqLine(IrqLines* lines, int irq) : lines_(lines), irq_(irq) {}
  void raise() const { if (lines_ && irq_ >= 0) lines_->raise(irq_); }
  void lower() const { if (lines_ && irq_ >= 0) lines_->lower(irq_); }
  int number() const { return irq_; }

 private:
  IrqLines* lines_ = nullptr;
  int irq_ = -1;
};

// The machine's lines.
IrqLines& irqLines();

}  // namespace px::hw
