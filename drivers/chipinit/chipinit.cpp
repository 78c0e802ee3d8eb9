/*
 * Implements CHIPINIT's probe, search and register setup over the port I/O wrapper. findChip tries
 * each pair of kSearchOrder in turn with probe. chipinitMain then sets three configuration
 * registers, but only when the unlock value is the 82C929's. After that it clears CFG1 bit 0 on
 * whichever chip answered. Register access goes through a ChipAccess built from the found pair's
 * configuration port and unlock value.
 */
#include "drivers/chipinit/chipinit.h"

#include "drivers/tarvohw/chipaccess.h"

namespace chipinit {

namespace {

// The value probe requires from the unlock port before its write and rejects after it.
constexpr std::uint8_t kFloating = 0xFF;

tarvohw::ChipAccess accessOf(const tarvohw::PortIo& io, ProbePair chip) {
  return tarvohw::ChipAccess(io, chip.configPort, chip.unlockValue);
}

}  // namespace

bool probe(const tarvohw::PortIo& io, ProbePair pair) {
  const std::uint32_t unlockPort = tarvohw::chipUnlockPort(pair.configPort);
  // A port that already reads anything else is rejected before any write to it.
  if (io.in8(unlockPort) != kFloating) return false;
  io.out8(unlockPort, pair.unlockValue);
  const std::uint8_t value = io.in8(unlockPort);
  // A port that echoes the unlock value back is rejected as well.
  return value != pair.unlockValue && value != kFloating;
}

std::optional<ProbePair> findChip(const tarvohw::PortIo& io) {
  for (const ProbePair& pair : kSearchOrder) {
    if (probe(io, pair)) return pair;
  }
  return std::nullopt;
}

void set929Registers(const tarvohw::PortIo& io, ProbePair chip) {
  const auto access = accessOf(io, chip);
  access.write(tarvohw::ChipReg::CHIP_CFG2, 0x03);
  access.write(tarvohw::ChipReg::CHIP_CFG3, 0x02);
  access.write(tarvohw::ChipReg::CHIP_CFG4, 0xA2);
}

void clearCfg1Bit0(const tarvohw::PortIo& io, ProbePair chip, px::dos::DosSession& session) {
  const auto access = accessOf(io, chip);
  // Read before the wait so that the write-back keeps every other bit as it was read.
  const std::uint8_t cfg1 = access.read(tarvohw::ChipReg::CHIP_CFG1);
  session.delayMs(kCfg1WaitMs);
  access.write(tarvohw::ChipReg::CHIP_CFG1, static_cast<std::uint8_t>(cfg1 & ~0x01));
}

int chipinitMain(px::dos::DosSession& session) {
  const tarvohw::PortIo io(session.bus());
  const std::optional<ProbePair> chip = findChip(io);
  // Finding no chip is not an error: the exit code is 0 either way.
  if (!chip) return 0;
  if (chip->unlockValue == tarvohw::CHIP_UNLOCK_929) set929Registers(io, *chip);
  clearCfg1Bit0(io, *chip, session);
  return 0;
}

}  // namespace chipinit
