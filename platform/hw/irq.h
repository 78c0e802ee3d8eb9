// The ISA interrupt lines IRQ 0-15. Devices raise and lower them; observers (the interrupt
// controllers, the VMM's virtual PIC) hear every change. Observations are RAII: dropping one
// stops it, also after the lines are gone.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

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
  void raise(int irq) { drive(irq, nullptr, true); }
  void lower(int irq) { drive(irq, nullptr, false); }
  // One output among several on a line: the line is high while any of them holds it high.
  void drive(int irq, const void* output, bool level);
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

  std::array<bool, kIrqLineCount> levels_{};
  std::array<std::set<const void*>, kIrqLineCount> holders_{};  // outputs holding a line high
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

// A device's interrupt output that its board wires to the line its configuration selects, or
// to none: the level the device drives moves with it when the board rewires it.
class IrqRoute {
 public:
  explicit IrqRoute(IrqLines& lines) : lines_(&lines) {}
  IrqRoute(const IrqRoute&) = delete;
  IrqRoute& operator=(const IrqRoute&) = delete;

  // The device's side.
  void drive(bool level);
  // The board's side: the line it now reaches (-1 for none).
  void connect(int irq);
  int number() const { return irq_; }

 private:
  IrqLines* lines_;
  int irq_ = -1;
  bool level_ = false;
};

// A device's connection to one line, to a route its board sets, or to none: raise and lower
// are no-ops when unwired.
class IrqLine {
 public:
  IrqLine() = default;
  IrqLine(IrqLines* lines, int irq) : lines_(lines), irq_(irq) {}
  explicit IrqLine(IrqRoute* route) : route_(route) {}
  void raise() const { set(true); }
  void lower() const { set(false); }
  int number() const { return route_ ? route_->number() : irq_; }

 private:
  void set(bool level) const {
    if (route_) {
      route_->drive(level);
    } else if (lines_ && irq_ >= 0) {
      level ? lines_->raise(irq_) : lines_->lower(irq_);
    }
  }
  IrqLines* lines_ = nullptr;
  int irq_ = -1;
  IrqRoute* route_ = nullptr;
};

// The machine's lines.
IrqLines& irqLines();

}  // namespace px::hw
