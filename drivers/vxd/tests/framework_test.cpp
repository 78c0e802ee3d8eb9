/*
 * Tests Framework's per-VM node lists: a list for each VM at load and for each new VM, with one
 * node per attached instance. It also covers instance lookup by key row, End_V86_App hook
 * chaining, teardown at VM end and at dynamic unload, and the PnP New_DevNode answer.
 * failures().arm makes the nth call at a named point fail, and the tests check that every partial
 * step is rolled back. vmm::walksWithInterruptsEnabled counts list walks done with interrupts on,
 * and the tests expect it to stay zero.
 */
#include "drivers/vxd/framework.h"

#include "drivers/vxd/tests/testdrivers.h"
#include "platform/core/failures.h"
#include "platform/vmm/hooks.h"
#include "platform/vmm/interrupts.h"
#include "platform/vmm/lists.h"
#include "platform/vmm/vms.h"
#include "platform/vmm/vpicd.h"

namespace vxd::testing {
namespace {

using px::FailureRule;
using px::failures;

// Walks the VM's list with interrupts disabled for the whole walk, collecting each node's instance
// pointer in list order.
std::vector<LinearAddr> nodeInstances(const Framework& fw, VmHandle vm) {
  std::vector<LinearAddr> out;
  const ListHandle list = fw.vmList(vm);
  vmm::InterruptsDisabled cli;
  for (LinearAddr n = vmm::List_Get_First(list); n != 0; n = vmm::List_Get_Next(list, n)) {
    out.push_back(vmm::peek32(n + kVmNodeInstanceOffset));
  }
  return out;
}

TEST_F(FrameworkTest, LoadGivesEveryExistingVmANodeList) {
  const VmHandle a = *vmm::createDosVm();
  ASSERT_TRUE(loadCard());
  ASSERT_TRUE(loadUart());
  for (VmHandle vm : {vmm::Get_Sys_VM_Handle(), a}) {
    EXPECT_NE(g_card->vmList(vm), 0u);
    EXPECT_NE(g_uart->vmList(vm), 0u);
    EXPECT_NE(g_card->vmList(vm), g_uart->vmList(vm));
  }
  EXPECT_NE(g_card->cbOffset(), g_uart->cbOffset());
  // Each driver has one instance list plus one list per VM (the system VM and A): 2 × (1 + 2) = 6.
  EXPECT_EQ(vmm::liveLists(), 6u);  // two instance lists, four VM lists
}

TEST_F(FrameworkTest, NewVmGetsOneZeroFilledNodePerInstanceInListOrder) {
  ASSERT_TRUE(loadCard());
  const LinearAddr first = startCard(0x100, 0x534);
  const LinearAddr second = startCard(0x200, 0x634);
  const VmHandle vm = *vmm::createDosVm();
  // Nodes appear in the order the instances were started.
  EXPECT_EQ(nodeInstances(*g_card, vm), (std::vector<LinearAddr>{first, second}));
  const LinearAddr node = g_card->Find_VM_Node(vm, second);
  ASSERT_NE(node, 0u);
  EXPECT_EQ(vmm::peek32(node + kVmNodeFlagsOffset), 0u);
  // The node is zero-filled except for the 0xC0 that cardFillNode writes at offset 8; offset 48,
  // near the end of the 52 bytes, stays zero.
  EXPECT_EQ(vmm::peek8(node + 8), 0xC0);  // the driver's own filling
  EXPECT_EQ(vmm::peek32(node + 48), 0u);
  EXPECT_EQ(vmm::walksWithInterruptsEnabled(), 0u);
}

TEST_F(FrameworkTest, FailedNodeAllocationRefusesTheVmAndLeavesNothing) {
  ASSERT_TRUE(loadCard());
  startCard(0x100, 0x534);
  startCard(0x200, 0x634);
  const auto lists = vmm::liveLists();
  const auto blocks = vmm::liveHeapBlocks();
  // With two instances, the new VM's second list operation fails part-way. The unchanged list and
  // heap counts, and the single remaining VM, show that the partly built VM was undone.
  failures().arm("vmm.list", FailureRule::nth(2));
  EXPECT_FALSE(vmm::createDosVm());
  EXPECT_EQ(vmm::liveLists(), lists);
  EXPECT_EQ(vmm::liveHeapBlocks(), blocks);
  EXPECT_EQ(vmm::allVms().size(), 1u);
}

TEST_F(FrameworkTest, LookupByKeyComparesAtTheRowsWidthAndTakesTheFirst) {
  ASSERT_TRUE(loadCard());
  const LinearAddr first = startCard(0x100, 0x534);
  const LinearAddr second = startCard(0x200, 0x534);
  EXPECT_EQ(g_card->Find_Instance_By_Key(0x200, 0), second);
  // Both instances have codec base 0x534, and row 4 compares only the low 16 bits. So 0xABCD0534
  // matches, and the earlier-attached instance wins.
  EXPECT_EQ(g_card->Find_Instance_By_Key(0xABCD0534, 4), first);  // 16-bit key
  // 0x534 is looked up in row 0, the devnode row, where no instance holds it.
  EXPECT_EQ(g_card->Find_Instance_By_Key(0x534, 0), 0u);
  EXPECT_EQ(g_card->Find_Instance_By_Key(0x100, 6), 0u);  // no such row
  EXPECT_EQ(vmm::walksWithInterruptsEnabled(), 0u);
}

TEST_F(FrameworkTest, PartialNodeAdditionRemovesTheNodesAlreadyAdded) {
  const VmHandle a = *vmm::createDosVm();
  ASSERT_TRUE(loadCard());
  // The instance is attached without being added to any VM, so addInstanceToEveryVm is the only
  // thing making nodes here.
  const LinearAddr instance = vmm::_HeapAllocate(kCardInstanceBytes, vmm::HEAPZEROINIT);
  ASSERT_TRUE(g_card->attachInstance(instance));
  failures().arm("vmm.list", FailureRule::nth(2));  // the system VM's node, then A's fails
  EXPECT_FALSE(g_card->addInstanceToEveryVm(instance));
  EXPECT_EQ(g_card->Find_VM_Node(vmm::Get_Sys_VM_Handle(), instance), 0u);
  EXPECT_EQ(g_card->Find_VM_Node(a, instance), 0u);
}

// The system VM's wave owner is set, yet nothing is released. The chained call still sees the
// caller's registers, with EBX set to the VM handle.
TEST_F(FrameworkTest, EndV86AppOfTheSystemVmOnlyChains) {
  ASSERT_TRUE(loadCard());
  const LinearAddr instance = startCard(0x100, 0x534);
  vmm::poke32(instance + kWaveOwner, vmm::Get_Sys_VM_Handle());
  ClientRegs regs;
  regs.eax = 0x11112222;
  regs.esi = 0x33;
  vmm::callEndV86App(vmm::Get_Sys_VM_Handle(), regs);
  EXPECT_TRUE(g_recorded.released.empty());
  ASSERT_EQ(vmm::endV86AppReached().size(), 1u);
  ClientRegs expected = regs;
  expected.ebx = vmm::Get_Sys_VM_Handle();
  EXPECT_EQ(vmm::endV86AppReached()[0], expected);
}

// For a DOS VM, releaseVm runs for the instance it owns, which clears the owner. The call then
// chains with ECX intact and EBX holding the VM.
TEST_F(FrameworkTest, EndV86AppOfADosVmReleasesThenChainsUnchanged) {
  const VmHandle a = *vmm::createDosVm();
  ASSERT_TRUE(loadCard());
  const LinearAddr instance = startCard(0x100, 0x534);
  vmm::poke32(instance + kWaveOwner, a);
  ClientRegs regs;
  regs.ecx = 7;
  vmm::callEndV86App(a, regs);
  EXPECT_EQ(g_recorded.released, (std::vector<std::pair<VmHandle, LinearAddr>>{{a, instance}}));
  EXPECT_EQ(vmm::peek32(instance + kWaveOwner), 0u);
  ASSERT_EQ(vmm::endV86AppReached().size(), 1u);
  EXPECT_EQ(vmm::endV86AppReached()[0].ecx, 7u);
  EXPECT_EQ(vmm::endV86AppReached()[0].ebx, a);
}

// The uart driver loads second, so it records the card's hook as its previous one. One End_V86_App
// call passes through both and reaches the end exactly once.
TEST_F(FrameworkTest, BothDriversHookAndChainInTurn) {
  const VmHandle a = *vmm::createDosVm();
  ASSERT_TRUE(loadCard());
  ASSERT_TRUE(loadUart());
  EXPECT_EQ(g_uart->previousEndV86App(), &cardHook);
  vmm::callEndV86App(a, ClientRegs{});
  EXPECT_EQ(vmm::endV86AppReached().size(), 1u);
}

// Destroying A releases the instance it owns and frees A's node list, leaving one list fewer.
TEST_F(FrameworkTest, VmEndReleasesAndDestroysItsList) {
  ASSERT_TRUE(loadCard());
  const VmHandle a = *vmm::createDosVm();
  const LinearAddr instance = startCard(0x100, 0x534);
  vmm::poke32(instance + kWaveOwner, a);
  const auto lists = vmm::liveLists();
  vmm::destroyVm(a);
  EXPECT_EQ(g_recorded.released, (std::vector<std::pair<VmHandle, LinearAddr>>{{a, instance}}));
  EXPECT_EQ(vmm::liveLists(), lists - 1);
}

// A node found once (as a trap handler finds it on every access) is not found after it goes:
// removed from the list, its VM ended, the driver unloaded.
TEST_F(FrameworkTest, NodeFoundBeforeIsGoneOnceItsListChanges) {
  ASSERT_TRUE(loadCard());
  const VmHandle a = *vmm::createDosVm();
  const VmHandle b = *vmm::createDosVm();
  const LinearAddr instance = startCard(0x100, 0x534);
  const LinearAddr first = g_card->Find_VM_Node(a, instance);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(g_card->Find_VM_Node(a, instance), first);
  g_card->Remove_Instance_From_VM_List(a, instance);
  EXPECT_EQ(g_card->Find_VM_Node(a, instance), 0u);
  ASSERT_TRUE(g_card->Add_Instance_To_VM_List(a, instance));
  // A re-added node must be a fresh allocation, not the address found before removal.
  const LinearAddr again = g_card->Find_VM_Node(a, instance);
  EXPECT_NE(again, 0u);
  EXPECT_NE(again, first);
  vmm::destroyVm(a);
  EXPECT_EQ(g_card->Find_VM_Node(a, instance), 0u);
  ASSERT_NE(g_card->Find_VM_Node(b, instance), 0u);
  ASSERT_TRUE(vmm::unloadDevice("wavecard"));
  EXPECT_EQ(g_card->Find_VM_Node(b, instance), 0u);
  EXPECT_EQ(vmm::walksWithInterruptsEnabled(), 0u);
}

// The four ports of the codec table are trapped. Unloading runs cardRemoveInstance for the live
// instance before the framework frees its own state, so every trap, list and heap block is gone
// afterwards. The hook is unhooked and the VM's control-block slot reads zero.
TEST_F(FrameworkTest, DynamicExitRemovesLiveInstancesFirst) {
  const VmHandle a = *vmm::createDosVm();
  ASSERT_TRUE(loadCard());
  const LinearAddr instance = startCard(0x100, 0x534);
  EXPECT_EQ(vmm::installedIoHandlers(), 4u);
  ASSERT_TRUE(vmm::unloadDevice("wavecard"));
  EXPECT_EQ(g_recorded.removed, std::vector<LinearAddr>{instance});
  EXPECT_EQ(vmm::installedIoHandlers(), 0u);
  EXPECT_EQ(vmm::liveLists(), 0u);
  EXPECT_EQ(vmm::liveHeapBlocks(), 0u);
  EXPECT_FALSE(vmm::serviceHooked(vmm::kEndV86AppService, &cardHook));
  EXPECT_EQ(vmm::cbRead32(a, g_card->cbOffset()), 0u);
  EXPECT_EQ(vmm::walksWithInterruptsEnabled(), 0u);
}

struct InitFailure {
  const char* point;
  FailureRule rule;
};

// Each row fails one step of loadCard. After each failed load there must be no list, no hook and
// no loaded device, and the final successful load shows no leftover state blocks it.
TEST_F(FrameworkTest, FailedDynamicInitDestroysWhatItMade) {
  const std::vector<InitFailure> rows{
      {"vmm.cbarea", FailureRule::nth(1)},
      {"vmm.list.create", FailureRule::nth(1)},  // the instance list
      {"vmm.list.create", FailureRule::nth(3)},  // the second VM's list
      {"vmm.hook", FailureRule::nth(1)},
  };
  // A DOS VM besides the system VM, so the load has two VM lists to create and a failure can hit
  // the second.
  vmm::createDosVm();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.point);
    failures().arm(row.point, row.rule);
    EXPECT_FALSE(loadCard());
    failures().disarm(row.point);
    EXPECT_EQ(vmm::liveLists(), 0u);
    EXPECT_FALSE(vmm::serviceHooked(vmm::kEndV86AppService, &cardHook));
    EXPECT_FALSE(vmm::deviceLoaded("wavecard"));
  }
  EXPECT_TRUE(loadCard());  // and a load that works afterwards
}

// PnP_New_DevNode registers cardConfigEntry for the devnode and answers CR_SUCCESS in EAX with
// carry set. A later configureDevNode call reaches the entry as (function, subfunction, devnode,
// refData, flags), with refData 0. A message the driver does not handle leaves carry clear and EAX
// unchanged.
TEST_F(FrameworkTest, NewDevNodeRegistersTheConfigurationEntryAndAnswersSuccessWithCarry) {
  ASSERT_TRUE(loadCard());
  const vmm::DevNode devnode = vmm::createDevNode(vmm::BusType_ISA, "hw", "sw");
  ClientRegs regs;
  regs.ebx = devnode;
  regs.eax = 0x99;
  const ClientRegs out = vmm::sendControl("wavecard", vmm::PnP_New_DevNode, regs);
  EXPECT_TRUE(out.carry());
  EXPECT_EQ(out.eax, vmm::CR_SUCCESS);
  EXPECT_EQ(vmm::configureDevNode(devnode, vmm::CONFIG_START, 0, 0x10), vmm::CR_SUCCESS);
  EXPECT_EQ(g_recorded.configCalls, (std::vector<std::vector<std::uint32_t>>{{vmm::CONFIG_START, 0, devnode, 0, 0x10}}));
  const ClientRegs other = vmm::sendControl("wavecard", 0x05, regs);  // not a message it handles
  EXPECT_FALSE(other.carry());
  EXPECT_EQ(other.eax, 0x99u);
}

}  // namespace
}  // namespace vxd::testing

namespace vxd::testing {
namespace {

// An interrupt procedure that looks its instance up, as the drivers' IRQ procedures do.
LinearAddr g_foundInInterrupt = 0;
// Counts how many times lookupInterrupt has run.
int g_interruptsRun = 0;
// The devnode passed as reference data is used as the row 0 key, so the lookup finds the instance
// started with that devnode.
void lookupInterrupt(vmm::IrqHandle, VmHandle, std::uint32_t devnode) {
  ++g_interruptsRun;
  g_foundInInterrupt = g_card->Find_Instance_By_Key(devnode, 0);
}
// Installed as the list-walk observer, so it raises IRQ 5 and pumps at every list walk.
void injectInterrupt() {
  vmm::raiseHardwareIrq(5);
  vmm::pump();  // a walk is no defined point while interrupts are off: nothing may run here
}

// Walks happen during VM creation, Find_VM_Node and VM destruction. The interrupt raised inside
// each one must not run while the walk has interrupts off. Once the observer is cleared, a pump
// delivers the interrupts, and the lookup finds the instance by devnode 0x100.
TEST_F(FrameworkTest, InterruptInjectedIntoEveryWalkFindsNoWalkOpen) {
  g_interruptsRun = 0;
  const VmHandle a = *vmm::createDosVm();
  ASSERT_TRUE(loadCard());
  const LinearAddr instance = startCard(0x100, 0x534);
  vmm::VirtualIrqDescriptor d;
  d.irq = 5;
  d.options = vmm::VPICD_OPT_REF_DATA;
  d.hwIntProc = &lookupInterrupt;
  d.refData = 0x100;
  ASSERT_NE(vmm::VPICD_Virtualize_IRQ(d), 0u);

  vmm::setListWalkObserver(&injectInterrupt);
  const VmHandle b = *vmm::createDosVm();
  g_card->Find_VM_Node(a, instance);
  vmm::destroyVm(b);
  EXPECT_EQ(g_interruptsRun, 0);
  vmm::setListWalkObserver(nullptr);
  vmm::pump();
  EXPECT_GT(g_interruptsRun, 0);
  EXPECT_EQ(g_foundInInterrupt, instance);
  EXPECT_EQ(vmm::walksWithInterruptsEnabled(), 0u);
}

}  // namespace
}  // namespace vxd::testing
