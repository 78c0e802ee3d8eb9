// The two cascaded 8259 interrupt controllers: master at 0x20/0x21 (IRQ 0-7), slave at
// 0xA0/0xA1 (IRQ 8-15) on the master's IRQ 2. As much as the drivers use: the mask register
// (IMR) at the data port, OCW3 at the command port selecting whether a command-port read
// gives the request register (0x0A, IRR) or the in-service register (0x0B, ISR), and EOI.
// The IRR latches a device's request whatever the IMR says; it clears when the device lowers
// its line or the request is acknowledged.
#pragma once

#include "platform/hw/irq.h"
#include "platform/hw/portbus.h"

#include <array>
#include <cstdint>
#include <optional>

namespace px::hw {

class Pic8259Pair {
 public:
  static constexpr Port kMasterCommand = 0x20;
  static constexpr Port kMasterData = 0x21;
  static constexpr Port kSlaveCommand = 0xA0;
  static constexpr Port kSlaveData = 0xA1;

  Pic8259Pair(PortBus& bus, IrqLines& lines);

  std::uint8_t readPort(Port port);
  void writePort(Port port, std::uint8_t value);

  // 0 = master, 1 = slave.
  std::uint8_t imr(int chip) const { return chips_[chip].imr; }
  std::uint8_t irr(int chip) const;
  std::uint8_t isr(int chip) const { return chips_[chip].isr; }

  // What the CPU's interrupt acknowledge does: the highest-priority unmasked request moves
  // from IRR to ISR. Returns the IRQ, or nothing when no unmasked request is pending.
  std::optional<int> acknowledge();

 private:
  struct Chip {
    std::uint8_t imr = 0;
    std::uint8_t irr = 0;
    std::uint8_t isr = 0;
    bool readIsr = false;
    int initWordsLeft = 0;  // ICW2..ICW4 still expected after an ICW1
    bool expectIcw4 = false;
  };

  void onLine(int irq, bool raised);
  void writeCommand(Chip& chip, std::uint8_t value);
  void writeData(Chip& chip, std::uint8_t value);
  std::optional<int> highestRequest(int chip) const;

  std::array<Chip, 2> chips_;
  IrqObservation observation_;
  PortClaim masterClaim_;
  PortClaim slaveClaim_;
};

}  // namespace px::hw
