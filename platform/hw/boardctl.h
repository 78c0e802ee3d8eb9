// The board's control interface at C (0x344 or 0x354): C+0 byte to the board (recorded),
// C+1 byte from the board (answers queued by the test or front end, 0 when none),
// C+2 status, bit 0 set = busy.
// Busy follows each written byte for `busyReadsPerByte` status reads.
// Faults ("hw.ctl"): dead = nothing answers (status floats, so it reads busy); stuck = busy
// for ever, from power-on or from the `stuckAfterWrites`-th byte on; slow(N) = busy for N
// more status reads after power-on and after every byte.
#pragma once

#include "platform/hw/devicefault.h"
#include "platform/hw/portbus.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace px::hw {

class BoardControl {
 public:
  struct Config {
    Port base = 0x354;
    std::uint32_t busyReadsPerByte = 0;
    std::uint32_t stuckAfterWrites = 0;  // with a stuck fault: 0 = from power-on
  };

  BoardControl(PortBus& bus, const Config& config);

  std::uint8_t readPort(Port port);
  void writePort(Port port, std::uint8_t value);

  void setFault(DeviceFault fault);
  void queueAnswer(std::uint8_t value) { answers_.push_back(value); }
  const std::vector<std::uint8_t>& bytesReceived() const { return received_; }

 private:
  bool busy();

  Config config_;
  DeviceFault fault_;
  std::uint32_t busyReadsLeft_ = 0;
  std::deque<std::uint8_t> answers_;
  std::vector<std::uint8_t> received_;
  PortClaim claim_;
};

}  // namespace px::hw
