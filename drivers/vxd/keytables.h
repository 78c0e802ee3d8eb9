// KeyTable: the fields by which an instance record can be looked up, as (byte offset in the
// record, width flag 0 = 32 bits, 1 = 16 bits), one table per driver.
#pragma once

#include <array>
#include <cstdint>

namespace vxd {

inline constexpr std::uint32_t kKey32 = 0;
inline constexpr std::uint32_t kKey16 = 1;

struct KeyRow {
  std::uint32_t offset = 0;
  std::uint32_t widthFlag = kKey32;
};

// wavecard: CardInstance fields.
inline constexpr std::uint32_t kCardInstanceBytes = 184;
inline constexpr std::array<KeyRow, 6> kWavecardKeyTable{{
    {0x54, kKey32},  // 0 device node
    {0x2C, kKey32},  // 1 IRQ handle
    {0x38, kKey32},  // 2 playback DMA handle
    {0x3C, kKey32},  // 3 capture DMA handle
    {0x42, kKey16},  // 4 CODEC base
    {0x22, kKey16},  // 5 OPL3 base
}};

// uartio: UartInstance fields.
inline constexpr std::uint32_t kUartInstanceBytes = 36;
inline constexpr std::array<KeyRow, 3> kUartioKeyTable{{
    {0x10, kKey32},  // 0 device node
    {0x14, kKey32},  // 1 IRQ handle
    {0x06, kKey16},  // 2 port
}};

// Per-VM nodes: flags at 0, instance pointer at 4.
inline constexpr std::uint32_t kVmNodeFlagsOffset = 0;
inline constexpr std::uint32_t kVmNodeInstanceOffset = 4;
inline constexpr std::uint32_t kWavecardVmNodeBytes = 52;
inline constexpr std::uint32_t kUartioVmNodeBytes = 8;

}  // namespace vxd
