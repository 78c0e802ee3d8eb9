// The two cascaded 8237 DMA controllers as the drivers program them: channels 0-3 (8-bit,
// ports 0x00-0x0F) and 4-7 (16-bit, ports 0xC0-0xDE, every other port), the page registers
// (0x81, 0x82, 0x83, 0x87 and 0x89, 0x8A, 0x8B, 0x8F), the byte-pointer flip-flop that makes
// two writes of an address or count register fill its low then its high byte, the single
// and all-channel mask registers, the mode register, the status register (terminal count
// bits, cleared by reading) and the master clear. A device moves data through a channel with
// `transfer`, which counts down and sets terminal count as the hardware does.
#pragma once

#include "platform/hw/portbus.h"

#include <array>
#include <cstdint>

namespace px::hw {

struct DmaChannelState {
  std::uint16_t baseAddress = 0;
  std::uint16_t baseCount = 0;      // programmed count: transfers of count + 1 units
  std::uint16_t currentAddress = 0;
  std::uint16_t currentCount = 0;
  std::uint8_t page = 0;
  std::uint8_t mode = 0;            // bits 2-3 transfer type, 4 auto-init, 5 decrement, 6-7 mode
  bool masked = true;               // channels start masked
  bool terminalCount = false;

  bool autoInit() const { return (mode & 0x10) != 0; }
};

class Dma8237Pair {
 public:
  Dma8237Pair(PortBus& bus);

  std::uint8_t readPort(Port port);
  void writePort(Port port, std::uint8_t value);

  const DmaChannelState& channel(int number) const { return channels_[static_cast<std::size_t>(number & 7)]; }
  // The physical address of the channel's next unit (16-bit channels address words).
  std::uint32_t physicalAddress(int number) const;
  // The device side: moves up to `units` bytes (8-bit channels) or words (16-bit); returns
  // how many moved. Stops at terminal count unless the channel re-initialises itself.
  std::uint32_t transfer(int number, std::uint32_t units);

 private:
  struct Controller {
    bool flipFlopHigh = false;
    std::uint8_t status = 0;        // low nibble: terminal count per channel
  };

  // Which controller and channel a register port belongs to, and which register.
  void writeChannelRegister(int number, bool count, std::uint8_t value);
  std::uint8_t readChannelRegister(int number, bool count);
  void writeControl(int controller, int reg, std::uint8_t value);
  std::uint8_t readControl(int controller, int reg);

  std::array<DmaChannelState, 8> channels_;
  std::array<Controller, 2> controllers_;
  PortClaim firstClaim_;
  PortClaim secondClaim_;
  PortClaim pageClaimLow_;
  PortClaim pageClaimHigh_;
};

}  // namespace px::hw
