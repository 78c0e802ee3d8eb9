/*
 * Emulates the master and slave 8259 with one Chip record each. An IrqLines observation sets and
 * clears IRR bits as the lines change. Port writes drive the ICW/OCW sequence and the mask, and
 * acknowledge moves the chosen request into ISR. The master's cascade bit is never stored; irr()
 * derives it from the slave's unmasked requests on every read.
 */
#include "platform/hw/pic.h"

namespace px::hw {

namespace {
constexpr int kCascadeIrq = 2;
}

Pic8259Pair::Pic8259Pair(PortBus& bus, IrqLines& lines) {
  observation_ = lines.observe([this](int irq, bool raised) { onLine(irq, raised); });
  masterClaim_ = bus.claim(kMasterCommand, 2, *this, "8259 master");
  slaveClaim_ = bus.claim(kSlaveCommand, 2, *this, "8259 slave");
}

void Pic8259Pair::onLine(int irq, bool raised) {
  // IRQ 12 lands on the slave as bit 4; the IMR is not consulted here.
  Chip& chip = chips_[irq < 8 ? 0 : 1];
  const auto bit = static_cast<std::uint8_t>(1u << (irq & 7));
  if (raised) {
    chip.irr |= bit;
  } else {
    chip.irr &= static_cast<std::uint8_t>(~bit);
  }
}

// The master sees the slave's unmasked requests on its cascade input.
std::uint8_t Pic8259Pair::irr(int chip) const {
  std::uint8_t value = chips_[chip].irr;
  if (chip == 0 && (chips_[1].irr & ~chips_[1].imr) != 0) value |= 1u << kCascadeIrq;
  return value;
}

std::uint8_t Pic8259Pair::readPort(Port port) {
  const int index = port >= kSlaveCommand ? 1 : 0;
  const Chip& chip = chips_[index];
  if ((port & 1) != 0) return chip.imr;
  return chip.readIsr ? chip.isr : irr(index);
}

void Pic8259Pair::writePort(Port port, std::uint8_t value) {
  Chip& chip = chips_[port >= kSlaveCommand ? 1 : 0];
  if ((port & 1) != 0) {
    writeData(chip, value);
  } else {
    writeCommand(chip, value);
  }
}

void Pic8259Pair::writeCommand(Chip& chip, std::uint8_t value) {
  if (value & 0x10) {  // ICW1: start of initialisation
    chip.imr = 0;
    chip.isr = 0;
    chip.readIsr = false;
    chip.expectIcw4 = (value & 0x01) != 0;
    // ICW3 is always counted, so an ICW1 with bit 0 set expects three data writes and one without
    // it expects two.
    chip.initWordsLeft = chip.expectIcw4 ? 3 : 2;
    return;
  }
  if (value & 0x08) {  // OCW3: bit 1 selects a read register, bit 0 which one
    if (value & 0x02) chip.readIsr = (value & 0x01) != 0;
    return;
  }
  // OCW2: 0x20 non-specific EOI, 0x60 | n specific EOI.
  if ((value & 0xE0) == 0x20) {
    // A non-specific EOI clears the lowest set ISR bit, which is the highest priority: ISR 0x14
    // becomes 0x10.
    for (int level = 0; level < 8; ++level) {
      if (chip.isr & (1u << level)) {
        chip.isr &= static_cast<std::uint8_t>(~(1u << level));
        break;
      }
    }
  } else if ((value & 0xE0) == 0x60) {
    chip.isr &= static_cast<std::uint8_t>(~(1u << (value & 7)));
  }
}

void Pic8259Pair::writeData(Chip& chip, std::uint8_t value) {
  if (chip.initWordsLeft > 0) {  // ICW2 (vector base), ICW3 (cascade), ICW4 (mode)
    --chip.initWordsLeft;
    return;
  }
  chip.imr = value;
}

std::optional<int> Pic8259Pair::highestRequest(int index) const {
  const std::uint8_t pending = static_cast<std::uint8_t>(irr(index) & ~chips_[index].imr);
  for (int level = 0; level < 8; ++level) {
    if (pending & (1u << level)) return level;
  }
  return std::nullopt;
}

std::optional<int> Pic8259Pair::acknowledge() {
  const auto level = highestRequest(0);
  if (!level) return std::nullopt;
  // When the slave wins, acknowledging IRQ 12 sets slave ISR bit 4 and master ISR bit 2 and
  // returns 12. The slave's highest request has a value because the test just found an unmasked
  // one.
  if (*level == kCascadeIrq && (chips_[1].irr & ~chips_[1].imr) != 0) {
    const int slaveLevel = *highestRequest(1);
    chips_[1].irr &= static_cast<std::uint8_t>(~(1u << slaveLevel));
    chips_[1].isr |= static_cast<std::uint8_t>(1u << slaveLevel);
    chips_[0].isr |= static_cast<std::uint8_t>(1u << kCascadeIrq);
    return 8 + slaveLevel;
  }
  // IRR is cleared even though the device may still hold its line high. It latches again only
  // after the line drops and rises, since observers hear only changes.
  chips_[0].irr &= static_cast<std::uint8_t>(~(1u << *level));
  chips_[0].isr |= static_cast<std::uint8_t>(1u << *level);
  return *level;
}

}  // namespace px::hw
