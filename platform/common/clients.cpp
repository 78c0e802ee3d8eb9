// The library's clients: a count and each client's path, shared by every task.
#include "platform/common/common.h"
#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/core/machine.h"

#include <map>

namespace px::common {

namespace {

// Keyed by instance, so registering the same instance again replaces its path without changing the
// count.
struct Clients {
  std::map<HINSTANCE, std::string> paths;
};

// Kept in machine state, so every caller shares one table.
Clients& clients() { return machine().state<Clients>(); }

}  // namespace

int clientCount() { return static_cast<int>(clients().paths.size()); }

std::string clientPath(HINSTANCE instance) {
  auto it = clients().paths.find(instance);
  return it == clients().paths.end() ? std::string() : it->second;
}

}  // namespace px::common

int RegisterCommonClient(HINSTANCE instance, WORD, WORD, LPCSTR path) {
  // Instance 0 or an injected failure logs result 0 and stores nothing.
  if (instance == 0 || px::failures().shouldFail("common.register")) {
    px::eventLog().add("common.register", {{"instance", static_cast<int>(instance)}, {"result", 0}});
    return 0;
  }
  // A null path is stored as an empty string.
  px::common::clients().paths[instance] = path ? path : "";
  px::eventLog().add("common.register", {{"instance", static_cast<int>(instance)},
                                         {"path", path ? path : ""},
                                         {"result", 1}});
  return 1;
}

int UnregisterCommonClient(HINSTANCE instance) {
  // erase reports how many entries went; an unknown instance returns 0 but is still logged.
  const bool known = px::common::clients().paths.erase(instance) > 0;
  px::eventLog().add("common.unregister", {{"instance", static_cast<int>(instance)}, {"result", known ? 1 : 0}});
  return known ? 1 : 0;
}
