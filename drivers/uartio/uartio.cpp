/*
 * Turns a started device node into a shared MPU-401 port and hands that port between VMs.
 * CONFIG_START reads the node's single I/O range and IRQ, programs the board chip, checks the MPU
 * and its IRQ, and builds a heap instance record linked from the framework's instance list and
 * added to every VM's list. An owner field in the record drives everything after that. A VM with
 * no owner that touches a trapped port becomes owner and stops being trapped; other VMs get one
 * message and dummy values until release, which re-traps the owner. The VPICD procedures route
 * interrupts to the owner and keep its mask state physical.
 */
#include "drivers/uartio/uartio.h"

#include "drivers/tarvohw/boardchip.h"
#include "drivers/vxd/clientmem.h"
#include "drivers/vxd/ddbs.h"
#include "drivers/vxd/keytables.h"
#include "drivers/vxd/porttraps.h"
#include "platform/core/machine.h"
#include "platform/hw/portbus.h"
#include "platform/vmm/arena.h"
#include "platform/vmm/interrupts.h"
#include "platform/vmm/iotrap.h"
#include "platform/vmm/lists.h"
#include "platform/vmm/shell.h"
#include "platform/vmm/vms.h"
#include "platform/vmm/vpicd.h"

#include <array>
#include <optional>

namespace uartio {

namespace vmm = px::vmm;

namespace {

// UartInstance fields.
constexpr std::uint32_t kPort = 0x06;
// One byte holding the IRQ number, or 0xFF when the node has none.
constexpr std::uint32_t kIrq = 0x08;
constexpr std::uint32_t kVersion = 0x0A;
constexpr std::uint32_t kFlags = 0x0C;
constexpr std::uint32_t kDevNode = 0x10;
constexpr std::uint32_t kIrqHandle = 0x14;
constexpr std::uint32_t kOwner = 0x18;
constexpr std::uint32_t kLastOwner = 0x1C;
// Handle returned by Install_Mult_IO_Handlers_Ex, needed to remove the same handlers later.
constexpr std::uint32_t kThunks = 0x20;

// Set when bit 0x4 of the system VM's IRQ status was clear at virtualisation; it decides the
// physical mask while no VM owns the port.
constexpr std::uint16_t kFlagIrqWasUnmasked = 0x8000;
constexpr std::uint32_t kNodeMessageShown = 0x1;
constexpr std::uint32_t kIretTimeoutMs = 500;
constexpr std::uint32_t kInfoMaxBytes = 36;
constexpr std::uint16_t kMpuPortCount = 2;  // data, then status and command

PortIo ring0() { return PortIo(px::hw::portBus()); }

// MSUARTIO_Port_Table: port and port + 1.
vxd::PortTrapTable& portTable() {
  // One table shared by all instances; its ports are rewritten by fillPortTrapTable before each
  // install and each removal.
  static vxd::PortTrapTable table = vxd::makePortTrapTable(kMpuPortCount, &MSUARTIO_IO_Trap);
  return table;
}

void End_V86_App_Hook(ClientRegs& regs) { framework().endV86App(regs); }

void releaseOwnedBy(VmHandle vm, LinearAddr inst) {
  if (vmm::peek32(inst + kOwner) == vm) MSUARTIO_Release(vm, inst);
}

// The VM stops executing: a last owner that names it becomes -1, then what it owns is released.
void forgetEndingVm(VmHandle vm, LinearAddr inst) {
  if (vmm::peek32(inst + kLastOwner) == vm) vmm::poke32(inst + kLastOwner, vmm::kVmMarkerNone);
  releaseOwnedBy(vm, inst);
}

void removeInstance(LinearAddr inst) { MSUARTIO_Remove_Config(vmm::peek32(inst + kDevNode)); }

std::uint32_t configEntry(std::uint32_t function, std::uint32_t subfunction, DevNode devnode, std::uint32_t refData,
                          std::uint32_t flags) {
  return MSUARTIO_PnP_ConfigHandler(function, subfunction, devnode, refData, flags);
}

vxd::DriverTables driverTables() {
  vxd::DriverTables t;
  t.vmNodeBytes = vxd::kUartioVmNodeBytes;
  t.keyTable = vxd::kUartioKeyTable;
  t.endV86AppHook = &End_V86_App_Hook;
  t.releaseVm = &releaseOwnedBy;
  t.vmEnding = &forgetEndingVm;
  t.removeInstance = &removeInstance;
  t.configEntry = &configEntry;
  return t;
}

struct DriverState {
  std::optional<vxd::Framework> framework;
};

// List nodes hold the instance address in their first u32, so this is a linear search for that
// value with interrupts off.
LinearAddr listNodeOf(LinearAddr inst) {
  const vmm::ListHandle list = framework().instanceList();
  if (list == 0) return 0;
  vmm::InterruptsDisabled cli;
  for (LinearAddr node = vmm::List_Get_First(list); node != 0; node = vmm::List_Get_Next(list, node)) {
    if (vmm::peek32(node) == inst) return node;
  }
  return 0;
}

// The instance address is stored in the list node right after allocation, so any failure later can
// be undone through the node by DeAllocate_UARTIO. The heap block is zeroed, so an IRQ handle or
// thunks field never reached stays 0 and is skipped on deallocation.
bool buildInstance(LinearAddr listNode, DevNode devnode, Port port, std::uint16_t irq) {
  const LinearAddr inst = vmm::_HeapAllocate(vxd::kUartInstanceBytes, vmm::HEAPZEROINIT);
  if (inst == 0) return false;
  vmm::poke32(listNode, inst);
  vmm::poke32(inst + kDevNode, devnode);
  vmm::poke16(inst + kPort, port);
  vmm::poke8(inst + kIrq, irq == kNoIrq ? std::uint8_t{0xFF} : static_cast<std::uint8_t>(irq));
  vmm::poke16(inst + kVersion, vxd::kDriverVersion);
  if (irq != kNoIrq) {
    vmm::VirtualIrqDescriptor d;
    d.irq = irq;
    d.options = 0;  // no reference data: the procedures find the instance by IRQ handle
    d.hwIntProc = &MSUARTIO_Hw_Int_Proc;
    d.eoiProc = &MSUARTIO_EOI_Proc;
    d.maskChangeProc = &MSUARTIO_Mask_Change_Proc;
    d.iretTimeoutMs = kIretTimeoutMs;
    const vmm::IrqHandle handle = vmm::VPICD_Virtualize_IRQ(d);
    if (handle == 0) return false;
    vmm::poke32(inst + kIrqHandle, handle);
    if ((vmm::VPICD_Get_Complete_Status(handle, vmm::Get_Sys_VM_Handle()) & 0x4) == 0) {
      vmm::poke16(inst + kFlags, kFlagIrqWasUnmasked);
    }
  }
  vxd::fillPortTrapTable(portTable(), port);
  const LinearAddr thunks = vxd::Install_Mult_IO_Handlers_Ex(portTable(), inst);
  if (thunks == 0) return false;
  vmm::poke32(inst + kThunks, thunks);
  // Can fail partway, leaving some VMs with nodes; Allocate_UARTIO removes them.
  return framework().addInstanceToEveryVm(inst);
}

bool isByteAccess(std::uint32_t ioType) { return ioType == vmm::Byte_Input || ioType == vmm::Byte_Output; }

void setTrapping(VmHandle vm, LinearAddr inst, bool on) {
  const Port port = vmm::peek16(inst + kPort);
  // Both the data port and port + 1 are trapped or released together.
  for (Port p : {port, static_cast<Port>(port + 1)}) {
    if (on) {
      vmm::Enable_Local_Trapping(vm, p);
    } else {
      vmm::Disable_Local_Trapping(vm, p);
    }
  }
}

// AX carries the code either way; the return value tells the dispatcher whether the call failed.
bool fail(ClientRegs& client, std::uint16_t ax) {
  client.setAx(ax);
  return false;
}
bool done(ClientRegs& client, std::uint16_t ax) {
  client.setAx(ax);
  return true;
}

// Key kind 2 is matched against ports, as 0 is with device nodes and 1 with IRQ handles; port 0
// never matches.
LinearAddr instanceByPort(std::uint16_t port) { return port == 0 ? 0 : framework().Find_Instance_By_Key(port, 2); }

}  // namespace

// Created on first use from driverTables and held in machine state, so a machine reset starts a
// new framework.
vxd::Framework& framework() {
  auto& state = px::machine().state<DriverState>();
  if (!state.framework) state.framework.emplace(driverTables());
  return *state.framework;
}

px::vmm::Ddb msuartio_DDB() { return vxd::makeDdb(vxd::kUartioDdb, &MSUARTIO_Control, &Api_Dispatch); }

void MSUARTIO_Control(std::uint32_t message, ClientRegs& regs) { framework().control(message, regs); }

void Api_Dispatch(VmHandle vm, ClientRegs& client) {
  static const std::array<vxd::ApiFunction, 1> group0{&vxd::Api_Get_Version};
  static const std::array<vxd::ApiFunction, 4> group3{&vxd::Api_Get_Version, &MSUARTIO_Api_Get_Info,
                                                      &MSUARTIO_Api_Acquire, &MSUARTIO_Api_Release};
  // Groups 1 and 2 have no functions, so any call to them fails; group 3 function 0 shares group
  // 0's version function.
  static const vxd::ApiGroupTable table{{{1, group0.data()}, {0, nullptr}, {0, nullptr}, {4, group3.data()}}};
  vxd::Api_Dispatch(table, vm, client);
}

std::uint32_t MSUARTIO_PnP_ConfigHandler(std::uint32_t function, std::uint32_t subfunction, DevNode devnode,
                                         std::uint32_t, std::uint32_t) {
  switch (function) {
    case vmm::CONFIG_FILTER:
      return vmm::CR_SUCCESS;
    case vmm::CONFIG_START: {
      vmm::LogConfHandle conf = 0;
      // The loop then walks every resource of the allocated configuration, starting from the
      // configuration handle.
      if (const auto r = vmm::CM_Get_First_Log_Conf(&conf, devnode, vmm::ALLOC_LOG_CONF); r != vmm::CR_SUCCESS) return r;
      std::optional<Port> port;
      std::uint32_t ranges = 0;
      std::uint16_t portCount = 0;
      std::uint16_t irq = kNoIrq;
      std::uint32_t current = conf;
      for (vmm::ResDesHandle des = 0; vmm::CM_Get_Next_Res_Des(&des, current, vmm::ResType::All) == vmm::CR_SUCCESS;
           current = des) {
        const vmm::ResourceDescriptor* data = vmm::CM_Get_Res_Des_Data(des);
        if (data == nullptr) return vmm::CR_FAILURE;
        if (data->type == vmm::ResType::IO) {
          ++ranges;
          port = data->io.allocatedBase;
          portCount = data->io.allocatedLength;
        }
        // Only the first IRQ counts; each I/O range overwrites port and portCount, but more than
        // one range fails below. For {0x330 length 2, IRQ 9} this gives port 0x330, count 2 and
        // IRQ 9.
        if (data->type == vmm::ResType::IRQ && irq == kNoIrq) irq = data->irq.allocated;
      }
      if (ranges != 1) return vmm::CR_FAILURE;
      // No port is touched unless the range is the MPU's two ports where the chip can put it.
      if (portCount < kMpuPortCount || !tarvohw::mpuPortPlaceable(*port)) return vmm::CR_FAILURE;
      tarvohw::Program_Board_Mpu(ring0(), *port, irq);  // its result is not examined
      return MSUARTIO_Set_Config(devnode, *port, irq);
    }
    case vmm::CONFIG_STOP:
    case vmm::CONFIG_REMOVE:
      MSUARTIO_Remove_Config(devnode);
      return vmm::CR_SUCCESS;
    case vmm::CONFIG_TEST:
      // Only subfunctions 0 and 1 are answered; a port owned by any VM refuses the test.
      if (subfunction > 1) return vmm::CR_DEFAULT;
      return MSUARTIO_IsOwned(devnode) != 0 ? vmm::CR_FAILURE : vmm::CR_SUCCESS;
    default:
      return vmm::CR_DEFAULT;
  }
}

// Order matters: the IRQ test needs a working MPU to send the acknowledge, and nothing is
// allocated until both checks pass.
std::uint32_t MSUARTIO_Set_Config(DevNode devnode, Port port, std::uint16_t irq) {
  if (!UART_Detect(ring0(), port)) return vmm::CR_DEVICE_NOT_THERE;
  if (irq != kNoIrq && Validate_UART_IRQ(ring0(), port, irq) == 0) return vmm::CR_FAILURE;
  return Allocate_UARTIO(devnode, port, irq) != 0 ? vmm::CR_SUCCESS : vmm::CR_FAILURE;
}

// The owner is released before freeing, so its trapping, physical mask and pending request are
// restored while the record still exists.
int MSUARTIO_Remove_Config(DevNode devnode) {
  const LinearAddr inst = framework().Find_Instance_By_Key(devnode, 0);
  if (inst == 0) return 0;
  const VmHandle owner = vmm::peek32(inst + kOwner);
  if (owner != 0) MSUARTIO_Release(owner, inst);
  const LinearAddr listNode = listNodeOf(inst);
  if (listNode == 0) return 0;
  framework().removeInstanceFromEveryVm(inst);
  DeAllocate_UARTIO(listNode);
  return -1;
}

int MSUARTIO_IsOwned(DevNode devnode) {
  const LinearAddr inst = framework().Find_Instance_By_Key(devnode, 0);
  return inst != 0 && vmm::peek32(inst + kOwner) != 0 ? -1 : 0;
}

int Allocate_UARTIO(DevNode devnode, Port port, std::uint16_t irq) {
  const vmm::ListHandle list = framework().instanceList();
  // A port that already has an instance is refused before anything is allocated.
  if (list == 0 || framework().Find_Instance_By_Key(port, 2) != 0) return 0;
  LinearAddr listNode = 0;
  {
    vmm::InterruptsDisabled cli;
    listNode = vmm::List_Allocate(list);
    if (listNode == 0) return 0;
    // The node is attached with a zero instance address, so DeAllocate_UARTIO can undo a build
    // that fails before the heap allocation.
    vmm::poke32(listNode, 0);
    vmm::List_Attach_Tail(list, listNode);
  }
  if (buildInstance(listNode, devnode, port, irq)) return -1;
  // Nodes already added to some VMs' lists go too: nothing points at a freed record.
  if (const LinearAddr inst = vmm::peek32(listNode)) framework().removeInstanceFromEveryVm(inst);
  DeAllocate_UARTIO(listNode);
  return 0;
}

void DeAllocate_UARTIO(LinearAddr listNode) {
  if (const LinearAddr inst = vmm::peek32(listNode)) {
    if (const LinearAddr thunks = vmm::peek32(inst + kThunks)) {
      // The shared table is refilled with this instance's port before removal, since another
      // instance may have written it last.
      vxd::fillPortTrapTable(portTable(), vmm::peek16(inst + kPort));
      vxd::Remove_Mult_IO_Handlers_Ex(portTable(), thunks);
    }
    // Ends this driver's virtualisation of the IRQ.
    if (const vmm::IrqHandle irq = vmm::peek32(inst + kIrqHandle)) vmm::VPICD_Force_Default_Behavior(irq);
    vmm::_HeapFree(inst);
  }
  const vmm::ListHandle list = framework().instanceList();
  vmm::InterruptsDisabled cli;
  // List removal and deallocation happen with interrupts off, as every other instance-list walk
  // here does.
  vmm::List_Remove(list, listNode);
  vmm::List_Deallocate(list, listNode);
}

std::uint32_t MSUARTIO_IO_Trap(std::uint32_t inst, VmHandle vm, std::uint32_t ioType, px::vmm::Port port,
                               std::uint32_t out) {
  // Non-byte accesses pass through to Simulate_IO without any ownership check.
  if (!isByteAccess(ioType)) return vmm::Simulate_IO(vm, ioType, port, out);
  const VmHandle owner = vmm::peek32(inst + kOwner);
  if (owner == vm || (owner == 0 && MSUARTIO_Acquire(vm, inst))) return vmm::Simulate_IO(vm, ioType, port, out);
  MSUARTIO_Show_Contention_Message(vm, inst);
  // A refused output returns 0; a refused input reads 0xFF.
  return (ioType & vmm::Output) != 0 ? 0 : 0xFF;
}

// The owner VM then stops being trapped, so its later accesses go straight to the ports. The last
// owner is recorded alongside the owner and is cleared only when that VM ends. The physical mask
// is set from bit 0x2 of the new owner's status for the IRQ.
bool MSUARTIO_Acquire(VmHandle vm, LinearAddr inst) {
  const VmHandle owner = vmm::peek32(inst + kOwner);
  if (owner == vm) return true;
  if (owner != 0) return false;
  vmm::poke32(inst + kOwner, vm);
  vmm::poke32(inst + kLastOwner, vm);
  MSUARTIO_Disable_Trapping(vm, inst);
  if (const vmm::IrqHandle irq = vmm::peek32(inst + kIrqHandle)) {
    if ((vmm::VPICD_Get_Complete_Status(irq, vm) & 0x2) != 0) {
      vmm::VPICD_Physically_Mask(irq);
    } else {
      vmm::VPICD_Physically_Unmask(irq);
    }
  }
  return true;
}

// Does nothing unless the VM has a node and is the owner, which is why the release API checks
// ownership itself. Clearing the message-shown bit lets this VM be told again at its next
// contention.
void MSUARTIO_Release(VmHandle vm, LinearAddr inst) {
  const LinearAddr node = framework().Find_VM_Node(vm, inst);
  if (node == 0 || vmm::peek32(inst + kOwner) != vm) return;
  MSUARTIO_Enable_Trapping(vm, inst);
  vmm::poke32(inst + kOwner, 0);
  if (const vmm::IrqHandle irq = vmm::peek32(inst + kIrqHandle)) {
    vmm::VPICD_Physically_Mask(irq);
    // The IRQ is masked, given a physical EOI and its request cleared for the old owner, so no
    // interrupt is left pending for it.
    vmm::VPICD_Phys_EOI(irq);
    vmm::VPICD_Clear_Int_Request(irq, vm);
  }
  vmm::poke32(node, vmm::peek32(node) & ~kNodeMessageShown);
}

void MSUARTIO_Enable_Trapping(VmHandle vm, LinearAddr inst) { setTrapping(vm, inst, true); }
void MSUARTIO_Disable_Trapping(VmHandle vm, LinearAddr inst) { setTrapping(vm, inst, false); }

void MSUARTIO_Show_Contention_Message(VmHandle vm, LinearAddr inst) {
  const LinearAddr node = framework().Find_VM_Node(vm, inst);
  // The first refusal sets the node's message-shown bit; later refusals stop here until the VM
  // releases the port.
  if (node == 0 || (vmm::peek32(node) & kNodeMessageShown) != 0) return;
  vmm::poke32(node, vmm::peek32(node) | kNodeMessageShown);
  vmm::SHELL_Message(vm, kContentionFlags, kContentionText);
}

void MSUARTIO_Hw_Int_Proc(vmm::IrqHandle irq, VmHandle currentVm, std::uint32_t) {
  const LinearAddr inst = framework().Find_Instance_By_Key(irq, 1);
  const VmHandle owner = inst != 0 ? vmm::peek32(inst + kOwner) : 0;
  // With no owner the request goes to whichever VM is running when the interrupt arrives.
  vmm::VPICD_Set_Int_Request(irq, owner != 0 ? owner : currentVm);
}

void MSUARTIO_EOI_Proc(vmm::IrqHandle irq, VmHandle vm, std::uint32_t) {
  vmm::VPICD_Clear_Int_Request(irq, vm);
  vmm::VPICD_Phys_EOI(irq);
}

// The owner's own change applies directly. Another VM's change is replaced: with an owner, the
// physical mask follows bit 0x2 of the owner's status; with none, it is masked unless
// kFlagIrqWasUnmasked is set.
void MSUARTIO_Mask_Change_Proc(vmm::IrqHandle irq, VmHandle vm, bool masking, std::uint32_t) {
  const LinearAddr inst = framework().Find_Instance_By_Key(irq, 1);
  if (inst == 0) return;
  const VmHandle owner = vmm::peek32(inst + kOwner);
  bool mask = masking;
  if (vm != owner) {
    // Another VM's mask change never silences the owner.
    mask = owner != 0 ? (vmm::VPICD_Get_Complete_Status(irq, owner) & 0x2) != 0
                      : (vmm::peek16(inst + kFlags) & kFlagIrqWasUnmasked) == 0;
  }
  if (mask) {
    vmm::VPICD_Physically_Mask(irq);
  } else {
    vmm::VPICD_Physically_Unmask(irq);
  }
}

bool MSUARTIO_Api_Get_Info(VmHandle vm, ClientRegs& client) {
  // AX must be 1 and ECX a device node with an instance; any other input fails with AX 0.
  if (client.ax() != 1) return fail(client, 0);
  const LinearAddr inst = framework().Find_Instance_By_Key(client.ecx, 0);
  if (inst == 0) return fail(client, 0);
  // The client's block is limited to kInfoMaxBytes; with a declared size of 8, the fields at
  // offsets 4 and 6 are written and the IRQ at 8 is not.
  const auto block = vxd::sizedBlock(vm, client, kInfoMaxBytes);
  if (!block) return fail(client, 0);
  // Only fields that fit wholly within the declared size are written.
  if (block->size() >= 6) vxd::put16(*block, 0x04, 0);
  if (block->size() >= 8) vxd::put16(*block, 0x06, vmm::peek16(inst + kPort));
  if (block->size() >= 9) (*block)[0x08] = vmm::peek8(inst + kIrq);
  if (block->size() >= 0x14) vxd::put32(*block, 0x10, vmm::peek32(inst + kDevNode));
  return done(client, 1);
}

bool MSUARTIO_Api_Acquire(VmHandle vm, ClientRegs& client) {
  const LinearAddr inst = instanceByPort(client.ax());
  if (inst == 0) return fail(client, 1);
  return MSUARTIO_Acquire(vm, inst) ? done(client, 0) : fail(client, 2);
}

bool MSUARTIO_Api_Release(VmHandle vm, ClientRegs& client) {
  const LinearAddr inst = instanceByPort(client.ax());
  if (inst == 0) return fail(client, 1);
  // Checked here because MSUARTIO_Release returns silently for a VM that is not the owner.
  if (vmm::peek32(inst + kOwner) != vm) return fail(client, 3);
  MSUARTIO_Release(vm, inst);
  return done(client, 0);
}

}  // namespace uartio
