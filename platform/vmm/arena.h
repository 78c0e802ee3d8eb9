// The simulated 32-bit linear address space: the system heap (_HeapAllocate, _HeapFree),
// locked contiguous pages with physical addresses (_PageAllocate, _PageFree) and each VM's
// 1 MB of V86 memory. Drivers reach bytes only through checked views of a whole range.
//
// Failure points: "vmm.heap" (size = bytes asked), "vmm.page" (size = pages asked).
#pragma once

#include "platform/vmm/vmmtypes.h"

#include <cstdint>
#include <optional>
#include <span>

namespace px::vmm {

inline constexpr std::uint32_t HEAPZEROINIT = 0x00000001;
inline constexpr std::uint32_t kPageBytes = 4096;

// _HeapAllocate: a locked block, zero-filled with HEAPZEROINIT (else filled with 0xCC so that
// a reader of unset bytes shows). 0 on failure.
LinearAddr _HeapAllocate(std::uint32_t sizeBytes, std::uint32_t flags);
bool _HeapFree(LinearAddr address, std::uint32_t flags = 0);

struct PageAllocation {
  PageHandle handle = 0;
  LinearAddr linear = 0;
  std::uint32_t physical = 0;
};

inline constexpr std::uint32_t PAGEFIXED = 0x00000008;
inline constexpr std::uint32_t PAGECONTIG = 0x00000080;
inline constexpr std::uint32_t PAGEUSEALIGN = 0x00000002;

// _PageAllocate(n pages, ..., alignMask (in pages), maxPhysPage): contiguous physical pages
// whose first page number is a multiple of alignMask + 1 and whose last page lies at or
// below maxPhysPage. nullopt on failure.
std::optional<PageAllocation> _PageAllocate(std::uint32_t pages, std::uint32_t alignMaskPages, std::uint32_t maxPhysPage,
                                            std::uint32_t flags);
bool _PageFree(PageHandle handle);

// Checked views: nullopt unless [address, address + size) lies inside one live block.
std::optional<std::span<std::uint8_t>> linearBytes(LinearAddr address, std::uint32_t sizeBytes);

// Little-endian fields of arena records. The address must be mapped; a bad one throws
// std::out_of_range (a driver bug, not a client's).
std::uint8_t peek8(LinearAddr address);
std::uint16_t peek16(LinearAddr address);
std::uint32_t peek32(LinearAddr address);
void poke8(LinearAddr address, std::uint8_t value);
void poke16(LinearAddr address, std::uint16_t value);
void poke32(LinearAddr address, std::uint32_t value);

// Live counters for leak checks.
std::uint32_t liveHeapBlocks();
std::uint32_t livePageAllocations();

// A VM's V86 memory: 1 MB at its own linear base (used by the VM manager).
LinearAddr allocateVmMemory();
void freeVmMemory(LinearAddr base);

}  // namespace px::vmm
