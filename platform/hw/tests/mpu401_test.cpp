#include "platform/hw/mpu401.h"

#include "platform/hw/pic.h"
#include "platform/hw/tests/hwtest.h"

namespace px::hw {
namespace {

constexpr Port kData = 0x330;
constexpr Port kStatus = 0x331;

class Mpu401Test : public HwTest {
 protected:

  // The MIDI driver's detection: drain, wait for ready (one blind reset allowed), reset,
  // wait for data (one retry), then the data byte must be the acknowledge.
  static bool detect() {
    bool markA = false;
    bool markB = false;
    for (;;) {
      markA = false;
      for (int i = 0; i < 64 && (bus().in8(kStatus) & 0x80) == 0; ++i) bus().in8(kData);
      for (;;) {
        if (pollStatusClear(0x40)) break;
        if (markA) return false;
        markA = true;
        bus().out8(kStatus, 0xFF);
      }
      bus().out8(kStatus, 0xFF);
      if (pollStatusClear(0x80)) break;
      if (markB) return false;
      markB = true;
    }
    return bus().in8(kData) == 0xFE;
  }
  static bool pollStatusClear(std::uint8_t bit) {
    for (int i = 0; i < 0x6000; ++i) {
      if ((bus().in8(kStatus) & bit) == 0) return true;
    }
    return false;
  }
};

TEST_F(Mpu401Test, ResetIsAcknowledgedAndRaisesTheIrqUntilRead) {
  IrqLines& lines = irqLines();
  Mpu401 mpu(bus(), {}, IrqLine(&lines, 9));
  EXPECT_EQ(bus().in8(kStatus), 0xBF) << "no data, ready";
  bus().out8(kStatus, 0xFF);
  EXPECT_EQ(bus().in8(kStatus) & 0x80, 0);
  EXPECT_TRUE(lines.raised(9));
  EXPECT_EQ(bus().in8(kData), 0xFE);
  EXPECT_FALSE(lines.raised(9));
  EXPECT_EQ(bus().in8(kStatus) & 0x80, 0x80);
}

TEST_F(Mpu401Test, UartModeAckOnceThenDataIsMidi) {
  Mpu401 mpu(bus(), {});
  bus().out8(kStatus, 0x3F);
  EXPECT_EQ(bus().in8(kData), 0xFE);
  EXPECT_TRUE(mpu.uartMode());
  bus().out8(kStatus, 0x3F);  // ignored in UART mode
  EXPECT_EQ(bus().in8(kStatus) & 0x80, 0x80);
  for (std::uint8_t b : {0x90, 0x3C, 0x7F}) bus().out8(kData, b);
  EXPECT_EQ(mpu.midiOut(), (std::vector<std::uint8_t>{0x90, 0x3C, 0x7F}));
  bus().out8(kStatus, 0xFF);  // a reset leaves UART mode
  EXPECT_FALSE(mpu.uartMode());
  EXPECT_EQ(bus().in8(kData), 0xFE);
  bus().out8(kData, 0x80);
  EXPECT_EQ(mpu.midiOut().size(), 3u);
}

TEST_F(Mpu401Test, DetectionTable) {
  struct Row {
    const char* name;
    Mpu401::Config config;
    DeviceFault fault;
    bool found;
    std::uint64_t statusReads;  // 0: not checked
  };
  const Row rows[] = {
      {"healthy", {}, DeviceFault::none(), true, 3},
      {"needs one reset first", {.needsResetFirst = true}, DeviceFault::none(), true, 0},
      {"slow acknowledge", {}, DeviceFault::slow(100), true, 103},
      {"never acknowledges", {.neverAcknowledges = true}, DeviceFault::none(), false, 4 + 2 * 0x6000},
      {"stuck not ready", {}, DeviceFault::stuck(), false, 1 + 2 * 0x6000},
      // floats: the drain stops at once, then two bounded waits for ready
      {"dead", {}, DeviceFault::dead(), false, 1 + 2 * 0x6000},
  };
  for (const Row& row : rows) {
    machine().reset(machine().config());
    Mpu401 mpu(bus(), row.config);
    mpu.setFault(row.fault);
    EXPECT_EQ(detect(), row.found) << row.name;
    if (row.statusReads != 0) {
      EXPECT_EQ(bus().reads(kStatus), row.statusReads) << row.name;
    }
  }
}

TEST_F(Mpu401Test, NoMpuAtAllLooksLikeADeadOne) {
  EXPECT_FALSE(detect());
  EXPECT_EQ(bus().reads(kStatus), 1u + 2u * 0x6000u);
}

// The IRQ test the MIDI driver makes: masks the line, selects IRR reads, resets the MPU and
// expects the request bit to show although the line is masked.
TEST_F(Mpu401Test, AcknowledgeShowsInTheRequestRegisterWhileMasked) {
  IrqLines& lines = irqLines();
  Pic8259Pair pics(bus(), lines);
  Mpu401 mpu(bus(), {}, IrqLine(&lines, 9));
  bus().out8(0xA1, 0x02);  // mask IRQ 9
  bus().out8(0xA0, 0x0A);
  EXPECT_EQ(bus().in8(0xA0) & 0x02, 0);
  bus().out8(kStatus, 0xFF);
  EXPECT_EQ(bus().in8(0xA0) & 0x02, 0x02);
  EXPECT_EQ(bus().in8(0x20) & 0x04, 0) << "masked at the slave: nothing on the cascade";
  EXPECT_EQ(pics.acknowledge(), std::nullopt);
  bus().in8(kData);
  EXPECT_EQ(bus().in8(0xA0) & 0x02, 0);
}

}  // namespace
}  // namespace px::hw
