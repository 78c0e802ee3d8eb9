// CHIPINIT: the DOS program run at boot, before Windows, that finds the board's controller
// chip by its own probe and search order and gives it the settings the board needs under DOS.
// It takes no command line, prints nothing, touches no file; only the chip's registers change.
#pragma once

#include "drivers/tarvohw/portio.h"
#include "platform/dos/session.h"

#include <array>
#include <cstdint>
#include <optional>

namespace chipinit {

using tarvohw::Port;

struct ProbePair {
  Port configPort;
  std::uint8_t unlockValue;
};

// The search, in order; it stops at the first pair that answers.
inline constexpr std::array<ProbePair, 12> kSearchOrder{{
    {0xF8D, 0xE5},                                                  // 82C924 at 0xF8D
    {0xF8D, 0xE3},                                                  // 82C929
    {0xF0D, 0xE5}, {0xF2D, 0xE5}, {0xF4D, 0xE5}, {0xF6D, 0xE5},     // 82C924 high ports
    {0x30D, 0xE5}, {0x32D, 0xE5}, {0x34D, 0xE5}, {0x36D, 0xE5}, {0x38D, 0xE5}, {0x3AD, 0xE5},
}};

inline constexpr std::uint32_t kCfg1WaitMs = 100;

// The probe of one pair: P+2 floats (0xFF) before the unlock write, and after it reads
// neither the unlock value nor 0xFF.
bool probe(const tarvohw::PortIo& io, ProbePair pair);
std::optional<ProbePair> findChip(const tarvohw::PortIo& io);

// The 82C929's settings: CHIP_CFG2 = 0x03, CHIP_CFG3 = 0x02, CHIP_CFG4 = 0xA2.
void set929Registers(const tarvohw::PortIo& io, ProbePair chip);
// CHIP_CFG1 read, a wait of 0.1 s, bit 0 cleared, written back.
void clearCfg1Bit0(const tarvohw::PortIo& io, ProbePair chip, px::dos::DosSession& session);

// The program's main.
int chipinitMain(px::dos::DosSession& session);

}  // namespace chipinit
