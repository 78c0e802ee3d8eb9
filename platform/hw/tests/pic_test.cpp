/*
 * Drives the emulated master and slave 8259 pair through ports 0x20/0x21 and 0xA0/0xA1 and through
 * IrqLines. The tests check that masks read back, that OCW3 picks which register the command port
 * returns, that acknowledge follows cascade priority, and how EOI, ICW initialisation and observer
 * lifetime behave.
 */
#include "platform/hw/pic.h"

#include "platform/hw/tests/hwtest.h"

namespace px::hw {
namespace {

class PicTest : public HwTest {};

TEST_F(PicTest, MasksReadBackAndOcw3SelectsTheRegisterRead) {
  IrqLines& lines = irqLines();
  Pic8259Pair pics(bus(), lines);
  bus().out8(0x21, 0xB8);
  bus().out8(0xA1, 0x9D);
  EXPECT_EQ(bus().in8(0x21), 0xB8);
  EXPECT_EQ(bus().in8(0xA1), 0x9D);

  lines.raise(5);
  lines.raise(10);
  // OCW3 0x0A makes the next command-port read return the IRR. 0x20 is bit 5 (IRQ 5), latched
  // although mask 0xB8 covers it, and the slave's 0x04 is its bit 2, which is IRQ 10.
  bus().out8(0x20, 0x0A);
  bus().out8(0xA0, 0x0A);
  EXPECT_EQ(bus().in8(0x20), 0x20) << "IRQ 5 latched although masked; IRQ 10 masked at the slave";
  EXPECT_EQ(bus().in8(0xA0), 0x04);

  bus().out8(0xA1, 0x00);
  EXPECT_EQ(bus().in8(0x20), 0x24) << "the slave's unmasked request shows on IRQ 2";
  bus().out8(0x21, 0x00);
  // With both masks clear, the cascade input IRQ 2 ranks above IRQ 5, so the slave's line is the
  // one acknowledged.
  EXPECT_EQ(pics.acknowledge(), 10) << "IRQ 2 (the slave's IRQ 10) outranks IRQ 5";
}

TEST_F(PicTest, AcknowledgeAndEoiFollowPriority) {
  IrqLines& lines = irqLines();
  Pic8259Pair pics(bus(), lines);
  lines.raise(7);
  lines.raise(3);
  EXPECT_EQ(pics.acknowledge(), 3);
  EXPECT_EQ(pics.acknowledge(), 7);
  EXPECT_EQ(pics.acknowledge(), std::nullopt);
  // OCW3 0x0B selects the ISR; 0x88 is IRQ 3 plus IRQ 7, both in service after the two
  // acknowledges.
  bus().out8(0x20, 0x0B);
  EXPECT_EQ(bus().in8(0x20), 0x88);
  bus().out8(0x20, 0x20);  // non-specific EOI ends the highest: IRQ 3
  EXPECT_EQ(bus().in8(0x20), 0x80);
  bus().out8(0x20, 0x67);  // specific EOI for 7
  EXPECT_EQ(bus().in8(0x20), 0x00);

  lines.raise(11);
  EXPECT_EQ(pics.acknowledge(), 11);
  EXPECT_EQ(pics.isr(1), 0x08);
  EXPECT_EQ(pics.isr(0), 0x04);
}

TEST_F(PicTest, LoweredLineWithdrawsItsRequestAndInitialisationClearsTheMask) {
  IrqLines& lines = irqLines();
  Pic8259Pair pics(bus(), lines);
  lines.raise(4);
  lines.lower(4);
  EXPECT_EQ(pics.irr(0), 0);
  EXPECT_EQ(lines.raiseCount(4), 1u);

  bus().out8(0x21, 0xFF);
  for (std::uint8_t icw : {0x11, 0x08, 0x04, 0x01}) bus().out8(icw == 0x11 ? 0x20 : 0x21, icw);
  EXPECT_EQ(bus().in8(0x21), 0x00) << "ICW2-4 are not taken as a mask";
  bus().out8(0x21, 0xFB);
  EXPECT_EQ(bus().in8(0x21), 0xFB);
}

TEST_F(PicTest, StoppedObservationHearsNothing) {
  IrqLines& lines = irqLines();
  int heard = 0;
  {
    // Each raise adds 1 and each lower adds 100. A total of 101 means one raise, nothing for the
    // repeated raise, and one lower; the raise after the scope goes unheard.
    IrqObservation watch = lines.observe([&](int irq, bool raised) { heard += raised ? 1 : 100; });
    lines.raise(9);
    lines.raise(9);  // no change
    lines.lower(9);
  }
  lines.raise(9);
  EXPECT_EQ(heard, 101);
  IrqObservation late = lines.observe([](int, bool) {});
  machine().reset(machine().config());
  late.stop();  // the lines are gone; stopping must not touch them
}

}  // namespace
}  // namespace px::hw
