/*
 * Records GDT selectors in a per-machine map from selector to base and limit, and turns a client's
 * segment:offset ranges into linear addresses. _BuildDescriptorDWORDs packs base, limit, type and
 * flags into the two descriptor words, and _Allocate_GDT_Selector decodes them back into base and
 * limit as it hands out selectors 0x0100, 0x0108 and so on. mapFlatRange chooses V86 or protected
 * translation from client.protectedMode, and Map_Flat is its one-byte form with 0xFFFFFFFF for no
 * mapping.
 */
#include "platform/vmm/selectors.h"

#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/vmm/arena.h"
#include "platform/vmm/vms.h"

#include <map>

namespace px::vmm {

namespace {

constexpr std::uint32_t kV86Bytes = 0x100000;
constexpr LinearAddr kNoMapping = 0xFFFFFFFF;
constexpr std::uint32_t kGranularityBit = 0x00800000;

struct SelectorState {
  std::map<std::uint16_t, SelectorInfo> selectors;
  std::uint16_t next = 0x0100;
};

SelectorState& state() { return machine().state<SelectorState>(); }

SelectorInfo decode(DescriptorDwords d) {
  // Base bits 0-15 come from the top half of `low`, bits 16-23 from the low byte of `high`, and
  // bits 24-31 from the top byte of `high`.
  const std::uint32_t base = (d.low >> 16) | ((d.high & 0xFF) << 16) | (d.high & 0xFF000000);
  std::uint32_t limit = (d.low & 0xFFFF) | (d.high & 0x000F0000);
  // With the granularity bit the limit counts 4 KB pages: a stored 0xFF decodes to 0xFFFFF.
  if (d.high & kGranularityBit) limit = (limit << 12) | 0xFFF;
  return {base, limit};
}

}  // namespace

DescriptorDwords _BuildDescriptorDWORDs(std::uint32_t base, std::uint32_t limit, std::uint8_t type, std::uint8_t flags) {
  std::uint32_t granular = 0;
  // A limit above 0xFFFFF is stored in pages: 0x200000 becomes 0x200, which decodes to 0x200FFF,
  // so the recorded limit can exceed the request by up to 0xFFF.
  if (limit > 0xFFFFF) {
    limit >>= 12;
    granular = kGranularityBit;
  }
  DescriptorDwords d;
  d.low = (base << 16) | (limit & 0xFFFF);
  d.high = (base & 0xFF000000) | ((base >> 16) & 0xFF) | (static_cast<std::uint32_t>(type) << 8) | (limit & 0x000F0000) |
           granular | (static_cast<std::uint32_t>(flags & 0x0F) << 20);
  return d;
}

std::uint16_t _Allocate_GDT_Selector(DescriptorDwords descriptor, std::uint32_t) {
  if (failures().shouldFail("vmm.selector")) return 0;
  auto& s = state();
  const std::uint16_t selector = s.next;
  // Selectors step by 8, and a freed selector is not handed out again by this counter.
  s.next = static_cast<std::uint16_t>(s.next + 8);
  s.selectors[selector] = decode(descriptor);
  return selector;
}

bool _Free_GDT_Selector(std::uint16_t selector) { return state().selectors.erase(selector) != 0; }

std::optional<SelectorInfo> selectorInfo(std::uint16_t selector) {
  auto& sel = state().selectors;
  auto it = sel.find(selector);
  if (it == sel.end()) return std::nullopt;
  return it->second;
}

std::uint32_t liveSelectors() { return static_cast<std::uint32_t>(state().selectors.size()); }

LinearAddr Map_Flat(VmHandle vm, const ClientRegs& client, std::uint16_t segment, std::uint32_t offset) {
  const auto address = mapFlatRange(vm, client, segment, offset, 1);
  return address ? *address : kNoMapping;
}

std::optional<LinearAddr> mapFlatRange(VmHandle vm, const ClientRegs& client, std::uint16_t segment,
                                       std::uint32_t offset, std::uint32_t length) {
  if (!Validate_VM_Handle(vm)) return std::nullopt;
  // The last byte is computed in 64 bits so offset + length cannot wrap; a length of 0 checks the
  // offset alone.
  const std::uint64_t last = static_cast<std::uint64_t>(offset) + (length == 0 ? 0 : length - 1);
  if (!client.protectedMode) {
    const std::uint64_t start = static_cast<std::uint64_t>(segment) * 16 + offset;
    // Example: segment 0xFFFF, offset 0x0010 gives start 0x100000, which is outside the VM's 1 MB,
    // so it does not map.
    if (offset > 0xFFFF || last > 0xFFFF || start + (last - offset) >= kV86Bytes) return std::nullopt;
    return vmMemoryBase(vm) + static_cast<LinearAddr>(start);
  }
  const auto info = selectorInfo(segment);
  // The limit is inclusive: the last byte may equal it.
  if (!info || last > info->limit) return std::nullopt;
  const LinearAddr address = info->base + offset;
  // The arena check is skipped for a length of 0.
  if (length != 0 && !linearBytes(address, length)) return std::nullopt;
  return address;
}

}  // namespace px::vmm
