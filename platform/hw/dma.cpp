/*
 * Models both 8237 controllers as one device: four port claims send every port here, and readPort
 * and writePort decode each port to a page register, a channel's address or count register, or a
 * control register. transfer is the device side that moves a channel's address and count. Each
 * controller has its own flip-flop and status byte, so programming a 16-bit channel does not
 * change the byte order on channels 0-3.
 */
#include "platform/hw/dma.h"

namespace px::hw {

namespace {

// Page register ports by channel (channel 4 has none: it cascades the first controller).
constexpr std::array<Port, 8> kPagePort = {0x87, 0x83, 0x81, 0x82, 0x8F, 0x8B, 0x89, 0x8A};

// Control registers, counted from the controller's eighth register.
enum Control : int { Status = 0, Request = 1, SingleMask = 2, Mode = 3, ClearFlipFlop = 4, MasterClear = 5, ClearMask = 6, AllMask = 7 };

}  // namespace

// 0x81 with 3 ports covers 0x81-0x83, and 0x87 with 9 covers 0x87-0x8F; ports in those ranges that
// are not page registers read 0xFF and drop writes.
Dma8237Pair::Dma8237Pair(PortBus& bus) {
  firstClaim_ = bus.claim(0x00, 16, *this, "8237 channels 0-3");
  secondClaim_ = bus.claim(0xC0, 32, *this, "8237 channels 4-7");
  pageClaimLow_ = bus.claim(0x81, 3, *this, "DMA pages 1-3");
  pageClaimHigh_ = bus.claim(0x87, 9, *this, "DMA pages 0, 5-7");
}

// Channel 5 with page 0x03 and address 0x1000 gives (0x02 << 16) | 0x2000 = 0x22000; channel 1
// with the same values gives 0x31000.
std::uint32_t Dma8237Pair::physicalAddress(int number) const {
  const DmaChannelState& c = channel(number);
  if (number < 4) return (static_cast<std::uint32_t>(c.page) << 16) | c.currentAddress;
  // 16-bit channels: the address counts words; page bit 0 is not used.
  return (static_cast<std::uint32_t>(c.page & 0xFE) << 16) | (static_cast<std::uint32_t>(c.currentAddress) << 1);
}

std::uint32_t Dma8237Pair::transfer(int number, std::uint32_t units) {
  DmaChannelState& c = channels_[static_cast<std::size_t>(number & 7)];
  if (c.masked || units == 0) return 0;
  std::uint32_t moved = 0;
  while (moved < units) {
    ++moved;
    // The address wraps within 16 bits and never carries into the page.
    c.currentAddress = static_cast<std::uint16_t>((c.mode & 0x20) ? c.currentAddress - 1 : c.currentAddress + 1);
    // The count is tested before it is decremented, so a programmed 3 moves 4 units and the fourth
    // raises terminal count; transfer(n, 10) returns 4 unless auto-init reloads the channel.
    if (c.currentCount-- == 0) {
      c.terminalCount = true;
      controllers_[number < 4 ? 0 : 1].status |= static_cast<std::uint8_t>(1u << (number & 3));
      if (c.autoInit()) {
        c.currentAddress = c.baseAddress;
        c.currentCount = c.baseCount;
      } else {
        c.masked = true;  // the channel stops at terminal count
        break;
      }
    }
  }
  return moved;
}

void Dma8237Pair::writeChannelRegister(int number, bool count, std::uint8_t value) {
  DmaChannelState& c = channels_[static_cast<std::size_t>(number)];
  Controller& ctl = controllers_[number < 4 ? 0 : 1];
  std::uint16_t& base = count ? c.baseCount : c.baseAddress;
  // The first write after a flip-flop clear fills the low byte and the next fills the high byte;
  // the current register is loaded together with the base.
  base = ctl.flipFlopHigh ? static_cast<std::uint16_t>((base & 0x00FF) | (value << 8))
                          : static_cast<std::uint16_t>((base & 0xFF00) | value);
  (count ? c.currentCount : c.currentAddress) = base;
  ctl.flipFlopHigh = !ctl.flipFlopHigh;
}

std::uint8_t Dma8237Pair::readChannelRegister(int number, bool count) {
  const DmaChannelState& c = channels_[static_cast<std::size_t>(number)];
  Controller& ctl = controllers_[number < 4 ? 0 : 1];
  const std::uint16_t current = count ? c.currentCount : c.currentAddress;
  // Reads return the current value, not the base, and toggle the same flip-flop as writes, so a
  // read between two writes swaps which byte each write fills.
  const std::uint8_t value = ctl.flipFlopHigh ? static_cast<std::uint8_t>(current >> 8) : static_cast<std::uint8_t>(current);
  ctl.flipFlopHigh = !ctl.flipFlopHigh;
  return value;
}

void Dma8237Pair::writeControl(int controller, int reg, std::uint8_t value) {
  const int first = controller * 4;
  Controller& ctl = controllers_[static_cast<std::size_t>(controller)];
  switch (reg) {
    // Bits 1-0 pick the channel; bit 2 set masks it, clear unmasks it.
    case SingleMask: channels_[static_cast<std::size_t>(first + (value & 3))].masked = (value & 4) != 0; break;
    // The whole byte is stored; autoInit and the decrement test read bits 4 and 5 from it.
    case Mode: channels_[static_cast<std::size_t>(first + (value & 3))].mode = value; break;
    case ClearFlipFlop: ctl.flipFlopHigh = false; break;
    case MasterClear:
      // Resets the flip-flop and status and masks all four channels, leaving addresses, counts,
      // modes and pages as they were.
      ctl = Controller{};
      for (int i = 0; i < 4; ++i) channels_[static_cast<std::size_t>(first + i)].masked = true;
      break;
    case ClearMask:
      for (int i = 0; i < 4; ++i) channels_[static_cast<std::size_t>(first + i)].masked = false;
      break;
    case AllMask:
      for (int i = 0; i < 4; ++i) channels_[static_cast<std::size_t>(first + i)].masked = (value >> i) & 1;
      break;
    default: break;  // command and request registers: not used by the drivers
  }
}

std::uint8_t Dma8237Pair::readControl(int controller, int reg) {
  Controller& ctl = controllers_[static_cast<std::size_t>(controller)];
  if (reg == Status) {
    const std::uint8_t status = ctl.status;
    ctl.status = 0;  // reading clears the terminal-count bits
    return status;
  }
  if (reg == AllMask) {
    // The upper nibble always reads as ones.
    std::uint8_t mask = 0xF0;
    for (int i = 0; i < 4; ++i)
      if (channels_[static_cast<std::size_t>(controller * 4 + i)].masked) mask |= static_cast<std::uint8_t>(1u << i);
    return mask;
  }
  return 0xFF;
}

void Dma8237Pair::writePort(Port port, std::uint8_t value) {
  for (int n = 0; n < 8; ++n) {
    if (kPagePort[static_cast<std::size_t>(n)] == port) {
      channels_[static_cast<std::size_t>(n)].page = value;
      return;
    }
  }
  // Ports 0-7 alternate address and count by channel (port 5 is channel 2's count); ports 8-15 are
  // the controls.
  if (port < 0x10) {
    if (port < 8) writeChannelRegister(port >> 1, (port & 1) != 0, value);
    else writeControl(0, port - 8, value);
  } else if (port >= 0xC0 && port <= 0xDF && (port & 1) == 0) {
    // Only even ports count, one register every two ports: 0xC6 is reg 3, channel 5's count, and
    // 0xD4 is reg 10, the single mask.
    const int reg = (port - 0xC0) >> 1;
    if (reg < 8) writeChannelRegister(4 + (reg >> 1), (reg & 1) != 0, value);
    else writeControl(1, reg - 8, value);
  }
}

std::uint8_t Dma8237Pair::readPort(Port port) {
  for (int n = 0; n < 8; ++n)
    if (kPagePort[static_cast<std::size_t>(n)] == port) return channels_[static_cast<std::size_t>(n)].page;
  if (port < 0x10) return port < 8 ? readChannelRegister(port >> 1, (port & 1) != 0) : readControl(0, port - 8);
  if (port >= 0xC0 && port <= 0xDF && (port & 1) == 0) {
    const int reg = (port - 0xC0) >> 1;
    return reg < 8 ? readChannelRegister(4 + (reg >> 1), (reg & 1) != 0) : readControl(1, reg - 8);
  }
  return 0xFF;
}

}  // namespace px::hw
