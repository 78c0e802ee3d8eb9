/*
 * Checks the byte layout of the three records. Each field is stored little-endian at the offsets
 * in records.h, and loading the bytes back gives an equal struct. The arena versions reject an
 * address that cannot hold the whole record. Two framework tests tie the layout to the framework:
 * the key table rows find records by the fields storeCardInstance and storeUartInstance wrote, and
 * VM nodes the framework makes hold a full VmInstanceNode.
 */
#include "drivers/vxd/records.h"

#include "drivers/vxd/keytables.h"
#include "drivers/vxd/tests/testdrivers.h"
#include "platform/vmm/vms.h"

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
  // 24576 is 0x6000, stored as 00 60 00 00 at 0x1C.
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
  // irq, playbackDma and captureDma sit in adjacent bytes. The rows at 0x0C, 0x4E and 0xAC are
  // never set by the test and carry the stored defaults: driverVersion, the FFFF at 0x4E, gamePort
  // and mpuBase. The last row holds boardMode, sbIrq, chipUnlock and chipId.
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

TEST(Records, NewVmNodeCarriesTheDefaultCodecImages) {
  VmInstanceNode node;
  node.instance = 0xC1000000;
  std::array<std::uint8_t, kVmInstanceNodeSize> bytes{};
  storeRecord(node, bytes);
  const std::array<std::uint8_t, 16> images{0x00, 0x00, 0x9F, 0x9F, 0x00, 0x00, 0x3F, 0x3F,
                                            0x4B, 0x00, 0x00, 0x00, 0x40, 0xFC, 0xFF, 0xFF};
  EXPECT_TRUE(std::equal(images.begin(), images.end(), bytes.begin() + 8));
  EXPECT_EQ(bytes[36], 0x4B);
  // Instance 0xC1000000 sits at offsets 4 to 7 low byte first, so byte 4 is 0x00 and byte 7 is
  // 0xC1.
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
  // Port 0x330 is stored as 30 03 at offset 6, irq at 8, then the default driverVersion 0x0400 at
  // 0x0A.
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
  // The block is exactly one record long, so storing at address + 4 overruns it by four bytes.
  const LinearAddr address = vmm::_HeapAllocate(kCardInstanceSize, vmm::HEAPZEROINIT);
  CardInstance r;
  r.codecBase = 0x534;
  storeCardInstance(address, r);
  EXPECT_EQ(vmm::peek16(address + card_offsets::kCodecBase), 0x534);
  EXPECT_EQ(loadCardInstance(address), r);
  EXPECT_THROW(storeCardInstance(address + 4, r), std::out_of_range);
}


// What the records write is what the framework's lookup reads: two records stored in the
// arena, then every key row finds each by the field the record put there, comparing 16-bit
// rows in 16 bits and 32-bit rows in 32.
TEST_F(FrameworkTest, EveryKeyRowFindsTheRecordByWhatItsWriterStored) {
  ASSERT_TRUE(loadCard());
  ASSERT_TRUE(loadUart());
  // Stores a record whose six keyed fields each carry n, so the two records differ in every row.
  // For n = 1, codecBase is 0x534 and opl3Base is 0x390.
  const auto card = [](std::uint32_t n) {
    CardInstance r;
    r.devNode = 0x10000 + n;
    r.irqHandle = 0x20000 + n;
    r.playbackDmaHandle = 0x30000 + n;
    r.captureDmaHandle = 0x40000 + n;
    r.codecBase = static_cast<std::uint16_t>(0x530 + 4 * n);
    r.opl3Base = static_cast<std::uint16_t>(0x388 + 8 * n);
    const LinearAddr address = vmm::_HeapAllocate(kCardInstanceBytes, vmm::HEAPZEROINIT);
    storeCardInstance(address, r);
    EXPECT_TRUE(g_card->attachInstance(address));
    return address;
  };
  const LinearAddr a = card(1);
  const LinearAddr b = card(2);
  struct Row {
    std::size_t row;
    std::uint32_t ofA, ofB;
    std::uint32_t highHalfOfA;  // A's value with other high bits: found only by a 16-bit row
    bool sixteenBits;
  };
  // Rows 0 to 3 are the 32-bit devNode, IRQ and DMA handle fields. Rows 4 and 5 are the 16-bit
  // codecBase and opl3Base. Changing the high bits, as with 0xFFFF0534, still finds A only in a
  // 16-bit row. Adding 0x100 to A's value never matches.
  const std::vector<Row> rows{
      {0, 0x10001, 0x10002, 0xFF010001, false}, {1, 0x20001, 0x20002, 0xFF020001, false},
      {2, 0x30001, 0x30002, 0xFF030001, false}, {3, 0x40001, 0x40002, 0xFF040001, false},
      {4, 0x534, 0x538, 0xFFFF0534, true},      {5, 0x390, 0x398, 0xFFFF0390, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.row);
    EXPECT_EQ(g_card->Find_Instance_By_Key(row.ofA, row.row), a);
    EXPECT_EQ(g_card->Find_Instance_By_Key(row.ofB, row.row), b);
    EXPECT_EQ(g_card->Find_Instance_By_Key(row.highHalfOfA, row.row), row.sixteenBits ? a : 0u);
    EXPECT_EQ(g_card->Find_Instance_By_Key(row.ofA + 0x100, row.row), 0u);
  }

  UartInstance u;
  u.port = 0x330;
  u.devNode = 0x77;
  u.irqHandle = 0x88;
  const LinearAddr uart = vmm::_HeapAllocate(kUartInstanceBytes, vmm::HEAPZEROINIT);
  storeUartInstance(uart, u);
  ASSERT_TRUE(g_uart->attachInstance(uart));
  EXPECT_EQ(g_uart->Find_Instance_By_Key(0x77, 0), uart);
  EXPECT_EQ(g_uart->Find_Instance_By_Key(0x88, 1), uart);
  // Row 2 compares the port in 16 bits, so 0x12340330 matches the stored 0x330.
  EXPECT_EQ(g_uart->Find_Instance_By_Key(0x12340330, 2), uart);
  EXPECT_EQ(loadUartInstance(uart), u);
}

// A VM node the framework makes has the record's size: the record written into it reads back,
// and the instance pointer the framework put there is the record's.
TEST_F(FrameworkTest, AVmNodeTheFrameworkMakesHoldsTheNodeRecord) {
  ASSERT_TRUE(loadCard());
  const LinearAddr instance = startCard(0x51, 0x534);
  const LinearAddr node = g_card->Find_VM_Node(vmm::Get_Sys_VM_Handle(), instance);
  ASSERT_NE(node, 0u);
  VmInstanceNode record = loadVmInstanceNode(node);
  EXPECT_EQ(record.instance, instance);
  EXPECT_EQ(record.codecRegisters[0], 0xC0) << "what the driver's fill wrote at offset 8";
  record.flags = 0x3;
  record.savedDmaCount = 0x1234;
  storeVmInstanceNode(node, record);
  EXPECT_EQ(loadVmInstanceNode(node), record);
  // The framework's instance and flags offsets read the same values the record put there.
  EXPECT_EQ(vmm::peek32(node + kVmNodeInstanceOffset), instance);
  EXPECT_EQ(vmm::peek32(node + kVmNodeFlagsOffset), 0x3u);
}

}  // namespace
}  // namespace vxd::testing
