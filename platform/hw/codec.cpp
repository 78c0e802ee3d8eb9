#include "platform/hw/codec.h"

namespace px::hw {

namespace {

constexpr std::uint8_t kVersionRegister = 12;
constexpr std::uint8_t kInterfaceRegister = 9;
constexpr std::uint8_t kAutoCalibrate = 0x08;
constexpr std::uint8_t kCalibrating = 0x20;
constexpr std::uint8_t kMode2 = 0x40;

}  // namespace

Codec::Codec(PortBus& bus, const Config& config, IrqLine irq)
    : config_(config), irq_(irq), initLeft_(config.initReads) {
  // Power-on values of a WSS CODEC: outputs and inputs at their defaults, 8-bit mono.
  regs_[2] = regs_[3] = 0x80;
  regs_[4] = regs_[5] = 0x80;
  regs_[6] = regs_[7] = 0x80;
  regs_[9] = 0x08;
  regs_[11] = 0x00;
  claim_ = bus.claim(config.base, 4, *this, "codec");
}

void Codec::setFault(DeviceFault fault) {
  fault_ = fault;
  initLeft_ += fault.extraPolls();
}

void Codec::raiseInterrupt() {
  pending_ = true;
  irq_.raise();
}

std::uint8_t Codec::readPort(Port port) {
  if (fault_.is(FaultKind::Dead)) return kFloatingByte;
  switch (port - config_.base) {
    case 0:
      return readIndex();
    case 1:
      return readData();
    case 2:
      return pending_ ? 0x01 : 0x00;
    default:
      return 0x00;
  }
}

void Codec::writePort(Port port, std::uint8_t value) {
  if (fault_.is(FaultKind::Dead)) return;
  switch (port - config_.base) {
    case 0:
      writeIndex(value);
      return;
    case 1:
      writeData(value);
      return;
    case 2:
      pending_ = false;
      irq_.lower();
      return;
    default:
      return;
  }
}

std::uint8_t Codec::readIndex() {
  if (fault_.is(FaultKind::Stuck)) return static_cast<std::uint8_t>(kIndexInit | index_);
  if (initLeft_ > 0) {
    --initLeft_;
    return static_cast<std::uint8_t>(kIndexInit | index_);
  }
  return index_;
}

void Codec::writeIndex(std::uint8_t value) {
  const bool leavingModeChange = modeChange() && (value & kIndexMce) == 0;
  index_ = static_cast<std::uint8_t>(value & 0x7F);
  if (leavingModeChange && (regs_[kInterfaceRegister] & kAutoCalibrate)) calibrationLeft_ = config_.calibrationReads;
}

std::uint8_t Codec::readData() {
  const std::uint8_t which = index_ & 0x1F;
  if (which == kVersionRegister) {
    return config_.mode2Sticks ? static_cast<std::uint8_t>((config_.version & ~kMode2) | mode2_) : config_.version;
  }
  if (which == kInterfaceRegister && calibrationLeft_ > 0) {
    --calibrationLeft_;
    return static_cast<std::uint8_t>(regs_[which] | kCalibrating);
  }
  return regs_[which];
}

void Codec::writeData(std::uint8_t value) {
  const std::uint8_t which = index_ & 0x1F;
  writes_.push_back({which, value});
  if (which == kVersionRegister) {
    if (config_.mode2Sticks) mode2_ = value & kMode2;
    return;
  }
  regs_[which] = value;
}

}  // namespace px::hw
