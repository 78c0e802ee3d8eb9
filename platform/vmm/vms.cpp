/*
 * Keeps the VMs in a vector in creation order, with the system VM, made when the state is built,
 * always first. Handles come from a counter that only grows, so none repeats within a run. Each VM
 * owns a control block. Device areas grow every block at once, so offsets hold in all VMs.
 * createDosVm adds the VM, then broadcasts VM_Critical_Init, and undoes the creation if any device
 * refuses.
 */
#include "platform/vmm/vms.h"

#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/vmm/arena.h"
#include "platform/vmm/devices.h"

#include <algorithm>
#include <stdexcept>

namespace px::vmm {

namespace {

struct VmRecord {
  VmHandle handle = 0;
  bool system = false;
  std::vector<std::uint8_t> controlBlock;
  LinearAddr memory = 0;
};

constexpr VmHandle kFirstVmHandle = 0xC2000000;
// The first handle goes to the system VM, so the first DOS VM on a fresh machine is 0xC2001000.
constexpr VmHandle kVmHandleStep = 0x1000;

struct VmState {
  std::vector<VmRecord> vms;  // creation order; the system VM first
  VmHandle nextHandle = kFirstVmHandle;
  VmHandle current = 0;
  // Device areas begin after this part, so a successful _Allocate_Device_CB_Area never returns 0,
  // leaving 0 to mean failure.
  std::uint32_t cbSize = 0x100;  // the VMM's own part of every control block
  // Building the system VM here keeps vms non-empty, so front() in Get_Sys_VM_Handle is always
  // valid.
  VmState() { makeSystemVm(); }

  void makeSystemVm() {
    VmRecord sys;
    sys.handle = nextHandle;
    nextHandle += kVmHandleStep;
    sys.system = true;
    sys.controlBlock.assign(cbSize, 0);
    sys.memory = allocateVmMemory();
    vms.push_back(std::move(sys));
    current = vms.front().handle;
  }
};

VmState& state() { return machine().state<VmState>(); }

VmRecord* find(VmHandle vm) {
  auto& vms = state().vms;
  auto it = std::find_if(vms.begin(), vms.end(), [vm](const VmRecord& r) { return r.handle == vm; });
  return it == vms.end() ? nullptr : &*it;
}

VmRecord& require(VmHandle vm) {
  VmRecord* r = find(vm);
  if (!r) throw std::invalid_argument("vmm: not a VM handle");
  return *r;
}

std::uint8_t* cbField(VmHandle vm, std::uint32_t offset) {
  VmRecord& r = require(vm);
  // All four bytes must lie inside the block: in a 0x104-byte block offset 0x100 fits and 0x101
  // throws.
  if (offset + 4 > r.controlBlock.size()) throw std::out_of_range("vmm: control block offset");
  return r.controlBlock.data() + offset;
}

}  // namespace

static void eraseVm(VmHandle vm);

VmHandle Get_Sys_VM_Handle() { return state().vms.front().handle; }

// The modulo wraps the last VM to index 0, the system VM. An unknown handle also yields the system
// VM.
VmHandle Get_Next_VM_Handle(VmHandle vm) {
  auto& vms = state().vms;
  for (std::size_t i = 0; i < vms.size(); ++i) {
    if (vms[i].handle == vm) return vms[(i + 1) % vms.size()].handle;
  }
  return Get_Sys_VM_Handle();
}

VmHandle Get_Cur_VM_Handle() { return state().current; }
bool Test_Sys_VM_Handle(VmHandle vm) { return vm == Get_Sys_VM_Handle(); }
bool Validate_VM_Handle(VmHandle vm) { return find(vm) != nullptr; }

std::optional<VmHandle> createDosVm() {
  auto& s = state();
  VmRecord r;
  r.handle = s.nextHandle;
  s.nextHandle += kVmHandleStep;
  r.controlBlock.assign(s.cbSize, 0);
  r.memory = allocateVmMemory();
  const VmHandle handle = r.handle;
  // The VM is added before the broadcast, so devices handling VM_Critical_Init see a valid handle.
  s.vms.push_back(std::move(r));
  bool failed = false;
  const std::size_t accepted = broadcastControl(VM_Critical_Init, handle, &failed);
  if (!failed) return handle;
  // The devices that set the VM up take it down again; the rest never saw it.
  sendToFirst(VM_Not_Executeable, handle, accepted);
  eraseVm(handle);
  return std::nullopt;
}

void destroyVm(VmHandle vm) {
  VmRecord* r = find(vm);
  // The system VM and unknown handles are ignored. Unlike a refused creation, every device is
  // told.
  if (!r || r->system) return;
  broadcastControl(VM_Not_Executeable, vm, nullptr);
  eraseVm(vm);
}

static void eraseVm(VmHandle vm) {
  auto& s = state();
  VmRecord* r = find(vm);
  if (!r) return;
  freeVmMemory(r->memory);
  s.vms.erase(std::find_if(s.vms.begin(), s.vms.end(), [vm](const VmRecord& x) { return x.handle == vm; }));
  // Erasing the current VM makes the system VM current.
  if (s.current == vm) s.current = Get_Sys_VM_Handle();
}

void setCurrentVm(VmHandle vm) {
  // An unknown handle throws and leaves the current VM unchanged.
  require(vm);
  state().current = vm;
}

std::vector<VmHandle> allVms() {
  std::vector<VmHandle> out;
  for (const auto& r : state().vms) out.push_back(r.handle);
  return out;
}

// The flags are ignored. The size is rounded up to 4, so 5 bytes reserve 8. Existing blocks grow
// with zeros, and later VMs are assigned the grown size, so the area exists there too.
std::uint32_t _Allocate_Device_CB_Area(std::uint32_t sizeBytes, std::uint32_t) {
  if (failures().shouldFail("vmm.cbarea", sizeBytes)) return 0;
  auto& s = state();
  const std::uint32_t offset = s.cbSize;
  s.cbSize += (sizeBytes + 3) & ~3u;
  for (auto& r : s.vms) r.controlBlock.resize(s.cbSize, 0);
  return offset;
}

// The four bytes are combined little-endian, lowest address as the low byte.
std::uint32_t cbRead32(VmHandle vm, std::uint32_t offset) {
  const std::uint8_t* p = cbField(vm, offset);
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void cbWrite32(VmHandle vm, std::uint32_t offset, std::uint32_t value) {
  std::uint8_t* p = cbField(vm, offset);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t cbExchange32(VmHandle vm, std::uint32_t offset, std::uint32_t value) {
  const std::uint32_t old = cbRead32(vm, offset);
  cbWrite32(vm, offset, value);
  return old;
}

// Throws std::invalid_argument for a handle that is not a live VM.
LinearAddr vmMemoryBase(VmHandle vm) { return require(vm).memory; }

}  // namespace px::vmm
