/*
 * Checks the port bus. Unclaimed ports float to 0xFF, a PortClaim routes a range to a device until
 * it is released, moved or destroyed, and overlapping or wrapping claims throw std::logic_error.
 * Word access is split into two byte cycles, per-port counters always run, and the trace and
 * "port" log records only fill while tracing is on. EchoDevice answers each read with a value
 * taken from the port's offset, so a test can tell which port reached it.
 */
#include "platform/hw/portbus.h"

#include "platform/hw/tests/hwtest.h"

#include <stdexcept>
#include <vector>

namespace px::hw {
namespace {

// A device that answers port - base + 0x10 and remembers what it was written.
struct EchoDevice {
  explicit EchoDevice(Port b) : base(b) {}
  Port base = 0;
  std::vector<std::pair<Port, std::uint8_t>> written;

  // With base 0x330, a read of 0x330 gives 0x10 and a read of 0x331 gives 0x11.
  std::uint8_t readPort(Port port) { return static_cast<std::uint8_t>(port - base + 0x10); }
  void writePort(Port port, std::uint8_t value) { written.emplace_back(port, value); }
};

class PortBusTest : public HwTest {};

TEST_F(PortBusTest, UnclaimedPortsFloatAndIgnoreWrites) {
  for (std::uint32_t port : {0x000u, 0x220u, 0x388u, 0xF8Du, 0xFFFFu}) {
    bus().out8(port, 0x12);
    EXPECT_EQ(bus().in8(port), 0xFF) << port;
    EXPECT_EQ(bus().in16(port), 0xFFFF) << port;
  }
}

TEST_F(PortBusTest, PortsBeyondTheBusNeverWrapToLowPorts) {
  EchoDevice low(0x0001);
  PortClaim claim = bus().claim(0x0001, 1, low, "low");
  bus().setTracing(true);

  bus().out8(0xFFFFu + 2, 0x55);  // 0xFFFF + 2 would wrap to 0x0001 in 16 bits
  EXPECT_EQ(bus().in8(0x10001), 0xFF);

  EXPECT_TRUE(low.written.empty());
  EXPECT_EQ(bus().writes(0x0001), 0u);
  EXPECT_EQ(bus().reads(0x0001), 0u);
  // Both accesses are traced with the full port number 0x10001, and neither reaches the device or
  // counts against 0x0001.
  ASSERT_EQ(bus().trace().size(), 2u);
  EXPECT_EQ(bus().trace()[0].port, 0x10001u);
}

TEST_F(PortBusTest, ClaimedRangeReachesItsDeviceAndEndsWithTheClaim) {
  EchoDevice dev(0x330);
  {
    PortClaim claim = bus().claim(0x330, 2, dev, "mpu");
    EXPECT_EQ(bus().in8(0x330), 0x10);
    EXPECT_EQ(bus().in8(0x331), 0x11);
    EXPECT_EQ(bus().in8(0x332), 0xFF);  // one past the range
    bus().out8(0x331, 0x3F);
    EXPECT_TRUE(bus().claimed(0x331));
    ASSERT_EQ(bus().claims().size(), 1u);
    EXPECT_EQ(bus().claims()[0].owner, "mpu");
  }
  // Once the claim is destroyed the ports float again, and the later write to 0x331 is dropped, so
  // the device keeps only the write made while it was claimed.
  EXPECT_EQ(bus().in8(0x330), 0xFF);
  bus().out8(0x331, 0x01);
  EXPECT_FALSE(bus().claimed(0x330));
  EXPECT_TRUE(bus().claims().empty());
  ASSERT_EQ(dev.written.size(), 1u);
  EXPECT_EQ(dev.written[0], (std::pair<Port, std::uint8_t>{0x331, 0x3F}));
}

TEST_F(PortBusTest, MovedClaimKeepsThePortsAndOverlapsAreRefused) {
  EchoDevice dev(0x220);
  PortClaim outer;
  {
    PortClaim inner = bus().claim(0x220, 16, dev, "sb");
    // The claim moved into outer keeps 0x220–0x22F, and the emptied inner claim releases nothing
    // when it leaves scope; 0x22E then answers 0x22E - 0x220 + 0x10 = 0x1E.
    outer = std::move(inner);
  }
  EXPECT_EQ(bus().in8(0x22E), 0x1E);
  EchoDevice other(0x22F);
  // The range 0x22F–0x230 overlaps the last port of the moved claim, and 0xFFFF–0x10000 runs past
  // the end of the bus, so both claims throw.
  EXPECT_THROW((void)bus().claim(0x22F, 2, other, "other"), std::logic_error);
  EXPECT_THROW((void)bus().claim(0xFFFF, 2, other, "wraps"), std::logic_error);
  outer.release();
  PortClaim again = bus().claim(0x22F, 2, other, "other");
  // After release the same range can be claimed; 0x230 - 0x22F + 0x10 = 0x11.
  EXPECT_EQ(bus().in8(0x230), 0x11);
}

TEST_F(PortBusTest, ClaimOutlivingTheMachineReleasesNothing) {
  EchoDevice dev(0x300);
  PortClaim claim = bus().claim(0x300, 1, dev, "late");
  machine().reset(machine().config());  // the bus is gone; the claim must not touch it
  claim.release();
  EXPECT_FALSE(portBus().claimed(0x300));
}

TEST_F(PortBusTest, WordAccessIsTwoByteCyclesLowByteFirst) {
  EchoDevice dev(0x534);
  PortClaim claim = bus().claim(0x534, 4, dev, "codec");
  // The low byte comes from 0x534 (0x10) and the high byte from 0x535 (0x11).
  EXPECT_EQ(bus().in16(0x534), 0x1110);
  bus().out16(0x536, 0xBEEF);
  ASSERT_EQ(dev.written.size(), 2u);
  EXPECT_EQ(dev.written[0], (std::pair<Port, std::uint8_t>{0x536, 0xEF}));
  EXPECT_EQ(dev.written[1], (std::pair<Port, std::uint8_t>{0x537, 0xBE}));
  EXPECT_EQ(bus().in16(0x537), 0xFF13);  // the high byte floats
  // The word read at 0x534 is what counts as the one read of 0x535.
  EXPECT_EQ(bus().reads(0x535), 1u);
  EXPECT_EQ(bus().writes(0x537), 1u);
}

TEST_F(PortBusTest, CountersRunAlwaysTraceOnlyWhenEnabled) {
  EchoDevice dev(0x388);
  PortClaim claim = bus().claim(0x388, 4, dev, "opl3");
  for (int i = 0; i < 1000; ++i) bus().in8(0x388);
  bus().out8(0x389, 7);
  EXPECT_EQ(bus().reads(0x388), 1000u);
  EXPECT_EQ(bus().writes(0x389), 1u);
  EXPECT_TRUE(bus().trace().empty());
  EXPECT_EQ(log().count("port"), 0u);

  bus().setTracing(true);
  // The third argument is the vm number, which appears as the first field of each PortAccess and
  // as the "vm" of the log record.
  bus().out8(0x38A, 5, 3);
  bus().in8(0x388, 3);
  bus().in16(0x388);
  bus().out8(0x999, 1);  // floating ports are traced too
  bus().setTracing(false);
  bus().in8(0x388);

  const std::vector<PortAccess> expected{
      {3, 0x38A, PortDirection::Out, 1, 0x05},
      {3, 0x388, PortDirection::In, 1, 0x10},
      {0, 0x388, PortDirection::In, 2, 0x1110},
      {0, 0x999, PortDirection::Out, 1, 0x01},
  };
  EXPECT_EQ(bus().trace(), expected);
  auto logged = log().ofKind("port");
  ASSERT_EQ(logged.size(), 4u);
  EXPECT_EQ(logged[0]["vm"], "3");
  EXPECT_EQ(logged[0]["port"], "0x38A");
  EXPECT_EQ(logged[0]["direction"], "out");
  EXPECT_EQ(logged[0]["width"], "1");
  EXPECT_EQ(logged[0]["value"], "0x5");
  EXPECT_EQ(logged[2]["width"], "2");
  // At 0x388: 1000 earlier reads, plus the traced byte read, plus the traced word read, plus the
  // untraced read after tracing stops, gives 1003. The word read's high byte at 0x389 brings the
  // total to 1004.
  EXPECT_EQ(bus().reads(0x388), 1003u);
  EXPECT_EQ(bus().totalReads(), 1004u);  // + the high byte of the word read

  bus().resetCounters();
  EXPECT_EQ(bus().totalReads() + bus().totalWrites(), 0u);
}

}  // namespace
}  // namespace px::hw
