#include "platform/hw/opl3.h"

#include "platform/hw/tests/hwtest.h"

namespace px::hw {
namespace {

constexpr Port B = 0x388;

class Opl3Test : public HwTest {
 protected:

  static void regWrite(int bank, std::uint8_t reg, std::uint8_t value) {
    bus().out8(B + 2u * bank, reg);
    bus().in8(B);
    bus().in8(B);
    bus().out8(B + 1u, value);
    bus().in8(B + 1u);
    bus().in8(B + 1u);
  }

  // The detection the wave driver makes: start timer 1, poll up to 0x4000 times for bit 6,
  // then stop the timer; present when bit 6 was set and bits 2-1 are clear.
  static bool detect() {
    regWrite(0, 4, 0x60);
    regWrite(0, 4, 0x80);
    regWrite(0, 2, 0x80);
    regWrite(0, 4, 0x01);
    std::uint8_t status = 0;
    for (int i = 0; i < 0x4000; ++i) {
      status = bus().in8(B);
      if (status & 0x40) break;
    }
    regWrite(0, 4, 0x60);
    regWrite(0, 4, 0x80);
    return (status & 0x40) && (status & 0x06) == 0;
  }
};

TEST_F(Opl3Test, DetectionTable) {
  struct Row {
    const char* name;
    bool twoOperator;
    DeviceFault fault;
    bool present;
  };
  for (const Row& row : {Row{"OPL3", false, DeviceFault::none(), true},
                         Row{"two-operator variant", true, DeviceFault::none(), false},
                         Row{"slow timer", false, DeviceFault::slow(0x3000), true},
                         Row{"timer never fires", false, DeviceFault::dead(), false}}) {
    machine().reset(machine().config());
    Opl3 opl3(bus(), {.base = B, .twoOperatorVariant = row.twoOperator});
    opl3.setFault(row.fault);
    EXPECT_EQ(detect(), row.present) << row.name;
  }
}

TEST_F(Opl3Test, TimerThatNeverFiresCostsExactlyTheBound) {
  Opl3 opl3(bus(), {});
  opl3.setFault(DeviceFault::dead());
  EXPECT_FALSE(detect());
  // 0x4000 polls plus the two delay reads after each of the six index writes.
  EXPECT_EQ(bus().reads(B), 0x4000u + 6u * 2u);
}

TEST_F(Opl3Test, TimerExpiryRaisesTheIrqUntilTheFlagsAreCleared) {
  IrqLines& lines = irqLines();
  Opl3 opl3(bus(), {}, IrqLine(&lines, 7));
  regWrite(0, 2, 0xF0);  // sixteen status reads
  regWrite(0, 4, 0x01);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(bus().in8(B), 0x00) << i;
  EXPECT_FALSE(lines.raised(7));
  EXPECT_EQ(bus().in8(B), 0xC0);
  EXPECT_TRUE(lines.raised(7));
  regWrite(0, 4, 0x80);
  EXPECT_FALSE(lines.raised(7));
  EXPECT_EQ(bus().in8(B), 0x00);

  opl3.setFault(DeviceFault::stuck());
  regWrite(0, 4, 0x00);
  regWrite(0, 4, 0x01);
  for (int i = 0; i < 20; ++i) bus().in8(B);
  regWrite(0, 4, 0x80);
  EXPECT_EQ(bus().in8(B), 0xC0) << "stuck flags survive the clear";
}

TEST_F(Opl3Test, MaskedTimerSetsNoFlag) {
  Opl3 opl3(bus(), {});
  regWrite(0, 2, 0xFF);
  regWrite(0, 4, 0x41);  // start timer 1, masked
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bus().in8(B), 0x00);
}

TEST_F(Opl3Test, WritesLandInTheBankOfTheIndexPort) {
  Opl3 opl3(bus(), {});
  regWrite(1, 0x05, 0x01);
  regWrite(0, 0x05, 0x22);
  bus().out8(B + 2u, 0xB3);
  bus().out8(B + 3u, 0x31);  // the second data port reaches the same register
  EXPECT_EQ(opl3.reg(1, 0x05), 0x01);
  EXPECT_EQ(opl3.reg(0, 0x05), 0x22);
  EXPECT_EQ(opl3.reg(1, 0xB3), 0x31);
  EXPECT_EQ(opl3.registerWrites(), 3u);
  EXPECT_EQ(bus().in8(B + 1u), 0xFF);
}

}  // namespace
}  // namespace px::hw
