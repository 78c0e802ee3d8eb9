// Program_Board_Chip: the probe of both models and the WSS-mode programming.
#include "drivers/tarvohw/boardchip.h"

namespace tarvohw {

namespace {

// CHIP_CFG3 read-back after an unlock: bits 1-0 read 10, or 11 on a 0x24 chip already in WSS
// mode (a start retried after a failed one).
bool probeBitsAnswer(std::uint8_t value) { return (value & 0x03) == 0x02 || (value & 0x03) == 0x03; }
bool testValueAnswer(std::uint8_t value, std::uint8_t test) {
  return value == (test | 0x02) || value == (test | 0x03);
}

// Steps 2 and 3 of the probe at one port with one unlock value.
bool chipAnswers(const ChipAccess& chip, std::uint8_t test) {
  const PortIo& io = chip.io();
  io.out8(chipUnlockPort(chip.configPort()), chip.unlockValue());
  if (!probeBitsAnswer(io.in8(chipUnlockPort(chip.configPort())))) return false;
  chip.write(ChipReg::CHIP_CFG3, test);
  return testValueAnswer(chip.read(ChipReg::CHIP_CFG3), test);
}

std::uint8_t cfg1ForWss(std::uint8_t cfg1, Port autoSelBase) {
  cfg1 = static_cast<std::uint8_t>((cfg1 | 0x80) & ~0x70);
  return static_cast<std::uint8_t>(cfg1 | autoSelCfg1Bits(autoSelBase));
}

std::uint8_t cfg4Value(std::uint8_t chipId, Port controlPort) {
  const std::uint8_t model = chipId == kChipId929 ? 0xB0 : 0xA0;
  const std::uint8_t controlBit = controlPort == 0x354 ? 0x00 : 0x40;
  return static_cast<std::uint8_t>(model | 0x02 | controlBit);
}

void programForWss(const ChipAccess& chip, const BoardChipConfig& config) {
  chip.write(ChipReg::CHIP_CFG1, cfg1ForWss(chip.read(ChipReg::CHIP_CFG1), config.autoSelBase));
  chip.write(ChipReg::CHIP_CFG2, static_cast<std::uint8_t>(chip.read(ChipReg::CHIP_CFG2) | 0x20));
  chip.write(ChipReg::CHIP_CFG3, chipCfg3WssValue(config.chipId, config.sbBase));
  chip.write(ChipReg::CHIP_CFG4, cfg4Value(config.chipId, config.controlPort));
  chip.write(ChipReg::CHIP_CFG5, 0x8F);
  chip.write(ChipReg::CHIP_CFG6, static_cast<std::uint8_t>(chip.read(ChipReg::CHIP_CFG6) | 0x07));
  chip.write(ChipReg::CHIP_CFG7, 0x01);
}

}  // namespace

// The probe tries the 0x24 model at the configured port, then the 0x29 model at 0xF8D. A
// configured port of 0xFFFF (none allocated) is not probed at all. A mismatch at the
// configured port goes on to 0xF8D: a floating port reads 0xFF, whose bits 1-0 pass the first
// test, and only the test write tells it from a chip.
int Program_Board_Chip(const PortIo& io, BoardChipConfig& config) {
  const std::uint8_t test = static_cast<std::uint8_t>(0xF0 | sbBaseBit(config.sbBase));
  if (config.chipConfigPort != kNoConfigPort) {
    const ChipAccess chip924(io, config.chipConfigPort, CHIP_UNLOCK_924);
    if (chipAnswers(chip924, test)) {
      config.chipId = kChipId924;
      config.unlockValue = CHIP_UNLOCK_924;
      programForWss(chip924, config);
      return kChipFound;
    }
  }
  const ChipAccess chip929(io, kChip929ConfigPort, CHIP_UNLOCK_929);
  if (!chipAnswers(chip929, test)) return kNoChip;
  config.chipId = kChipId929;
  config.unlockValue = CHIP_UNLOCK_929;
  config.chipConfigPort = kChip929ConfigPort;
  programForWss(chip929, config);
  return kChipFound;
}

}  // namespace tarvohw
