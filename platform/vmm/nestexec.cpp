/*
 * Simulates far calls from a driver into client code. C++ functions registered by segment and
 * offset stand in for that code. Simulate_Far_Call pushes CS and then IP onto the client's SS:SP
 * stack through mapFlatRange. Resume_Exec then finds the function at CS:IP, runs it, pops IP and
 * CS, and drops the function's Pascal arguments. Resume_Exec only runs while the VM's nesting
 * depth, raised by Begin_Nest_Exec and lowered by End_Nest_Exec, is above zero. The code table and
 * the depths live in the machine's state, and the code table is shared by all VMs.
 */
#include "platform/vmm/nestexec.h"

#include "platform/core/machine.h"
#include "platform/vmm/arena.h"
#include "platform/vmm/selectors.h"

#include <map>
#include <optional>
#include <utility>

namespace px::vmm {

namespace {

struct Registered {
  ClientFunction fn = nullptr;
  std::uint16_t argumentBytes = 0;
};

struct NestState {
  // Keyed by (segment, offset) with no VM, so one registration serves every VM.
  std::map<std::pair<std::uint16_t, std::uint16_t>, Registered> code;
  std::map<VmHandle, std::uint32_t> depth;
};

NestState& state() { return machine().state<NestState>(); }

std::optional<LinearAddr> stackAddress(VmHandle vm, const ClientRegs& client, std::uint32_t offsetFromSp, std::uint32_t bytes) {
  // Only the start offset wraps to 16 bits: SP 0xFFFE plus 4 gives 0x0002.
  return mapFlatRange(vm, client, client.ss, (client.sp() + offsetFromSp) & 0xFFFF, bytes);
}

std::optional<std::uint16_t> pop(VmHandle vm, ClientRegs& client) {
  const auto at = stackAddress(vm, client, 0, 2);
  if (!at) return std::nullopt;
  const std::uint16_t value = peek16(*at);
  // SP moves only when the word could be read.
  client.setSp(static_cast<std::uint16_t>(client.sp() + 2));
  return value;
}

}  // namespace

void registerClientFunction(std::uint16_t segment, std::uint16_t offset, ClientFunction fn, std::uint16_t argumentBytes) {
  state().code[{segment, offset}] = Registered{fn, argumentBytes};
}

std::uint16_t clientArgWord(VmHandle vm, const ClientRegs& client, std::uint32_t index) {
  // Arguments start 4 bytes above SP, past the far return IP and CS words, so index 1 is read at
  // SP+6. A word that does not map reads as 0.
  const auto at = stackAddress(vm, client, 4 + 2 * index, 2);
  return at ? peek16(*at) : 0;
}

ClientRegs Save_Client_State(const ClientRegs& client) { return client; }
void Restore_Client_State(ClientRegs& client, const ClientRegs& saved) { client = saved; }
void Begin_Nest_Exec(VmHandle vm) { ++state().depth[vm]; }
void End_Nest_Exec(VmHandle vm) {
  // operator[] creates a zero depth for an unseen VM, and the decrement stops at zero.
  auto& d = state().depth[vm];
  if (d > 0) --d;
}

bool Simulate_Push(VmHandle vm, ClientRegs& client, std::uint16_t value) {
  const auto newSp = static_cast<std::uint16_t>(client.sp() - 2);
  // The new SP is tried on a copy, so on a mapping failure the caller's registers are left
  // unchanged.
  ClientRegs moved = client;
  moved.setSp(newSp);
  const auto at = stackAddress(vm, moved, 0, 2);
  if (!at) return false;
  poke16(*at, value);
  client.setSp(newSp);
  return true;
}

bool Simulate_Far_Call(VmHandle vm, ClientRegs& client, std::uint16_t segment, std::uint16_t offset) {
  // CS goes first and IP second, so IP ends at SP and CS at SP+2, which is the order Resume_Exec
  // pops them back in.
  if (!Simulate_Push(vm, client, client.cs) || !Simulate_Push(vm, client, static_cast<std::uint16_t>(client.eip))) {
    return false;
  }
  client.cs = segment;
  client.eip = offset;
  return true;
}

bool Resume_Exec(VmHandle vm, ClientRegs& client) {
  if (nestingDepth(vm) == 0) return false;
  auto& code = state().code;
  // Only the low 16 bits of EIP are used to find the registered function.
  auto it = code.find({client.cs, static_cast<std::uint16_t>(client.eip)});
  if (it == code.end()) return false;
  // Copied, so the argument count used after the call does not depend on the map entry.
  const Registered callee = it->second;
  callee.fn(vm, client);
  const auto ip = pop(vm, client);
  const auto cs = pop(vm, client);
  if (!ip || !cs) return false;
  client.eip = *ip;
  client.cs = *cs;
  // Example: two words pushed (SP 0x1000 to 0x0FFC) and a far call (to 0x0FF8); popping IP and CS
  // gives 0x0FFC, and argumentBytes 4 brings SP back to 0x1000.
  client.setSp(static_cast<std::uint16_t>(client.sp() + callee.argumentBytes));
  return true;
}

std::uint32_t nestingDepth(VmHandle vm) {
  auto& d = state().depth;
  auto it = d.find(vm);
  // An unseen VM answers 0 without an entry being added.
  return it == d.end() ? 0 : it->second;
}

}  // namespace px::vmm
