/*
 * Tests Install_Mult_IO_Handlers_Ex and Remove_Mult_IO_Handlers_Ex. Installing traps each port in
 * the table and returns a heap block of per-port trampolines that load the instance into ECX and
 * jump to the table's shared handler, so one table can serve several instances. Installing returns
 * 0 on failure. An install failing part-way must leave no port trapped and no block allocated.
 */
#include "drivers/vxd/porttraps.h"

#include "drivers/vxd/tests/testdrivers.h"
#include "platform/core/failures.h"
#include "platform/vmm/vms.h"

namespace vxd::testing {
namespace {

// Each trap the handler sees, recorded as (instance, port) in arrival order.
std::vector<std::pair<LinearAddr, vmm::Port>> g_sbTraps;
std::uint32_t sbTrap(std::uint32_t instance, VmHandle, std::uint32_t, vmm::Port port, std::uint32_t) {
  g_sbTraps.push_back({instance, port});
  return 0;
}

TEST_F(FrameworkTest, NinthInstallFailingLeavesNoPortOfTheTableTrapped) {
  PortTrapTable table = makePortTrapTable(16, &sbTrap);
  fillPortTrapTable(table, 0x220);
  const auto blocks = vmm::liveHeapBlocks();
  // The ninth of the sixteen port installs fails; the eight already installed must be removed
  // again.
  px::failures().arm("vmm.iohandler", px::FailureRule::nth(9));
  EXPECT_EQ(Install_Mult_IO_Handlers_Ex(table, 0xC1000000), 0u);
  for (vmm::Port p = 0x220; p < 0x230; ++p) EXPECT_FALSE(vmm::ioHandlerInstalled(p)) << std::hex << p;
  EXPECT_EQ(vmm::liveHeapBlocks(), blocks);
}

TEST_F(FrameworkTest, UnallocatableBlockInstallsNothing) {
  PortTrapTable table = makePortTrapTable(4, &sbTrap);
  fillPortTrapTable(table, 0x388);
  px::failures().arm("vmm.heap", px::FailureRule::always());
  EXPECT_EQ(Install_Mult_IO_Handlers_Ex(table, 0xC1000000), 0u);
  EXPECT_EQ(vmm::installedIoHandlers(), 0u);
}

TEST_F(FrameworkTest, OneTableServesEveryInstanceThroughItsTrampolines) {
  g_sbTraps.clear();
  const LinearAddr first = vmm::_HeapAllocate(kCardInstanceBytes, vmm::HEAPZEROINIT);
  const LinearAddr second = vmm::_HeapAllocate(kCardInstanceBytes, vmm::HEAPZEROINIT);
  PortTrapTable table = makePortTrapTable(16, &sbTrap);
  fillPortTrapTable(table, 0x220);
  const LinearAddr blockA = Install_Mult_IO_Handlers_Ex(table, first);
  // The same table is refilled with the second instance's base and installed again, giving a
  // second, separate block.
  fillPortTrapTable(table, 0x240);
  const LinearAddr blockB = Install_Mult_IO_Handlers_Ex(table, second);
  ASSERT_NE(blockA, 0u);
  ASSERT_NE(blockB, 0u);

  // Slot 3 of the second block: mov ecx, instance; jmp handler.
  const LinearAddr slot = blockB + 3 * kThunkBytes;
  EXPECT_EQ(vmm::peek8(slot), 0xB9);
  EXPECT_EQ(vmm::peek32(slot + 1), second);
  EXPECT_EQ(vmm::peek8(slot + 5), 0xE9);
  // The jump offset is relative to the end of the slot, so slot + kThunkBytes plus the 32-bit
  // value at slot + 6 must equal the handler's address.
  EXPECT_EQ(slot + kThunkBytes + vmm::peek32(slot + 6), handlerCodeAddress(&sbTrap));

  const VmHandle vm = *vmm::createDosVm();
  // 0x22E is 0x220 + 14, inside the first block's range; 0x24E is the same port in the second.
  vmm::vmIn8(vm, 0x22E);
  vmm::vmIn8(vm, 0x24E);
  EXPECT_EQ(g_sbTraps, (std::vector<std::pair<LinearAddr, vmm::Port>>{{first, 0x22E}, {second, 0x24E}}));

  Remove_Mult_IO_Handlers_Ex(table, blockB);  // the table still names 0x240..
  EXPECT_FALSE(vmm::ioHandlerInstalled(0x24E));
  EXPECT_TRUE(vmm::ioHandlerInstalled(0x22E));
  // After removal, the second block's memory is no longer readable through the arena.
  EXPECT_FALSE(vmm::linearBytes(blockB, 1));
}

}  // namespace
}  // namespace vxd::testing
