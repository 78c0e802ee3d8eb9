/*
 * Tests the CHIP_CFG6 value table and Program_Board_Mpu's probe on a simulated chip. The probe
 * tries the 929 model at 0xF8D first, then the 924 model at 0xF8D, 0xF6D, 0xF4D, 0xF2D and 0xF0D.
 * Each 924 candidate is accepted only when its CHIP_CFG3 bits 1-0 read 11. Tests check the
 * CHIP_CFG6 and CHIP_CFG3 values written, and the order of ports read.
 */
#include "drivers/tarvohw/boardchip.h"

#include "drivers/tarvohw/tests/chiptest.h"

#include <vector>

namespace tarvohw::testing {
namespace {

struct MpuRow {
  Port port;
  std::uint16_t irq;
  std::uint8_t cfg6;
};

// Worked rows: 0x300 with IRQ 9 gives 0x07|0x60|0x00|0x80 = 0xE7, and 0x330 with IRQ 7 gives
// 0x07|0x18|0x80 = 0x9F. IRQ 11 is unlisted and keeps the port code only (0x47). Port 0 or 0x340
// gives 0x07 alone.
TEST(MpuCfg6Values, PortAndIrqCodes) {
  const std::vector<MpuRow> rows{
      {0x300, 9, 0xE7},      {0x330, 7, 0x9F}, {0x330, kNoIrq, 0x07}, {0x310, 11, 0x47}, {0, 9, 0x07},
      {0x320, 10, 0xAF},     {0x330, 5, 0x97}, {0x340, 5, 0x07},      {0x300, 0, 0x67},
  };
  for (const auto& r : rows) EXPECT_EQ(mpuCfg6Value(r.port, r.irq), r.cfg6) << std::hex << r.port << " " << r.irq;
}

class ProgramBoardMpuTest : public ChipBoardTest {};

// After a 929 is found, its CHIP_CFG3 bits 1-0 are set to 11.
TEST_F(ProgramBoardMpuTest, Model929WritesCfg6AndSetsCfg3LowBits) {
  auto& chip = placeChip(ChipModel::Chip82C929, 0xF8D);
  ASSERT_EQ(Program_Board_Mpu(io(), 0x300, 9), kChipFound);
  EXPECT_EQ(chip.stored(ChipReg::CHIP_CFG6), 0xE7);
  EXPECT_EQ(chip.stored(ChipReg::CHIP_CFG3) & 0x03, 0x03);
  // The first read of P goes without an unlock, by design of this probe.
  EXPECT_EQ(bus().trace().front(), (PortAccess{0, 0xF8D, PortDirection::In, 1, 0xFF}));
}

// The 924 probe writes test 0xF0, then reads back 0xF3, clears bit 1 and sets bit 0: (0xF3 &
// ~0x02) | 0x01 = 0xF1.
TEST_F(ProgramBoardMpuTest, Model924AfterTheCardWasProgrammedIsFound) {
  auto& chip = placeChip(ChipModel::Chip82C924, 0xF8D);
  BoardChipConfig config{0xF8D, 0x220, 0x530, 0x354, 0, 0};
  ASSERT_EQ(Program_Board_Chip(io(), config), kChipFound);
  bus().clearTrace();

  ASSERT_EQ(Program_Board_Mpu(io(), 0x330, 7), kChipFound);
  EXPECT_EQ(chip.stored(ChipReg::CHIP_CFG6), 0x9F);
  EXPECT_EQ(chip.stored(ChipReg::CHIP_CFG3) & 0x03, 0x01);
  const auto cfg3 = registerWrites(0xF8D, 0xE5, ChipReg::CHIP_CFG3);
  ASSERT_EQ(cfg3.size(), 2u);
  EXPECT_EQ(cfg3[0], 0xF0);
  EXPECT_EQ(cfg3[1], 0xF1);
}

// The reads of P with no unlock come in this order: 0xF8D twice (929 probe, then the first 924
// port), then 0xF6D, 0xF4D and 0xF2D. The fourth 924 port answers.
TEST_F(ProgramBoardMpuTest, Model924InWssModeAtF2DIsFoundAtTheFourthPort) {
  auto& chip = placeChip(ChipModel::Chip82C924, 0xF2D, /*wssMode=*/true);
  ASSERT_EQ(Program_Board_Mpu(io(), 0x310, 11), kChipFound);
  EXPECT_EQ(chip.stored(ChipReg::CHIP_CFG6), 0x47);
  std::vector<std::uint32_t> probed;
  for (const auto& a : bus().trace()) {
    if (a.direction == PortDirection::In && (a.port & 0x0F) == 0x0D) probed.push_back(a.port);
  }
  EXPECT_EQ(probed, (std::vector<std::uint32_t>{0xF8D, 0xF8D, 0xF6D, 0xF4D, 0xF2D}));
}

// The unlock and the CHIP_CFG3 test value both go to P+2, so each search port's writes end in 0xF.
TEST_F(ProgramBoardMpuTest, NoChipWritesNoCfg6) {
  EXPECT_EQ(Program_Board_Mpu(io(), 0x330, 9), kNoChip);
  for (const auto& a : writes()) {
    EXPECT_EQ(a.port & 0x0F, 0x0Fu) << std::hex << a.port;  // only P+2 probe writes
  }
}

// Placed without wssMode, the 924 is not found, and CHIP_CFG6 keeps its power-on value.
TEST_F(ProgramBoardMpuTest, Model924InSbModeIsNotFound) {
  auto& chip = placeChip(ChipModel::Chip82C924, 0xF8D);
  const auto before = chip.registers();
  EXPECT_EQ(Program_Board_Mpu(io(), 0x330, 9), kNoChip);
  EXPECT_EQ(chip.stored(ChipReg::CHIP_CFG6), before[5]);
}

}  // namespace
}  // namespace tarvohw::testing
