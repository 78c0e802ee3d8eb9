// The AutoSel block: four ports from the AutoSel base, the CODEC following at base + 4.
//   +0 configuration register: bits 5-3 IRQ code, bit 2 second (capture) channel, bits 1-0
//      DMA code; bit 6 asks for a test of the coded IRQ line.
//   +3 id register: bits 5-0 read 4; bit 6 reports the tested line usable (the configuration
//      holds a test request for an IRQ the slot can drive); bit 7 is the restricted-slot
//      switch (IRQ 10 and 11 and playback channel 0 are refused there).
// The other ports read 0xFF.
//
// Faults ("hw.autosel"): dead = nothing answers (reads 0xFF, writes dropped).
#pragma once

#include "platform/hw/devicefault.h"
#include "platform/hw/portbus.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace px::hw {

class AutoSelBlock {
 public:
  static constexpr std::uint8_t kId = 0x04;

  struct Config {
    Port base = 0x530;
    bool restrictedSlot = false;
    std::set<int> drivableIrqs{7, 9, 10, 11};
  };

  AutoSelBlock(PortBus& bus, const Config& config);

  std::uint8_t readPort(Port port);
  void writePort(Port port, std::uint8_t value);

  void setFault(DeviceFault fault) { fault_ = fault; }
  std::uint8_t configuration() const { return configuration_; }
  const std::vector<std::uint8_t>& configurationWrites() const { return writes_; }
  // The IRQ the configuration codes (bits 5-3: 1 = 7, 2 = 9, 3 = 10, 4 = 11).
  std::optional<int> codedIrq() const;
  // The playback channel it codes (bits 1-0: 1 = 0, 2 = 1, 3 = 3; 0 = none).
  std::optional<int> codedDma() const;
  // Called after every write of the configuration register (the board rewires the CODEC).
  void setOnConfiguration(std::function<void()> callback) { onConfiguration_ = std::move(callback); }

 private:
  std::uint8_t idRegister() const;

  Config config_;
  DeviceFault fault_;
  std::uint8_t configuration_ = 0;
  std::vector<std::uint8_t> writes_;
  std::function<void()> onConfiguration_;
  PortClaim claim_;
};

}  // namespace px::hw
