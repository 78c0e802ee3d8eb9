/*
 * Keeps two 256-byte register banks, selected through the index ports, and runs both timers off
 * status reads. Each read of base ticks the timers, and the IRQ follows any unmasked expired flag.
 * Register 4 of bank 0 is the only write with side effects: it starts, stops or clears the timers.
 */
#include "platform/hw/opl3.h"

namespace px::hw {

namespace {
constexpr std::uint8_t kTimer1Mask = 0x40;
constexpr std::uint8_t kTimer2Mask = 0x20;
}  // namespace

Opl3::Opl3(PortBus& bus, const Config& config, IrqLine irq) : config_(config), irq_(irq) {
  claim_ = bus.claim(config.base, 4, *this, "OPL3");
}

std::uint8_t Opl3::readPort(Port port) {
  return port == config_.base ? status() : kFloatingByte;
}

void Opl3::writePort(Port port, std::uint8_t value) {
  switch (port - config_.base) {
    case 0: bank_ = 0; index_ = value; break;
    case 2: bank_ = 1; index_ = value; break;
    default: writeRegister(value); break;
  }
}

std::uint8_t Opl3::status() {
  // Time passes only here, so a driver that never reads status never sees a timer expire.
  tick(timer1_);
  tick(timer2_);
  const std::uint8_t control = registers_[0][4];
  const bool t1 = timer1_.expired && !(control & kTimer1Mask);
  const bool t2 = timer2_.expired && !(control & kTimer2Mask);
  std::uint8_t value = config_.twoOperatorVariant ? 0x06 : 0x00;
  if (t1) value |= 0x40;
  if (t2) value |= 0x20;
  if (t1 || t2) value |= 0x80;
  updateIrq();
  return value;
}

void Opl3::tick(Timer& timer) {
  if (!timer.running || timer.expired || fault_.is(FaultKind::Dead)) return;
  if (timer.readsLeft > 0) --timer.readsLeft;
  // The reload uses periodReads, so the slow fault's extra reads delay only the first expiry. With
  // register 2 at 0xFC, timer 1 expires on the 4th read and, once cleared, again 4 reads later.
  if (timer.readsLeft == 0) {
    timer.expired = true;
    timer.readsLeft = timer.periodReads;
  }
}

void Opl3::writeRegister(std::uint8_t value) {
  ++writes_;
  registers_[bank_][index_] = value;
  if (bank_ == 0 && index_ == 4) writeTimerControl(value);
}

void Opl3::writeTimerControl(std::uint8_t value) {
  if (value & 0x80) {  // clear the flags; the other bits are not taken
    if (!fault_.is(FaultKind::Stuck)) {
      timer1_.expired = false;
      timer2_.expired = false;
    }
    // Bit 7 is stripped so that it does not stay set; the mask bits written with it remain in the
    // register.
    registers_[0][4] = static_cast<std::uint8_t>((registers_[0][4] & 0x7F));
    updateIrq();
    return;
  }
  if (value & 0x01) {
    startTimer(timer1_, 256u - registers_[0][2]);
  } else {
    timer1_.running = false;
  }
  if (value & 0x02) {
    startTimer(timer2_, 4u * (256u - registers_[0][3]));
  } else {
    timer2_.running = false;
  }
  updateIrq();
}

void Opl3::startTimer(Timer& timer, std::uint32_t reads) {
  // A running timer keeps its period, so a change to register 2 or 3 takes effect only after the
  // timer is stopped and started again.
  if (timer.running) return;
  timer.running = true;
  timer.periodReads = reads;
  timer.readsLeft = reads + fault_.extraPolls();
}

void Opl3::updateIrq() {
  const std::uint8_t control = registers_[0][4];
  const bool pending = (timer1_.expired && !(control & kTimer1Mask)) || (timer2_.expired && !(control & kTimer2Mask));
  if (pending) {
    irq_.raise();
  } else {
    irq_.lower();
  }
}

}  // namespace px::hw
