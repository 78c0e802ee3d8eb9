/*
 * Keeps a driver's global state across VMM control messages: a list of instance records and, per
 * VM, a node list whose handle sits in a 4-byte control-block slot. Dynamic init reserves the
 * slot, builds a list for every VM and hooks End_V86_App; VM init and VM end add or drop one VM's
 * list; dynamic exit runs each instance's remove path, withdraws registrations, unhooks and
 * destroys the lists. Find_VM_Node caches its last hit, and every change to a per-VM list or slot
 * clears it.
 */
#include "drivers/vxd/framework.h"

#include "platform/vmm/arena.h"
#include "platform/vmm/devices.h"
#include "platform/vmm/interrupts.h"
#include "platform/vmm/lists.h"
#include "platform/vmm/vms.h"

#include <algorithm>
#include <utility>

namespace vxd {

namespace vmm = px::vmm;

namespace {

std::uint32_t keyField(LinearAddr instance, const KeyRow& row) {
  return row.widthFlag == kKey16 ? vmm::peek16(instance + row.offset) : vmm::peek32(instance + row.offset);
}

bool keyMatches(LinearAddr instance, const KeyRow& row, std::uint32_t value) {
  // For a 16-bit row only the low half of the value counts: 0x12340220 matches a field holding
  // 0x0220.
  const std::uint32_t wanted = row.widthFlag == kKey16 ? (value & 0xFFFF) : value;
  return keyField(instance, row) == wanted;
}

// Every VM, from the system VM along the chain until it comes back.
std::vector<VmHandle> vmChain() {
  // The loop stops on the first handle equal to the system VM's, so that VM is listed once, and
  // first.
  std::vector<VmHandle> out;
  const VmHandle sys = vmm::Get_Sys_VM_Handle();
  VmHandle vm = sys;
  do {
    out.push_back(vm);
    vm = vmm::Get_Next_VM_Handle(vm);
  } while (vm != sys);
  return out;
}

}  // namespace

void Framework::control(std::uint32_t message, ClientRegs& regs) {
  const VmHandle vm = regs.ebx;
  bool ok = true;
  switch (message) {
    case vmm::Sys_VM_Init:
    case vmm::VM_Critical_Init:
      ok = vmInit(vm);
      break;
    case vmm::VM_Not_Executeable:
      vmNotExecuteable(vm);
      break;
    case vmm::Sys_Dynamic_Device_Init:
      ok = dynamicInit();
      break;
    case vmm::Sys_Dynamic_Device_Exit:
      dynamicExit();
      break;
    case vmm::PnP_New_DevNode:
      // The registration's own outcome is not examined.
      if (tables_.configEntry) {
        vmm::Register_Device_Driver(regs.ebx, tables_.configEntry, 0);
        // A node is remembered once even when the message repeats, so dynamicExit withdraws each
        // registration a single time.
        if (std::find(registeredNodes_.begin(), registeredNodes_.end(), regs.ebx) == registeredNodes_.end()) {
          registeredNodes_.push_back(regs.ebx);
        }
      }
      regs.eax = vmm::CR_SUCCESS;  // reported with carry set, as the message expects
      regs.setCarry(true);
      return;
    default:
      break;  // any other message succeeds doing nothing
  }
  regs.setCarry(!ok);
}

bool Framework::dynamicInit() {
  forgetFoundNode();
  // The control-block slot is reserved once and kept across unloads, so a reload reuses the same
  // offset.
  if (cbOffset_ == 0) cbOffset_ = vmm::_Allocate_Device_CB_Area(4, 0);
  if (cbOffset_ == 0) return false;
  instanceList_ = vmm::List_Create(kListFlags, kInstanceNodeBytes);
  if (instanceList_ == 0) return false;
  // Each VM gets an empty node list whose handle goes into its slot; a failed creation unwinds the
  // lists already stored and the instance list.
  for (VmHandle vm : vmChain()) {
    const ListHandle list = vmm::List_Create(kListFlags, tables_.vmNodeBytes);
    if (list == 0) {
      destroyVmLists();
      destroyInstanceList();
      return false;
    }
    vmm::cbWrite32(vm, cbOffset_, list);
  }
  // The previous End_V86_App service is kept for endV86App to chain to; a null answer counts as a
  // failed hook and unwinds everything.
  previous_ = vmm::Hook_Device_Service(vmm::kEndV86AppService, tables_.endV86AppHook);
  if (previous_ == nullptr) {
    destroyVmLists();
    destroyInstanceList();
    return false;
  }
  return true;
}

void Framework::dynamicExit() {
  // Live instances go first, by their remove path: nothing stays trapped, virtualised or
  // pointed at the unloaded driver.
  for (LinearAddr instance : instances()) {
    if (tables_.removeInstance) tables_.removeInstance(instance);
    detachInstance(instance);
  }
  // No configuration call reaches the unloaded driver: its registrations are withdrawn.
  for (const vmm::DevNode node : std::exchange(registeredNodes_, {})) vmm::Register_Device_Driver(node, nullptr, 0);
  if (previous_) vmm::Unhook_Device_Service(vmm::kEndV86AppService, tables_.endV86AppHook);
  previous_ = nullptr;
  destroyInstanceList();
  destroyVmLists();
}

void Framework::destroyInstanceList() {
  const ListHandle list = std::exchange(instanceList_, 0);
  if (list != 0) vmm::List_Destroy(list);
}

void Framework::destroyVmLists() {
  forgetFoundNode();
  if (cbOffset_ == 0) return;
  for (VmHandle vm : vmChain()) {
    const ListHandle list = vmm::cbExchange32(vm, cbOffset_, 0);
    if (list != 0) vmm::List_Destroy(list);
  }
}

bool Framework::vmInit(VmHandle vm) {
  forgetFoundNode();
  const ListHandle list = vmm::List_Create(kListFlags, tables_.vmNodeBytes);
  if (list == 0) return false;
  // The slot is filled before instances are added because Add_Instance_To_VM_List finds the list
  // through it.
  vmm::cbWrite32(vm, cbOffset_, list);
  for (LinearAddr instance : instances()) {
    if (Add_Instance_To_VM_List(vm, instance)) continue;
    forgetFoundNode();
    // On a failed add the new list is destroyed and the slot reset to 0, so the VM holds no
    // half-built list.
    vmm::List_Destroy(vmm::cbExchange32(vm, cbOffset_, 0));
    return false;
  }
  return true;
}

void Framework::vmNotExecuteable(VmHandle vm) {
  for (LinearAddr instance : instances()) {
    // vmEnding, when present, takes over from releaseVm; with neither, the instances are left
    // untouched.
    if (tables_.vmEnding) {
      tables_.vmEnding(vm, instance);
    } else if (tables_.releaseVm) {
      tables_.releaseVm(vm, instance);
    }
  }
  forgetFoundNode();
  // The slot is cleared as the list is taken, so vmList answers 0 for this VM afterwards.
  const ListHandle list = vmm::cbExchange32(vm, cbOffset_, 0);
  if (list != 0) vmm::List_Destroy(list);
}

void Framework::endV86App(ClientRegs& regs) {
  // Release callbacks may change the registers; the copy lets the previous service see them as the
  // hook received them.
  const ClientRegs asCalled = regs;
  const VmHandle vm = regs.ebx;
  // No release runs for the system VM.
  if (!vmm::Test_Sys_VM_Handle(vm)) {
    for (LinearAddr instance : instances()) {
      if (tables_.releaseVm) tables_.releaseVm(vm, instance);
    }
  }
  regs = asCalled;
  previous_(regs);
}

bool Framework::attachInstance(LinearAddr instance) {
  if (instanceList_ == 0) return false;
  vmm::InterruptsDisabled cli;
  const LinearAddr node = vmm::List_Allocate(instanceList_);
  if (node == 0) return false;
  // The node's 4 bytes hold the record's address; attaching at the tail keeps instances in attach
  // order.
  vmm::poke32(node, instance);
  vmm::List_Attach_Tail(instanceList_, node);
  return true;
}

void Framework::detachInstance(LinearAddr instance) {
  if (instanceList_ == 0) return;
  vmm::InterruptsDisabled cli;
  for (LinearAddr node = vmm::List_Get_First(instanceList_); node != 0; node = vmm::List_Get_Next(instanceList_, node)) {
    if (vmm::peek32(node) != instance) continue;
    vmm::List_Remove(instanceList_, node);
    vmm::List_Deallocate(instanceList_, node);
    return;
  }
}

std::vector<LinearAddr> Framework::instances() const {
  std::vector<LinearAddr> out;
  if (instanceList_ == 0) return out;
  vmm::InterruptsDisabled cli;
  for (LinearAddr node = vmm::List_Get_First(instanceList_); node != 0; node = vmm::List_Get_Next(instanceList_, node)) {
    // A node whose record is still being built has no instance yet.
    if (const LinearAddr instance = vmm::peek32(node)) out.push_back(instance);
  }
  return out;
}

LinearAddr Framework::Find_Instance_By_Key(std::uint32_t value, std::size_t row) const {
  if (instanceList_ == 0 || row >= tables_.keyTable.size()) return 0;
  const KeyRow& key = tables_.keyTable[row];
  vmm::InterruptsDisabled cli;
  for (LinearAddr node = vmm::List_Get_First(instanceList_); node != 0; node = vmm::List_Get_Next(instanceList_, node)) {
    const LinearAddr instance = vmm::peek32(node);
    if (instance != 0 && keyMatches(instance, key, value)) return instance;
  }
  return 0;
}

ListHandle Framework::vmList(VmHandle vm) const {
  if (cbOffset_ == 0 || !vmm::Validate_VM_Handle(vm)) return 0;
  return vmm::cbRead32(vm, cbOffset_);
}

LinearAddr Framework::Find_VM_Node(VmHandle vm, LinearAddr instance) const {
  // A repeated lookup for the same VM and instance is answered from the cache without walking the
  // list.
  if (lastFound_.node != 0 && lastFound_.vm == vm && lastFound_.instance == instance) return lastFound_.node;
  const ListHandle list = vmList(vm);
  if (list == 0) return 0;
  vmm::InterruptsDisabled cli;
  for (LinearAddr node = vmm::List_Get_First(list); node != 0; node = vmm::List_Get_Next(list, node)) {
    if (vmm::peek32(node + kVmNodeInstanceOffset) != instance) continue;
    lastFound_ = FoundNode{vm, instance, node};
    return node;
  }
  return 0;
}

bool Framework::Add_Instance_To_VM_List(VmHandle vm, LinearAddr instance) {
  // The cache is dropped before the list changes, even when the add then fails.
  forgetFoundNode();
  const ListHandle list = vmList(vm);
  if (list == 0) return false;
  vmm::InterruptsDisabled cli;
  const LinearAddr node = vmm::List_Allocate(list);
  if (node == 0) return false;
  auto bytes = vmm::linearBytes(node, tables_.vmNodeBytes);
  // The whole node is zeroed first, so fields fillVmNode does not write read as 0, and the
  // instance pointer is in place before fillVmNode sees the node.
  std::fill(bytes->begin(), bytes->end(), std::uint8_t{0});
  vmm::poke32(node + kVmNodeInstanceOffset, instance);
  if (tables_.fillVmNode) tables_.fillVmNode(node, instance);
  vmm::List_Attach_Tail(list, node);
  return true;
}

void Framework::Remove_Instance_From_VM_List(VmHandle vm, LinearAddr instance) {
  const LinearAddr node = Find_VM_Node(vm, instance);
  if (node == 0) return;
  // Find_VM_Node may have just cached this node; the cache is cleared before the node is freed.
  forgetFoundNode();
  const ListHandle list = vmList(vm);
  vmm::InterruptsDisabled cli;
  vmm::List_Remove(list, node);
  vmm::List_Deallocate(list, node);
}

bool Framework::addInstanceToEveryVm(LinearAddr instance) {
  for (VmHandle vm : vmChain()) {
    if (Add_Instance_To_VM_List(vm, instance)) continue;
    // Rollback walks every VM; where no node for the instance is found, nothing changes.
    removeInstanceFromEveryVm(instance);
    return false;
  }
  return true;
}

void Framework::removeInstanceFromEveryVm(LinearAddr instance) {
  for (VmHandle vm : vmChain()) Remove_Instance_From_VM_List(vm, instance);
}

}  // namespace vxd
