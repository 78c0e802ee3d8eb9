/*
 * Exercises the card's detection checks. They cover whether a CODEC answers with a stable, known
 * version, whether the AutoSel block is present and which IRQ and DMA choices it accepts, the byte
 * that programs it, whether an OPL3 answers, and the CODEC class read from the version register.
 * Most tests place a simulated board powered up in WSS mode so the AutoSel block and the CODEC
 * answer. The CODEC-validity test instead claims the CODEC ports for a ScriptedCodec that feeds
 * exact version reads. Results are checked through return values, device state and the traced
 * writes.
 */
#include "drivers/wavecard/checks.h"

#include "drivers/wavecard/tests/cardtest.h"
#include "platform/vmm/interrupts.h"

#include <deque>
#include <vector>

namespace wavecard::testing {
namespace {

constexpr Port kAutoSel = 0x530;
constexpr Port kCodec = 0x534;
constexpr Port kOpl3 = 0x388;

// A CODEC whose register 12 answers a scripted series of reads (the last one repeats).
struct ScriptedCodec {
  // Starts at 0x02 so a test can see whether the check puts the index back.
  std::uint8_t index = 0x02;
  bool initialising = false;
  std::deque<std::uint8_t> versionReads;
  std::uint8_t readPort(Port port) {
    // Index-port reads echo the last index written, with bit 7 set while the CODEC is
    // initialising.
    if (port == kCodec) return static_cast<std::uint8_t>(index | (initialising ? 0x80 : 0));
    // Only register 12 answers data reads. The mask drops the upper index bits, so an index
    // written with those bits set still selects 12.
    if (port == kCodec + 1 && (index & 0x1F) == 12) {
      const std::uint8_t v = versionReads.front();
      if (versionReads.size() > 1) versionReads.pop_front();
      return v;
    }
    return 0;
  }
  void writePort(Port port, std::uint8_t value) {
    // Only index writes are kept. Data writes are ignored here and appear only in the bus trace.
    if (port == kCodec) index = value;
  }
};

class HardwareCheckTest : public CardTest {};

TEST_F(HardwareCheckTest, CodecIsValidOnlyForAStableKnownVersion) {
  struct Row {
    const char* name;
    std::vector<std::uint8_t> reads;
    bool initialising;
    bool present;
    std::vector<PortWrite> writes;
  };
  const std::vector<Row> rows{
      {"0x09", {0x09}, false, true, {{kCodec, 12}, {kCodec + 1, 0}, {kCodec + 1, 0}}},
      {"0x0A", {0x0A}, false, true, {{kCodec, 12}, {kCodec + 1, 0}, {kCodec + 1, 0}}},
      {"0x81", {0x81}, false, true, {{kCodec, 12}, {kCodec + 1, 0}, {kCodec + 1, 0}}},
      {"0x8A", {0x8A}, false, true, {{kCodec, 12}, {kCodec + 1, 0}, {kCodec + 1, 0}}},
      {"0xCA then 0x8A", {0xCA, 0x8A}, false, true, {{kCodec, 12}, {kCodec + 1, 0}, {kCodec + 1, 0}}},
      {"0xCA twice: the second read is compared unmasked",
       {0xCA, 0xCA},
       false,
       false,
       {{kCodec, 12}, {kCodec + 1, 0}, {kCodec + 1, 0}, {kCodec + 1, 0x8A}, {kCodec, 0x02}}},
      {"0x55", {0x55}, false, false, {{kCodec, 12}, {kCodec + 1, 0}, {kCodec, 0x02}}},
      {"initialising", {0x0A}, true, false, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ScriptedCodec codec;
    codec.initialising = row.initialising;
    codec.versionReads.assign(row.reads.begin(), row.reads.end());
    // The claim held in this local routes the CODEC's four ports to the scripted codec while the
    // row runs.
    auto claim = bus().claim(kCodec, 4, codec, "scripted codec");
    bus().clearTrace();

    // A present CODEC gets index 12 and two data zeros. A rejected version also gets the index
    // 0x02 written back. An initialising CODEC is refused before any write.
    EXPECT_EQ(Is_CODEC_Valid(io(), kCodec), row.present);
    EXPECT_EQ(writesTo(kCodec, 4), row.writes);
    if (!row.present && !row.initialising) {
      EXPECT_EQ(codec.index, 0x02) << "the index is put back";
    }
  }
}

TEST_F(HardwareCheckTest, AutoSelIrqAndDmaChoicesFollowTheTablesAndTheRestrictedSlot) {
  struct Row {
    bool restricted;
    std::uint16_t irq;
    int irqOk;
    std::uint16_t playback, capture;
    int dmaOk;
  };
  const std::vector<Row> rows{
      {false, 7, kTrue, 0, 0, kTrue},   {false, 9, kTrue, 1, 1, kTrue},    {false, 10, kTrue, 3, 3, kTrue},
      {false, 11, kTrue, 1, 0, kTrue},  {false, 5, kFalse, 3, 0, kTrue},   {false, 15, kFalse, 0, 1, kTrue},
      {false, 7, kTrue, 1, 3, kFalse},  {false, 7, kTrue, 0, 3, kFalse},   {false, 7, kTrue, 2, 2, kFalse},
      {true, 10, kFalse, 0, 1, kFalse}, {true, 11, kFalse, 0, 0, kFalse},  {true, 9, kTrue, 1, 0, kTrue},
      {true, 7, kTrue, 3, 3, kTrue},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << "restricted " << row.restricted << " IRQ " << row.irq << " DMA ("
                                      << row.playback << ", " << row.capture << ")");
    px::hw::BoardConfig config;
    config.powerOnMode = px::hw::BoardMode::WSS;  // the AutoSel block and the CODEC answer
    config.autoSel.restrictedSlot = row.restricted;
    placeBoard(config);
    // Returns 4 with the block present. AbsentAutoSelBlockIsNotValid shows that it returns 0 with
    // no board.
    EXPECT_EQ(Is_AutoSelect_Valid(io(), kAutoSel), 4);
    // kTrue and kFalse are int results. In the restricted slot, IRQs 10 and 11 are refused while 7
    // and 9 pass. DMA (0, 0) and (0, 1), which are accepted elsewhere, are refused there too.
    EXPECT_EQ(Validate_AutoSel_IRQ(io(), kAutoSel, row.irq), row.irqOk);
    EXPECT_EQ(Validate_AutoSel_DMA(io(), kAutoSel, row.playback, row.capture), row.dmaOk);
  }
}

TEST_F(HardwareCheckTest, AnIrqOutsideTheTableIsRefusedWithoutAnyWrite) {
  px::hw::BoardConfig config;
  config.powerOnMode = px::hw::BoardMode::WSS;  // the AutoSel block and the CODEC answer
  placeBoard(config);
  bus().clearTrace();
  EXPECT_EQ(Validate_AutoSel_IRQ(io(), kAutoSel, 5), kFalse);
  // The whole 16-bit port range is searched, showing that IRQ 5 is refused from the table alone.
  EXPECT_TRUE(writesTo(0, 0x10000).empty());
}

TEST_F(HardwareCheckTest, AnIrqTheSlotCannotDriveFailsAndLeavesTheTestCode) {
  px::hw::BoardConfig config;
  config.powerOnMode = px::hw::BoardMode::WSS;  // the AutoSel block and the CODEC answer
  // IRQ 9 is in the table, but this slot can drive only IRQ 7, so the live test of the line fails.
  config.autoSel.drivableIrqs = {7};
  auto& board = placeBoard(config);
  EXPECT_EQ(Validate_AutoSel_IRQ(io(), kAutoSel, 9), kFalse);
  // The configuration register keeps the value written for the test.
  EXPECT_EQ(board.autoSel().configuration(), 0x50);
  EXPECT_TRUE(px::vmm::interruptsEnabled()) << "the caller's interrupt state is restored";
}

TEST_F(HardwareCheckTest, AbsentAutoSelBlockIsNotValid) {
  EXPECT_EQ(Is_AutoSelect_Valid(io(), kAutoSel), 0);
}

TEST_F(HardwareCheckTest, ProgrammingTheAutoSelBlockWritesTheCodedConfiguration) {
  struct Row {
    std::uint16_t irq, playback, capture;
    bool ok;
    std::vector<PortWrite> writes;
  };
  const std::vector<Row> rows{
      {9, 1, 0, true, {{kAutoSel, 0x16}}},
      {7, 3, 3, true, {{kAutoSel, 0x0B}}},
      {11, 0, 1, true, {{kAutoSel, 0x25}}},
      {5, 1, 0, false, {}},
      {7, 2, 2, false, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << "IRQ " << row.irq << " DMA (" << row.playback << ", " << row.capture << ")");
    bus().clearTrace();
    // No board is placed here, so only the result and the traced writes are checked. An accepted
    // combination is one write of its coded byte to the base, for example IRQ 9 with DMA (1, 0)
    // gives 0x16. A refused combination writes nothing.
    EXPECT_EQ(Program_AutoSel_Config(io(), kAutoSel, row.irq, row.playback, row.capture), row.ok);
    EXPECT_EQ(writesTo(kAutoSel, 4), row.writes);
  }
}

TEST_F(HardwareCheckTest, Opl3CheckTellsOpl3FromOpl2AndGivesUpOnADeadTimer) {
  struct Row {
    const char* name;
    bool twoOperator;
    bool dead;
    bool present;
  };
  const std::vector<Row> rows{
      {"OPL3", false, false, true},
      {"OPL2", true, false, false},
      {"timer never fires", false, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    px::hw::BoardConfig config;
    config.opl3.twoOperatorVariant = row.twoOperator;
    auto& board = placeBoard(config);
    // A dead OPL3's timer never fires, so the check gives up after its bounded status polls.
    if (row.dead) board.opl3().setFault(px::hw::DeviceFault::dead());
    bus().resetCounters();
    EXPECT_EQ(Is_OPL3_Valid(io(), kOpl3), row.present);
    if (row.dead) {
      // 0x4000 status polls besides the two delay reads of each of the six register writes.
      EXPECT_EQ(bus().reads(kOpl3), 0x4000u + 6u * 2u);
    }
    // Whatever the outcome, the check leaves status bits 5 to 7 clear.
    EXPECT_EQ(bus().in8(kOpl3) & 0xE0, 0) << "timer flags cleared and no timer interrupt left";
  }
}

TEST_F(HardwareCheckTest, CodecClassComesFromTheVersionRegister) {
  struct Row {
    const char* name;
    std::uint8_t version;
    bool sticks;
    bool stuck;
    CodecClass expected;
  };
  // For a CODEC that answers, the first member echoes the version; a time-out gives 9. The second
  // member is 2 for 0x8A only when mode 2 sticks, and 1 otherwise.
  const std::vector<Row> rows{
      {"time-out", 0x0A, false, true, {9, 0}},     {"0x0A", 0x0A, false, false, {0x0A, 1}},
      {"0x8A sticking", 0x8A, true, false, {0x8A, 2}}, {"0x8A", 0x8A, false, false, {0x8A, 1}},
      {"0x81", 0x81, false, false, {0x81, 0}},     {"0x09", 0x09, false, false, {0x09, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    px::hw::BoardConfig config;
    config.powerOnMode = px::hw::BoardMode::WSS;  // the AutoSel block and the CODEC answer
    config.codec.version = row.version;
    config.codec.mode2Sticks = row.sticks;
    auto& board = placeBoard(config);
    if (row.stuck) {
      // A stuck CODEC costs a very large number of reads, so the trace is off for that row and
      // turned back on after the check.
      bus().setTracing(false);
      board.codec().setFault(px::hw::DeviceFault::stuck());
    }
    EXPECT_EQ(Get_CODEC_Class(io(), kCodec), row.expected);
    bus().setTracing(true);
  }
}

}  // namespace
}  // namespace wavecard::testing
