// The framework both drivers are built on: the control procedure's message table, the
// instance list, one node list per VM (its handle in a slot of every VM control block), lookup
// by key, the End_V86_App hook and the configuration entry registered with MMDEVLDR. A driver
// supplies its tables and the few routines that differ (DriverTables) and keeps one Framework
// as its global state.
#pragma once

#include "drivers/vxd/keytables.h"
#include "platform/vmm/client.h"
#include "platform/vmm/configmg.h"
#include "platform/vmm/hooks.h"
#include "platform/vmm/vmmtypes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vxd {

using px::vmm::ClientRegs;
using px::vmm::LinearAddr;
using px::vmm::ListHandle;
using px::vmm::VmHandle;

// List flags of every list the framework makes: LF_Async | LF_Alloc_Error.
inline constexpr std::uint32_t kListFlags = 5;
inline constexpr std::uint32_t kInstanceNodeBytes = 4;

struct DriverTables {
  std::uint32_t vmNodeBytes = 0;
  std::span<const KeyRow> keyTable;
  // The driver's own hook procedure (it calls Framework::endV86App on its framework).
  px::vmm::ServiceProc endV86AppHook = nullptr;
  // Fills a new, zeroed VM node beyond flags and instance (wavecard: the CODEC images).
  void (*fillVmNode)(LinearAddr node, LinearAddr instance) = nullptr;
  // Releases whatever `vm` owns of the instance (End_V86_App, and VM end without vmEnding).
  void (*releaseVm)(VmHandle vm, LinearAddr instance) = nullptr;
  // The VM stops executing: forget it in the instance and release what it owns.
  void (*vmEnding)(VmHandle vm, LinearAddr instance) = nullptr;
  // The remove path of one instance, as CONFIG_REMOVE runs it; it detaches the instance.
  void (*removeInstance)(LinearAddr instance) = nullptr;
  // The configuration entry (WAVECARD_PnP_Config_Entry / its uartio twin) that
  // PnP_New_DevNode registers with MMDEVLDR for the new device node.
  px::vmm::ConfigHandler configEntry = nullptr;
};

class Framework {
 public:
  explicit Framework(const DriverTables& tables) : tables_(tables) {}

  // The control procedure: carry and EAX in `regs` (EBX = the VM).
  void control(std::uint32_t message, ClientRegs& regs);

  bool dynamicInit();
  void dynamicExit();
  bool vmInit(VmHandle vm);
  void vmNotExecuteable(VmHandle vm);
  void endV86App(ClientRegs& regs);

  // Instances (arena records) in list order.
  bool attachInstance(LinearAddr instance);
  void detachInstance(LinearAddr instance);
  std::vector<LinearAddr> instances() const;
  LinearAddr Find_Instance_By_Key(std::uint32_t value, std::size_t row) const;

  // Per-VM nodes.
  LinearAddr Find_VM_Node(VmHandle vm, LinearAddr instance) const;
  bool Add_Instance_To_VM_List(VmHandle vm, LinearAddr instance);
  void Remove_Instance_From_VM_List(VmHandle vm, LinearAddr instance);
  // A node for the instance in every VM; on a failure the nodes already added are removed.
  bool addInstanceToEveryVm(LinearAddr instance);
  void removeInstanceFromEveryVm(LinearAddr instance);

  ListHandle instanceList() const { return instanceList_; }
  ListHandle vmList(VmHandle vm) const;
  std::uint32_t cbOffset() const { return cbOffset_; }
  px::vmm::ServiceProc previousEndV86App() const { return previous_; }

 private:
  void destroyVmLists();
  void destroyInstanceList();

  // The node Find_VM_Node found last: a trap handler asks for the same VM's node on every
  // access it refuses. Only this class changes the per-VM lists and the VMs' slots, and it
  // forgets the node at each such change.
  struct FoundNode {
    VmHandle vm = 0;
    LinearAddr instance = 0;
    LinearAddr node = 0;
  };
  void forgetFoundNode() { lastFound_ = FoundNode{}; }

  DriverTables tables_;
  mutable FoundNode lastFound_;
  std::uint32_t cbOffset_ = 0;  // never freed: the slot stays reserved after an unload
  ListHandle instanceList_ = 0;
  px::vmm::ServiceProc previous_ = nullptr;
  // Device nodes whose configuration calls reach this driver's entry, until it unloads.
  std::vector<px::vmm::DevNode> registeredNodes_;
};

}  // namespace vxd
