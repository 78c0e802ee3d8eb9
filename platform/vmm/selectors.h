// GDT selectors with recorded base and limit, and Map_Flat: a client's segment:offset turned
// into a linear address, V86 (segment x 16 + offset inside the VM's 1 MB) or protected mode
// (selector base + offset within the limit).
//
// Failure point: "vmm.selector" (_Allocate_GDT_Selector).
#pragma once

#include "platform/vmm/client.h"
#include "platform/vmm/vmmtypes.h"

#include <cstdint>
#include <optional>

namespace px::vmm {

struct DescriptorDwords {
  std::uint32_t high = 0;
  std::uint32_t low = 0;
};

// A segment descriptor for (base, limit in bytes, type byte such as 0x92 data read/write,
// flags); a limit past 1 MB uses page granularity.
DescriptorDwords _BuildDescriptorDWORDs(std::uint32_t base, std::uint32_t limit, std::uint8_t type, std::uint8_t flags);
// 0 on failure.
std::uint16_t _Allocate_GDT_Selector(DescriptorDwords descriptor, std::uint32_t flags);
bool _Free_GDT_Selector(std::uint16_t selector);

struct SelectorInfo {
  std::uint32_t base = 0;
  std::uint32_t limit = 0;
};
std::optional<SelectorInfo> selectorInfo(std::uint16_t selector);
std::uint32_t liveSelectors();

// The linear address of segment:offset for the client, or 0xFFFFFFFF when it does not map.
LinearAddr Map_Flat(VmHandle vm, const ClientRegs& client, std::uint16_t segment, std::uint32_t offset);
// The same for a whole range: every byte of [offset, offset + length) must map.
std::optional<LinearAddr> mapFlatRange(VmHandle vm, const ClientRegs& client, std::uint16_t segment,
                                       std::uint32_t offset, std::uint32_t length);

}  // namespace px::vmm
