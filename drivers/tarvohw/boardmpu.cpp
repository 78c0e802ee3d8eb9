// Program_Board_Mpu: the MPU-401 probe (the 0x29 model first) and the CHIP_CFG6 write.
#include "drivers/tarvohw/boardchip.h"

#include <array>
#include <optional>

namespace tarvohw {

namespace {

constexpr std::array<Port, 5> kMpuSearch924{0xF8D, 0xF6D, 0xF4D, 0xF2D, 0xF0D};

bool floatsWithoutUnlock(const ChipAccess& chip) { return chip.io().in8(chip.configPort()) == 0xFF; }

// The probe both models share: P floats without an unlock; CHIP_CFG3 reads `lowBits` in bits
// 1-0; a test value T = 0xF0 | (its bit 2) reads back as T | lowBits. Answers that read-back.
std::optional<std::uint8_t> probeCfg3(const ChipAccess& chip, std::uint8_t lowBits) {
  if (!floatsWithoutUnlock(chip)) return std::nullopt;
  const std::uint8_t v = chip.read(ChipReg::CHIP_CFG3);
  if ((v & 0x03) != lowBits) return std::nullopt;
  const auto test = static_cast<std::uint8_t>(0xF0 | (v & 0x04));
  chip.write(ChipReg::CHIP_CFG3, test);
  const std::uint8_t readBack = chip.read(ChipReg::CHIP_CFG3);
  if (readBack != (test | lowBits)) return std::nullopt;
  return readBack;
}

// The 0x29 model at 0xF8D: bits 1-0 read 10; afterwards they are set.
bool probe929(const ChipAccess& chip) {
  if (!probeCfg3(chip, 0x02)) return false;
  chip.write(ChipReg::CHIP_CFG3, static_cast<std::uint8_t>(chip.read(ChipReg::CHIP_CFG3) | 0x03));
  return true;
}

// The 0x24 model: bits 1-0 read 11 (WSS mode); afterwards they are 01.
bool probe924(const ChipAccess& chip) {
  const auto readBack = probeCfg3(chip, 0x03);
  if (!readBack) return false;
  chip.write(ChipReg::CHIP_CFG3, static_cast<std::uint8_t>((*readBack & ~0x02) | 0x01));
  return true;
}

std::optional<ChipAccess> findChipForMpu(const PortIo& io) {
  const ChipAccess chip929(io, kChip929ConfigPort, CHIP_UNLOCK_929);
  if (probe929(chip929)) return chip929;
  for (Port port : kMpuSearch924) {
    const ChipAccess chip924(io, port, CHIP_UNLOCK_924);
    if (probe924(chip924)) return chip924;
  }
  return std::nullopt;
}

}  // namespace

int Program_Board_Mpu(const PortIo& io, Port mpuPort, std::uint16_t irq) {
  const std::optional<ChipAccess> chip = findChipForMpu(io);
  if (!chip) return kNoChip;
  chip->write(ChipReg::CHIP_CFG6, mpuCfg6Value(mpuPort, irq));
  return kChipFound;
}

}  // namespace tarvohw
