// The MPU-401 port at `base`: data at base+0, status (read) and command (write) at base+1.
// Status bit 7 set = no data waiting; bit 6 set = not ready for a command. Command 0xFF
// resets (leaving UART mode) and 0x3F enters UART mode; each is acknowledged with 0xFE on the
// data port, which raises the IRQ until the data port has been read empty. In UART mode data
// writes are MIDI bytes (recorded).
//
// Options: needs one reset first (not ready until a 0xFF has been written, which it does not
// acknowledge), never acknowledges. Faults ("hw.mpu401"): dead = nothing answers (reads 0xFF,
// writes dropped); stuck = not ready for ever; slow(N) = an acknowledge shows N status reads
// late.
#pragma once

#include "platform/hw/devicefault.h"
#include "platform/hw/irq.h"
#include "platform/hw/portbus.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace px::hw {

class Mpu401 {
 public:
  static constexpr std::uint8_t kAck = 0xFE;
  static constexpr std::uint8_t kCmdReset = 0xFF;
  static constexpr std::uint8_t kCmdUartMode = 0x3F;

  struct Config {
    Port base = 0x330;
    bool needsResetFirst = false;
    bool neverAcknowledges = false;
  };

  Mpu401(PortBus& bus, const Config& config, IrqLine irq = {});

  std::uint8_t readPort(Port port);
  void writePort(Port port, std::uint8_t value);

  void setFault(DeviceFault fault) { fault_ = fault; }
  Port base() const { return config_.base; }
  bool uartMode() const { return uartMode_; }
  const std::vector<std::uint8_t>& midiOut() const { return midiOut_; }
  std::uint32_t commandsReceived() const { return commands_; }

 private:
  std::uint8_t status();
  std::uint8_t readData();
  void command(std::uint8_t value);
  void acknowledge();

  Config config_;
  IrqLine irq_;
  DeviceFault fault_;
  bool ready_;
  bool uartMode_ = false;
  std::deque<std::uint8_t> input_;
  std::uint32_t pollsUntilData_ = 0;
  std::uint8_t lastRead_ = kAck;
  std::uint32_t commands_ = 0;
  std::vector<std::uint8_t> midiOut_;
  PortClaim claim_;
};

}  // namespace px::hw
