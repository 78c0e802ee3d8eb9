/*
 * Tests for the VMM's VM, device, list, heap, page and service-hook code. Each test starts from a
 * reset machine through VmmTest. The tests drive the public calls and check results through the
 * inspection calls (allVms, walksWithInterruptsEnabled, liveHeapBlocks, endV86AppReached). Armed
 * failure rules make chosen allocations return 0.
 */
#include "platform/vmm/vms.h"

#include "platform/vmm/arena.h"
#include "platform/vmm/devices.h"
#include "platform/vmm/hooks.h"
#include "platform/vmm/lists.h"
#include "platform/vmm/interrupts.h"
#include "platform/vmm/tests/vmmtest.h"

#include <set>
#include <vector>

namespace px::vmm::testing {
namespace {

class VmsTest : public VmmTest {};

// The set insert succeeds only for a handle not seen before, so five create/destroy rounds prove
// destroyed handles are not reused. With two live VMs the next-chain runs sys, a, b and wraps back
// to sys.
TEST_F(VmsTest, HandlesAreNeverReusedAndTheChainIsCircular) {
  const VmHandle sys = Get_Sys_VM_Handle();
  std::set<VmHandle> seen{sys};
  for (int i = 0; i < 5; ++i) {
    const auto vm = createDosVm();
    ASSERT_TRUE(vm);
    EXPECT_TRUE(seen.insert(*vm).second);
    destroyVm(*vm);
    EXPECT_FALSE(Validate_VM_Handle(*vm));
  }
  const VmHandle a = *createDosVm();
  const VmHandle b = *createDosVm();
  EXPECT_EQ(Get_Next_VM_Handle(sys), a);
  EXPECT_EQ(Get_Next_VM_Handle(a), b);
  EXPECT_EQ(Get_Next_VM_Handle(b), sys);
  EXPECT_TRUE(Test_Sys_VM_Handle(sys));
  EXPECT_FALSE(Test_Sys_VM_Handle(a));
}

// cbExchange32 returns the value written just before. The second VM, b, is made after the area
// exists, yet reads 0 like the system VM, because every VM owns its own control block.
TEST_F(VmsTest, DeviceAreaIsZeroedInEveryVmAlsoLaterOnes) {
  const VmHandle a = *createDosVm();
  const std::uint32_t offset = _Allocate_Device_CB_Area(4, 0);
  ASSERT_NE(offset, 0u);
  EXPECT_EQ(cbRead32(a, offset), 0u);
  cbWrite32(a, offset, 0x12345678);
  EXPECT_EQ(cbExchange32(a, offset, 0), 0x12345678u);
  const VmHandle b = *createDosVm();
  EXPECT_EQ(cbRead32(b, offset), 0u);
  EXPECT_EQ(cbRead32(Get_Sys_VM_Handle(), offset), 0u);
}

// Two devices recording the messages they get; the second refuses VM_Critical_Init on demand.
std::vector<std::pair<int, std::uint32_t>> g_messages;
// This flag is reset right after the refusing call, because globals outlive a test and later VM
// creations must not be refused.
bool g_refuseCritical = false;

void firstControl(std::uint32_t message, ClientRegs& regs) { g_messages.push_back({1, message}); }
// Setting carry in the registers is how a device refuses a message.
void secondControl(std::uint32_t message, ClientRegs& regs) {
  g_messages.push_back({2, message});
  if (message == VM_Critical_Init && g_refuseCritical) regs.setCarry(true);
}

// The log is cleared after loading, so only messages from the creation attempt remain. The
// expected order shows creation asks first, then second. Once second refuses, only first, the one
// device that had accepted, gets VM_Not_Executeable. The single VM left is the system VM.
TEST_F(VmsTest, RefusedVmIsTakenDownByTheDevicesThatAcceptedIt) {
  g_messages.clear();
  Ddb first;
  first.name = ddbName("first");
  first.control = &firstControl;
  Ddb second;
  second.name = ddbName("second");
  second.control = &secondControl;
  ASSERT_TRUE(loadDevice(first));
  ASSERT_TRUE(loadDevice(second));
  g_messages.clear();
  g_refuseCritical = true;
  EXPECT_FALSE(createDosVm());
  g_refuseCritical = false;
  const std::vector<std::pair<int, std::uint32_t>> expected{{1, VM_Critical_Init}, {2, VM_Critical_Init}, {1, VM_Not_Executeable}};
  EXPECT_EQ(g_messages, expected);
  EXPECT_EQ(allVms().size(), 1u);
}

TEST_F(VmsTest, LoadRefusedWithCarryKeepsNoDevice) {
  Ddb d;
  d.name = ddbName("refuser");
  // The lambda captures nothing, so it converts to the plain function pointer the control field
  // holds.
  d.control = [](std::uint32_t message, ClientRegs& regs) {
    if (message == Sys_Dynamic_Device_Init) regs.setCarry(true);
  };
  EXPECT_FALSE(loadDevice(d));
  EXPECT_FALSE(deviceLoaded("refuser"));
}

// Walks inside the InterruptsDisabled scope are not counted. The one List_Get_First call made
// afterwards counts exactly once. Destroying the list leaves no heap block alive.
TEST_F(VmsTest, ListsCountWalksMadeWithInterruptsEnabled) {
  const ListHandle list = List_Create(LF_Async | LF_Alloc_Error, 8);
  const LinearAddr a = List_Allocate(list);
  const LinearAddr b = List_Allocate(list);
  List_Attach_Tail(list, a);
  List_Attach_Tail(list, b);
  {
    InterruptsDisabled cli;
    EXPECT_EQ(List_Get_First(list), a);
    EXPECT_EQ(List_Get_Next(list, a), b);
    EXPECT_EQ(List_Get_Next(list, b), 0u);
  }
  EXPECT_EQ(walksWithInterruptsEnabled(), 0u);
  List_Get_First(list);
  EXPECT_EQ(walksWithInterruptsEnabled(), 1u);
  List_Destroy(list);
  EXPECT_EQ(liveHeapBlocks(), 0u);
}

// With nth(2) only the second allocation fails, and the third succeeds again.
TEST_F(VmsTest, NthListAllocationFails) {
  failures().arm("vmm.list", FailureRule::nth(2));
  const ListHandle list = List_Create(LF_Async | LF_Alloc_Error, 52);
  EXPECT_NE(List_Allocate(list), 0u);
  EXPECT_EQ(List_Allocate(list), 0u);
  EXPECT_NE(List_Allocate(list), 0u);
  List_Destroy(list);
}

// b at or above a + 10 means the blocks do not overlap. Four bytes from a + 8 run past the 10-byte
// block, so linearBytes refuses them. A second free of a returns false, and a fresh block does not
// get a's address.
TEST_F(VmsTest, HeapBlocksAreZeroedLockedAndNeverOverlap) {
  const LinearAddr a = _HeapAllocate(10, HEAPZEROINIT);
  const LinearAddr b = _HeapAllocate(10, HEAPZEROINIT);
  ASSERT_NE(a, 0u);
  EXPECT_GE(b, a + 10);
  EXPECT_EQ(peek32(a + 6), 0u);
  EXPECT_FALSE(linearBytes(a + 8, 4));  // past the block
  EXPECT_TRUE(_HeapFree(a));
  EXPECT_FALSE(_HeapFree(a));
  EXPECT_FALSE(linearBytes(a, 1));
  const LinearAddr c = _HeapAllocate(10, HEAPZEROINIT);
  EXPECT_NE(c, a);
  failures().arm("vmm.heap", FailureRule::always());
  EXPECT_EQ(_HeapAllocate(4, HEAPZEROINIT), 0u);
}

// An alignment mask of 7 makes the physical start a multiple of 8 pages, and the run must end
// below 16 MB. With aboveSize(3) armed, a 6-page request fails and a 3-page request succeeds. A
// page handle frees once only.
TEST_F(VmsTest, PagesHonourAlignmentAndThePhysicalLimit) {
  const auto first = _PageAllocate(1, 0, 0xFFF, PAGEFIXED);
  ASSERT_TRUE(first);
  const auto aligned = _PageAllocate(6, 7, 0xFFF, PAGEFIXED | PAGECONTIG | PAGEUSEALIGN);
  ASSERT_TRUE(aligned);
  EXPECT_EQ(aligned->physical % (8 * kPageBytes), 0u);
  EXPECT_LT(aligned->physical + 6 * kPageBytes, 16u * 1024 * 1024);
  failures().arm("vmm.page", FailureRule::aboveSize(3));
  EXPECT_FALSE(_PageAllocate(6, 7, 0xFFF, PAGEUSEALIGN));
  EXPECT_TRUE(_PageAllocate(3, 3, 0xFFF, PAGEUSEALIGN));
  EXPECT_TRUE(_PageFree(aligned->handle));
  EXPECT_FALSE(_PageFree(aligned->handle));
}

std::vector<std::uint32_t> g_hookSaw;
ServiceProc g_previous = nullptr;
// The hook logs ebx, then chains to the service it replaced, so the original still runs.
void recordingHook(ClientRegs& regs) {
  g_hookSaw.push_back(regs.ebx);
  g_previous(regs);
}

// Hook_Device_Service returns the service it displaced. ebx at the hook equals the VM passed to
// callEndV86App. After unhooking, only the original is reached, so the hook log stays at one entry
// and the reach count becomes two.
TEST_F(VmsTest, EndV86AppHookChainsToTheOriginal) {
  g_hookSaw.clear();
  g_previous = Hook_Device_Service(kEndV86AppService, &recordingHook);
  ASSERT_NE(g_previous, nullptr);
  const VmHandle a = *createDosVm();
  ClientRegs regs;
  regs.eax = 0x1234;
  callEndV86App(a, regs);
  EXPECT_EQ(g_hookSaw, std::vector<std::uint32_t>{a});
  ASSERT_EQ(endV86AppReached().size(), 1u);
  EXPECT_EQ(endV86AppReached()[0].eax, 0x1234u);
  EXPECT_TRUE(Unhook_Device_Service(kEndV86AppService, &recordingHook));
  callEndV86App(a, regs);
  EXPECT_EQ(g_hookSaw.size(), 1u);
  EXPECT_EQ(endV86AppReached().size(), 2u);
}

}  // namespace
}  // namespace px::vmm::testing
