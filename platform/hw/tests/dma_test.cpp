// The 8237 pair as a driver programs it: mask, clear the flip-flop, mode, address and count
// low then high, page, unmask; then the device side counts down to terminal count.
#include "platform/hw/dma.h"

#include <gtest/gtest.h>

namespace px::hw {
namespace {

class DmaTest : public ::testing::Test {
 protected:
  PortBus bus;
  Dma8237Pair dma{bus};

  // The usual programming sequence of an 8-bit channel.
  void program8(int channel, std::uint32_t physical, std::uint16_t bytes, std::uint8_t modeBits) {
    bus.out8(0x0A, static_cast<std::uint8_t>(0x04 | channel));  // mask
    bus.out8(0x0C, 0);                                           // clear the flip-flop
    bus.out8(0x0B, static_cast<std::uint8_t>(modeBits | channel));
    const Port addressPort = static_cast<Port>(channel * 2);
    bus.out8(addressPort, static_cast<std::uint8_t>(physical));
    bus.out8(addressPort, static_cast<std::uint8_t>(physical >> 8));
    bus.out8(static_cast<Port>(addressPort + 1), static_cast<std::uint8_t>(bytes - 1));
    bus.out8(static_cast<Port>(addressPort + 1), static_cast<std::uint8_t>((bytes - 1) >> 8));
    const Port pages[4] = {0x87, 0x83, 0x81, 0x82};
    bus.out8(pages[channel], static_cast<std::uint8_t>(physical >> 16));
    bus.out8(0x0A, static_cast<std::uint8_t>(channel));  // unmask
  }
};

TEST_F(DmaTest, ProgrammingSequenceFillsTheChannelAndReadsBackThroughTheFlipFlop) {
  program8(1, 0x12345, 0x1000, 0x48);  // single mode, read from memory (playback)
  const auto& c = dma.channel(1);
  EXPECT_EQ(c.baseAddress, 0x2345);
  EXPECT_EQ(c.baseCount, 0x0FFF);
  EXPECT_EQ(c.page, 0x01);
  EXPECT_EQ(c.mode, 0x49);
  EXPECT_FALSE(c.masked);
  EXPECT_EQ(dma.physicalAddress(1), 0x12345u);
  bus.out8(0x0C, 0);
  EXPECT_EQ(bus.in8(0x03), 0xFF);  // count low
  EXPECT_EQ(bus.in8(0x03), 0x0F);  // count high
  EXPECT_EQ(bus.in8(0x83), 0x01);
  EXPECT_EQ(bus.in8(0x0F) & 0x0F, 0x0D);  // channels 0, 2, 3 still masked
}

TEST_F(DmaTest, TerminalCountStopsASingleCycleAndAutoInitStartsAgain) {
  program8(1, 0x20000, 16, 0x48);
  EXPECT_EQ(dma.transfer(1, 10), 10u);
  EXPECT_EQ(bus.in8(0x08) & 0x02, 0);   // no terminal count yet
  EXPECT_EQ(dma.transfer(1, 10), 6u);   // stops at the end of the block
  EXPECT_TRUE(dma.channel(1).masked);
  EXPECT_EQ(bus.in8(0x08) & 0x02, 0x02);
  EXPECT_EQ(bus.in8(0x08) & 0x02, 0);   // reading cleared it

  program8(1, 0x20000, 16, 0x58);  // auto-initialise
  EXPECT_EQ(dma.transfer(1, 40), 40u);
  EXPECT_FALSE(dma.channel(1).masked);
  EXPECT_EQ(dma.channel(1).currentAddress, 0x0008);  // 40 = 2 x 16 + 8
  EXPECT_EQ(dma.transfer(3, 1), 0u);  // a masked channel moves nothing
}

TEST_F(DmaTest, SixteenBitChannelsAddressWordsOnTheSecondController) {
  bus.out8(0xD4, 0x05);  // mask channel 5
  bus.out8(0xD8, 0);     // clear the flip-flop
  bus.out8(0xD6, 0x59);  // channel 5, auto-init, read
  bus.out8(0xC4, 0x00);  // word address 0x8000 = bytes 0x10000 in its 128 KB page
  bus.out8(0xC4, 0x80);
  bus.out8(0xC6, 0xFF);
  bus.out8(0xC6, 0x07);
  bus.out8(0x8B, 0x02);
  bus.out8(0xD4, 0x01);  // unmask
  EXPECT_EQ(dma.physicalAddress(5), 0x30000u);
  EXPECT_EQ(dma.channel(5).baseCount, 0x07FF);
  EXPECT_FALSE(dma.channel(5).masked);
  bus.out8(0xDA, 0);  // master clear masks the whole controller
  EXPECT_TRUE(dma.channel(5).masked);
  EXPECT_TRUE(dma.channel(1).masked);  // the first controller's channels start masked anyway
}

}  // namespace
}  // namespace px::hw
