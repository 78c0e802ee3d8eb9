#include "platform/hw/board.h"

#include "platform/hw/tests/hwtest.h"

namespace px::hw {
namespace {

class BoardTest : public HwTest {
 protected:
  static void writeChipReg(const ControllerChip& chip, ChipReg reg, std::uint8_t value) {
    bus().out8(chip.configPort() + 2u, chip.unlockValue());
    bus().out8(chip.configPort() + static_cast<std::uint32_t>(reg), value);
  }
  static std::uint8_t resetDsp() {
    bus().out8(0x226, 1);
    bus().out8(0x226, 0);
    for (int i = 0; i < 10 && !(bus().in8(0x22E) & 0x80); ++i) {
    }
    return bus().in8(0x22A);
  }
};

TEST_F(BoardTest, PowerOnIsSbModeThenTheChipSwitchesToWss) {
  Board board(bus(), irqLines());
  ASSERT_NE(board.chip(), nullptr);
  EXPECT_EQ(board.chip()->configPort(), 0xF8D);
  EXPECT_TRUE(board.sbDecoded());
  EXPECT_EQ(bus().in8(0x533), 0xFF);  // AutoSel id floats in SB mode
  EXPECT_EQ(resetDsp(), SbDsp::kResetAnswer);

  writeChipReg(*board.chip(), ChipReg::CHIP_CFG1, 0x80);
  EXPECT_TRUE(board.wssDecoded());
  EXPECT_EQ(bus().in8(0x533) & 0x3F, AutoSelBlock::kId);
  bus().out8(0x534, 0x08);
  bus().out8(0x535, 0x4B);
  EXPECT_EQ(board.codec().reg(8), 0x4B);
  EXPECT_EQ(resetDsp(), 0xFF);  // the DSP floats in WSS mode

  writeChipReg(*board.chip(), ChipReg::CHIP_CFG1, 0x00);
  writeChipReg(*board.chip(), ChipReg::CHIP_CFG1, 0x80);
  bus().out8(0x534, 0x08);
  EXPECT_EQ(bus().in8(0x535), 0x4B);  // the CODEC kept its registers
}

TEST_F(BoardTest, BoardWithoutChipAnswersEverywhere) {
  BoardConfig config;
  config.chip.reset();
  Board board(bus(), irqLines(), config);
  EXPECT_EQ(board.chip(), nullptr);
  EXPECT_EQ(bus().in8(0x533) & 0x3F, AutoSelBlock::kId);
  EXPECT_EQ(resetDsp(), SbDsp::kResetAnswer);
  EXPECT_EQ(bus().in8(0xF8F), 0xFF);
}

TEST_F(BoardTest, Model924SitsAtItsConfiguredPort) {
  BoardConfig config;
  config.chip = ChipModel::Chip82C924;
  config.chipPort = 0x30D;
  Board board(bus(), irqLines(), config);
  EXPECT_EQ(board.chip()->configPort(), 0x30D);
  EXPECT_EQ(board.chip()->unlockValue(), CHIP_UNLOCK_924);
  EXPECT_FALSE(bus().claimed(0xF8D));
}

}  // namespace
}  // namespace px::hw
