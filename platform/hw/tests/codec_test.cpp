#include "platform/hw/codec.h"
#include "platform/hw/codecautosel.h"

#include "platform/hw/tests/hwtest.h"

#include <vector>

namespace px::hw {
namespace {

class CodecTest : public HwTest {
 protected:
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
  for (int i = 0; i < 5; ++i) reads.push_back(bus().in8(0x535));
  EXPECT_EQ(reads, (std::vector<std::uint8_t>{0x28, 0x28, 0x28, 0x08, 0x08}));
}

TEST_F(CodecTest, StatusWriteClearsThePendingInterrupt) {
  IrqLines& lines = irqLines();
  Codec codec(bus(), {}, IrqLine(&lines, 7));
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
    AutoSelBlock autosel(bus(), {0x530, c.restricted, {7, 9, 10, 11}});
    bus().out8(0x530, c.code);
    EXPECT_EQ(bus().in8(0x533), c.id);
    EXPECT_EQ(bus().in8(0x530), c.code);
  }
  AutoSelBlock limited(bus(), {0x530, false, {9}});
  bus().out8(0x530, 0x48);  // IRQ 7 cannot be driven from this slot
  EXPECT_EQ(bus().in8(0x533), 0x04);
  EXPECT_EQ(limited.configurationWrites(), std::vector<std::uint8_t>{0x48});
}

}  // namespace
}  // namespace px::hw
