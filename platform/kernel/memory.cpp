/*
 * Implements the Win16 global and local heap calls over blocks kept in the machine's handle table.
 * Each public call forwards to one shared helper, passing a Heap value that picks the handle type,
 * the failure point and the limit. Allocation and growth pass admit first (injected failure, then
 * limit) before any bytes change; account then moves the per-machine counters, and frees subtract.
 * Local blocks record the current task as owner, and an exit hook releases them when that task
 * ends.
 */
#include "platform/kernel/memory.h"

#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/core/handles.h"
#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/kernel/blockbytes.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>

namespace px {
namespace {

struct MemoryBlock final : HandleObject {
  BlockBytes bytes;  // its size is the block's size; filled only when first locked
  UINT flags = 0;
  unsigned lockCount = 0;
  // Moved only by GlobalPageLock and GlobalPageUnlock; it has no effect on discarding, freeing or
  // GlobalFlags, which all read lockCount.
  unsigned pageLockCount = 0;
  // Set for size-0 blocks; lockBlock answers nullptr for such a block until a non-zero
  // reallocation revives it.
  bool discarded = false;
  // False only for blocks from allocateUncountedGlobal; account then does nothing for them.
  bool counted = true;           // counts against the heap's limit
  HTASK owner = 0;               // local blocks: the task whose heap holds it

  bool moveable() const { return (flags & GMEM_MOVEABLE) != 0; }
};

// What tells the global heap from a task's local heap.
struct Heap {
  HandleType type;
  std::string_view failurePoint;
  std::string_view name;
};

constexpr Heap kGlobalHeap{HandleType::Global, "kernel.global", "global"};
constexpr Heap kLocalHeap{HandleType::Local, "kernel.local", "local"};

void freeLocalBlocksOf(HTASK task);

// Per machine: what the blocks of each heap hold against their limits.
struct MemoryState {
  std::uint64_t globalBytes = 0;
  std::map<HTASK, std::uint64_t> localBytes;  // by owning task (0 = the driver)

  // The hook is added once per machine, when memoryState() first builds this state.
  MemoryState() {
    scheduler().addExitHook([](Task& task) { freeLocalBlocksOf(task.handle); });
  }
};

MemoryState& memoryState() { return machine().state<MemoryState>(); }

// Answers a reference so account can update the counter in place; a task's local entry is created
// at 0 on its first lookup.
std::uint64_t& bytesInUse(const Heap& heap, HTASK owner) {
  MemoryState& state = memoryState();
  return heap.type == HandleType::Global ? state.globalBytes : state.localBytes[owner];
}

std::uint64_t heapLimit(const Heap& heap) {
  return heap.type == HandleType::Global ? machine().config().memoryCapBytes : kLocalHeapBytes;
}

void logRefusal(std::string_view api, std::uint64_t size_bytes, std::string_view reason) {
  eventLog().add("memory.refused", {{"api", api}, {"size", size_bytes}, {"reason", reason}});
}

// Counts the call at the heap's failure point and checks that `growth` more bytes fit.
bool admit(const Heap& heap, HTASK owner, std::uint64_t requested_bytes, std::uint64_t growth_bytes,
           std::string_view api) {
  // The failure point is checked before the limit, so an injected refusal can hit even a request
  // that fits, or a shrinking reallocation.
  if (failures().shouldFail(heap.failurePoint, requested_bytes)) {
    logRefusal(api, requested_bytes, "injected");
    return false;
  }
  const std::uint64_t used = bytesInUse(heap, owner);
  const std::uint64_t limit = heapLimit(heap);
  // Zero growth always passes. Checking growth against limit - used cannot overflow, and the used
  // > limit test keeps that subtraction from wrapping. Example: limit 65535, used 65000, growth
  // 600; 600 > 535, so the request is refused as "localheap".
  if (growth_bytes > 0 && (used > limit || growth_bytes > limit - used)) {
    logRefusal(api, requested_bytes, heap.type == HandleType::Global ? "cap" : "localheap");
    return false;
  }
  return true;
}

void account(const Heap& heap, const MemoryBlock& block, std::int64_t delta_bytes) {
  if (!block.counted) return;
  std::uint64_t& used = bytesInUse(heap, block.owner);
  // A negative delta is clamped so the counter never wraps below zero: used 100 with delta -150
  // gives 0.
  used = delta_bytes < 0 ? used - std::min<std::uint64_t>(used, -delta_bytes) : used + delta_bytes;
}

void resizeBytes(MemoryBlock& block, std::size_t size_bytes, bool zero) {
  // Chooses the fill passed to BlockBytes::resize: zero for GMEM_ZEROINIT, otherwise
  // kUninitialisedFill.
  block.bytes.resize(size_bytes, zero ? std::byte{0} : kUninitialisedFill);
}

MemoryBlock* findBlock(const Heap& heap, HANDLE handle, std::string_view api) {
  return handles().get<MemoryBlock>(handle, heap.type, api);
}

HANDLE allocateBlock(const Heap& heap, UINT flags, std::uint64_t size_bytes, std::string_view api) {
  const bool moveable = (flags & GMEM_MOVEABLE) != 0;
  // A size-0 fixed request fails with 0 before admit runs, so no failure point is counted; a
  // size-0 moveable request becomes a discarded block.
  if (size_bytes == 0 && !moveable) return 0;
  auto block = std::make_unique<MemoryBlock>();
  // Only these four flags are stored; blockFlags later reports only the discardable bit.
  block->flags = flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_SHARE | GMEM_ZEROINIT);
  block->owner = heap.type == HandleType::Local ? scheduler().currentTaskHandle() : 0;
  if (!admit(heap, block->owner, size_bytes, size_bytes, api)) return 0;
  block->discarded = size_bytes == 0;
  resizeBytes(*block, size_bytes, (flags & GMEM_ZEROINIT) != 0);
  // The reference is taken before the unique_ptr moves into the table. Accounting happens only
  // when a handle came back, so a failed table allocation leaves the counter unchanged.
  MemoryBlock& kept = *block;
  const HANDLE handle = handles().allocate(heap.type, std::move(block));
  if (handle != 0) account(heap, kept, static_cast<std::int64_t>(size_bytes));
  return handle;
}

HANDLE reallocateBlock(const Heap& heap, HANDLE handle, std::uint64_t size_bytes, UINT flags,
                       std::string_view api) {
  MemoryBlock* block = findBlock(heap, handle, api);
  if (block == nullptr) return 0;
  // GMEM_MODIFY ignores the size. The discardable bit is replaced by the caller's, and the
  // moveable bit can be added but never cleared.
  if ((flags & GMEM_MODIFY) != 0) {
    block->flags = (block->flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE);
    if ((flags & GMEM_MOVEABLE) != 0) block->flags |= GMEM_MOVEABLE;
    return handle;
  }
  const std::uint64_t old_bytes = block->bytes.size();
  // Discarding needs a moveable, unlocked block. Its bytes are dropped and subtracted, and the
  // handle stays valid.
  if (size_bytes == 0) {
    if (!block->moveable() || block->lockCount > 0) return 0;
    account(heap, *block, -static_cast<std::int64_t>(old_bytes));
    block->bytes.clear();
    block->discarded = true;
    return handle;
  }
  // Example: old 100, new 300 gives growth 200 and account +200; new 40 gives growth 0 and account
  // -60. Uncounted blocks pass growth 0, so the limit never refuses them.
  const std::uint64_t growth = size_bytes > old_bytes ? size_bytes - old_bytes : 0;
  if (!admit(heap, block->owner, size_bytes, block->counted ? growth : 0, api)) return 0;
  resizeBytes(*block, size_bytes, (flags & GMEM_ZEROINIT) != 0);
  // A discarded block comes back to life by any non-zero reallocation.
  block->discarded = false;
  account(heap, *block, static_cast<std::int64_t>(size_bytes) - static_cast<std::int64_t>(old_bytes));
  return handle;
}

void* lockBlock(const Heap& heap, HANDLE handle, std::string_view api) {
  MemoryBlock* block = findBlock(heap, handle, api);
  // Every successful lock adds one to lockCount; a discarded block is refused without counting.
  if (block == nullptr || block->discarded) return nullptr;
  ++block->lockCount;
  return block->bytes.expose();
}

BOOL unlockBlock(const Heap& heap, HANDLE handle, std::string_view api) {
  MemoryBlock* block = findBlock(heap, handle, api);
  if (block == nullptr || block->lockCount == 0) return FALSE;
  --block->lockCount;
  // TRUE while locks remain. FALSE when the last lock goes, and also for an unknown or unlocked
  // handle.
  return block->lockCount > 0 ? TRUE : FALSE;
}

// Frees the block; answers 0 on success and the handle when it names no live block.
HANDLE freeBlock(const Heap& heap, HANDLE handle, std::string_view api) {
  MemoryBlock* block = findBlock(heap, handle, api);
  if (block == nullptr) return handle;
  // A locked block is still freed; the lock count only goes into the log.
  if (block->lockCount > 0) {
    eventLog().add("memory.freelocked", {{"api", api}, {"handle", int(handle)}, {"locks", block->lockCount}});
  }
  // The size is subtracted while the block is still reached through the pointer, before the handle
  // is released.
  account(heap, *block, -static_cast<std::int64_t>(block->bytes.size()));
  handles().release(handle, heap.type);
  return 0;
}

std::size_t blockSize(const Heap& heap, HANDLE handle, std::string_view api) {
  const MemoryBlock* block = findBlock(heap, handle, api);
  return block == nullptr ? 0 : block->bytes.size();
}

UINT blockFlags(const Heap& heap, HANDLE handle, std::string_view api) {
  const MemoryBlock* block = findBlock(heap, handle, api);
  if (block == nullptr) return 0;
  // The lock count fills the low byte (GMEM_LOCKCOUNT), capped at 255.
  UINT result = static_cast<UINT>(std::min(block->lockCount, 0xFFu));
  if ((block->flags & GMEM_DISCARDABLE) != 0) result |= GMEM_DISCARDABLE;
  if (block->discarded) result |= GMEM_DISCARDED;
  return result;
}

void freeLocalBlocksOf(HTASK task) {
  // Releases only this task's blocks. The task's counter entry is erased even when it held no
  // blocks.
  for (WORD handle : handles().liveHandles(HandleType::Local)) {
    const MemoryBlock* block = handles().get<MemoryBlock>(handle, HandleType::Local);
    if (block != nullptr && block->owner == task) handles().release(handle, HandleType::Local);
  }
  memoryState().localBytes.erase(task);
}

}  // namespace

std::uint64_t globalBytesInUse() { return memoryState().globalBytes; }

// Never passes admit or account and has no owner. The bytes are zero-filled before the copy, and
// size 0 gives a discarded block.
HGLOBAL allocateUncountedGlobal(const void* bytes, std::size_t size_bytes) {
  auto block = std::make_unique<MemoryBlock>();
  block->flags = GMEM_MOVEABLE | GMEM_DISCARDABLE;
  block->counted = false;
  block->bytes.resize(size_bytes, std::byte{0});
  if (size_bytes > 0) std::memcpy(block->bytes.expose(), bytes, size_bytes);
  block->discarded = size_bytes == 0;
  return handles().allocate(HandleType::Global, std::move(block));
}

}  // namespace px

using px::kGlobalHeap;
using px::kLocalHeap;

HGLOBAL GlobalAlloc(UINT flags, DWORD size_bytes) { return px::allocateBlock(kGlobalHeap, flags, size_bytes, "GlobalAlloc"); }

HGLOBAL GlobalReAlloc(HGLOBAL block, DWORD size_bytes, UINT flags) {
  return px::reallocateBlock(kGlobalHeap, block, size_bytes, flags, "GlobalReAlloc");
}

void* GlobalLock(HGLOBAL block) { return px::lockBlock(kGlobalHeap, block, "GlobalLock"); }
BOOL GlobalUnlock(HGLOBAL block) { return px::unlockBlock(kGlobalHeap, block, "GlobalUnlock"); }
HGLOBAL GlobalFree(HGLOBAL block) { return px::freeBlock(kGlobalHeap, block, "GlobalFree"); }

DWORD GlobalSize(HGLOBAL block) { return static_cast<DWORD>(px::blockSize(kGlobalHeap, block, "GlobalSize")); }

UINT GlobalFlags(HGLOBAL block) { return px::blockFlags(kGlobalHeap, block, "GlobalFlags"); }

HGLOBAL GlobalHandle(const void* pointer) {
  if (pointer == nullptr) return 0;
  const auto* wanted = static_cast<const std::byte*>(pointer);
  // A linear scan over live global blocks for the one whose range [start, start + size) holds the
  // pointer. std::less_equal<> and std::less<> give a total order on unrelated pointers, and empty
  // blocks are skipped.
  for (WORD handle : px::handles().liveHandles(px::HandleType::Global)) {
    const auto* block = px::handles().get<px::MemoryBlock>(handle, px::HandleType::Global);
    const std::byte* start = block->bytes.address();
    if (!block->bytes.empty() && std::less_equal<>()(start, wanted) && std::less<>()(wanted, start + block->bytes.size())) {
      return handle;
    }
  }
  return 0;
}

UINT GlobalPageLock(HGLOBAL block) {
  auto* found = px::findBlock(kGlobalHeap, block, "GlobalPageLock");
  if (found == nullptr) return 0;
  // Answers the page-lock count after the increment; GlobalPageUnlock answers 0 for an unknown or
  // not page-locked block.
  return static_cast<UINT>(++found->pageLockCount);
}

UINT GlobalPageUnlock(HGLOBAL block) {
  auto* found = px::findBlock(kGlobalHeap, block, "GlobalPageUnlock");
  if (found == nullptr || found->pageLockCount == 0) return 0;
  return static_cast<UINT>(--found->pageLockCount);
}

// wanted_bytes is not read. The answer is the room left under the cap, clamped to 0 at or above
// the cap and to the DWORD range.
DWORD GlobalCompact(DWORD wanted_bytes) {
  const std::uint64_t cap = px::machine().config().memoryCapBytes;
  const std::uint64_t used = px::globalBytesInUse();
  const std::uint64_t free_bytes = used >= cap ? 0 : cap - used;
  return static_cast<DWORD>(std::min<std::uint64_t>(free_bytes, 0xFFFFFFFFu));
}

HLOCAL LocalAlloc(UINT flags, UINT size_bytes) { return px::allocateBlock(kLocalHeap, flags, size_bytes, "LocalAlloc"); }

HLOCAL LocalReAlloc(HLOCAL block, UINT size_bytes, UINT flags) {
  return px::reallocateBlock(kLocalHeap, block, size_bytes, flags, "LocalReAlloc");
}

void* LocalLock(HLOCAL block) { return px::lockBlock(kLocalHeap, block, "LocalLock"); }
BOOL LocalUnlock(HLOCAL block) { return px::unlockBlock(kLocalHeap, block, "LocalUnlock"); }
HLOCAL LocalFree(HLOCAL block) { return px::freeBlock(kLocalHeap, block, "LocalFree"); }

UINT LocalSize(HLOCAL block) { return static_cast<UINT>(px::blockSize(kLocalHeap, block, "LocalSize")); }

UINT LocalFlags(HLOCAL block) { return px::blockFlags(kLocalHeap, block, "LocalFlags"); }

void hmemcpy(void* destination, const void* source, LONG size_bytes) {
  if (destination == nullptr || source == nullptr || size_bytes <= 0) return;
  // memmove lets source and destination overlap; a non-positive size or a null pointer does
  // nothing.
  std::memmove(destination, source, static_cast<std::size_t>(size_bytes));
}

void UnlockData(int) {}
