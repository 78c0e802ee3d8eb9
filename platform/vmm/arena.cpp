/*
 * Keeps a simulated linear address space as a map from each block's start address to its byte
 * vector. Three bump allocators hand out heap blocks, page runs and per-VM memory from separate
 * regions and never move an address back, so within one arena state no address is handed out
 * twice. Every read or write goes through blockAt, which requires the whole range to lie inside
 * one live block; it checks a four-entry cache of recent blocks first, then searches the map. Page
 * runs are also indexed by handle so _PageFree can find them. Freeing any block, or destroying the
 * state, clears the cache, whose pointers would otherwise dangle.
 */
#include "platform/vmm/arena.h"

#include "platform/core/failures.h"
#include "platform/core/machine.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <vector>

namespace px::vmm {

namespace {

enum class BlockKind { Heap, Pages, VmMemory };

struct Block {
  BlockKind kind = BlockKind::Heap;
  std::vector<std::uint8_t> bytes;
  PageHandle pageHandle = 0;
};

constexpr LinearAddr kHeapStart = 0xC1000000;
constexpr LinearAddr kPageStart = 0x80400000;
constexpr LinearAddr kVmMemoryStart = 0x90000000;
// 1 MB per VM. allocateVmMemory steps one page further than this, leaving a 4 KB unmapped gap
// before the next VM's base.
constexpr std::uint32_t kVmMemoryBytes = 0x100000;
constexpr std::uint32_t kFirstPhysPage = 0x100;  // the first MB belongs to DOS and the BIOS

// The blocks found last, newest first: a driver's trap handler reads a few fields of the same
// few blocks over and over. Kept beside the arena's state so that a hit needs no state lookup;
// emptied whenever a block goes away and when the state itself goes.
struct RecentBlock {
  LinearAddr start = 0;
  Block* block = nullptr;
};
std::array<RecentBlock, 4> recentBlocks{};

void forgetRecent() { recentBlocks.fill(RecentBlock{}); }

struct ArenaState {
  // Keyed by start address, so the only block that can contain an address is the one with the last
  // key at or below it.
  std::map<LinearAddr, Block> blocks;
  LinearAddr nextHeap = kHeapStart;
  LinearAddr nextPage = kPageStart;
  LinearAddr nextVm = kVmMemoryStart;
  // Physical page numbers only move upward; _PageFree never returns them.
  std::uint32_t nextPhysPage = kFirstPhysPage;
  PageHandle nextPageHandle = 0x00A10000;
  // Maps each handle to its run's linear start, mirroring the Pages entries in blocks.
  std::map<PageHandle, LinearAddr> pages;

  ArenaState() = default;
  ArenaState(const ArenaState&) = delete;
  ArenaState& operator=(const ArenaState&) = delete;
  ~ArenaState() { forgetRecent(); }
};

ArenaState& arena() { return machine().state<ArenaState>(); }

// Rounds value up to a multiple of unit; for example, roundUp(20, 16) = 32 and roundUp(32, 16) =
// 32.
std::uint32_t roundUp(std::uint32_t value, std::uint32_t unit) { return (value + unit - 1) / unit * unit; }

bool covers(LinearAddr start, const Block& block, LinearAddr address, std::uint32_t sizeBytes) {
  if (address < start) return false;
  // Computed in 64 bits so that offset + sizeBytes cannot wrap past 2^32 and pass by accident. A
  // zero size passes at any address from start up to one past the block's end.
  const std::uint64_t offset = address - start;
  return offset + sizeBytes <= block.bytes.size();
}

Block* blockAt(LinearAddr address, std::uint32_t sizeBytes, LinearAddr* start) {
  // A cache hit returns without touching the arena and without reordering the cache.
  for (const RecentBlock& seen : recentBlocks) {
    if (seen.block != nullptr && covers(seen.start, *seen.block, address, sizeBytes)) {
      *start = seen.start;
      return seen.block;
    }
  }
  auto& a = arena();
  // upper_bound finds the first block starting after address; stepping back one gives the last
  // block starting at or before it, the only candidate.
  auto it = a.blocks.upper_bound(address);
  if (it == a.blocks.begin()) return nullptr;
  --it;
  if (!covers(it->first, it->second, address, sizeBytes)) return nullptr;
  // Shift the cache down one slot, dropping the oldest, and put this block first. A pointer into a
  // std::map element stays valid until that element is erased, which is why every erase is
  // followed by forgetRecent.
  std::move_backward(recentBlocks.begin(), recentBlocks.end() - 1, recentBlocks.end());
  recentBlocks.front() = {it->first, &it->second};
  *start = it->first;
  return &it->second;
}

std::uint8_t* mapped(LinearAddr address, std::uint32_t sizeBytes) {
  LinearAddr start = 0;
  Block* block = blockAt(address, sizeBytes, &start);
  if (!block) throw std::out_of_range("vmm: unmapped linear address");
  return block->bytes.data() + (address - start);
}

}  // namespace

LinearAddr _HeapAllocate(std::uint32_t sizeBytes, std::uint32_t flags) {
  // A zero size or an injected failure yields 0, the failure value.
  if (sizeBytes == 0 || failures().shouldFail("vmm.heap", sizeBytes)) return 0;
  auto& a = arena();
  const LinearAddr address = a.nextHeap;
  // Example: 20 bytes rounds up to 32, plus the 16-byte gap, so the next block starts 48 bytes
  // later. Gap bytes belong to no block and fail every range check.
  a.nextHeap += roundUp(sizeBytes, 16) + 16;  // a gap between blocks catches overruns
  const std::uint8_t fill = (flags & HEAPZEROINIT) ? 0x00 : 0xCC;
  a.blocks[address] = Block{BlockKind::Heap, std::vector<std::uint8_t>(sizeBytes, fill), 0};
  return address;
}

bool _HeapFree(LinearAddr address, std::uint32_t) {
  auto& blocks = arena().blocks;
  auto it = blocks.find(address);
  // Only a heap block's exact start address frees it. An interior address, or the start of a page
  // or VM block, gives false.
  if (it == blocks.end() || it->second.kind != BlockKind::Heap) return false;
  blocks.erase(it);
  forgetRecent();
  return true;
}

std::optional<PageAllocation> _PageAllocate(std::uint32_t pages, std::uint32_t alignMaskPages, std::uint32_t maxPhysPage,
                                            std::uint32_t flags) {
  if (pages == 0 || failures().shouldFail("vmm.page", pages)) return std::nullopt;
  auto& a = arena();
  // With PAGEUSEALIGN the first physical page is rounded up to a multiple of alignMaskPages + 1.
  // For example, a mask of 0xF with nextPhysPage 0x105 gives 0x110; the pages skipped by rounding
  // are never used.
  const std::uint32_t align = (flags & PAGEUSEALIGN) ? alignMaskPages + 1 : 1;
  const std::uint32_t firstPhys = roundUp(a.nextPhysPage, align);
  // A maxPhysPage of 0 means no limit. On refusal nextPhysPage is left as it was.
  if (maxPhysPage != 0 && firstPhys + pages - 1 > maxPhysPage) return std::nullopt;
  a.nextPhysPage = firstPhys + pages;
  const LinearAddr linear = a.nextPage;
  // One extra unmapped page separates each run from the next.
  a.nextPage += (pages + 1) * kPageBytes;
  const PageHandle handle = a.nextPageHandle++;
  a.blocks[linear] = Block{BlockKind::Pages, std::vector<std::uint8_t>(pages * kPageBytes, 0), handle};
  a.pages[handle] = linear;
  // physical is a byte address: the page number times kPageBytes.
  return PageAllocation{handle, linear, firstPhys * kPageBytes};
}

bool _PageFree(PageHandle handle) {
  auto& a = arena();
  auto it = a.pages.find(handle);
  if (it == a.pages.end()) return false;
  a.blocks.erase(it->second);
  a.pages.erase(it);
  forgetRecent();
  return true;
}

std::optional<std::span<std::uint8_t>> linearBytes(LinearAddr address, std::uint32_t sizeBytes) {
  LinearAddr start = 0;
  Block* block = blockAt(address, sizeBytes, &start);
  if (!block) return std::nullopt;
  return std::span<std::uint8_t>(block->bytes.data() + (address - start), sizeBytes);
}

std::uint8_t peek8(LinearAddr address) { return *mapped(address, 1); }
std::uint16_t peek16(LinearAddr address) {
  const std::uint8_t* p = mapped(address, 2);
  // Bytes are assembled little-endian whatever the host's byte order.
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t peek32(LinearAddr address) {
  const std::uint8_t* p = mapped(address, 4);
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void poke8(LinearAddr address, std::uint8_t value) { *mapped(address, 1) = value; }
void poke16(LinearAddr address, std::uint16_t value) {
  std::uint8_t* p = mapped(address, 2);
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}
void poke32(LinearAddr address, std::uint32_t value) {
  std::uint8_t* p = mapped(address, 4);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t liveHeapBlocks() {
  std::uint32_t n = 0;
  for (const auto& [address, block] : arena().blocks) n += block.kind == BlockKind::Heap ? 1 : 0;
  return n;
}
std::uint32_t livePageAllocations() { return static_cast<std::uint32_t>(arena().pages.size()); }

LinearAddr allocateVmMemory() {
  auto& a = arena();
  const LinearAddr base = a.nextVm;
  a.nextVm += kVmMemoryBytes + kPageBytes;
  a.blocks[base] = Block{BlockKind::VmMemory, std::vector<std::uint8_t>(kVmMemoryBytes, 0), 0};
  return base;
}

void freeVmMemory(LinearAddr base) {
  // Erasing a base that holds no block does nothing.
  arena().blocks.erase(base);
  forgetRecent();
}

}  // namespace px::vmm
