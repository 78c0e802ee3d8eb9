#include "drivers/vxd/records.h"

#include "drivers/vxd/keytables.h"
#include "drivers/vxd/tests/testdrivers.h"

#include <vector>

namespace vxd::testing {
namespace {

TEST(Records, CardInstanceFieldsLandAtTheirOffsetsLittleEndian) {
  CardInstance r;
  r.flags = 0x8004;
  r.autoSelBase = 0x530;
  r.irq = 7;
  r.captureDma = 0;
  r.playbackDma = 1;
  r.bufferBytes = 24576;
  r.opl3Base = 0x388;
  r.loadedVm = 0xFFFFFFFF;
  r.codecBase = 0x534;
  r.devNode = 0x11223344;
  r.sbThunks = 0xC1000040;
  r.latchedOpl3Status = 0xC0;
  r.chipConfigPort = 0xF8D;
  r.boardMode = 1;
  r.chipUnlock = 0xE3;
  r.chipId = 0x29;
  std::array<std::uint8_t, kCardInstanceSize> bytes{};
  storeRecord(r, bytes);
  struct Expect {
    std::uint32_t offset;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Expect> rows{
      {0x04, {0x04, 0x80}}, {0x06, {0x30, 0x05}}, {0x08, {7, 1, 0}}, {0x0C, {0x00, 0x04}},
      {0x1C, {0x00, 0x60, 0, 0}}, {0x22, {0x88, 0x03}}, {0x28, {0xFF, 0xFF, 0xFF, 0xFF}},
      {0x42, {0x34, 0x05}}, {0x4E, {0xFF, 0xFF}}, {0x54, {0x44, 0x33, 0x22, 0x11}},
      {0x64, {0x40, 0x00, 0x00, 0xC1}}, {0xA2, {0xC0}}, {0xAA, {0x8D, 0x0F}}, {0xAC, {0xFF, 0xFF, 0xFF, 0xFF}},
      {0xB4, {1, 0, 0xE3, 0x29}},
  };
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.bytes.size(); ++i) {
      EXPECT_EQ(bytes[row.offset + i], row.bytes[i]) << std::hex << "offset " << row.offset + i;
    }
  }
  EXPECT_EQ(loadCardInstance(bytes), r);
}

TEST(Records, KeyTableRowsPointAtTheKeyedFields) {
  EXPECT_EQ(kWavecardKeyTable[0].offset, card_offsets::kDevNode);
  EXPECT_EQ(kWavecardKeyTable[1].offset, card_offsets::kIrqHandle);
  EXPECT_EQ(kWavecardKeyTable[2].offset, card_offsets::kPlaybackDmaHandle);
  EXPECT_EQ(kWavecardKeyTable[3].offset, card_offsets::kCaptureDmaHandle);
  EXPECT_EQ(kWavecardKeyTable[4].offset, card_offsets::kCodecBase);
  EXPECT_EQ(kWavecardKeyTable[5].offset, card_offsets::kOpl3Base);
  EXPECT_EQ(kCardInstanceBytes, kCardInstanceSize);
  EXPECT_EQ(kWavecardVmNodeBytes, kVmInstanceNodeSize);
  EXPECT_EQ(kUartInstanceBytes, kUartInstanceSize);
}

TEST(Records, NewVmNodeCarriesTheDefaultCodecImages) {
  VmInstanceNode node;
  node.instance = 0xC1000000;
  std::array<std::uint8_t, kVmInstanceNodeSize> bytes{};
  storeRecord(node, bytes);
  const std::array<std::uint8_t, 16> images{0x00, 0x00, 0x9F, 0x9F, 0x00, 0x00, 0x3F, 0x3F,
                                            0x4B, 0x00, 0x00, 0x00, 0x40, 0xFC, 0xFF, 0xFF};
  EXPECT_TRUE(std::equal(images.begin(), images.end(), bytes.begin() + 8));
  EXPECT_EQ(bytes[36], 0x4B);
  EXPECT_EQ(bytes[4], 0x00);
  EXPECT_EQ(bytes[7], 0xC1);
  EXPECT_EQ(loadVmInstanceNode(bytes), node);
}

TEST(Records, UartInstanceRoundTripsAtItsOffsets) {
  UartInstance u;
  u.port = 0x330;
  u.irq = 9;
  u.flags = 0x8000;
  u.devNode = 0x77;
  u.lastOwner = 0xFFFFFFFF;
  std::array<std::uint8_t, kUartInstanceSize> bytes{};
  storeRecord(u, bytes);
  EXPECT_EQ(bytes[6], 0x30);
  EXPECT_EQ(bytes[7], 0x03);
  EXPECT_EQ(bytes[8], 9);
  EXPECT_EQ(bytes[0x0A], 0x00);
  EXPECT_EQ(bytes[0x0B], 0x04);
  EXPECT_EQ(bytes[0x0D], 0x80);
  EXPECT_EQ(bytes[0x10], 0x77);
  EXPECT_EQ(bytes[0x1C], 0xFF);
  EXPECT_EQ(loadUartInstance(bytes), u);
}

TEST_F(FrameworkTest, RecordsGoThroughTheArena) {
  const LinearAddr address = vmm::_HeapAllocate(kCardInstanceSize, vmm::HEAPZEROINIT);
  CardInstance r;
  r.codecBase = 0x534;
  storeCardInstance(address, r);
  EXPECT_EQ(vmm::peek16(address + card_offsets::kCodecBase), 0x534);
  EXPECT_EQ(loadCardInstance(address), r);
  EXPECT_THROW(storeCardInstance(address + 4, r), std::out_of_range);
}

}  // namespace
}  // namespace vxd::testing
