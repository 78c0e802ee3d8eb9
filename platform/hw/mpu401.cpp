/*
 * Emulates the MPU-401 as a small state machine. Commands on base+1 queue acknowledge bytes, and
 * readData drains them from base. The IRQ is raised at each acknowledge and lowered when the queue
 * empties. Status reflects the queue, readiness and faults.
 */
#include "platform/hw/mpu401.h"

namespace px::hw {

Mpu401::Mpu401(PortBus& bus, const Config& config, IrqLine irq)
    : config_(config), irq_(irq), ready_(!config.needsResetFirst) {
  claim_ = bus.claim(config.base, 2, *this, "MPU-401");
}

std::uint8_t Mpu401::readPort(Port port) {
  if (fault_.is(FaultKind::Dead)) return kFloatingByte;
  return port == config_.base ? readData() : status();
}

void Mpu401::writePort(Port port, std::uint8_t value) {
  if (fault_.is(FaultKind::Dead)) return;
  if (port != config_.base) {
    command(value);
  } else if (uartMode_) {
    midiOut_.push_back(value);
  }
}

std::uint8_t Mpu401::status() {
  bool dataWaiting = !input_.empty();
  // The slow fault hides queued data for pollsUntilData_ status reads. With two extra polls, two
  // reads show bit 7 set and the third shows data.
  if (dataWaiting && pollsUntilData_ > 0) {
    --pollsUntilData_;
    dataWaiting = false;
  }
  const bool notReady = !ready_ || fault_.is(FaultKind::Stuck);
  return static_cast<std::uint8_t>((dataWaiting ? 0x00 : 0x80) | (notReady ? 0x40 : 0x00) | 0x3F);
}

std::uint8_t Mpu401::readData() {
  if (!input_.empty() && pollsUntilData_ == 0) {
    lastRead_ = input_.front();
    input_.pop_front();
    if (input_.empty()) irq_.lower();
  }
  return lastRead_;
}

void Mpu401::command(std::uint8_t value) {
  ++commands_;
  if (fault_.is(FaultKind::Stuck)) return;
  if (!ready_) {
    if (value == kCmdReset) ready_ = true;  // the first reset wakes it, unacknowledged
    return;
  }
  if (value == kCmdReset) {
    uartMode_ = false;
    input_.clear();
    acknowledge();
  } else if (!uartMode_) {
    // Outside UART mode every other command is acknowledged; only 0x3F changes the mode.
    if (value == kCmdUartMode) uartMode_ = true;
    acknowledge();
  }
}

void Mpu401::acknowledge() {
  if (config_.neverAcknowledges) return;
  input_.push_back(kAck);
  pollsUntilData_ = fault_.extraPolls();
  irq_.raise();
}

}  // namespace px::hw
