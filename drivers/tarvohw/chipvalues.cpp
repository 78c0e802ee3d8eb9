// The chip's register values as tables: CHIP_CFG1 AutoSel bits, CHIP_CFG3 mode values and
// CHIP_CFG6 MPU-401 values.
#include "drivers/tarvohw/boardchip.h"

#include <array>

namespace tarvohw {

namespace {

template <typename Key>
struct Code {
  Key key;
  std::uint8_t bits;
};

template <typename Key, std::size_t N>
std::uint8_t lookup(const std::array<Code<Key>, N>& table, Key key, std::uint8_t otherwise) {
  for (const auto& row : table) {
    if (row.key == key) return row.bits;
  }
  return otherwise;
}

// CHIP_CFG1 bits 5-4 by AutoSel base; any other base 10.
constexpr std::array<Code<Port>, 3> kAutoSelBits{{{0x530, 0x00}, {0x604, 0x30}, {0xE80, 0x10}}};
constexpr std::uint8_t kAutoSelOtherBits = 0x20;

// CHIP_CFG3 SB mode: IRQ code by SB IRQ, DMA code by SB DMA channel.
constexpr std::array<Code<std::uint16_t>, 3> kSbIrqCodes{{{7, 0x00}, {10, 0x40}, {5, 0x80}}};
constexpr std::uint8_t kSbIrqOtherCode = 0xC0;
constexpr std::array<Code<std::uint16_t>, 3> kSbDmaCodes{{{1, 0x00}, {0, 0x10}, {3, 0x20}}};
constexpr std::uint8_t kSbDmaOtherCode = 0x30;

// CHIP_CFG6: port code, IRQ code (with 0x80 enable).
constexpr std::array<Code<Port>, 4> kMpuPortCodes{{{0x330, 0x00}, {0x320, 0x20}, {0x310, 0x40}, {0x300, 0x60}}};
constexpr std::array<Code<std::uint16_t>, 4> kMpuIrqCodes{{{9, 0x00}, {10, 0x08}, {5, 0x10}, {7, 0x18}}};
constexpr std::uint8_t kMpuCfg6Base = 0x07;
constexpr std::uint8_t kMpuIrqEnable = 0x80;

constexpr std::uint8_t kModelBit929 = 0x02;

std::uint8_t modelBit(std::uint8_t chipId) { return chipId == kChipId929 ? kModelBit929 : 0x00; }

}  // namespace

std::uint8_t autoSelCfg1Bits(Port autoSelBase) { return lookup(kAutoSelBits, autoSelBase, kAutoSelOtherBits); }

std::uint8_t sbBaseBit(Port sbBase) {
  if (sbBase == kNoSbBase) return 0x04;
  return (sbBase & 0x40) ? 0x04 : 0x00;
}

std::uint8_t chipCfg3WssValue(std::uint8_t chipId, Port sbBase) {
  return static_cast<std::uint8_t>(0xF0 | sbBaseBit(sbBase) | 0x01 | modelBit(chipId));
}

std::uint8_t chipCfg3SbValue(std::uint8_t chipId, Port sbBase, std::uint16_t sbIrq, std::uint16_t sbDmaChannel) {
  return static_cast<std::uint8_t>(sbBaseBit(sbBase) | lookup(kSbIrqCodes, sbIrq, kSbIrqOtherCode) |
                                   lookup(kSbDmaCodes, sbDmaChannel, kSbDmaOtherCode) | 0x01 | modelBit(chipId));
}

bool mpuPortPlaceable(Port mpuPort) {
  constexpr std::uint8_t kUnknownPort = 0xFF;
  return lookup(kMpuPortCodes, mpuPort, kUnknownPort) != kUnknownPort;
}

std::uint8_t mpuCfg6Value(Port mpuPort, std::uint16_t irq) {
  constexpr std::uint8_t kUnknownPort = 0xFF;
  const std::uint8_t portCode = lookup(kMpuPortCodes, mpuPort, kUnknownPort);
  if (portCode == kUnknownPort) return kMpuCfg6Base;  // a port of 0 or any other: 0x07 alone
  constexpr std::uint8_t kNoIrqCode = 0xFF;
  const std::uint8_t irqCode = lookup(kMpuIrqCodes, irq, kNoIrqCode);
  if (irqCode == kNoIrqCode) return static_cast<std::uint8_t>(kMpuCfg6Base | portCode);
  return static_cast<std::uint8_t>(kMpuCfg6Base | portCode | irqCode | kMpuIrqEnable);
}

}  // namespace tarvohw
