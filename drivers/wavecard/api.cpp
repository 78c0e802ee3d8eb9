/*
 * Implements the API functions that apiGroups hands client calls to. Each reads its inputs from
 * the caller's registers or stack, answers in AX (and DX), and returns false to report failure.
 * Most calls find a card instance by a key and read or change its record with peek/poke at card
 * offsets, while acquiring and releasing go through Acquire_Hardware and Release_Hardware.
 * Callback pairs live in a per-instance list that is created on first registration and destroyed
 * when its last node goes. A second registration under a known name runs a handshake of nested
 * client calls, and any of those calls may dissolve the pair.
 */
#include "drivers/wavecard/api.h"

#include "drivers/vxd/clientmem.h"
#include "drivers/vxd/records.h"
#include "drivers/wavecard/driver.h"
#include "drivers/wavecard/instance.h"
#include "drivers/wavecard/ownership.h"
#include "platform/core/machine.h"
#include "platform/vmm/arena.h"
#include "platform/vmm/interrupts.h"
#include "platform/vmm/lists.h"
#include "platform/vmm/nestexec.h"
#include "platform/vmm/selectors.h"
#include "platform/vmm/vdmad.h"

#include <algorithm>
#include <optional>
#include <span>

namespace wavecard {

namespace vmm = px::vmm;
namespace off = vxd::card_offsets;

namespace {

// Status values for the acquire and release calls; 1 to 3 always go out through fail, so they come
// with false.
constexpr std::uint16_t kStatusDone = 0;
constexpr std::uint16_t kStatusNotFound = 1;
constexpr std::uint16_t kStatusOwned = 2;
constexpr std::uint16_t kStatusNotFmOwner = 3;

// CallbackPair fields.
constexpr std::uint32_t kPairFirst = 0;
constexpr std::uint32_t kPairSecond = 4;
constexpr std::uint32_t kPairDevNode = 8;
// Names take up to kPairNameChars bytes from offset 12. Nodes are zero-filled when allocated, so a
// shorter name ends at its first zero byte.
constexpr std::uint32_t kPairName = 12;

// Kept once per machine through px::machine().state, so the block lives between calls rather than
// on the stack.
struct ApiState {
  std::array<std::uint8_t, kIrqInfoBytes> irqInfo{};  // IrqInfoBlock, refreshed by every 0.3
};

// fail and done both set AX; only the returned flag differs, and false is what the header
// describes as carry set.
bool fail(ClientRegs& client, std::uint16_t ax) {
  client.setAx(ax);
  return false;
}
bool done(ClientRegs& client, std::uint16_t ax) {
  client.setAx(ax);
  return true;
}

// 0 when the framework has no instances; the "first instance" calls (0.3, 3.1 with AX = 0, 3.4 and
// 3.5) use it.
LinearAddr firstInstance() {
  const auto all = framework().instances();
  return all.empty() ? 0 : all.front();
}

using vxd::clientBytes;
using vxd::get32;
using vxd::put16;
using vxd::put32;
using vxd::sizedBlock;

// The instance a 3.2/3.3 call names: for the wave part by CODEC base, or by the AutoSel base
// four below it; for FM alone by OPL3 base.
LinearAddr instanceForKinds(std::uint16_t port, std::uint32_t kinds) {
  if ((kinds & kKindWave) != 0) {
    const LinearAddr inst = framework().Find_Instance_By_Key(port, 4);
    // Example: AX = 0x530 matches no CODEC base, so 0x534 is tried. When both kind bits are set,
    // the wave lookup wins.
    return inst != 0 ? inst : framework().Find_Instance_By_Key(static_cast<std::uint16_t>(port + 4), 4);
  }
  if ((kinds & kKindFm) != 0) return framework().Find_Instance_By_Key(port, 5);
  // Kinds with neither bit give 0, which callers report as not found.
  return 0;
}

bool copyDmaBuffer(VmHandle vm, ClientRegs& client, bool toBuffer) {
  const LinearAddr inst = firstInstance();
  // Only the VM that owns the wave part may copy.
  if (inst == 0 || vmm::peek32(inst + off::kWaveOwner) != vm) return fail(client, 0);
  const std::uint32_t offset = client.bx();
  const std::uint32_t count = client.cx();
  const std::uint32_t size = vmm::peek32(inst + off::kBufferBytes);
  // The range must end inside the buffer. With 24 KB (24576 bytes), offset 20480 and count 4096
  // end exactly at 24576 and pass, while count 4097 is refused. BX and CX are 16-bit, so the sum
  // cannot overflow.
  if (count == 0 || offset + count > size) return fail(client, 0);
  // Only DI's low 16 bits are used as the client offset.
  const auto user = clientBytes(vm, client, client.es, client.edi & 0xFFFF, count);
  const auto buffer = vmm::linearBytes(vmm::peek32(inst + off::kBufferLinear) + offset, count);
  // Both mappings are checked before copying, so a refused call changes neither side.
  if (!user || !buffer) return fail(client, 0);
  if (toBuffer) {
    std::copy(user->begin(), user->end(), buffer->begin());
  } else {
    std::copy(buffer->begin(), buffer->end(), user->begin());
  }
  return done(client, 1);
}

// 0 while the instance has no pair list.
LinearAddr pairList(LinearAddr inst) { return vmm::peek32(inst + off::kCallbackList); }

// Compares node addresses only, under disabled interrupts for the whole walk. Callers use it after
// each client callback, because a callback can free the node.
bool isPairOf(LinearAddr inst, LinearAddr handle) {
  const vmm::ListHandle list = pairList(inst);
  if (list == 0 || handle == 0) return false;
  vmm::InterruptsDisabled cli;
  for (LinearAddr node = vmm::List_Get_First(list); node != 0; node = vmm::List_Get_Next(list, node)) {
    if (node == handle) return true;
  }
  return false;
}

// Reads at most kPairNameChars bytes and stops at the first zero.
std::string pairName(LinearAddr node) {
  std::string name;
  for (std::uint32_t i = 0; i < kPairNameChars; ++i) {
    const char c = static_cast<char>(vmm::peek8(node + kPairName + i));
    if (c == '\0') break;
    name.push_back(c);
  }
  return name;
}

// The name at a client's far pointer: at most 8 characters, read byte by byte through checked
// mappings up to a terminator or the ninth byte, never written.
std::optional<std::string> clientName(VmHandle vm, const ClientRegs& client, std::uint32_t farPointer) {
  std::string name;
  for (std::uint32_t i = 0; i <= kPairNameChars; ++i) {
    const auto byte = clientBytes(vm, client, static_cast<std::uint16_t>(farPointer >> 16), (farPointer & 0xFFFF) + i, 1);
    if (!byte) return std::nullopt;
    if ((*byte)[0] == 0) break;
    // The ninth byte is read only to end the loop, so "ABCDEFGHIJ" becomes "ABCDEFGH", but that
    // byte must still be mappable.
    if (i < kPairNameChars) name.push_back(static_cast<char>((*byte)[0]));
  }
  return name;
}

// A far pointer on the client's stack as the flat address of what it points at.
std::optional<std::uint32_t> flatten(VmHandle vm, const ClientRegs& client, std::uint32_t farPointer) {
  const LinearAddr flat = vmm::Map_Flat(vm, client, static_cast<std::uint16_t>(farPointer >> 16), farPointer & 0xFFFF);
  // Map_Flat reports failure as 0xFFFFFFFF.
  if (flat == 0xFFFFFFFF) return std::nullopt;
  return flat;
}

}  // namespace

const vxd::ApiGroupTable& apiGroups() {
  static const std::array<vxd::ApiFunction, 4> group0{&vxd::Api_Get_Version, &Api_Reserved1, &Api_Reserved2,
                                                      &Api_Get_IRQ_Info};
  static const std::array<vxd::ApiFunction, 4> group1{&vxd::Api_Get_Version, &Api_Get_FM_Info, &Api_Acquire_FM,
                                                      &Api_Release_FM};
  static const std::array<vxd::ApiFunction, 2> group2{&Api_Register_Callback_Pair, &Api_Unregister_Callback_Pair};
  static const std::array<vxd::ApiFunction, 7> group3{&vxd::Api_Get_Version, &Api_Get_Instance,     &Api_Acquire,
                                                      &Api_Release,          &Api_Write_DMA_Buffer, &Api_Read_DMA_Buffer,
                                                      &Api_Get_DMA_Position};
  // Rows are indexed by group (DH) and entries by function (DL); each count must equal its array's
  // size. Group 2 has no version entry, so its function 0 registers.
  static const vxd::ApiGroupTable table{{
      {4, group0.data()},
      {4, group1.data()},
      {2, group2.data()},
      {7, group3.data()},
  }};
  return table;
}

bool Api_Reserved1(VmHandle, ClientRegs& client) { return done(client, 0); }
bool Api_Reserved2(VmHandle, ClientRegs& client) { return done(client, 0); }

bool Api_Get_IRQ_Info(VmHandle vm, ClientRegs& client) {
  const LinearAddr inst = firstInstance();
  if (inst == 0) return fail(client, 0);
  auto& block = px::machine().state<ApiState>().irqInfo;
  // Zeroed on every call, so fields not written below read as 0.
  block.fill(0);
  put16(block, 0x02, 0x388);
  put16(block, 0x04, 0x380);
  block[0x06] = vmm::peek8(inst + off::kIrq);
  put32(block, 0x0B, vmm::peek32(inst + off::kIrqHandle));
  // AX caps the copy at 15 bytes: AX = 40 copies 15 and AX = 4 copies 4. AX = 0 copies nothing yet
  // still succeeds.
  const std::uint32_t wanted = std::min<std::uint32_t>(client.ax(), kIrqInfoBytes);
  if (wanted != 0) {
    const auto target = clientBytes(vm, client, client.es, client.bx(), wanted);
    if (!target) return fail(client, 0);  // nothing copied is not a success
    std::copy_n(block.begin(), wanted, target->begin());
  }
  return done(client, 1);
}

bool Api_Get_FM_Info(VmHandle vm, ClientRegs& client) {
  if (client.ax() != 1) return fail(client, 0);
  // Key kind 0 is the device node. The instance must also have the OPL3 hardware flag.
  const LinearAddr inst = framework().Find_Instance_By_Key(client.ecx, 0);
  if (inst == 0 || (vmm::peek16(inst + off::kHardwareFlags) & kHwOpl3) == 0) return fail(client, 0);
  const auto block = sizedBlock(vm, client, kFmInfoMaxBytes);
  if (!block) return fail(client, 0);
  // Only fields that fit wholly within the declared size are written.
  if (block->size() >= 6) put16(*block, 0x04, 1);
  // Example: a declared size of 10 gets offsets 4 and 6 but not the device node at 0x0C, which
  // needs 16.
  if (block->size() >= 8) put16(*block, 0x06, vmm::peek16(inst + off::kOpl3Base));
  if (block->size() >= 16) put32(*block, 0x0C, vmm::peek32(inst + off::kDevNode));
  return done(client, 1);
}

bool Api_Acquire_FM(VmHandle vm, ClientRegs& client) {
  // AX = 0 is never looked up and reports not found. Key kind 5 is the OPL3 base.
  const LinearAddr inst = client.ax() == 0 ? 0 : framework().Find_Instance_By_Key(client.ax(), 5);
  if (inst == 0) return fail(client, kStatusNotFound);
  return Acquire_Hardware(kKindFm, vm, inst) ? done(client, kStatusDone) : fail(client, kStatusOwned);
}

bool Api_Release_FM(VmHandle vm, ClientRegs& client) {
  const LinearAddr inst = client.ax() == 0 ? 0 : framework().Find_Instance_By_Key(client.ax(), 5);
  if (inst == 0) return fail(client, kStatusNotFound);
  // Only the current FM owner may release; anyone else gets 3, and Release_Hardware is not called.
  if (vmm::peek32(inst + off::kFmOwner) != vm) return fail(client, kStatusNotFmOwner);
  Release_Hardware(kKindFm, vm, inst);
  return done(client, kStatusDone);
}

bool Api_Get_Instance(VmHandle vm, ClientRegs& client) {
  LinearAddr inst = 0;
  // Any AX other than 0 or 1 leaves inst at 0 and fails.
  if (client.ax() == 0) {
    inst = firstInstance();
  } else if (client.ax() == 1) {
    inst = framework().Find_Instance_By_Key(client.ecx, 0);
  }
  if (inst == 0) return fail(client, 0);
  const auto block = sizedBlock(vm, client, vxd::kCardInstanceSize);
  if (!block) return fail(client, 0);
  const auto record = vmm::linearBytes(inst, vxd::kCardInstanceSize);
  // Copies only as many record bytes as the caller's block holds, from the start of the record.
  std::copy_n(record->begin(), block->size(), block->begin());
  return done(client, 1);
}

bool Api_Acquire(VmHandle vm, ClientRegs& client) {
  // BX is masked to the two kind bits. BX = 0 gives kinds 0 and so reports not found.
  const std::uint32_t kinds = client.bx() & (kKindWave | kKindFm);
  const LinearAddr inst = client.ax() == 0 ? 0 : instanceForKinds(client.ax(), kinds);
  if (inst == 0) return fail(client, kStatusNotFound);
  return Acquire_Hardware(kinds, vm, inst) ? done(client, kStatusDone) : fail(client, kStatusOwned);
}

bool Api_Release(VmHandle vm, ClientRegs& client) {
  const std::uint32_t kinds = client.bx() & (kKindWave | kKindFm);
  // The same lookup as acquiring, for every VM: what 3.2 acquired, 3.3 can release.
  const LinearAddr inst = client.ax() == 0 ? 0 : instanceForKinds(client.ax(), kinds);
  if (inst == 0) return fail(client, kStatusNotFound);
  // When the wave bit is set, including kinds 3, only the wave owner is checked. A non-owner gets
  // 2, not the 3 that 1.3 uses.
  const std::uint32_t owner = (kinds & kKindWave) != 0 ? off::kWaveOwner : off::kFmOwner;
  if (vmm::peek32(inst + owner) != vm) return fail(client, kStatusOwned);
  Release_Hardware(kinds, vm, inst);
  return done(client, kStatusDone);
}

bool Api_Write_DMA_Buffer(VmHandle vm, ClientRegs& client) { return copyDmaBuffer(vm, client, true); }
bool Api_Read_DMA_Buffer(VmHandle vm, ClientRegs& client) { return copyDmaBuffer(vm, client, false); }

bool Api_Get_DMA_Position(VmHandle, ClientRegs& client) {
  const LinearAddr inst = framework().Find_Instance_By_Key(client.ecx, 0);
  if (inst == 0 || client.bx() == 0) return fail(client, 0xFFFF);
  vmm::DmaHandle dma = vmm::peek32(inst + off::kPlaybackDmaHandle);
  // BX = 1 picks playback. Any other nonzero BX picks capture if the instance has a capture
  // handle, otherwise playback.
  if (client.bx() != 1 && vmm::peek32(inst + off::kCaptureDmaHandle) != 0) dma = vmm::peek32(inst + off::kCaptureDmaHandle);
  if (dma == 0) return fail(client, 0xFFFF);
  // done takes a 16-bit AX, so only the count's low 16 bits reach the caller.
  return done(client, vmm::VDMAD_Get_Phys_Count(dma));
}

bool Api_Register_Callback_Pair(VmHandle vm, ClientRegs& client) {
  // Clears DX:AX, so every refusal hands back the handle 0.
  auto refuse = [&client] {
    client.setAx(0);
    client.setDx(0);
    return false;
  };
  // At SS:SP, bytes 0 to 3 are the far return address; the three arguments follow at 4, 8 and 12.
  const auto stack = clientBytes(vm, client, client.ss, client.sp(), 16);
  if (!stack) return refuse();
  const std::uint32_t devNode = get32(*stack, 4);
  const std::uint32_t nameFar = get32(*stack, 8);
  const std::uint32_t recordFar = get32(*stack, 12);
  const auto name = clientName(vm, client, nameFar);
  // The callback is the record's second dword.
  const auto record = clientBytes(vm, client, static_cast<std::uint16_t>(recordFar >> 16), recordFar & 0xFFFF, 8);
  const auto nameFlat = flatten(vm, client, nameFar);
  const auto recordFlat = flatten(vm, client, recordFar);
  // All four reads are checked before anything is written back to the caller's stack.
  if (!name || !record || !nameFlat || !recordFlat) return refuse();
  const std::uint32_t callback = get32(*record, 4);
  // The far pointers on the caller's stack become flat addresses, as the caller expects.
  put32(*stack, 8, *nameFlat);
  put32(*stack, 12, *recordFlat);
  // The device node is looked up only after the stack has been rewritten, so a refusal here still
  // leaves flat addresses there.
  const LinearAddr inst = framework().Find_Instance_By_Key(devNode, 0);
  if (inst == 0) return refuse();
  const LinearAddr handle = Register_Callback_Pair(vm, client, devNode, inst, *name, callback);
  if (handle == 0) return refuse();
  // The handle is split with its high word in DX and its low word in AX.
  client.setAx(static_cast<std::uint16_t>(handle));
  client.setDx(static_cast<std::uint16_t>(handle >> 16));
  return true;
}

// Always answers AX = 0 with success, whether or not the stack is readable, the device node is
// known or the handle is a pair.
bool Api_Unregister_Callback_Pair(VmHandle vm, ClientRegs& client) {
  if (const auto stack = clientBytes(vm, client, client.ss, client.sp(), 12)) {
    const LinearAddr inst = framework().Find_Instance_By_Key(get32(*stack, 4), 0);
    if (inst != 0) Unregister_Callback_Pair(vm, client, inst, get32(*stack, 8));
  }
  return done(client, 0);
}

LinearAddr Register_Callback_Pair(VmHandle vm, ClientRegs& client, std::uint32_t devNode, LinearAddr inst,
                                  const std::string& name, std::uint32_t callback) {
  // The list is created when first needed and destroyed by Unregister_Callback_Pair when it
  // empties.
  if (pairList(inst) == 0) {
    const vmm::ListHandle list = vmm::List_Create(vmm::LF_Alloc_Error, kCallbackPairBytes);
    if (list == 0) return 0;
    vmm::poke32(inst + off::kCallbackList, list);
  }
  const vmm::ListHandle list = pairList(inst);
  LinearAddr found = 0;
  {
    vmm::InterruptsDisabled cli;
    for (LinearAddr node = vmm::List_Get_First(list); node != 0 && found == 0; node = vmm::List_Get_Next(list, node)) {
      if (pairName(node) == name) found = node;
    }
  }
  // The first registration under a name becomes the pair's first side and returns at once, with no
  // callback made.
  if (found == 0) {
    const LinearAddr node = vmm::List_Allocate(list);
    if (node == 0) return 0;
    auto bytes = *vmm::linearBytes(node, kCallbackPairBytes);
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    vmm::poke32(node + kPairFirst, callback);
    vmm::poke32(node + kPairDevNode, devNode);
    for (std::size_t i = 0; i < name.size(); ++i) vmm::poke8(node + kPairName + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(name[i]));
    vmm::List_Attach_Tail(list, node);
    return node;
  }
  // A client may unregister its own pair from inside any callback: the pair is looked up
  // again after each call and nothing of it is touched once it is gone.
  const LinearAddr handle = found;
  // A pair that already has its second side refuses, so a name holds at most two callbacks.
  if (vmm::peek32(handle + kPairSecond) != 0) return 0;
  const std::uint32_t first = vmm::peek32(handle + kPairFirst);
  // Any nonzero answer refuses, including -1 from a callback that could not run.
  const std::uint32_t mayJoin = Call_Client_Callback(vm, client, first, {handle, kCallbackMayJoin, devNode, 0});
  if (!isPairOf(inst, handle)) return 0;
  if (mayJoin != 0) {
    // The second side is still 0, so clearing the first means the dissolve calls nobody and only
    // frees the node.
    vmm::poke32(handle + kPairFirst, 0);
    Unregister_Callback_Pair(vm, client, inst, handle);
    return 0;
  }
  // Stored before the call, so the new callback is already part of the pair while it is asked.
  vmm::poke32(handle + kPairSecond, callback);
  const std::uint32_t joins = Call_Client_Callback(vm, client, callback, {handle, kCallbackMayJoin, devNode, 0});
  if (!isPairOf(inst, handle)) return 0;
  if (joins != 0) {
    // Cleared so that only the first side is told the pair dissolved.
    vmm::poke32(handle + kPairSecond, 0);
    Unregister_Callback_Pair(vm, client, inst, handle);
    return 0;
  }
  // Each side is told of the join, with its partner's callback as the fourth argument.
  Call_Client_Callback(vm, client, first, {handle, kCallbackJoined, devNode, callback});
  if (!isPairOf(inst, handle)) return 0;
  Call_Client_Callback(vm, client, callback, {handle, kCallbackJoined, devNode, first});
  return isPairOf(inst, handle) ? handle : 0;
}

void Unregister_Callback_Pair(VmHandle vm, ClientRegs& client, LinearAddr inst, LinearAddr handle) {
  if (!isPairOf(inst, handle)) return;
  const std::uint32_t devNode = vmm::peek32(handle + kPairDevNode);
  // The first side is told before the second.
  for (const std::uint32_t side : {kPairFirst, kPairSecond}) {
    // Cleared before the call, so a client that unregisters from inside it is told once.
    const std::uint32_t callback = vmm::peek32(handle + side);
    if (callback == 0) continue;
    vmm::poke32(handle + side, 0);
    Call_Client_Callback(vm, client, callback, {handle, kCallbackDissolved, devNode, 0});
    // A callback may have dissolved the pair already.
    if (!isPairOf(inst, handle)) return;
  }
  // The list is reached only after both sides were told and the node is still a member.
  const vmm::ListHandle list = pairList(inst);
  vmm::InterruptsDisabled cli;
  vmm::List_Remove(list, handle);
  vmm::List_Deallocate(list, handle);
  if (vmm::List_Get_First(list) == 0) {
    // Cleared so that pairList reports no list and the next registration creates a new one.
    vmm::poke32(inst + off::kCallbackList, 0);
    vmm::List_Destroy(list);
  }
}

std::uint32_t Call_Client_Callback(VmHandle vm, ClientRegs& client, std::uint32_t callback,
                                   const std::array<std::uint32_t, 4>& arguments) {
  // A callback of 0 answers -1 without entering the VM.
  if (callback == 0) return 0xFFFFFFFF;
  // The caller's registers are restored afterwards, so Api_Register_Callback_Pair sets DX:AX only
  // after all nested calls.
  const ClientRegs saved = vmm::Save_Client_State(client);
  vmm::Begin_Nest_Exec(vm);
  bool ran = true;
  // Arguments go in array order, each as its high word then its low word.
  for (const std::uint32_t a : arguments) {
    ran = ran && vmm::Simulate_Push(vm, client, static_cast<std::uint16_t>(a >> 16)) &&
          vmm::Simulate_Push(vm, client, static_cast<std::uint16_t>(a));
  }
  ran = ran && vmm::Simulate_Far_Call(vm, client, static_cast<std::uint16_t>(callback >> 16),
                                      static_cast<std::uint16_t>(callback));
  ran = ran && vmm::Resume_Exec(vm, client);
  // The answer is DX:AX only if every push, the far call and the resume succeeded; otherwise it is
  // -1.
  const std::uint32_t answer = ran ? (static_cast<std::uint32_t>(client.dx()) << 16) | client.ax() : 0xFFFFFFFF;
  // Nesting is ended and registers restored even when a step failed.
  vmm::End_Nest_Exec(vm);
  vmm::Restore_Client_State(client, saved);
  return answer;
}

}  // namespace wavecard
