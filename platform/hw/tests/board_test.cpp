/*
 * Drives a Board through the test bus and checks which ports and interrupt lines each of its
 * functions answers on as the controller chip's registers and the AutoSel block are programmed.
 * The helpers reach the hardware only through bus() port reads and writes, as a driver would. The
 * tests then compare the result with the board's own accessors, such as autoSelAt() and
 * codecIrq(). Each test builds its own Board on the shared bus, so whatever carries over between
 * steps, like the CODEC's registers or a raised IRQ, is what gets inspected.
 */
#include "platform/hw/board.h"

#include "platform/hw/tests/hwtest.h"

#include <functional>
#include <optional>
#include <ostream>
#include <vector>

namespace px::hw {
namespace {

class BoardTest : public HwTest {
 protected:
  // Every register write is preceded by the unlock value at configPort + 2. The register itself is
  // addressed as an offset from the config port, so with the power-on port 0xF8D a register with
  // offset r is written at 0xF8D + r.
  static void writeChipReg(const ControllerChip& chip, ChipReg reg, std::uint8_t value) {
    bus().out8(chip.configPort() + 2u, chip.unlockValue());
    bus().out8(chip.configPort() + static_cast<std::uint32_t>(reg), value);
  }
  // Pulses the SB reset port (base 0x220 + 6), polls bit 7 of 0x22E for at most 10 reads and
  // returns the byte at 0x22A. Where nothing decodes the SB ports that read gives 0xFF instead of
  // SbDsp::kResetAnswer.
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

  // Writing 0x80 to CHIP_CFG1 moves the board from SB to WSS decoding: the AutoSel id appears at
  // 0x533 and the DSP stops answering.
  writeChipReg(*board.chip(), ChipReg::CHIP_CFG1, 0x80);
  EXPECT_TRUE(board.wssDecoded());
  EXPECT_EQ(bus().in8(0x533) & 0x3F, AutoSelBlock::kId);
  // Index 8 goes to 0x534, then data to 0x535; the CODEC's reg(8) must then hold the data byte.
  bus().out8(0x534, 0x08);
  bus().out8(0x535, 0x4B);
  EXPECT_EQ(board.codec().reg(8), 0x4B);
  EXPECT_EQ(resetDsp(), 0xFF);  // the DSP floats in WSS mode

  // Back to SB mode and into WSS again; register 8 is read back through the same index/data pair
  // after the round trip.
  writeChipReg(*board.chip(), ChipReg::CHIP_CFG1, 0x00);
  writeChipReg(*board.chip(), ChipReg::CHIP_CFG1, 0x80);
  bus().out8(0x534, 0x08);
  EXPECT_EQ(bus().in8(0x535), 0x4B);  // the CODEC kept its registers
}

TEST_F(BoardTest, BoardWithoutChipAnswersEverywhere) {
  BoardConfig config;
  // Clearing the optional chip model builds a board with no controller. Both the AutoSel id and
  // the SB DSP then answer at once, and 0xF8F, the unlock port of the default config port 0xF8D,
  // reads as floating.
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
  // With the chip moved to 0x30D, the default port 0xF8D is left unclaimed on the bus.
  EXPECT_FALSE(bus().claimed(0xF8D));
}


// Where each function answers and which line each device reaches, after each step of
// programming the chip and the AutoSel block.
struct Wiring {
  // An empty optional means the function is decoded at no port; -1 in an int field means no line
  // or channel.
  std::optional<Port> autoSel, sb, mpu, control;
  int codecIrq, sbIrq, mpuIrq, codecDma;
  // The defaulted == lets EXPECT_EQ compare a whole snapshot, and operator<< below prints it when
  // two snapshots differ.
  bool operator==(const Wiring&) const = default;
};

// Fields are filled in declaration order, so this list must follow the struct's field order.
Wiring wiringOf(Board& board) {
  return {board.autoSelAt(), board.sbAt(), board.mpuAt(), board.controlAt(),
          board.codecIrq(), board.sbIrq(), board.mpuIrq(), board.codec().dmaChannel()};
}

std::ostream& operator<<(std::ostream& out, const Wiring& w) {
  // Ports print in hex and an empty optional as '-'. std::dec is restored so the IRQ and DMA
  // numbers after it print in decimal.
  const auto port = [&out](const std::optional<Port>& p) { p ? out << std::hex << *p << std::dec : out << "-"; };
  out << "AutoSel ";
  port(w.autoSel);
  out << ", SB ";
  port(w.sb);
  out << ", MPU ";
  port(w.mpu);
  out << ", control ";
  port(w.control);
  return out << ", IRQs " << w.codecIrq << "/" << w.sbIrq << "/" << w.mpuIrq << ", DMA " << w.codecDma;
}

TEST_F(BoardTest, TheBoardFollowsWhatTheChipAndTheAutoSelBlockAreProgrammedFor) {
  BoardConfig config;
  // IRQ 11 is left out of the drivable lines, so the step that picks it expects codecIrq -1 while
  // the DMA channel still changes to 3.
  config.autoSel.drivableIrqs = {7, 9, 10};
  Board board(bus(), irqLines(), config);
  const auto chipWrite = [&board](ChipReg reg, std::uint8_t value) { writeChipReg(*board.chip(), reg, value); };
  struct Step {
    const char* name;
    std::function<void()> program;
    Wiring expected;
  };
  // Steps run in order on one board, each starting from the state the previous one left, so
  // reordering them changes the expected wiring.
  const std::vector<Step> steps{
      {"power-on: SB mode, SB IRQ 5, no MPU IRQ, the AutoSel block unprogrammed", [] {},
       {std::nullopt, 0x220, 0x330, 0x354, -1, 5, -1, -1}},
      {"WSS mode with the AutoSel block at 0x604", [&] { chipWrite(ChipReg::CHIP_CFG1, 0xB1); },
       {0x604, std::nullopt, 0x330, 0x354, -1, -1, -1, -1}},
      {"AutoSel IRQ 9 and DMA 1", [] { bus().out8(0x604, 0x16); }, {0x604, std::nullopt, 0x330, 0x354, 9, -1, -1, 1}},
      {"AutoSel IRQ 11, which the slot cannot drive, and DMA 3", [] { bus().out8(0x604, 0x23); },
       {0x604, std::nullopt, 0x330, 0x354, -1, -1, -1, 3}},
      {"MPU at 0x300 on IRQ 9", [&] { chipWrite(ChipReg::CHIP_CFG6, 0xE7); }, {0x604, std::nullopt, 0x300, 0x354, -1, -1, 9, 3}},
      {"control interface at 0x344", [&] { chipWrite(ChipReg::CHIP_CFG4, 0xF2); },
       {0x604, std::nullopt, 0x300, 0x344, -1, -1, 9, 3}},
      {"SB mode at 0x240 on IRQ 10", [&] {
         chipWrite(ChipReg::CHIP_CFG3, 0x47);
         chipWrite(ChipReg::CHIP_CFG1, 0x31);
       },
       {std::nullopt, 0x240, 0x300, 0x344, -1, 10, 9, 3}},
      {"SB IRQ code 'other' and the MPU without IRQ", [&] {
         chipWrite(ChipReg::CHIP_CFG3, 0xC7);
         chipWrite(ChipReg::CHIP_CFG6, 0x07);
       },
       {std::nullopt, 0x240, 0x330, 0x344, -1, -1, -1, 3}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.program();
    EXPECT_EQ(wiringOf(board), step.expected);
  }
  // The functions answer where they were put, and nowhere else.
  bus().out8(0x246, 1);
  bus().out8(0x246, 0);
  for (int i = 0; i < 10 && !(bus().in8(0x24E) & 0x80); ++i) {
  }
  EXPECT_EQ(bus().in8(0x24A), SbDsp::kResetAnswer) << "the DSP answers at 0x240";
  EXPECT_EQ(bus().in8(0x22E), 0xFF);
  // 0x607 is the AutoSel base 0x604 plus 3, the same offset as the id at 0x533 from 0x530. In SB
  // mode its low six bits float to 0x3F.
  EXPECT_EQ(bus().in8(0x607) & 0x3F, 0x3F) << "the AutoSel block floats in SB mode";
  // The last step left the MPU at 0x330, so 0x331 answers and the old port 0x301 floats.
  EXPECT_NE(bus().in8(0x331), 0xFF) << "the MPU's status answers at 0x330";
  EXPECT_EQ(bus().in8(0x301), 0xFF);
}

TEST_F(BoardTest, ARaisedInterruptMovesWithItsDevice) {
  Board board(bus(), irqLines());
  writeChipReg(*board.chip(), ChipReg::CHIP_CFG6, 0x87);  // MPU 0x330 on IRQ 9
  bus().out8(0x331, 0xFF);                                // reset: the acknowledge raises the IRQ
  EXPECT_TRUE(irqLines().raised(9));
  writeChipReg(*board.chip(), ChipReg::CHIP_CFG6, 0x8F);  // now on IRQ 10
  EXPECT_FALSE(irqLines().raised(9));
  EXPECT_TRUE(irqLines().raised(10));
  writeChipReg(*board.chip(), ChipReg::CHIP_CFG6, 0x0F);  // no IRQ
  EXPECT_FALSE(irqLines().raised(10));
  bus().in8(0x330);  // the acknowledge is read: the device lowers its request
  // With the request lowered by the acknowledge read, routing the MPU back to IRQ 9 raises
  // nothing: the line follows the device's pending request, not the routing alone.
  writeChipReg(*board.chip(), ChipReg::CHIP_CFG6, 0x87);
  EXPECT_FALSE(irqLines().raised(9));
}

TEST_F(BoardTest, AFunctionPutWhereAnotherDeviceSitsAnswersNothing) {
  Board board(bus(), irqLines());
  writeChipReg(*board.chip(), ChipReg::CHIP_CFG1, 0xA1);  // WSS mode, AutoSel at 0xF40
  writeChipReg(*board.chip(), ChipReg::CHIP_CFG4, 0xF2);  // control interface at 0x344
  EXPECT_EQ(board.autoSelAt(), 0xF40);
  EXPECT_EQ(board.controlAt(), 0x344);
  // Eight ports from 0x530 are claimed by a handler that is not the board's; the claim object is
  // kept for the rest of the test.
  const PortClaim other = bus().claimHandler(0x530, 8, PortHandler{}, "another card");
  writeChipReg(*board.chip(), ChipReg::CHIP_CFG1, 0x81);  // AutoSel back to 0x530, taken
  // The AutoSel block ends up decoded at no port: neither at its old 0xF40 nor shared at the taken
  // 0x530.
  EXPECT_EQ(board.autoSelAt(), std::nullopt);
}

}  // namespace
}  // namespace px::hw
