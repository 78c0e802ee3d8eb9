/*
 * Emulates the board's three-port control interface: bytes written to the base port are recorded
 * and restart a busy countdown, reads of base+1 take answers queued in advance, and reads of
 * base+2 report busy from that countdown or a stuck fault. setFault adds the fault's extra polls
 * to the countdown at once.
 */
#include "platform/hw/boardctl.h"

namespace px::hw {

BoardControl::BoardControl(PortBus& bus, const Config& config) : config_(config) {
  claim_ = bus.claim(config.base, 3, *this, "board control interface");
}

void BoardControl::setFault(DeviceFault fault) {
  fault_ = fault;
  busyReadsLeft_ += fault.extraPolls();
}

bool BoardControl::busy() {
  // With stuckAfterWrites 0 the size test is always true, so a stuck board reads busy from
  // power-on.
  if (fault_.is(FaultKind::Stuck) && received_.size() >= config_.stuckAfterWrites) return true;
  if (busyReadsLeft_ == 0) return false;
  --busyReadsLeft_;
  return true;
}

std::uint8_t BoardControl::readPort(Port port) {
  if (fault_.is(FaultKind::Dead)) return kFloatingByte;
  switch (port - config_.base) {
    case 1: {
      if (answers_.empty()) return 0x00;
      const std::uint8_t value = answers_.front();
      answers_.pop_front();
      return value;
    }
    case 2: return busy() ? 0x01 : 0x00;
    default: return kFloatingByte;
  }
}

void BoardControl::writePort(Port port, std::uint8_t value) {
  if (fault_.is(FaultKind::Dead) || port != config_.base) return;
  received_.push_back(value);
  busyReadsLeft_ = config_.busyReadsPerByte + fault_.extraPolls();
}

}  // namespace px::hw
