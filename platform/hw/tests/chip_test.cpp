/*
 * Checks a configuration chip that answers at seven ports from a base P, where each register
 * access needs the model's unlock value written to P+2 first, and that access alone spends the
 * unlock. ControllerChip is built on the shared bus with a model, a base and seven power-on
 * register values. Tests then drive it only through port writes and reads, and they check the
 * stored registers, the read-back, the board decode derived from the registers and the write
 * callback. Tests that build one chip per row reset the machine before each row.
 */
#include "platform/hw/chip.h"

#include "platform/hw/tests/hwtest.h"

#include <vector>

namespace px::hw {
namespace {

// The seven power-on register values, indexed by port offset: after an unlock, P reads 0x01
// (CHIP_CFG1) and P+3 reads 0xA2 (CHIP_CFG4). Decoded, these values give SB mode with MPU 0x330
// and no MPU IRQ.
constexpr ChipRegisters kPowerOn{0x01, 0x00, 0x81, 0xA2, 0x00, 0x00, 0x00};

class ChipTest : public HwTest {
 protected:

  // A register access the way every driver does it: the unlock write, then the access.
  static std::uint8_t readReg(const ControllerChip& chip, ChipReg reg) {
    // The ChipReg value doubles as the port offset, so CHIP_CFG4 lands at P+3. A read spends the
    // unlock, so every call writes it again.
    bus().out8(chip.configPort() + 2u, chip.unlockValue());
    return bus().in8(chip.configPort() + static_cast<std::uint32_t>(reg));
  }
  static void writeReg(const ControllerChip& chip, ChipReg reg, std::uint8_t value) {
    // A CHIP_CFG3 write goes to P+2 right after the unlock, and the chip takes it as a register
    // write rather than as a second unlock.
    bus().out8(chip.configPort() + 2u, chip.unlockValue());
    bus().out8(chip.configPort() + static_cast<std::uint32_t>(reg), value);
  }
};

TEST_F(ChipTest, LockedChipReadsFloatingAndIgnoresWrites) {
  ControllerChip chip(bus(), ChipModel::Chip82C929, 0xF8D, kPowerOn);
  // Without an unlock, P to P+6 ignore writes and float to 0xFF on reads, and the stored registers
  // keep their power-on values.
  for (Port p = 0xF8D; p < 0xF8D + 7; ++p) {
    if (p == 0xF8F) continue;  // P+2 is where the unlock goes
    bus().out8(p, 0x5A);
    EXPECT_EQ(bus().in8(p), 0xFF) << std::hex << p;
  }
  EXPECT_EQ(bus().in8(0xF8F), 0xFF);
  EXPECT_EQ(chip.registers(), kPowerOn);
}

// One step of an access sequence: a write (value) or a read (expected value).
struct Step {
  PortDirection direction;
  std::uint32_t offset;  // from P
  std::uint8_t value;
};

struct UnlockCase {
  const char* name;
  std::vector<Step> steps;
  ChipReg reg;
  std::uint8_t storedAfter;
};

TEST_F(ChipTest, UnlockRuleTable) {
  using enum PortDirection;
  // Every sequence ends with the unlock spent or never accepted, and the unlocked() check after
  // each case relies on that. In the twice-unlock case, for example, the second 0xE3 is the
  // CHIP_CFG3 write that spends the first.
  const std::vector<UnlockCase> cases{
      {"write without unlock reaches nothing", {{Out, 1, 0x20}}, ChipReg::CHIP_CFG2, 0x00},
      {"unlock then write", {{Out, 2, 0xE3}, {Out, 1, 0x20}}, ChipReg::CHIP_CFG2, 0x20},
      {"second write needs a new unlock", {{Out, 2, 0xE3}, {Out, 1, 0x20}, {Out, 1, 0x33}}, ChipReg::CHIP_CFG2, 0x20},
      {"unlock then read, then a read without unlock",
       {{Out, 2, 0xE3}, {In, 3, 0xA2}, {In, 3, 0xFF}}, ChipReg::CHIP_CFG4, 0xA2},
      {"a read consumes the unlock", {{Out, 2, 0xE3}, {In, 0, 0x01}, {Out, 0, 0x80}}, ChipReg::CHIP_CFG1, 0x01},
      {"the other model's unlock is ignored", {{Out, 2, 0xE5}, {Out, 4, 0x8F}, {In, 2, 0xFF}}, ChipReg::CHIP_CFG5, 0x00},
      {"unlock twice writes CHIP_CFG3 with the unlock value", {{Out, 2, 0xE3}, {Out, 2, 0xE3}}, ChipReg::CHIP_CFG3, 0xE3},
      {"CHIP_CFG3 written through its own port", {{Out, 2, 0xE3}, {Out, 2, 0xF3}, {In, 2, 0xFF}}, ChipReg::CHIP_CFG3, 0xF3},
      {"the unlock applies to any of the seven ports",
       {{Out, 2, 0xE3}, {Out, 6, 0x01}, {Out, 2, 0xE3}, {In, 6, 0x01}}, ChipReg::CHIP_CFG7, 0x01},
  };
  for (const auto& c : cases) {
    machine().reset(machine().config());
    ControllerChip chip(bus(), ChipModel::Chip82C929, 0xF8D, kPowerOn);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      if (s.direction == Out) {
        bus().out8(0xF8D + s.offset, s.value);
      } else {
        EXPECT_EQ(bus().in8(0xF8D + s.offset), s.value) << c.name << ", step " << i;
      }
    }
    // This is asked on the chip object rather than through the ports, so it shows what the writes
    // changed even where a port read floats.
    EXPECT_EQ(chip.stored(c.reg), c.storedAfter) << c.name;
    // Checked after every case, whether the unlock was spent by a read, spent by a write or
    // refused.
    EXPECT_FALSE(chip.unlocked()) << c.name;
  }
}

// Accesses outside the chip's seven ports leave the unlock armed: the read of 0x388 between the
// unlock at 0x30F and the write to 0x30E (P+1) does not stop 0x21 from reaching CHIP_CFG2.
TEST_F(ChipTest, AccessesToOtherPortsLeaveAnUnlockArmed) {
  ControllerChip chip(bus(), ChipModel::Chip82C924, 0x30D, kPowerOn);
  bus().out8(0x30F, CHIP_UNLOCK_924);
  bus().in8(0x388);  // a bus-delay read elsewhere
  bus().out8(0x30E, 0x21);  // CHIP_CFG2
  EXPECT_EQ(chip.stored(ChipReg::CHIP_CFG2), 0x21);
}

TEST_F(ChipTest, BothModelsAnswerOnlyTheirOwnUnlockAtTheirPort) {
  struct Row {
    ChipModel model;
    Port port;
    std::uint8_t id;
    std::uint8_t unlock;
    std::uint8_t foreignUnlock;
  };
  // Each row checks the model's id and unlock value. The other model's unlock leaves P+3 floating,
  // while the model's own unlock exposes CHIP_CFG4's power-on 0xA2. The 924 is tried at two bases.
  for (const Row& row : {Row{ChipModel::Chip82C929, 0xF8D, 0x29, 0xE3, 0xE5},
                         Row{ChipModel::Chip82C924, 0xF8D, 0x24, 0xE5, 0xE3},
                         Row{ChipModel::Chip82C924, 0x38D, 0x24, 0xE5, 0xE3}}) {
    machine().reset(machine().config());
    ControllerChip chip(bus(), row.model, row.port, kPowerOn);
    EXPECT_EQ(chip.chipId(), row.id);
    EXPECT_EQ(chip.unlockValue(), row.unlock);
    bus().out8(row.port + 2u, row.foreignUnlock);
    EXPECT_EQ(bus().in8(row.port + 3u), 0xFF);
    bus().out8(row.port + 2u, row.unlock);
    EXPECT_EQ(bus().in8(row.port + 3u), 0xA2);
    EXPECT_EQ(bus().in8(row.port + 7u), 0xFF) << "the chip has seven ports";
  }
}

TEST_F(ChipTest, ChipCfg3ReadBackByModelAndMode) {
  struct Row {
    ChipModel model;
    std::uint8_t cfg1;
    std::uint8_t written;
    std::uint8_t read;
  };
  // CHIP_CFG3 reads back differently from what is stored, depending on the model and on CFG1. A
  // 924 with CFG1 0x81 reads 0xF7 after 0xF4 is written, a 924 with CFG1 0x01 reads 0x83 after
  // 0x81, and a 929 with CFG1 0x81 reads 0xF6 after 0xF7. In every row, stored() still returns the
  // value that was written.
  const std::vector<Row> rows{
      {ChipModel::Chip82C929, 0x01, 0xF0, 0xF2}, {ChipModel::Chip82C929, 0x81, 0xF3, 0xF2},
      {ChipModel::Chip82C929, 0x81, 0xF7, 0xF6}, {ChipModel::Chip82C924, 0x01, 0xF0, 0xF2},
      {ChipModel::Chip82C924, 0x01, 0x81, 0x83}, {ChipModel::Chip82C924, 0x81, 0xF0, 0xF3},
      {ChipModel::Chip82C924, 0x81, 0xF4, 0xF7}, {ChipModel::Chip82C924, 0x80, 0x00, 0x03},
  };
  for (const Row& row : rows) {
    machine().reset(machine().config());
    ControllerChip chip(bus(), row.model, 0xF8D, kPowerOn);
    writeReg(chip, ChipReg::CHIP_CFG1, row.cfg1);
    writeReg(chip, ChipReg::CHIP_CFG3, row.written);
    EXPECT_EQ(readReg(chip, ChipReg::CHIP_CFG3), row.read) << int(row.written);
    EXPECT_EQ(chip.stored(ChipReg::CHIP_CFG3), row.written);
  }
}

// The read-back lets every probe succeed: a driver's 0x24 probe (bits 1-0 of 10 or 11, then
// T OR 2 or T OR 3) retried after programming WSS mode, and the MPU probe, which needs 11.
TEST_F(ChipTest, A924ChipIsFoundAgainAfterItWasProgrammedForWss) {
  ControllerChip chip(bus(), ChipModel::Chip82C924, 0x30D, kPowerOn);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // On the first attempt CFG3 holds 0x81 and CFG1 0x01, so the 924 reads 0x83 (bits 1-0 are 3).
    // On the second, CFG1 is 0x81 and 0xF1 is stored, which reads 0xF3.
    EXPECT_GE(readReg(chip, ChipReg::CHIP_CFG3) & 0x03, 2) << attempt;
    writeReg(chip, ChipReg::CHIP_CFG3, 0xF0);
    const std::uint8_t value = readReg(chip, ChipReg::CHIP_CFG3);
    EXPECT_TRUE(value == 0xF2 || value == 0xF3) << attempt;
    writeReg(chip, ChipReg::CHIP_CFG1, static_cast<std::uint8_t>(readReg(chip, ChipReg::CHIP_CFG1) | 0x80));
    writeReg(chip, ChipReg::CHIP_CFG3, 0xF1);
  }
  EXPECT_EQ(readReg(chip, ChipReg::CHIP_CFG3) & 0x03, 0x03);  // what the MPU probe looks for
}

TEST_F(ChipTest, DosInitialiserProbeTellsTheModelsApart) {
  // Probe of one (P, U): P+2 reads 0xFF; after writing U it reads neither U nor 0xFF.
  auto probe = [](Port p, std::uint8_t u) {
    if (bus().in8(p + 2u) != 0xFF) return false;
    bus().out8(p + 2u, u);
    const std::uint8_t value = bus().in8(p + 2u);
    // With the right unlock, P+2 then reads CHIP_CFG3's read-back, which is neither U nor 0xFF. A
    // foreign unlock leaves P+2 floating, and an empty base floats throughout.
    return value != u && value != 0xFF;
  };
  {
    // The 929 lives only inside this block, so it and the 924 are never built at 0xF8D at the same
    // time.
    ControllerChip chip(bus(), ChipModel::Chip82C929, 0xF8D, kPowerOn);
    EXPECT_FALSE(probe(0xF8D, CHIP_UNLOCK_924));
    EXPECT_TRUE(probe(0xF8D, CHIP_UNLOCK_929));
  }
  ControllerChip chip(bus(), ChipModel::Chip82C924, 0xF8D, kPowerOn);
  EXPECT_TRUE(probe(0xF8D, CHIP_UNLOCK_924));
  EXPECT_FALSE(probe(0xF6D, CHIP_UNLOCK_924));  // nothing there
}

TEST_F(ChipTest, RegisterValuesDecideWhichFunctionsAnswerWhere) {
  struct Row {
    ChipRegisters regs;
    BoardDecode expected;
  };
  // BoardDecode fields in order: mode, AutoSel base, SB base, control port, MPU base, MPU IRQ, SB
  // IRQ, SB DMA. A nullopt marks a setting the comments call disabled or "other".
  const std::vector<Row> rows{
      // SB mode at power-on: SB IRQ 5 (0x80), DMA 1 (0x00); MPU 0x330 without IRQ.
      {{0x01, 0x00, 0x81, 0xA2, 0x00, 0x00, 0x00},
       {BoardMode::SB, 0x530, 0x220, 0x354, 0x330, std::nullopt, 5, 1}},
      // WSS mode, AutoSel 0x604, SB 0x240, control 0x344, MPU 0x300 with IRQ 9 (0xE7).
      {{0xB0, 0x20, 0xF5, 0xE2, 0x8F, 0xE7, 0x01},
       {BoardMode::WSS, 0x604, 0x240, 0x344, 0x300, 9, std::nullopt, std::nullopt}},
      // AutoSel 0xE80, MPU 0x330 IRQ 7 (0x9F); SB mode IRQ 7 DMA 0.
      {{0x10, 0x00, 0x13, 0xB2, 0x00, 0x9F, 0x00},
       {BoardMode::SB, 0xE80, 0x220, 0x354, 0x330, 7, 7, 0}},
      // AutoSel "other" (0xF40), MPU 0x310 IRQ 11 (0x47: no IRQ enable); SB other IRQ, DMA 3.
      {{0x20, 0x00, 0xE1, 0xA2, 0x00, 0x47, 0x00},
       {BoardMode::SB, 0xF40, 0x220, 0x354, 0x310, std::nullopt, std::nullopt, 3}},
      // SB IRQ 10, DMA other.
      {{0x00, 0x00, 0x71, 0xA2, 0x00, 0x00, 0x00},
       {BoardMode::SB, 0x530, 0x220, 0x354, 0x330, std::nullopt, 10, std::nullopt}},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(decodeChipRegisters(rows[i].regs), rows[i].expected) << "row " << i;
  }
  const BoardDecode wss = decodeChipRegisters(rows[1].regs);
  EXPECT_TRUE(wss.codecDecoded());
  EXPECT_FALSE(wss.sbDecoded());
}

TEST_F(ChipTest, PowerOnValuesMatchTheBoardLayout) {
  for (ChipModel model : {ChipModel::Chip82C929, ChipModel::Chip82C924}) {
    for (Port autoSel : {0x530, 0x604, 0xE80, 0xF40}) {
      // The arguments after the model are the AutoSel, SB, control and MPU bases. Decoding the
      // result gives each base back in SB mode, for both models and all four AutoSel choices.
      const ChipRegisters r = powerOnChipRegisters(model, autoSel, 0x240, 0x344, 0x320);
      const BoardDecode d = decodeChipRegisters(r);
      EXPECT_EQ(d.mode, BoardMode::SB);
      EXPECT_EQ(d.autoSelBase, autoSel);
      EXPECT_EQ(d.sbBase, 0x240);
      EXPECT_EQ(d.controlPort, 0x344);
      EXPECT_EQ(d.mpuBase, 0x320);
      EXPECT_EQ(r[0] & 0x01, 0x01);
    }
  }
  EXPECT_EQ(powerOnChipRegisters(ChipModel::Chip82C929, 0x530, 0x220, 0x354, 0x330)[3], 0xB2);
}

TEST_F(ChipTest, EveryRegisterWriteIsAnnounced) {
  ControllerChip chip(bus(), ChipModel::Chip82C929, 0xF8D, kPowerOn);
  int writes = 0;
  // The callback counts only accepted register writes. Here that is the CFG1 write; the unlock
  // writes, the read and the locked write to P add nothing.
  chip.setOnRegisterWrite([&] { ++writes; });
  writeReg(chip, ChipReg::CHIP_CFG1, 0x81);
  readReg(chip, ChipReg::CHIP_CFG1);
  bus().out8(0xF8D, 0x01);  // locked: not a register write
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(chip.decode().mode, BoardMode::WSS);
}

}  // namespace
}  // namespace px::hw
