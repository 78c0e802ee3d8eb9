/*
 * Tests of the chipinit DOS program against a simulated controller chip. Each test places one chip
 * model at a configuration port, with a chosen CHIP_CFG1 power-on value, and runs chipinitMain in
 * a fresh DOS session. It then checks the bus trace, the event log or the chip's stored registers.
 * Register writes are recovered from the trace by pairing each unlock write to P+2 with the write
 * that follows it. On the 924 model only CHIP_CFG1 is written back, with bit 0 cleared. On the 929
 * model three settings come first, and an empty board sees only probe unlocks.
 */
#include "drivers/chipinit/chipinit.h"

#include "drivers/tarvohw/tests/chiptest.h"
#include "platform/core/eventlog.h"

#include <vector>

namespace chipinit {
namespace {

using px::hw::ChipModel;
using px::hw::ChipReg;
using px::hw::PortAccess;
using px::hw::PortDirection;

class ChipinitTest : public tarvohw::testing::ChipBoardTest {
 protected:
  // Only register 0 (CHIP_CFG1) of the power-on values is replaced. The default 0x01 has bit 0
  // set, so a run that clears bit 0 turns it into 0x00.
  px::hw::ControllerChip& placeChip(ChipModel model, Port port, std::uint8_t cfg1 = 0x01) {
    auto regs = px::hw::powerOnChipRegisters(model, 0x530, 0x220, 0x354, 0x330);
    regs[0] = cfg1;
    return ChipBoardTest::placeChip(model, port, regs);
  }

  // Each call builds a new DosSession and returns the program's exit code.
  static int run() {
    px::dos::DosSession session;
    return px::dos::runDosProgram(session, &chipinitMain);
  }

  // The unlock value picks whose register accesses count: 0xE5 for the 924 model, 0xE3 for the
  // 929.
  static std::vector<std::pair<std::uint32_t, std::uint8_t>> registerWrites(Port p, std::uint8_t unlock) {
    return registerAccesses(p, unlock);
  }
};

// With 0x81 in CHIP_CFG1, only bit 0 drops, giving 0x80. The single write (register 0, 0x80) also
// shows that no other register is touched.
TEST_F(ChipinitTest, Model924AtF8DOnlyClearsCfg1Bit0) {
  auto& chip = placeChip(ChipModel::Chip82C924, 0xF8D, 0x81);
  const auto before = chip.registers();
  EXPECT_EQ(run(), 0);
  auto expected = before;
  expected[0] = 0x80;
  EXPECT_EQ(chip.registers(), expected);
  EXPECT_EQ(registerWrites(0xF8D, 0xE5), (std::vector<std::pair<std::uint32_t, std::uint8_t>>{{0, 0x80}}));
}

// CHIP_CFG1 0x21 ends as 0x20, after CHIP_CFG2 0x03, CHIP_CFG3 0x02 and CHIP_CFG4 0xA2, all under
// the 929 unlock 0xE3.
TEST_F(ChipinitTest, Model929GetsItsThreeSettingsThenCfg1) {
  auto& chip = placeChip(ChipModel::Chip82C929, 0xF8D, 0x21);
  EXPECT_EQ(run(), 0);
  const std::vector<std::pair<std::uint32_t, std::uint8_t>> expected{{1, 0x03}, {2, 0x02}, {3, 0xA2}, {0, 0x20}};
  EXPECT_EQ(registerWrites(0xF8D, 0xE3), expected);
  EXPECT_EQ(chip.stored(ChipReg::CHIP_CFG2), 0x03);
  EXPECT_EQ(chip.stored(ChipReg::CHIP_CFG3), 0x02);
  EXPECT_EQ(chip.stored(ChipReg::CHIP_CFG4), 0xA2);
  EXPECT_EQ(chip.stored(ChipReg::CHIP_CFG1), 0x20);
  // The first pair (0xE5) does not answer on this model.
  EXPECT_EQ(bus().trace()[1], (PortAccess{0, 0xF8F, PortDirection::Out, 1, 0xE5}));
}

// Each pass clears the trace and replaces the chip, so only one chip is on the bus. CHIP_CFG1 goes
// from 0x11 to 0x10: bit 4 survives and exactly one register write is made.
TEST_F(ChipinitTest, Model924IsFoundAtEveryPortOfTheSearch) {
  for (Port port : {0xF0D, 0xF2D, 0xF4D, 0xF6D, 0x30D, 0x32D, 0x34D, 0x36D, 0x38D, 0x3AD}) {
    SCOPED_TRACE(port);
    bus().clearTrace();
    auto& chip = placeChip(ChipModel::Chip82C924, static_cast<Port>(port), 0x11);
    const auto before = chip.registers();
    run();
    auto expected = before;
    expected[0] = 0x10;
    EXPECT_EQ(chip.registers(), expected);
    EXPECT_EQ(registerWrites(static_cast<Port>(port), 0xE5).size(), 1u);
  }
}

// The write-back happens even when bit 0 is already clear: 0x90 is written once, unchanged.
TEST_F(ChipinitTest, Cfg1WithBit0ClearIsWrittenBackUnchanged) {
  auto& chip = placeChip(ChipModel::Chip82C924, 0xF8D, 0x90);
  run();
  EXPECT_EQ(registerWrites(0xF8D, 0xE5), (std::vector<std::pair<std::uint32_t, std::uint8_t>>{{0, 0x90}}));
  EXPECT_EQ(chip.stored(ChipReg::CHIP_CFG1), 0x90);
}

// With no chip, each out access must be an unlock value and must go to configPort + 2 of a search
// pair, once per pair, in search order. For example, a pair at 0xF8D gets its unlock at 0xF8F.
TEST_F(ChipinitTest, EmptyBoardEndsAfterTheSearchWithOnlyProbeUnlocks) {
  EXPECT_EQ(run(), 0);
  std::vector<std::uint32_t> unlockPorts;
  for (const auto& a : bus().trace()) {
    if (a.direction != PortDirection::Out) continue;
    EXPECT_TRUE(a.value == 0xE5 || a.value == 0xE3);
    unlockPorts.push_back(a.port);
  }
  std::vector<std::uint32_t> expected;
  for (const auto& pair : kSearchOrder) expected.push_back(pair.configPort + 2u);
  EXPECT_EQ(unlockPorts, expected);
}

// The bus keeps its read and write counts with tracing off, while the trace stays empty.
TEST_F(ChipinitTest, EmptyBoardCostsTwoReadsAndOneWritePerPairInCountingMode) {
  bus().setTracing(false);
  run();
  EXPECT_EQ(bus().totalReads(), 2u * kSearchOrder.size());
  EXPECT_EQ(bus().totalWrites(), kSearchOrder.size());
  EXPECT_TRUE(bus().trace().empty());
}

TEST_F(ChipinitTest, SomethingOtherAtAProbePortFailsThatPair) {
  // A device at 0xF8D..0xF8F that does not float: the first pairs fail at their first read.
  struct Latch {
    std::uint8_t readPort(px::hw::Port) { return 0x00; }
    void writePort(px::hw::Port, std::uint8_t) {}
  } latch;
  // The latch answers 0x00 at 0xF8D..0xF8F for as long as the claim is held.
  auto claim = bus().claim(0xF8D, 3, latch, "latch");
  // The chip sits further along the search. CHIP_CFG1 dropping from 0x01 to 0x00 shows it was
  // still found, and no write reached 0xF8F.
  auto& chip = placeChip(ChipModel::Chip82C924, 0x30D, 0x01);
  run();
  EXPECT_EQ(chip.stored(ChipReg::CHIP_CFG1), 0x00);
  EXPECT_EQ(bus().writes(0xF8F), 0u);
}

// The event log holds exactly one read and one write of 0xF8D (CHIP_CFG1 at P+0). Their time
// stamps must lie at least kCfg1WaitMs apart.
TEST_F(ChipinitTest, Cfg1IsWrittenAtLeastATenthOfASecondAfterItIsRead) {
  placeChip(ChipModel::Chip82C924, 0xF8D, 0x01);
  run();
  std::vector<px::LogEntry> cfg1;
  for (const auto& e : px::eventLog().ofKind("port")) {
    if (e["port"] == "0xF8D") cfg1.push_back(e);  // CHIP_CFG1
  }
  ASSERT_EQ(cfg1.size(), 2u);
  EXPECT_EQ(cfg1[0]["direction"], "in");
  EXPECT_EQ(cfg1[1]["direction"], "out");
  EXPECT_GE(cfg1[1].time_ms - cfg1[0].time_ms, kCfg1WaitMs);
}

}  // namespace
}  // namespace chipinit
