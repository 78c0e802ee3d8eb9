/*
 * Tests BoardControl through a driver-like handshake: bytes go to C, queued answers come back from
 * C + 1, and bit 0 of C + 2 reports busy. startUp() sends a six-byte sequence through writeByte()
 * and stops at the first byte whose busy wait runs out. bytesReceived() therefore shows how far a
 * faulty device let it get.
 */
#include "platform/hw/boardctl.h"

#include "platform/hw/tests/hwtest.h"

#include <vector>

namespace px::hw {
namespace {

constexpr Port C = 0x354;

class BoardControlTest : public HwTest {
 protected:

  // The wave driver's byte write: wait up to 0xFFFF status reads for bit 0 clear.
  static bool writeByte(std::uint8_t value) {
    for (int i = 0; i < 0xFFFF; ++i) {
      if ((bus().in8(C + 2) & 0x01) == 0) {
        bus().out8(C, value);
        return true;
      }
    }
    return false;
  }
  static void startUp() {
    for (std::uint8_t b : {0xFF, 0xD2, 0x00, 0xF1, 0xF2, 0xF2}) {
      if (!writeByte(b)) return;
    }
  }
};

TEST_F(BoardControlTest, StartUpExchangeTable) {
  struct Row {
    const char* name;
    BoardControl::Config config;
    DeviceFault fault;
    std::vector<std::uint8_t> received;
  };
  const std::vector<std::uint8_t> all{0xFF, 0xD2, 0x00, 0xF1, 0xF2, 0xF2};
  const Row rows[] = {
      {"healthy", {.base = C, .busyReadsPerByte = 40}, DeviceFault::none(), all},
      {"busy from the start", {.base = C}, DeviceFault::stuck(), {}},
      {"busy after the 2nd byte", {.base = C, .stuckAfterWrites = 2}, DeviceFault::stuck(), {0xFF, 0xD2}},
      {"slow", {.base = C}, DeviceFault::slow(0xFFFE), all},
      {"dead", {.base = C}, DeviceFault::dead(), {}},
  };
  for (const Row& row : rows) {
    // Resets the machine before each row so that every row's BoardControl starts on a fresh bus.
    machine().reset(machine().config());
    BoardControl ctl(bus(), row.config);
    ctl.setFault(row.fault);
    startUp();
    EXPECT_EQ(ctl.bytesReceived(), row.received) << row.name;
  }
}

TEST_F(BoardControlTest, BusyLastsTheStatedReadsAndAnswersComeInOrder) {
  BoardControl ctl(bus(), {.base = C, .busyReadsPerByte = 3});
  // slow(2) adds two busy reads on top of busyReadsPerByte: 2 before any write, then 3 + 2 = 5
  // after the write of 0xF1.
  ctl.setFault(DeviceFault::slow(2));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(bus().in8(C + 2), 0x01);
  EXPECT_EQ(bus().in8(C + 2), 0x00);
  bus().out8(C, 0xF1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(bus().in8(C + 2), 0x01) << i;
  EXPECT_EQ(bus().in8(C + 2), 0x00);

  ctl.queueAnswer(0x12);
  ctl.queueAnswer(0x34);
  EXPECT_EQ(bus().in8(C + 1), 0x12);
  EXPECT_EQ(bus().in8(C + 1), 0x34);
  // Answers come out in queue order, and an empty queue reads 0x00.
  EXPECT_EQ(bus().in8(C + 1), 0x00);
  bus().out8(C + 1, 0x77);  // only C+0 takes bytes
  EXPECT_EQ(ctl.bytesReceived(), (std::vector<std::uint8_t>{0xF1}));
}

}  // namespace
}  // namespace px::hw
