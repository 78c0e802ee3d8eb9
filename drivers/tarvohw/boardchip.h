// Programming the controller chip for the card (wavecard's CONFIG_START) and for the MPU-401
// port (uartio's CONFIG_START), and the CHIP_CFG3 values of the two board modes.
#pragma once

#include "drivers/tarvohw/chipaccess.h"

#include <cstdint>

namespace tarvohw {

inline constexpr Port kNoSbBase = 0xFFFF;
inline constexpr std::uint16_t kNoIrq = 0xFFFF;

// The chip record and the configuration values Program_Board_Chip works from. On success the
// chip id and unlock value are filled in, and the configuration port becomes 0xF8D for the
// 0x29 model.
struct BoardChipConfig {
  Port chipConfigPort = kNoConfigPort;
  Port sbBase = kNoSbBase;  // absent: 0xFFFF
  Port autoSelBase = 0x530;
  Port controlPort = 0x354;
  std::uint8_t chipId = 0;
  std::uint8_t unlockValue = 0;
};

inline constexpr int kChipFound = 0;
inline constexpr int kNoChip = -1;

// Finds the chip (the 0x24 model at the configured port first, then the 0x29 model at 0xF8D)
// and programs it for WSS mode. 0, or -1 when no chip answers.
int Program_Board_Chip(const PortIo& io, BoardChipConfig& config);

// Finds the chip (the 0x29 model first, then the 0x24 model at 0xF8D, 0xF6D, 0xF4D, 0xF2D,
// 0xF0D) and writes CHIP_CFG6 for the MPU-401 port and IRQ (kNoIrq when none). 0 or -1.
int Program_Board_Mpu(const PortIo& io, Port mpuPort, std::uint16_t irq);

// Whether CHIP_CFG6 can place the MPU-401 at this port (0x300, 0x310, 0x320, 0x330).
bool mpuPortPlaceable(Port mpuPort);

// CHIP_CFG6 value of an MPU-401 port and IRQ.
std::uint8_t mpuCfg6Value(Port mpuPort, std::uint16_t irq);

// CHIP_CFG1 bits 5-4 for an AutoSel base: 0x530 00, 0x604 11, 0xE80 01, any other 10.
std::uint8_t autoSelCfg1Bits(Port autoSelBase);

// The SB base bit (0x04) of CHIP_CFG3: bit 6 of the base set. The probe and the programming
// count an absent base (0xFFFF) as set; an instance without SB passes base 0.
std::uint8_t sbBaseBit(Port sbBase);

// CHIP_CFG3 in WSS mode: 0xF0 | SB bit | 0x01, | 0x02 on the 0x29 model.
std::uint8_t chipCfg3WssValue(std::uint8_t chipId, Port sbBase);
// CHIP_CFG3 in SB mode: SB bit | IRQ code | DMA code | 0x01, | 0x02 on the 0x29 model.
// `sbDmaChannel` is the SB channel: the capture channel, the one BLASTER's D names.
std::uint8_t chipCfg3SbValue(std::uint8_t chipId, Port sbBase, std::uint16_t sbIrq, std::uint16_t sbDmaChannel);

}  // namespace tarvohw
