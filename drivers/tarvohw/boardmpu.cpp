// Program_Board_Mpu: the MPU-401 probe (the 0x29 model first) and the CHIP_CFG6 write.
#include "drivers/tarvohw/boardchip.h"

#include <array>
#include <optional>

namespace tarvohw {

namespace {

constexpr std::array<Port, 5> kMpuSearch924{0xF8D, 0xF6D, 0xF4D, 0xF2D, 0xF0D};

bool floatsWithoutUnlock(const ChipAccess& chip) { return chip.io().in8(chip.configPort()) == 0xFF; }

// The 0x29 model at 0xF8D: CHIP_CFG3 bits 1-0 read 10; afterwards bits 1-0 are set.
bool probe929(const ChipAccess& chip) {
  if (!floatsWithoutUnlock(chip)) return false;
  const std::uint8_t v = chip.read(ChipReg::CHIP_CFG3);
  if ((v & 0x03) != 0x02) return false;
  const auto test = static_cast<std::uint8_t>(0xF0 | (v & 0x04));
  chip.write(ChipReg::CHIP_CFG3, test);
  if (chip.read(ChipReg::CHIP_CFG3) != (test | 0x02)) return false;
  chip.write(ChipReg::CHIP_CFG3, static_cast<std::uint8_t>(chip.read(ChipReg::CHIP_CFG3) | 0x03));
  return true;
}

// The 0x24 model: CHIP_CFG3 bits 1-0 read 11 (WSS mode); afterwards bits 1-0 are 01.
bool probe924(const ChipAccess& chip) {
  if (!floatsWithoutUnlock(chip)) return false;
  const std::uint8_t v = chip.read(ChipReg::CHIP_CFG3);
  if ((v & 0x03) != 0x03) return false;
  const auto test = static_cast<std::uint8_t>(0xF0 | (v & 0x04));
  chip.write(ChipReg::CHIP_CFG3, test);
  const std::uint8_t readBack = chip.read(ChipReg::CHIP_CFG3);
  if (readBack != (test | 0x03)) return false;
  chip.write(ChipReg::CHIP_CFG3, static_cast<std::uint8_t>((readBack & ~0x02) | 0x01));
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
