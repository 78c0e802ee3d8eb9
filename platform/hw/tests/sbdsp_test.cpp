/*
 * Exercises the emulated DSP as drivers do, through ports at S: reset at S+6, read status at S+0xE
 * (bit 7 means a byte is waiting), read data at S+0xA, and write status and command at S+0xC (bit
 * 7 means busy). The helper loops poll with a 1500-read bound, so the bus counters show exactly
 * how many polls a slow, dead or stuck fault costs. Further tests cover the 0xAA reset answer, a
 * held reset, a clock-based delay, and commands 0x40, 0xE1, 0xF2 and 0xD1.
 */
#include "platform/hw/sbdsp.h"

#include "platform/hw/tests/hwtest.h"

#include <optional>

namespace px::hw {
namespace {

constexpr Port S = 0x220;

class SbDspTest : public HwTest {
 protected:

  // The driver's read: poll S+0xE up to `maxPolls` times for bit 7, then read S+0xA.
  static std::optional<std::uint8_t> dspRead(int maxPolls = 1500) {
    // Returns nullopt without touching S+0xA when bit 7 does not appear within maxPolls reads.
    for (int i = 0; i < maxPolls; ++i) {
      if (bus().in8(S + 0xE) & 0x80) return bus().in8(S + 0xA);
    }
    return std::nullopt;
  }
  static bool dspWrite(std::uint8_t value) {
    for (int i = 0; i < 1500; ++i) {
      // The byte is written only on a status read with bit 7 clear; otherwise it is dropped after
      // 1500 busy reads.
      if ((bus().in8(S + 0xC) & 0x80) == 0) {
        bus().out8(S + 0xC, value);
        return true;
      }
    }
    return false;
  }
  static void pulseReset() {
    // The DSP answers only once reset drops back to 0; while it is held at 1 nothing is offered.
    bus().out8(S + 6, 1);
    bus().out8(S + 6, 0);
  }
};

TEST_F(SbDspTest, ResetPulseMakesTheDspOfferAA) {
  SbDsp dsp(bus(), {});
  EXPECT_EQ(bus().in8(S + 0xE) & 0x80, 0) << "nothing waiting at power-on";
  pulseReset();
  EXPECT_EQ(dspRead(), 0xAA);
  EXPECT_EQ(bus().in8(S + 0xE) & 0x80, 0) << "the byte was taken";
  EXPECT_EQ(dsp.resets(), 1u);
  EXPECT_EQ(bus().in8(S + 0x5), 0xFF) << "ports the DSP does not use float";
}

TEST_F(SbDspTest, HeldResetDoesNotAnswerAndBlocksWrites) {
  SbDsp dsp(bus(), {});
  bus().out8(S + 6, 1);
  EXPECT_EQ(dspRead(10), std::nullopt);
  EXPECT_FALSE(dspWrite(0xD1));
  bus().out8(S + 6, 0);
  EXPECT_EQ(dspRead(), 0xAA);
  EXPECT_TRUE(dspWrite(0xD1));
  EXPECT_TRUE(dsp.speakerOn());
}

TEST_F(SbDspTest, SlowDspAnswersAfterExactlyItsPolls) {
  for (std::uint32_t extra : {0u, 1u, 499u, 1498u}) {
    machine().reset(machine().config());
    SbDsp dsp(bus(), {});  // readyPolls 1
    dsp.setFault(DeviceFault::slow(extra));
    pulseReset();
    bus().resetCounters();
    EXPECT_EQ(dspRead(), 0xAA) << extra;
    // With readyPolls 1, the count is one not-ready poll, plus the extra slow polls, plus the poll
    // that sees bit 7. Extra 1498 therefore gives 1500, the whole bound of dspRead.
    EXPECT_EQ(bus().reads(S + 0xE), extra + 2) << "status polls until bit 7 for slow " << extra;
  }
}

TEST_F(SbDspTest, ResetAnswerCanAlsoWaitForPlatformTime) {
  // With readyPolls 0 and readyDelay_ms 2, the 0xAA waits for 2 ms of machine clock rather than
  // for a number of polls.
  SbDsp dsp(bus(), {.base = S, .readyPolls = 0, .readyDelay_ms = 2});
  pulseReset();
  EXPECT_EQ(dspRead(100), std::nullopt) << "polls alone do not move the clock";
  clock().advanceBy(2);
  EXPECT_EQ(dspRead(), 0xAA);
}

TEST_F(SbDspTest, DeadDspTimesOutAfterTheFullBoundOfEveryRead) {
  SbDsp dsp(bus(), {});
  dsp.setFault(DeviceFault::dead());
  pulseReset();
  bus().resetCounters();
  for (int attempt = 0; attempt < 3; ++attempt) EXPECT_EQ(dspRead(), std::nullopt);
  // Each of the three reads spends all 1500 status polls and never reaches the data port.
  EXPECT_EQ(bus().reads(S + 0xE), 3u * 1500u);
  EXPECT_EQ(bus().reads(S + 0xA), 0u);
  EXPECT_TRUE(bus().trace().empty()) << "counting mode keeps no trace";
}

TEST_F(SbDspTest, StuckDspNeverTakesAByte) {
  SbDsp dsp(bus(), {});
  dsp.setFault(DeviceFault::stuck());
  pulseReset();
  bus().resetCounters();
  EXPECT_FALSE(dspWrite(0x40));
  // A stuck DSP keeps busy set, so every one of the 1500 polls fails and no byte is written.
  EXPECT_EQ(bus().reads(S + 0xC), 1500u);
  EXPECT_EQ(bus().writes(S + 0xC), 0u);
}

TEST_F(SbDspTest, CommandsTheDriversUse) {
  IrqLines& lines = irqLines();
  SbDsp dsp(bus(), {.base = S, .versionMajor = 3, .versionMinor = 2}, IrqLine(&lines, 5));
  pulseReset();
  ASSERT_EQ(dspRead(), 0xAA);

  // Time constant 1, as the switch to SB mode writes it.
  ASSERT_TRUE(dspWrite(0x40));
  ASSERT_TRUE(dspWrite(0x01));
  EXPECT_EQ(dsp.timeConstant(), 0x01);

  // 0xE1 queues two bytes, major version first, then minor.
  ASSERT_TRUE(dspWrite(0xE1));
  EXPECT_EQ(dspRead(), 3);
  EXPECT_EQ(dspRead(), 2);

  // 0xF2 raises the configured IRQ 5 as soon as it is written.
  ASSERT_TRUE(dspWrite(0xF2));
  EXPECT_TRUE(lines.raised(5));
  bus().in8(S + 0xE);  // acknowledges the interrupt
  EXPECT_FALSE(lines.raised(5));

  // An unknown command is ignored; a data byte of 0x40 is not taken as a command.
  ASSERT_TRUE(dspWrite(0x99));
  ASSERT_TRUE(dspWrite(0x40));
  ASSERT_TRUE(dspWrite(0xE1));
  // 0x99 was dropped, so 0x40 began a time-constant command and took 0xE1 as its data byte; no
  // version bytes are waiting.
  EXPECT_EQ(dsp.timeConstant(), 0xE1);
  EXPECT_EQ(dspRead(10), std::nullopt);

  // A reset drops a half-received command and pending output.
  ASSERT_TRUE(dspWrite(0xE1));
  ASSERT_TRUE(dspWrite(0x40));
  pulseReset();
  EXPECT_EQ(dspRead(), 0xAA);
  EXPECT_EQ(dspRead(10), std::nullopt);
  ASSERT_TRUE(dspWrite(0xD1));
  EXPECT_TRUE(dsp.speakerOn());
}

}  // namespace
}  // namespace px::hw
