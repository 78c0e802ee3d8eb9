// Global and local memory: blocks of any size behind 16-bit handles, with lock counts.
//
// Every block lives in the machine's handle table (HandleType::Global or HandleType::Local),
// so the live counters of leak checks come from there. Global blocks count against a total
// cap (MachineConfig::memoryCapBytes, 64 MB by default) and pass the failure point
// "kernel.global"; local blocks belong to the task that made them, count against that task's
// 64 KB local heap, pass "kernel.local" and are freed when the task ends.
//
// Choices:
// - GlobalSize / LocalSize answer exactly the size asked for.
// - Bytes of a block made without GMEM_ZEROINIT (or grown without it) are filled with
//   px::kUninitialisedFill (0xCC), so a program that forgets GMEM_ZEROINIT sees the same
//   bytes on every run.
// - Growing a block may move its bytes: a pointer from an earlier GlobalLock is stale after
//   a growing GlobalReAlloc (lock again). Shrinking keeps the bytes in place. The handle of a
//   block never changes.
// - GlobalFree of a locked block frees it (as Windows 3.1 did) and logs `memory.freelocked`.
// - A size-0 GlobalAlloc/LocalAlloc of a moveable block gives a discarded block; a size-0
//   GlobalReAlloc/LocalReAlloc of a moveable, unlocked block discards it.
// - Refusals (cap, injected failure, local heap full) are logged `memory.refused`.
#pragma once

#include "platform/core/types.h"

#include <cstddef>
#include <cstdint>

// --- Flags ---
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_NOCOMPACT = 0x0010;
constexpr UINT GMEM_NODISCARD = 0x0020;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_MODIFY = 0x0080;
constexpr UINT GMEM_DISCARDABLE = 0x0100;
constexpr UINT GMEM_NOT_BANKED = 0x1000;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GMEM_NOTIFY = 0x4000;
constexpr UINT GMEM_LOWER = GMEM_NOT_BANKED;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
// GlobalFlags results
constexpr UINT GMEM_DISCARDED = 0x4000;
constexpr UINT GMEM_LOCKCOUNT = 0x00FF;

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_MOVEABLE = 0x0002;
constexpr UINT LMEM_NOCOMPACT = 0x0010;
constexpr UINT LMEM_NODISCARD = 0x0020;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LMEM_MODIFY = 0x0080;
constexpr UINT LMEM_DISCARDABLE = 0x0F00;
constexpr UINT LHND = LMEM_MOVEABLE | LMEM_ZEROINIT;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;
constexpr UINT NONZEROLHND = LMEM_MOVEABLE;
constexpr UINT NONZEROLPTR = LMEM_FIXED;
// LocalFlags results
constexpr UINT LMEM_DISCARDED = 0x4000;
constexpr UINT LMEM_LOCKCOUNT = 0x00FF;

namespace px {

constexpr std::byte kUninitialisedFill{0xCC};
// The most a task's local heap holds (a Win16 data segment).
constexpr std::size_t kLocalHeapBytes = 0xFFFF;

// Bytes held by live global blocks counted against the cap.
std::uint64_t globalBytesInUse();

// A global block outside the cap and the "kernel.global" failure point, for memory the
// platform hands out on a program's behalf (loaded resources). Freed with GlobalFree.
HGLOBAL allocateUncountedGlobal(const void* bytes, std::size_t size);

}  // namespace px

// --- Win16 API: global heap ---
HGLOBAL GlobalAlloc(UINT flags, DWORD size_bytes);
HGLOBAL GlobalReAlloc(HGLOBAL block, DWORD size_bytes, UINT flags);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);
DWORD GlobalSize(HGLOBAL block);
UINT GlobalFlags(HGLOBAL block);
HGLOBAL GlobalHandle(const void* pointer);
UINT GlobalPageLock(HGLOBAL block);
UINT GlobalPageUnlock(HGLOBAL block);
DWORD GlobalCompact(DWORD wanted_bytes);

// --- Win16 API: local heap of the current task ---
HLOCAL LocalAlloc(UINT flags, UINT size_bytes);
HLOCAL LocalReAlloc(HLOCAL block, UINT size_bytes, UINT flags);
void* LocalLock(HLOCAL block);
BOOL LocalUnlock(HLOCAL block);
HLOCAL LocalFree(HLOCAL block);
UINT LocalSize(HLOCAL block);
UINT LocalFlags(HLOCAL block);

// --- Win16 API: odds and ends ---
void hmemcpy(void* destination, const void* source, LONG size_bytes);
void UnlockData(int unused);
