/*
 * Keeps a chain of handlers per service for each machine, with the newest hook at the front. Only
 * End_V86_App gets a built-in handler, added when its chain is first touched, so hooking any other
 * service finds an empty chain and fails. callEndV86App calls only the front handler, so a hook
 * reaches the rest only by calling the handler Hook_Device_Service answered.
 */
#include "platform/vmm/hooks.h"

#include "platform/core/failures.h"
#include "platform/core/machine.h"

#include <algorithm>
#include <map>

namespace px::vmm {

namespace {

struct HookState {
  std::map<std::uint32_t, std::vector<ServiceProc>> chains;  // front = called first
  std::vector<ClientRegs> endV86AppReached;
};

HookState& state() { return machine().state<HookState>(); }

void originalEndV86App(ClientRegs& regs) { state().endV86AppReached.push_back(regs); }

std::vector<ServiceProc>& chainOf(std::uint32_t service) {
  auto& chain = state().chains[service];
  if (chain.empty() && service == kEndV86AppService) chain.push_back(&originalEndV86App);
  return chain;
}

}  // namespace

ServiceProc Hook_Device_Service(std::uint32_t service, ServiceProc hook) {
  if (failures().shouldFail("vmm.hook")) return nullptr;
  auto& chain = chainOf(service);
  if (chain.empty()) return nullptr;
  const ServiceProc previous = chain.front();
  // The answer is the handler that was in front before this insert: hooking A and then B gives A
  // the original handler and gives B the handler A.
  chain.insert(chain.begin(), hook);
  return previous;
}

bool Unhook_Device_Service(std::uint32_t service, ServiceProc hook) {
  auto& chain = chainOf(service);
  auto it = std::find(chain.begin(), chain.end(), hook);
  // Because the built-in handler is always the last element, asking to unhook it answers false.
  if (it == chain.end() || it + 1 == chain.end()) return false;  // the original stays
  chain.erase(it);
  return true;
}

bool serviceHooked(std::uint32_t service, ServiceProc hook) {
  const auto& chain = chainOf(service);
  return std::find(chain.begin(), chain.end(), hook) != chain.end();
}

void callEndV86App(VmHandle vm, ClientRegs regs) {
  regs.ebx = vm;
  chainOf(kEndV86AppService).front()(regs);
}

const std::vector<ClientRegs>& endV86AppReached() { return state().endV86AppReached; }

}  // namespace px::vmm
