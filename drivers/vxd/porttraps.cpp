/*
 * Traps runs of consecutive I/O ports for one instance at a time: a shared table gets its port
 * numbers from the instance's base, each handler is given a stable code address, and installing
 * writes a block of per-port trampolines, then traps every port, undoing it all on any failure.
 */
#include "drivers/vxd/porttraps.h"

#include "platform/core/machine.h"
#include "platform/vmm/arena.h"

#include <algorithm>

namespace vxd {

namespace {

constexpr std::uint8_t kMovEcxImm32 = 0xB9;
constexpr std::uint8_t kJmpRel32 = 0xE9;
constexpr std::uint32_t kHandlerCodeBase = 0xC0100000;
constexpr std::uint32_t kHandlerCodeStride = 0x40;

// Handlers get stable 32-bit code addresses in the order they are first installed.
struct HandlerAddresses {
  // A handler's index here fixes its address, and entries are only appended, so earlier addresses
  // never change.
  std::vector<px::vmm::IoCallback::Fn> handlers;
};

void writeThunk(LinearAddr slot, LinearAddr instance, std::uint32_t target) {
  px::vmm::poke8(slot, kMovEcxImm32);
  px::vmm::poke32(slot + 1, instance);
  px::vmm::poke8(slot + 5, kJmpRel32);
  // rel32 counts from the end of the 10-byte thunk: slot 0x1000 jumping to 0xC0100040 stores
  // 0xC00FF036.
  px::vmm::poke32(slot + 6, target - (slot + kThunkBytes));
}

}  // namespace

std::uint32_t handlerCodeAddress(px::vmm::IoCallback::Fn handler) {
  auto& h = px::machine().state<HandlerAddresses>().handlers;
  auto it = std::find(h.begin(), h.end(), handler);
  if (it == h.end()) it = h.insert(h.end(), handler);
  // The first handler seen maps to 0xC0100000, the second to 0xC0100040.
  return kHandlerCodeBase + static_cast<std::uint32_t>(it - h.begin()) * kHandlerCodeStride;
}

PortTrapTable makePortTrapTable(std::uint16_t count, px::vmm::IoCallback::Fn handler) {
  return PortTrapTable{std::vector<PortTrapEntry>(count, PortTrapEntry{0, handler})};
}

void fillPortTrapTable(PortTrapTable& table, Port base) {
  for (std::size_t i = 0; i < table.ports.size(); ++i) table.ports[i].port = static_cast<Port>(base + i);
}

LinearAddr Install_Mult_IO_Handlers_Ex(const PortTrapTable& table, LinearAddr instance) {
  const auto count = static_cast<std::uint32_t>(table.ports.size());
  const LinearAddr block = px::vmm::_HeapAllocate(count * kThunkBytes, px::vmm::HEAPZEROINIT);
  if (block == 0) return 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    writeThunk(block + i * kThunkBytes, instance, handlerCodeAddress(table.ports[i].handler));
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    const PortTrapEntry& entry = table.ports[i];
    if (px::vmm::Install_IO_Handler(entry.port, {entry.handler, instance})) continue;
    // Only ports 0 to i-1 were trapped, so only they are removed before the block is freed.
    for (std::uint32_t done = 0; done < i; ++done) px::vmm::Remove_IO_Handler(table.ports[done].port);
    px::vmm::_HeapFree(block);
    return 0;
  }
  return block;
}

void Remove_Mult_IO_Handlers_Ex(const PortTrapTable& table, LinearAddr block) {
  for (const auto& entry : table.ports) px::vmm::Remove_IO_Handler(entry.port);
  if (block != 0) px::vmm::_HeapFree(block);
}

}  // namespace vxd
