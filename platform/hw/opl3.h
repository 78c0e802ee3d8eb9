// The OPL3 FM synthesiser at base..base+3: base = status (read) and bank-0 index (write),
// base+1 = data, base+2 = bank-1 index, base+3 = data. Every register write lands in the
// register file of its bank.
//
// Status: bit 7 IRQ, bit 6 timer-1 flag, bit 5 timer-2 flag, bits 2-1 = 0 on the OPL3 and
// 0x06 on the two-operator variant. Timers (bank-0 registers 2, 3 and 4): register 4 bit 0
// starts timer 1, bit 1 timer 2, bits 6/5 mask them, bit 7 clears the flags. Timer time runs
// in status reads: timer 1 expires after (256 - register 2) status reads, timer 2 after four
// times (256 - register 3), and keeps running; an unmasked expiry raises the IRQ until the flags are cleared.
// Faults ("hw.opl3"): dead = the timers never expire; stuck = the flags cannot be cleared;
// slow(N) = N more status reads before a timer expires.
#pragma once

#include "platform/hw/devicefault.h"
#include "platform/hw/irq.h"
#include "platform/hw/portbus.h"

#include <array>
#include <cstdint>

namespace px::hw {

class Opl3 {
 public:
  struct Config {
    Port base = 0x388;
    bool twoOperatorVariant = false;  // OPL2-class chip: status bits 2-1 set
  };

  Opl3(PortBus& bus, const Config& config, IrqLine irq = {});

  std::uint8_t readPort(Port port);
  void writePort(Port port, std::uint8_t value);

  void setFault(DeviceFault fault) { fault_ = fault; }
  std::uint8_t reg(int bank, std::uint8_t index) const { return registers_[bank][index]; }
  std::uint64_t registerWrites() const { return writes_; }

 private:
  struct Timer {
    bool running = false;
    bool expired = false;
    std::uint32_t readsLeft = 0;
    std::uint32_t periodReads = 0;
  };

  std::uint8_t status();
  void tick(Timer& timer);
  void writeRegister(std::uint8_t value);
  void writeTimerControl(std::uint8_t value);
  void startTimer(Timer& timer, std::uint32_t reads);
  void updateIrq();

  Config config_;
  IrqLine irq_;
  DeviceFault fault_;
  int bank_ = 0;
  std::uint8_t index_ = 0;
  std::array<std::array<std::uint8_t, 256>, 2> registers_{};
  std::uint64_t writes_ = 0;
  Timer timer1_;
  Timer timer2_;
  PortClaim claim_;
};

}  // namespace px::hw
