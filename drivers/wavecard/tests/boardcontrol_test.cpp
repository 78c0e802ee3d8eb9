/*
 * Checks the board-control routines against a simulated card: the six-byte start-up exchange on
 * the control interface and its time-outs, the switch between WSS and SB modes through the chip at
 * 0xF8D, and the SB DSP's reset, read and write. Each test places a fresh board. It then judges
 * the routine by the exact port writes in the trace or by the bus's per-port read and write
 * counters. Faults injected into a device show how many polls a routine spends before it gives up.
 */
#include "drivers/wavecard/boardcontrol.h"

#include "drivers/tarvohw/boardchip.h"
#include "drivers/wavecard/tests/cardtest.h"

#include <vector>

namespace wavecard::testing {
namespace {

using px::hw::ChipReg;

constexpr Port kControl = 0x354;
constexpr Port kSb = 0x220;
constexpr Port kChipPort = 0xF8D;
// In the expected traces, every access to the chip port comes after unlock writes of 0xE5 to this
// port.
constexpr std::uint32_t kUnlockPort = kChipPort + 2;

class ControlInterfaceTest : public CardTest {
 protected:
  void SetUp() override {
    CardTest::SetUp();
    bus().setTracing(false);  // the delays are thousands of reads
  }
};

TEST_F(ControlInterfaceTest, StartUpExchangeSendsItsSixBytesWithDelaysBetween) {
  auto& board = placeBoard();
  // Three answers are queued, one for each answer read the exchange makes.
  board.control().queueAnswer(0x11);
  board.control().queueAnswer(0x22);
  board.control().queueAnswer(0x33);
  bus().resetCounters();
  Ctl_Init(io(), kControl);
  EXPECT_EQ(board.control().bytesReceived(), (std::vector<std::uint8_t>{0xFF, 0xD2, 0x00, 0xF1, 0xF2, 0xF2}));
  EXPECT_EQ(bus().reads(kControl + 1), 3u) << "one answer read after F1 and after each F2";
  // The exchange contains four runs of kCtlDelayReads reads of the delay port.
  EXPECT_EQ(bus().reads(kCtlDelayPort), 4u * kCtlDelayReads);
}

TEST_F(ControlInterfaceTest, BusyInterfaceStopsTheExchangeAtTheFirstTimeOut) {
  struct Row {
    const char* name;
    std::uint32_t stuckAfter;
    std::vector<std::uint8_t> received;
  };
  const std::vector<Row> rows{
      {"busy from the start", 0, {}},
      {"busy after the second byte", 2, {0xFF, 0xD2}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    px::hw::BoardConfig config;
    // With stuckAfterWrites at 2, the interface accepts FF and D2 and then stays busy.
    config.control.stuckAfterWrites = row.stuckAfter;
    auto& board = placeBoard(config);
    board.control().setFault(px::hw::DeviceFault::stuck());
    bus().resetCounters();
    Ctl_Init(io(), kControl);
    EXPECT_EQ(board.control().bytesReceived(), row.received);
    // The status port is read once for each byte that went through, plus kCtlPolls times for the
    // wait that times out. For the second row that is 2 + kCtlPolls.
    EXPECT_EQ(bus().reads(kControl + 2), static_cast<std::uint64_t>(row.received.size()) + kCtlPolls);
    // Neither row gets as far as a delay.
    EXPECT_EQ(bus().reads(kCtlDelayPort), 0u);
  }
}

TEST_F(ControlInterfaceTest, SingleBytesAnswerZeroOnATimeOut) {
  auto& board = placeBoard();
  board.control().queueAnswer(0x5A);
  EXPECT_EQ(Ctl_WriteByte(io(), kControl, 0x12), 1);
  EXPECT_EQ(Ctl_ReadByte(io(), kControl), 0x5A);
  board.control().setFault(px::hw::DeviceFault::stuck());
  EXPECT_EQ(Ctl_WriteByte(io(), kControl, 0x34), 0);
  // A timed-out read gives 0, the same value a real byte of 0 would give.
  EXPECT_EQ(Ctl_ReadByte(io(), kControl), 0);
  // The write that timed out never reached the interface.
  EXPECT_EQ(board.control().bytesReceived(), (std::vector<std::uint8_t>{0x12}));
}

class ModeSwitchTest : public CardTest {
 protected:
  // A 0x24 chip at 0xF8D programmed for WSS mode, as the card's start leaves it.
  px::hw::Board& startBoard() {
    px::hw::BoardConfig config;
    config.chip = px::hw::ChipModel::Chip82C924;
    config.chipPort = kChipPort;
    auto& board = placeBoard(config);
    // The chip must be found and programmed. Clearing the trace afterwards leaves only the
    // switch's own accesses to compare.
    tarvohw::BoardChipConfig chip{kChipPort, kSb, 0x530, kControl, 0, 0};
    EXPECT_EQ(tarvohw::Program_Board_Chip(io(), chip), tarvohw::kChipFound);
    bus().clearTrace();
    return board;
  }
  // 0xE5 is the value the expected traces write to the unlock port. The argument is the SB DMA
  // channel that the switch codes into CFG3.
  static BoardTarget target(std::uint8_t sbDmaChannel) {
    return BoardTarget{io(), 0x534, kChipPort, 0xE5, 0x24, kSb, 5, sbDmaChannel};
  }
};

TEST_F(ModeSwitchTest, SwitchToSbModeWritesTheChipTheRawResetTableAndWakesTheDsp) {
  auto& board = startBoard();
  const std::uint8_t cfg1 = board.chip()->stored(ChipReg::CHIP_CFG1);
  // In WSS mode CFG1 has bit 7 set. The switch first writes CFG1 back unchanged and later writes
  // it with that bit cleared.
  ASSERT_EQ(cfg1 & 0x80, 0x80);
  std::uint8_t mode = kBoardModeWss;

  Switch_To_SB_Mode(target(1), mode);

  // Order: unlock and CFG1, then CODEC registers 0 to 11 by plain index and data writes, an
  // unlock-port write of 0x81, unlock and CFG1 with bit 7 cleared, a DSP reset pulse on base+6,
  // and finally 0x40 then 0x01 to base+0xC, which leaves the DSP time constant at 1.
  const std::vector<PortWrite> expected{
      {kUnlockPort, 0xE5}, {kUnlockPort, 0xE5}, {kChipPort, cfg1},
      {0x534, 0}, {0x535, 0x88}, {0x534, 1}, {0x535, 0x88}, {0x534, 2}, {0x535, 0x00}, {0x534, 3}, {0x535, 0x00},
      {0x534, 4}, {0x535, 0x00}, {0x534, 5}, {0x535, 0x00}, {0x534, 6}, {0x535, 0x8D}, {0x534, 7}, {0x535, 0x8D},
      {0x534, 8}, {0x535, 0x03}, {0x534, 9}, {0x535, 0x00}, {0x534, 10}, {0x535, 0x02}, {0x534, 11}, {0x535, 0x00},
      {kUnlockPort, 0xE5}, {kUnlockPort, 0x81},
      {kUnlockPort, 0xE5}, {kUnlockPort, 0xE5}, {kChipPort, static_cast<std::uint8_t>(cfg1 & 0x7F)},
      {kSb + 6, 1}, {kSb + 6, 0}, {kSb + 0xC, 0x40}, {kSb + 0xC, 0x01},
  };
  std::vector<PortWrite> writes;
  for (const auto& a : bus().trace()) {
    if (a.direction == PortDirection::Out) writes.push_back({a.port, static_cast<std::uint8_t>(a.value)});
  }
  EXPECT_EQ(writes, expected);
  EXPECT_EQ(mode, kBoardModeSb);
  EXPECT_TRUE(board.sbDecoded());
  EXPECT_EQ(board.sb().resets(), 1u);
  EXPECT_EQ(board.sb().timeConstant(), 1);
  EXPECT_EQ(board.codec().reg(10), 0x02) << "the reset table reached the CODEC before the switch";

  bus().clearTrace();
  // mode is now kBoardModeSb, so the second call returns without any port access.
  Switch_To_SB_Mode(target(1), mode);
  EXPECT_TRUE(bus().trace().empty()) << "a second switch does nothing";
}

TEST_F(ModeSwitchTest, SbModeDmaCodeFollowsTheSbChannel) {
  struct Row {
    std::uint8_t sbChannel;
    std::uint8_t cfg3;
  };
  // DMA (1, 0): the SB channel is the capture channel 0, code 0x10, the channel BLASTER's D0 names.
  for (const Row& row : {Row{1, 0x81}, Row{0, 0x91}, Row{3, 0xA1}}) {
    SCOPED_TRACE(int(row.sbChannel));
    auto& board = startBoard();
    std::uint8_t mode = kBoardModeWss;
    // Only the stored CFG3 and the decoded channel matter here, so the trace stays off for the
    // switch.
    bus().setTracing(false);
    Switch_To_SB_Mode(target(row.sbChannel), mode);
    EXPECT_EQ(board.chip()->stored(ChipReg::CHIP_CFG3), row.cfg3);
    EXPECT_EQ(board.chip()->decode().sbDma, row.sbChannel);
    bus().setTracing(true);
  }
}

TEST_F(ModeSwitchTest, SwitchBackToWssModeAndGuardsOfBothSwitches) {
  auto& board = startBoard();
  std::uint8_t mode = kBoardModeWss;
  // mode still says WSS, so this switch is refused before any port access.
  Switch_To_WSS_Mode(target(1), mode);
  EXPECT_TRUE(bus().trace().empty()) << "already in WSS mode: nothing touches the chip";

  bus().setTracing(false);
  Switch_To_SB_Mode(target(1), mode);
  bus().setTracing(true);
  Switch_To_WSS_Mode(target(1), mode);
  EXPECT_EQ(mode, kBoardModeWss);
  // Back in WSS mode, CFG3 holds 0xF1 and CFG1 has bit 7 set again.
  EXPECT_EQ(board.chip()->stored(ChipReg::CHIP_CFG3), 0xF1);
  EXPECT_EQ(board.chip()->stored(ChipReg::CHIP_CFG1) & 0x80, 0x80);
  EXPECT_TRUE(board.wssDecoded());
  EXPECT_EQ(writesTo(kChipPort, 7).size(), 5u) << "unlock and CFG1 read, unlock and CFG1, unlock and CFG3";
}

class DspTest : public CardTest {
 protected:
  void SetUp() override {
    CardTest::SetUp();
    bus().setTracing(false);
    px::hw::BoardConfig config;
    placeBoard(config);
  }
};

TEST_F(DspTest, ResetReadsTheAnswerAndDeadDspEndsAfterBoundedPolls) {
  // A live DSP answers the reset, and the board counts exactly one reset.
  EXPECT_TRUE(SB_DSP_Reset(io(), kSb));
  EXPECT_EQ(board().sb().resets(), 1u);

  board().sb().setFault(px::hw::DeviceFault::dead());
  bus().resetCounters();
  EXPECT_FALSE(SB_DSP_Read(io(), kSb).has_value());
  // A dead DSP's status port base+0xE is polled exactly kDspPolls times, and the data port
  // base+0xA is never read.
  EXPECT_EQ(bus().reads(kSb + 0xE), kDspPolls);
  EXPECT_EQ(bus().reads(kSb + 0xA), 0u);

  board().sb().setFault(px::hw::DeviceFault::stuck());
  bus().resetCounters();
  EXPECT_FALSE(SB_DSP_Write(io(), kSb, 0xD1));
  // A stuck DSP's write status on base+0xC is polled kDspPolls times, and the byte is never
  // written.
  EXPECT_EQ(bus().reads(kSb + 0xC), kDspPolls);
  EXPECT_EQ(bus().writes(kSb + 0xC), 0u);
}

}  // namespace
}  // namespace wavecard::testing
