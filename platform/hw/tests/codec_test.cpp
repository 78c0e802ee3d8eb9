/*
 * Checks the codec reached at 0x534: an index port and a data port at 0x535 for its indexed
 * registers, and a status port at 0x536 for the pending interrupt. Codec takes a configuration
 * whose version and read-count values shape the index, version and data reads, plus a fault
 * setting, an optional IRQ line and an optional DMA channel. With a connected channel it moves
 * bytes as the clock advances. The AutoSel block at 0x530 is checked for the ID it reports at
 * 0x533.
 */
#include "platform/hw/codec.h"
#include "platform/hw/codecautosel.h"

#include "platform/core/clock.h"
#include "platform/hw/tests/hwtest.h"

#include <vector>

namespace px::hw {
namespace {

class CodecTest : public HwTest {
 protected:
  // The index write at 0x534 selects the register for the data access at 0x535 that follows it.
  static std::uint8_t readReg(std::uint8_t index) {
    bus().out8(0x534, index);
    return bus().in8(0x535);
  }
  static void writeReg(std::uint8_t index, std::uint8_t value) {
    bus().out8(0x534, index);
    bus().out8(0x535, value);
  }
};

TEST_F(CodecTest, IndexReadsInitialisingForTheConfiguredReadsThenTheIndex) {
  Codec codec(bus(), {0x534, 0x0A, false, 3, 8});
  // With the configuration's fourth value set to 3, the first three index reads show bit 7 (0x0C
  // reads as 0x8C) and the fourth shows the plain index. A stuck fault keeps bit 7 set for as many
  // reads as are made.
  bus().out8(0x534, 0x0C);
  EXPECT_EQ(bus().in8(0x534), 0x8C);
  EXPECT_EQ(bus().in8(0x534), 0x8C);
  EXPECT_EQ(bus().in8(0x534), 0x8C);
  EXPECT_EQ(bus().in8(0x534), 0x0C);
  codec.setFault(DeviceFault::stuck());
  for (int i = 0; i < 100; ++i) ASSERT_EQ(bus().in8(0x534) & 0x80, 0x80);
}

TEST_F(CodecTest, RegistersKeepTheirValuesAndWritesAreRecorded) {
  Codec codec(bus(), {});
  // Registers 8 and 28 hold the same value independently. writes() lists each (index, value) pair
  // in write order.
  writeReg(8, 0x4B);
  writeReg(28, 0x4B);
  writeReg(15, 0xFF);
  EXPECT_EQ(readReg(8), 0x4B);
  EXPECT_EQ(readReg(28), 0x4B);
  EXPECT_EQ(codec.reg(15), 0xFF);
  EXPECT_EQ(codec.writes(), (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{8, 0x4B}, {28, 0x4B}, {15, 0xFF}}));
}

struct VersionCase {
  std::uint8_t version;
  bool sticks;
  std::uint8_t afterZero;   // register 12 after a write of 0
  std::uint8_t afterMode2;  // after a write of 0x40
};

TEST_F(CodecTest, VersionRegisterByModel) {
  // Register 12 ignores writes in every row except 0x8A with sticks set, where a write of 0x40
  // turns it into 0xCA. A write of 0 clears it in no row.
  const std::vector<VersionCase> cases{
      {0x09, false, 0x09, 0x09}, {0x0A, false, 0x0A, 0x0A}, {0x81, false, 0x81, 0x81},
      {0x8A, true, 0x8A, 0xCA},  {0x8A, false, 0x8A, 0x8A}, {0xCA, false, 0xCA, 0xCA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    Codec codec(bus(), {0x534, c.version, c.sticks, 0, 8});
    writeReg(12, 0x00);
    EXPECT_EQ(readReg(12), c.afterZero);
    writeReg(12, 0x40);
    EXPECT_EQ(readReg(12), c.afterMode2);
  }
}

TEST_F(CodecTest, LeavingModeChangeWithAutoCalibrateShowsCalibrationForNReads) {
  Codec codec(bus(), {0x534, 0x0A, false, 0, 3});
  bus().out8(0x534, 0x49);  // MCE, register 9
  bus().out8(0x535, 0x08);  // auto-calibrate
  EXPECT_TRUE(codec.modeChange());
  bus().out8(0x534, 0x09);  // leave MCE
  std::vector<std::uint8_t> reads;
  // Leaving mode change with auto-calibrate set makes register 9 read with 0x20 added for the
  // configured number of reads (3 here): 0x28 three times, then 0x08.
  for (int i = 0; i < 5; ++i) reads.push_back(bus().in8(0x535));
  EXPECT_EQ(reads, (std::vector<std::uint8_t>{0x28, 0x28, 0x28, 0x08, 0x08}));
}

TEST_F(CodecTest, StatusWriteClearsThePendingInterrupt) {
  IrqLines& lines = irqLines();
  Codec codec(bus(), {}, IrqLine(&lines, 7));
  // Status bit 0 is the pending interrupt. Raising it also raises IRQ 7, and a status write drops
  // both.
  EXPECT_EQ(bus().in8(0x536), 0x00);
  codec.raiseInterrupt();
  EXPECT_EQ(bus().in8(0x536), 0x01);
  EXPECT_TRUE(lines.raised(7));
  bus().out8(0x536, 0x00);
  EXPECT_EQ(bus().in8(0x536), 0x00);
  EXPECT_FALSE(lines.raised(7));
}

TEST_F(CodecTest, DeadCodecFloats) {
  Codec codec(bus(), {});
  codec.setFault(DeviceFault::dead());
  writeReg(8, 0x4B);
  EXPECT_EQ(bus().in8(0x534), 0xFF);
  EXPECT_EQ(readReg(8), 0xFF);
  EXPECT_TRUE(codec.writes().empty());
}

struct IrqTest {
  std::uint8_t code;  // configuration with the test bit
  bool restricted;
  std::uint8_t id;
};

TEST_F(CodecTest, AutoSelIdReportsTheTestedLineAndTheSlot) {
  const std::vector<IrqTest> cases{
      {0x48, false, 0x44}, {0x50, false, 0x44}, {0x58, true, 0xC4}, {0x10, false, 0x04}, {0x50, true, 0xC4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // The block can drive IRQs 7, 9, 10 and 11. Its ID at 0x533 follows the configuration written
    // at 0x530, which reads back unchanged, and a restricted slot adds 0x80 (0x44 becomes 0xC4).
    AutoSelBlock autosel(bus(), {0x530, c.restricted, {7, 9, 10, 11}});
    bus().out8(0x530, c.code);
    EXPECT_EQ(bus().in8(0x533), c.id);
    EXPECT_EQ(bus().in8(0x530), c.code);
  }
  AutoSelBlock limited(bus(), {0x530, false, {9}});
  bus().out8(0x530, 0x48);  // IRQ 7 cannot be driven from this slot
  // With only IRQ 9 usable, the same 0x48 gives 0x04, as 0x10 did, instead of 0x44. The write is
  // still recorded.
  EXPECT_EQ(bus().in8(0x533), 0x04);
  EXPECT_EQ(limited.configurationWrites(), std::vector<std::uint8_t>{0x48});
}


// Playback through a DMA channel on the clock: the format's byte rate, one block's worth of
// frames before the interrupt, and the IRQ only with interrupts enabled.
TEST_F(CodecTest, PlaybackTakesTheFormatsBytesThroughItsChannelAndInterruptsPerBlock) {
  struct Row {
    const char* name;
    std::uint8_t format;  // register 8
    std::uint32_t rate_hz, frameBytes;
    std::uint8_t pin;     // register 10
    // Only whole frames count. At 11025 Hz stereo, 100 units give 1102 frames of 2 bytes each, so
    // 2204 rather than 2205.
    std::uint64_t bytesIn100ms;
    bool irq;
  };
  const std::vector<Row> rows{
      {"8 kHz 8-bit mono", 0x00, 8000, 1, 0x02, 800, true},
      {"11025 Hz 8-bit stereo", 0x13, 11025, 2, 0x02, 2204, true},
      {"22050 Hz 16-bit stereo, interrupts off", 0x57, 22050, 4, 0x00, 8820, false},
      {"48 kHz 16-bit mono", 0x4C, 48000, 2, 0x02, 9600, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Dma8237Pair dma(bus());
    Codec codec(bus(), {}, IrqLine(&irqLines(), 9));
    codec.connectDma(&dma, 1);
    bus().out8(0x0B, 0x59);  // channel 1: single, auto-initialise, read
    bus().out8(0x0C, 0);
    // A count of 0xFFFF (65536 bytes) keeps every row short of terminal count, so the channel
    // never stops or reloads during the check.
    bus().out8(0x03, 0xFF);
    bus().out8(0x03, 0xFF);
    bus().out8(0x0A, 0x01);
    writeReg(8, row.format);
    EXPECT_EQ(codec.rate_hz(), row.rate_hz);
    EXPECT_EQ(codec.frameBytes(), row.frameBytes);
    writeReg(15, 0x00);
    writeReg(14, 0x63);  // 100 frames a block
    writeReg(10, row.pin);
    // raiseCount accumulates across the rows, so only the increase during this row is compared.
    const std::uint64_t raisesBefore = irqLines().raiseCount(9);
    writeReg(9, 0x01);
    clock().advanceBy(100);
    EXPECT_EQ(codec.bytesPlayed(), row.bytesIn100ms);
    EXPECT_EQ(dma.channel(1).currentCount, static_cast<std::uint16_t>(0xFFFF - row.bytesIn100ms));
    // An interrupt is pending in every row. Only the register 10 value 0x02 lets it reach IRQ 9.
    EXPECT_TRUE(codec.interruptPending());
    EXPECT_EQ(irqLines().raiseCount(9) > raisesBefore, row.irq);
    writeReg(9, 0x00);
    bus().out8(0x536, 0);  // the status write clears the interrupt
    clock().advanceBy(100);
    EXPECT_EQ(codec.bytesPlayed(), row.bytesIn100ms) << "stopped";
  }
}

TEST_F(CodecTest, WithoutAChannelOrWithAMaskedOneNothingPlays) {
  Dma8237Pair dma(bus());
  Codec codec(bus(), {});
  writeReg(9, 0x01);
  clock().advanceBy(50);
  EXPECT_EQ(codec.bytesPlayed(), 0u);
  codec.connectDma(&dma, 1);  // channels start masked
  clock().advanceBy(50);
  EXPECT_EQ(codec.bytesPlayed(), 0u);
  bus().out8(0x0A, 0x01);
  clock().advanceBy(50);
  EXPECT_GT(codec.bytesPlayed(), 0u);
}

}  // namespace
}  // namespace px::hw
