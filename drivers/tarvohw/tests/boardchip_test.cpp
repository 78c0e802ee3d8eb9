/*
 * Tests Program_Board_Chip and the CHIP_CFG3 value helpers on a simulated chip. The table test
 * places each row's chip model, builds a BoardChipConfig from the row and checks several things:
 * the filled-in port, id and unlock; the two CHIP_CFG3 writes recovered from the trace; the unlock
 * rule; and every programmed register. Further tests cover probe order, no chip, no allocated
 * port, a retried start and a model at the wrong port. They also check the value helpers by table
 * and a whole card answering after programming.
 */
#include "drivers/tarvohw/boardchip.h"

#include "drivers/tarvohw/tests/chiptest.h"
#include "platform/hw/board.h"

#include <vector>

namespace tarvohw::testing {
namespace {

using px::hw::ChipModel;

// chipAt is where the chip sits and configured is what the config holds. The fields after the
// expected mark are what the run must produce; probeCfg3 is the test value 0xF0 | SB bit.
struct BoardRow {
  const char* name;
  ChipModel model;
  Port chipAt;
  Port configured;
  Port sbBase;
  Port autoSel;
  Port control;
  // expected
  Port finalPort;
  std::uint8_t id;
  std::uint8_t unlock;
  std::uint8_t probeCfg3;
  std::uint8_t cfg1Bits54;
  std::uint8_t cfg3;
  std::uint8_t cfg4;
};

// Row "929 behind 38D" works like this: the probe at 0x38D fails and the 929 answers at 0xF8D, so
// the final port is 0xF8D, id 0x29 and unlock 0xE3. CHIP_CFG3 is 0xF0|0x01|0x02 = 0xF3, since SB
// 0x220 has bit 6 clear. CHIP_CFG4 is 0xB0|0x02 = 0xB2 with control 0x354, while 0x344 adds 0x40.
const std::vector<BoardRow> kBoardRows{
    {"924 at 30D", ChipModel::Chip82C924, 0x30D, 0x30D, 0x220, 0x530, 0x354, 0x30D, 0x24, 0xE5, 0xF0, 0x00, 0xF1, 0xA2},
    {"929 behind 38D", ChipModel::Chip82C929, 0xF8D, 0x38D, 0x220, 0x530, 0x354, 0xF8D, 0x29, 0xE3, 0xF0, 0x00, 0xF3, 0xB2},
    {"924 SB 240", ChipModel::Chip82C924, 0x34D, 0x34D, 0x240, 0x530, 0x354, 0x34D, 0x24, 0xE5, 0xF4, 0x00, 0xF5, 0xA2},
    {"929 SB 240", ChipModel::Chip82C929, 0xF8D, 0xF8D, 0x240, 0x530, 0x354, 0xF8D, 0x29, 0xE3, 0xF4, 0x00, 0xF7, 0xB2},
    {"924 SB absent", ChipModel::Chip82C924, 0xF0D, 0xF0D, 0xFFFF, 0x530, 0x354, 0xF0D, 0x24, 0xE5, 0xF4, 0x00, 0xF5, 0xA2},
    {"AutoSel 604", ChipModel::Chip82C924, 0x30D, 0x30D, 0x220, 0x604, 0x354, 0x30D, 0x24, 0xE5, 0xF0, 0x30, 0xF1, 0xA2},
    {"AutoSel E80", ChipModel::Chip82C924, 0x30D, 0x30D, 0x220, 0xE80, 0x354, 0x30D, 0x24, 0xE5, 0xF0, 0x10, 0xF1, 0xA2},
    {"AutoSel F40", ChipModel::Chip82C924, 0x30D, 0x30D, 0x220, 0xF40, 0x354, 0x30D, 0x24, 0xE5, 0xF0, 0x20, 0xF1, 0xA2},
    {"AutoSel 340", ChipModel::Chip82C929, 0xF8D, 0xF8D, 0x220, 0x340, 0x354, 0xF8D, 0x29, 0xE3, 0xF0, 0x20, 0xF3, 0xB2},
    {"924 control 344", ChipModel::Chip82C924, 0x30D, 0x30D, 0x220, 0x530, 0x344, 0x30D, 0x24, 0xE5, 0xF0, 0x00, 0xF1, 0xE2},
    {"929 control 344", ChipModel::Chip82C929, 0xF8D, 0xF8D, 0x220, 0x530, 0x344, 0xF8D, 0x29, 0xE3, 0xF0, 0x00, 0xF3, 0xF2},
    {"929 with no port allocated", ChipModel::Chip82C929, 0xF8D, 0xFFFF, 0x220, 0x530, 0x354, 0xF8D, 0x29, 0xE3, 0xF0, 0x00, 0xF3, 0xB2},
};

class ProgramBoardChipTest : public ChipBoardTest {};

TEST_F(ProgramBoardChipTest, FindsAndProgramsEveryBoardOfTheTable) {
  for (const auto& row : kBoardRows) {
    SCOPED_TRACE(row.name);
    bus().clearTrace();
    // placeChip replaces the previous row's chip, so each row sees one chip.
    auto& chip = placeChip(row.model, row.chipAt);
    const auto before = chip.registers();
    // chipId and unlockValue start at 0, so their expected values can only come from
    // Program_Board_Chip.
    BoardChipConfig config{row.configured, row.sbBase, row.autoSel, row.control, 0, 0};

    ASSERT_EQ(Program_Board_Chip(io(), config), kChipFound);

    EXPECT_EQ(config.chipConfigPort, row.finalPort);
    EXPECT_EQ(config.chipId, row.id);
    EXPECT_EQ(config.unlockValue, row.unlock);
    const auto cfg3Writes = registerWrites(row.finalPort, row.unlock, ChipReg::CHIP_CFG3);
    // Exactly two CHIP_CFG3 writes: the probe's test value, then the WSS-mode value.
    ASSERT_EQ(cfg3Writes.size(), 2u);
    EXPECT_EQ(cfg3Writes[0], row.probeCfg3);
    EXPECT_EQ(cfg3Writes[1], row.cfg3);
    EXPECT_TRUE(everyAccessFollowsUnlock(row.finalPort));

    // Bit 7 is set, bits 6-4 are cleared, then the AutoSel bits are ORed in. For example, 0x604
    // gives 0x30 and 0xF40 falls to 0x20.
    const std::uint8_t expectedCfg1 = static_cast<std::uint8_t>(((before[0] | 0x80) & ~0x70) | row.cfg1Bits54);
    EXPECT_EQ(chip.stored(ChipReg::CHIP_CFG1), expectedCfg1);
    EXPECT_EQ(chip.stored(ChipReg::CHIP_CFG2), before[1] | 0x20);
    EXPECT_EQ(chip.stored(ChipReg::CHIP_CFG3), row.cfg3);
    EXPECT_EQ(chip.stored(ChipReg::CHIP_CFG4), row.cfg4);
    EXPECT_EQ(chip.stored(ChipReg::CHIP_CFG5), 0x8F);
    // CHIP_CFG6 keeps its power-on bits with 0x07 added.
    EXPECT_EQ(chip.stored(ChipReg::CHIP_CFG6), before[5] | 0x07);
    EXPECT_EQ(chip.stored(ChipReg::CHIP_CFG7), 0x01);
  }
}

// The 929 sits at 0xF8D while the configured port is 0x38D, so the first write is the 924 unlock
// 0xE5 at 0x38F.
TEST_F(ProgramBoardChipTest, ConfiguredPortIsProbedFirstThenF8D) {
  placeChip(ChipModel::Chip82C929, 0xF8D);
  BoardChipConfig config{0x38D, 0x220, 0x530, 0x354, 0, 0};
  ASSERT_EQ(Program_Board_Chip(io(), config), kChipFound);
  const auto w = writes();
  ASSERT_GE(w.size(), 4u);
  EXPECT_EQ(w[0], (PortAccess{0, 0x38F, PortDirection::Out, 1, 0xE5}));
  // The probe at 0x38D fails only at the test write; 0xF8D is tried next.
  EXPECT_EQ(bus().writes(0x38F), 4u);  // unlock, unlock + test value, unlock
  EXPECT_EQ(bus().reads(0x38F), 2u);
}

// Writes reach only the two probe ports, 0x30F and 0xF8F, and a failed search leaves the config as
// it was.
TEST_F(ProgramBoardChipTest, NoChipAnswersMinusOneAfterProbeWritesOnly) {
  BoardChipConfig config{0x30D, 0x220, 0x530, 0x354, 0, 0};
  EXPECT_EQ(Program_Board_Chip(io(), config), kNoChip);
  for (const auto& a : writes()) {
    EXPECT_TRUE(a.port == 0x30F || a.port == 0xF8F) << std::hex << a.port;
  }
  EXPECT_EQ(config.chipId, 0);
  EXPECT_EQ(config.chipConfigPort, 0x30D);
}

// Every traced port is at least 0x100, so an unallocated 0xFFFF neither gets probed nor wraps to a
// low port.
TEST_F(ProgramBoardChipTest, NoAllocatedPortTouchesNoLowPort) {
  BoardChipConfig config{kNoConfigPort, 0x220, 0x530, 0x354, 0, 0};
  EXPECT_EQ(Program_Board_Chip(io(), config), kNoChip);
  for (const auto& a : bus().trace()) EXPECT_GE(a.port, 0x100u) << std::hex << a.port;
}

// A second run on an already programmed chip finds it again and writes the same values, so the
// registers match the first run.
TEST_F(ProgramBoardChipTest, ChipIsFoundAgainWhenAStartIsRetried) {
  for (const auto model : {ChipModel::Chip82C924, ChipModel::Chip82C929}) {
    auto& chip = placeChip(model, 0xF8D);
    BoardChipConfig first{0xF8D, 0x220, 0x530, 0x354, 0, 0};
    ASSERT_EQ(Program_Board_Chip(io(), first), kChipFound);
    const auto programmed = chip.registers();
    BoardChipConfig second{0xF8D, 0x220, 0x530, 0x354, 0, 0};
    ASSERT_EQ(Program_Board_Chip(io(), second), kChipFound);
    EXPECT_EQ(second.chipId, chip.chipId());
    EXPECT_EQ(chip.registers(), programmed);
  }
}

// 0xF8D is probed only with the 929 unlock, so a 924 at 0x32D stays unfound and untouched.
TEST_F(ProgramBoardChipTest, Model924AtAnotherPortIsNotFoundAtF8D) {
  placeChip(ChipModel::Chip82C924, 0x32D);
  BoardChipConfig config{0x30D, 0x220, 0x530, 0x354, 0, 0};
  EXPECT_EQ(Program_Board_Chip(io(), config), kNoChip);
  EXPECT_EQ(chip().registers(), px::hw::powerOnChipRegisters(ChipModel::Chip82C924, 0x530, 0x220, 0x354, 0x330));
}

struct Cfg3Row {
  std::uint8_t chipId;
  Port sbBase;
  std::uint16_t irq;
  std::uint16_t dma;
  std::uint8_t value;
};

// Worked row {0x24, 0x220, 5, 1}: SB bit 0, IRQ 5 code 0x80, DMA 1 code 0x00 and 0x01 give 0x81.
// IRQ 9 is not listed and falls to 0xC0, giving 0xC1. DMA 2 falls to 0x30, giving 0xB1.
TEST(ChipCfg3Values, SbModeCodesByIrqAndChannel) {
  const std::vector<Cfg3Row> rows{
      {0x24, 0x220, 5, 1, 0x81}, {0x29, 0x220, 5, 1, 0x83}, {0x24, 0x220, 7, 1, 0x01},
      {0x24, 0x220, 10, 1, 0x41}, {0x24, 0x220, 9, 1, 0xC1}, {0x24, 0x220, 5, 0, 0x91},
      {0x24, 0x220, 5, 3, 0xA1}, {0x24, 0x220, 5, 2, 0xB1}, {0x24, 0x240, 5, 1, 0x85},
      {0x24, 0, 5, 1, 0x81},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(chipCfg3SbValue(r.chipId, r.sbBase, r.irq, r.dma), r.value)
        << std::hex << int(r.chipId) << " " << r.sbBase << " " << std::dec << r.irq << " " << r.dma;
  }
}

// 0xF0 | SB bit | 0x01, plus 0x02 for the 929 model. Base 0 gives no SB bit, while 0xFFFF gives
// 0x04.
TEST(ChipCfg3Values, WssModeValue) {
  EXPECT_EQ(chipCfg3WssValue(0x24, 0x220), 0xF1);
  EXPECT_EQ(chipCfg3WssValue(0x24, 0x240), 0xF5);
  EXPECT_EQ(chipCfg3WssValue(0x29, 0x220), 0xF3);
  EXPECT_EQ(chipCfg3WssValue(0x29, 0x240), 0xF7);
  EXPECT_EQ(chipCfg3WssValue(0x24, 0), 0xF1);       // an instance without SB
  EXPECT_EQ(chipCfg3WssValue(0x24, 0xFFFF), 0xF5);  // absent base counts as bit 6 set
}

}  // namespace
}  // namespace tarvohw::testing

namespace tarvohw::testing {
namespace {

// Before programming, 0x533 reads 0xFF. After it, the card decodes WSS, the low six bits show the
// AutoSel id 0x04, and the MPU write makes the chip decode IRQ 9.
TEST_F(ProgramBoardChipTest, ProgrammedDefaultCardAnswersWithItsCodec) {
  px::hw::Board card(bus(), px::hw::irqLines());
  EXPECT_EQ(bus().in8(0x533), 0xFF);  // SB mode at power-on
  BoardChipConfig config{0x38D, 0x220, 0x530, 0x354, 0, 0};
  ASSERT_EQ(Program_Board_Chip(io(), config), kChipFound);
  EXPECT_TRUE(card.wssDecoded());
  EXPECT_EQ(bus().in8(0x533) & 0x3F, 0x04);  // the AutoSel id
  ASSERT_EQ(Program_Board_Mpu(io(), 0x330, 9), kChipFound);
  EXPECT_EQ(card.chip()->decode().mpuIrq, 9);
}

}  // namespace
}  // namespace tarvohw::testing
