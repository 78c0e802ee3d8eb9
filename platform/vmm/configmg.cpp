/*
 * Keeps a per-machine model of configuration-manager device nodes that tests build and drivers
 * read back through the CM_* calls, along with each node's registered configuration handler. Every
 * node, configuration handle and descriptor handle comes from the one counter in ConfigState, so
 * the three kinds never share a value. store maps each handle to a Place, and confAt turns a Place
 * back into the entry in the node's vectors on each lookup. The four queries with failure points
 * check them before any lookup.
 */
#include "platform/vmm/configmg.h"

#include "platform/core/failures.h"
#include "platform/core/machine.h"

#include <map>
#include <string_view>

namespace px::vmm {

namespace {

// One logical configuration as stored under a node: its handle, a copy of the configuration, and
// descriptor handles parallel to conf.resources, so descriptors[r] names resources[r].
struct StoredConf {
  LogConfHandle handle = 0;
  LogicalConfiguration conf;
  std::vector<ResDesHandle> descriptors;  // one per resource
};

// entry and refData stay empty until Register_Device_Driver sets them, and configureDevNode hands
// refData back to entry on each call.
struct Node {
  std::uint32_t busType = BusType_None;
  std::string hardwareKey;
  std::string softwareKey;
  std::vector<StoredConf> filtered;
  std::vector<StoredConf> allocated;  // zero or one
  ConfigHandler entry = nullptr;
  std::uint32_t refData = 0;
};

// Where a handle points: the node, which of its two lists, the index in that list and, for a
// descriptor, the resource index; conf is 0 for allocated entries because that list holds one.
struct Place {
  DevNode devnode = 0;
  bool allocated = false;
  std::size_t conf = 0;
  std::size_t resource = 0;  // for descriptors
};

struct ConfigState {
  std::map<DevNode, Node> nodes;
  std::map<LogConfHandle, Place> confs;
  std::map<ResDesHandle, Place> descriptors;
  // Worked example from the initial value: the first node takes 0xC8000000, and a two-resource
  // filtered configuration added to it then takes 0xC8000001, with descriptors 0xC8000002 and
  // 0xC8000003.
  std::uint32_t next = 0xC8000000;
};

ConfigState& state() { return machine().state<ConfigState>(); }

// Answers CR_SUCCESS (0) unless this query's failure point fires, so callers can use the result as
// a condition; a rule whose code is 0 would read as success, so it becomes CR_FAILURE.
std::uint32_t injected(std::string_view query) {
  const std::string point = "vmm.configmg." + std::string(query);
  if (!failures().shouldFail(point)) return CR_SUCCESS;
  const long code = failures().code(point);
  return code != 0 ? static_cast<std::uint32_t>(code) : CR_FAILURE;
}

// index must be the position the entry will take in its list; callers pass the list size before
// push_back, or 0 for the allocated list.
StoredConf store(DevNode devnode, bool allocated, std::size_t index, const LogicalConfiguration& conf) {
  auto& s = state();
  StoredConf stored{s.next++, conf, {}};
  s.confs[stored.handle] = Place{devnode, allocated, index, 0};
  for (std::size_t r = 0; r < conf.resources.size(); ++r) {
    const ResDesHandle rd = s.next++;
    stored.descriptors.push_back(rd);
    s.descriptors[rd] = Place{devnode, allocated, index, r};
  }
  return stored;
}

// Null when the node is gone or the index runs past the list, which is how CM_Get_Next_Log_Conf
// detects the end of a walk.
StoredConf* confAt(const Place& p) {
  auto& nodes = state().nodes;
  auto it = nodes.find(p.devnode);
  if (it == nodes.end()) return nullptr;
  auto& list = p.allocated ? it->second.allocated : it->second.filtered;
  return p.conf < list.size() ? &list[p.conf] : nullptr;
}

}  // namespace

DevNode createDevNode(std::uint32_t busType, const std::string& hardwareKey, const std::string& softwareKey) {
  auto& s = state();
  const DevNode devnode = s.next++;
  s.nodes[devnode] = Node{busType, hardwareKey, softwareKey, {}, {}, nullptr, 0};
  return devnode;
}

void addFilteredLogConf(DevNode devnode, const LogicalConfiguration& conf) {
  // .at throws std::out_of_range for an unknown node, where the driver-side calls answer
  // CR_FAILURE instead.
  Node& n = state().nodes.at(devnode);
  n.filtered.push_back(store(devnode, false, n.filtered.size(), conf));
}

void setAllocatedLogConf(DevNode devnode, const LogicalConfiguration& conf) {
  Node& n = state().nodes.at(devnode);
  // The previous allocated entry is dropped first, so the list never holds more than one.
  n.allocated.clear();
  n.allocated.push_back(store(devnode, true, 0, conf));
}

std::vector<LogicalConfiguration> filteredLogConfs(DevNode devnode) {
  std::vector<LogicalConfiguration> out;
  // Returns copies, as they stand when called.
  for (const auto& c : state().nodes.at(devnode).filtered) out.push_back(c.conf);
  return out;
}

std::uint32_t CM_Get_Bus_Info(DevNode devnode, std::uint32_t* busType) {
  *busType = BusType_None;
  // The output is cleared before the failure check, so both an injected failure and an unknown
  // node leave BusType_None.
  if (const auto failed = injected("businfo")) return failed;
  auto& nodes = state().nodes;
  auto it = nodes.find(devnode);
  if (it == nodes.end()) return CR_FAILURE;
  *busType = it->second.busType;
  return CR_SUCCESS;
}

std::uint32_t CM_Get_DevNode_Key(DevNode devnode, bool softwareKey, std::string* name) {
  if (const auto failed = injected("key")) return failed;
  auto& nodes = state().nodes;
  auto it = nodes.find(devnode);
  if (it == nodes.end()) return CR_FAILURE;
  *name = (softwareKey ? it->second.softwareKey : it->second.hardwareKey).substr(0, 255);
  return CR_SUCCESS;
}

std::uint32_t CM_Get_First_Log_Conf(LogConfHandle* conf, DevNode devnode, std::uint32_t which) {
  *conf = 0;
  if (const auto failed = injected("logconf")) return failed;
  auto& nodes = state().nodes;
  auto it = nodes.find(devnode);
  if (it == nodes.end()) return CR_FAILURE;
  // Any value other than ALLOC_LOG_CONF selects the filtered list.
  const auto& list = which == ALLOC_LOG_CONF ? it->second.allocated : it->second.filtered;
  if (list.empty()) return CR_NO_MORE_LOG_CONF;
  *conf = list.front().handle;
  return CR_SUCCESS;
}

std::uint32_t CM_Get_Next_Log_Conf(LogConfHandle* conf, LogConfHandle current) {
  *conf = 0;
  auto& confs = state().confs;
  auto it = confs.find(current);
  if (it == confs.end()) return CR_FAILURE;
  Place next = it->second;
  ++next.conf;
  StoredConf* c = confAt(next);
  if (!c) return CR_NO_MORE_LOG_CONF;
  *conf = c->handle;
  return CR_SUCCESS;
}

std::uint32_t CM_Get_Next_Res_Des(ResDesHandle* next, std::uint32_t current, ResType type) {
  *next = 0;
  auto& s = state();
  Place from;
  std::size_t start = 0;
  // A configuration handle starts the scan at resource 0, a descriptor handle just after itself.
  // With resources IO, IRQ, DMA and type IRQ, the configuration handle gives descriptor 1, and
  // descriptor 1 then gives CR_NO_MORE_RES_DES.
  if (auto c = s.confs.find(current); c != s.confs.end()) {
    from = c->second;
  } else if (auto d = s.descriptors.find(current); d != s.descriptors.end()) {
    from = d->second;
    start = from.resource + 1;
  } else {
    return CR_FAILURE;
  }
  StoredConf* conf = confAt(from);
  if (!conf) return CR_FAILURE;
  for (std::size_t r = start; r < conf->conf.resources.size(); ++r) {
    if (type == ResType::All || conf->conf.resources[r].type == type) {
      *next = conf->descriptors[r];
      return CR_SUCCESS;
    }
  }
  return CR_NO_MORE_RES_DES;
}

ResourceDescriptor* CM_Get_Res_Des_Data(ResDesHandle descriptor) {
  if (injected("resdata") != CR_SUCCESS) return nullptr;
  auto& s = state();
  auto it = s.descriptors.find(descriptor);
  if (it == s.descriptors.end()) return nullptr;
  StoredConf* conf = confAt(it->second);
  // Points into the stored configuration itself, so a driver's change to an IRQ request mask shows
  // up in later filteredLogConfs calls.
  return conf ? &conf->conf.resources[it->second.resource] : nullptr;
}

std::uint32_t Register_Device_Driver(DevNode devnode, ConfigHandler entry, std::uint32_t refData) {
  auto& nodes = state().nodes;
  auto it = nodes.find(devnode);
  if (it == nodes.end()) return CR_FAILURE;
  // A second registration for the same node replaces both the handler and its reference data.
  it->second.entry = entry;
  it->second.refData = refData;
  return CR_SUCCESS;
}

bool driverRegistered(DevNode devnode) {
  auto& nodes = state().nodes;
  auto it = nodes.find(devnode);
  return it != nodes.end() && it->second.entry != nullptr;
}

std::uint32_t configureDevNode(DevNode devnode, std::uint32_t function, std::uint32_t subfunction, std::uint32_t flags) {
  auto& nodes = state().nodes;
  auto it = nodes.find(devnode);
  // An unknown node also answers CR_DEFAULT, the same as a node with no handler.
  if (it == nodes.end() || !it->second.entry) return CR_DEFAULT;
  return it->second.entry(function, subfunction, devnode, it->second.refData, flags);
}

}  // namespace px::vmm
