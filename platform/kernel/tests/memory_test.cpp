/*
 * Tests for the global and local block allocator, each run under the MachineTest fixture. The
 * tests allocate through GlobalAlloc or LocalAlloc and check sizes, fill bytes, lock counts and
 * handle reuse with the same calls a program would make. GlobalCompact(0) reads back the room left
 * under the memory cap, which is the cap minus the bytes of live blocks. Refusals are read back
 * from the machine's log together with their reason. The large-block tests keep the fixture's
 * default cap and use blockBytesWritten() to show that a block's bytes are written only at its
 * first lock.
 */
#include "platform/kernel/memory.h"

#include "platform/kernel/blockbytes.h"
#include "platform/testing/fixture.h"

#include <cstring>
#include <vector>

namespace px {
namespace {

class MemoryTest : public testing::MachineTest {
 protected:
  // Small enough that a few blocks reach it: 150,000 + 50,000 fills it exactly, so a test can land
  // one byte over it or exactly on it.
  static constexpr std::uint64_t kCap = 200'000;
  // Overrides the fixture's machine configuration and lowers only the memory cap.
  void configure(MachineConfig& config) override { config.memoryCapBytes = kCap; }
  // Counts live global handles in the handle table, so a leak or a free shows as a change of
  // count.
  std::size_t liveGlobals() { return handles().liveCount(HandleType::Global); }
};

TEST_F(MemoryTest, BlocksOfAnySizeAreContiguousAndSizedExactly) {
  // 70,001 bytes is past 65,536, so the block must be one contiguous range larger than a 64 KB
  // segment.
  const HGLOBAL big = GlobalAlloc(GHND, 70'001);  // over 64 KB
  ASSERT_NE(big, 0);
  EXPECT_GE(big, 0x21);
  // The size is the exact request, not a rounded one.
  EXPECT_EQ(GlobalSize(big), 70'001u);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(big));
  ASSERT_NE(bytes, nullptr);
  // GHND includes zero-fill, so the first byte and the last byte both read 0.
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[70'000], 0);
  std::memset(bytes, 0x5A, 70'001);  // the whole range is writable (ASan watches)
  // Any address inside the block, here 65,536 bytes in, maps back to its handle; one past the end
  // (offset 70,001) maps to none.
  EXPECT_EQ(GlobalHandle(bytes + 65'536), big);
  EXPECT_EQ(GlobalHandle(bytes + 70'001), 0);
  GlobalUnlock(big);
  // Unlocking does not free the block; the handle stays live until GlobalFree, which returns 0 on
  // success.
  EXPECT_EQ(liveGlobals(), 1u);
  EXPECT_EQ(GlobalFree(big), 0);
  EXPECT_EQ(liveGlobals(), 0u);
}

TEST_F(MemoryTest, BytesWithoutZeroInitCarryTheFixedFillerSoForgettingItShows) {
  // Without GMEM_ZEROINIT every byte is the filler 0xCC, so code that forgets to zero its block
  // reads a visible pattern instead of old data.
  const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(h));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[0], 0xCC);
  EXPECT_EQ(bytes[15], 0xCC);
}

TEST_F(MemoryTest, CapRefusesABlockAndFreedBytesMakeRoomAgain) {
  const HGLOBAL first = GlobalAlloc(GHND, 150'000);
  ASSERT_NE(first, 0);
  // Room left under the cap is 200,000 - 150,000 = 50,000.
  EXPECT_EQ(GlobalCompact(0), kCap - 150'000);
  EXPECT_EQ(GlobalAlloc(GHND, 50'001), 0);  // one byte over the cap
  // The refusal is logged with reason "cap", which tells it apart from an injected failure
  // ("injected").
  EXPECT_EQ(log().last("memory.refused").value()["reason"], "cap");
  const HGLOBAL exact = GlobalAlloc(GHND, 50'000);  // exactly up to the cap
  ASSERT_NE(exact, 0);
  // 150,000 + 50,000 = 200,000 leaves no room at all.
  EXPECT_EQ(GlobalCompact(0), 0u);
  EXPECT_EQ(GlobalFree(exact), 0);
  // Growing to 200,001 would need more than the whole 200,000 cap, so it is refused even though
  // this is the only live block.
  EXPECT_EQ(GlobalReAlloc(first, 200'001, GMEM_MOVEABLE), 0);  // growth counts too
  EXPECT_EQ(GlobalSize(first), 150'000u);                      // and a refused growth changes nothing
  EXPECT_EQ(GlobalFree(first), 0);
  // Once every block is freed, the whole cap is available to one block.
  EXPECT_NE(GlobalAlloc(GHND, 200'000), 0);
}

TEST_F(MemoryTest, InjectedFailuresHitAllocAndReAllocButNotOtherCalls) {
  // nth(2) makes the second call through the kernel.global point fail; both GlobalAlloc and
  // GlobalReAlloc count as calls of that point.
  failures().arm("kernel.global", FailureRule::nth(2));
  const HGLOBAL a = GlobalAlloc(GHND, 10);
  EXPECT_NE(a, 0);
  EXPECT_EQ(GlobalReAlloc(a, 20, GHND), 0);  // the second call of the point
  // The failed reallocation leaves the block at its old size.
  EXPECT_EQ(GlobalSize(a), 10u);
  EXPECT_NE(GlobalAlloc(GHND, 10), 0);
  // Three calls were counted (alloc, realloc, alloc); the GlobalSize call between them is not.
  EXPECT_EQ(failures().calls("kernel.global"), 3u);

  // aboveSize(51,200) fails only requests larger than 51,200 bytes: 51,201 fails and 51,200 goes
  // through.
  failures().arm("kernel.global", FailureRule::aboveSize(51'200));
  EXPECT_EQ(GlobalAlloc(GHND, 51'201), 0);
  EXPECT_NE(GlobalAlloc(GHND, 51'200), 0);
  EXPECT_EQ(log().last("memory.refused").value()["reason"], "injected");

  // Local allocations pass through their own point, kernel.local.
  failures().arm("kernel.local", FailureRule::always());
  EXPECT_EQ(LocalAlloc(LPTR, 8), 0);
}

TEST_F(MemoryTest, LockCountsRiseAndFallAndShowInTheFlags) {
  const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 32);
  EXPECT_EQ(GlobalUnlock(h), FALSE);  // not locked: nothing to undo
  void* first = GlobalLock(h);
  void* second = GlobalLock(h);
  EXPECT_EQ(first, second);
  // The low bits of the flags carry the lock count, 2 after two locks, next to GMEM_DISCARDABLE.
  EXPECT_EQ(GlobalFlags(h), GMEM_DISCARDABLE | 2);
  EXPECT_EQ(GlobalUnlock(h), TRUE);   // still locked once
  EXPECT_EQ(GlobalUnlock(h), FALSE);  // now unlocked
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0);

  // Page locks keep a count of their own that each call returns; unlocking at zero stays at 0
  // instead of going negative.
  EXPECT_EQ(GlobalPageLock(h), 1);
  EXPECT_EQ(GlobalPageLock(h), 2);
  EXPECT_EQ(GlobalPageUnlock(h), 1);
  EXPECT_EQ(GlobalPageUnlock(h), 0);
  EXPECT_EQ(GlobalPageUnlock(h), 0);
}

TEST_F(MemoryTest, ReAllocKeepsTheHandleAndContentAndZeroFillsGrowthOnlyWhenAsked) {
  const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
  // Seeds four bytes so the reallocations below can show that the content is kept.
  std::memcpy(GlobalLock(h), "abcd", 4);
  GlobalUnlock(h);

  // Growing to 100,000 with GMEM_ZEROINIT keeps the handle and "abcd" and zeros bytes 4 to 99,999.
  EXPECT_EQ(GlobalReAlloc(h, 100'000, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(h));
  EXPECT_EQ(std::memcmp(bytes, "abcd", 4), 0);
  EXPECT_EQ(bytes[4], 0);
  EXPECT_EQ(bytes[99'999], 0);
  GlobalUnlock(h);

  // Growing again without GMEM_ZEROINIT fills only the 8 new bytes (100,000 to 100,007) with 0xCC;
  // the earlier zeros stay.
  EXPECT_EQ(GlobalReAlloc(h, 100'008, GMEM_MOVEABLE), h);
  bytes = static_cast<unsigned char*>(GlobalLock(h));
  EXPECT_EQ(bytes[99'999], 0);
  EXPECT_EQ(bytes[100'000], 0xCC);
  GlobalUnlock(h);

  EXPECT_EQ(GlobalReAlloc(h, 2, 0), h);  // shrink
  EXPECT_EQ(GlobalSize(h), 2u);
  // The cap charge follows the new size: only 2 bytes are counted, so 200,000 - 2 remain.
  EXPECT_EQ(GlobalCompact(0), kCap - 2);
  EXPECT_EQ(std::memcmp(GlobalLock(h), "ab", 2), 0);
  GlobalUnlock(h);
}

TEST_F(MemoryTest, DiscardingAMoveableBlockKeepsItsHandleUntilReAllocated) {
  const HGLOBAL h = GlobalAlloc(GHND, 64);
  // Reallocating a moveable block to 0 bytes discards it: the handle stays valid but has no
  // storage, so locking gives null and GMEM_DISCARDED is set.
  EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalFlags(h) & GMEM_DISCARDED, GMEM_DISCARDED);
  EXPECT_EQ(GlobalSize(h), 0u);
  // A discarded handle gets storage again under the same handle.
  EXPECT_EQ(GlobalReAlloc(h, 8, GHND), h);
  EXPECT_NE(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 0), 0);  // a fixed block needs bytes
}

TEST_F(MemoryTest, DoubleFreeOrInvalidHandlesHarmNothing) {
  const HGLOBAL a = GlobalAlloc(GHND, 10);
  const HGLOBAL b = GlobalAlloc(GHND, 10);
  EXPECT_EQ(GlobalFree(a), 0);
  EXPECT_EQ(GlobalFree(a), a);  // the second free fails and returns the handle
  EXPECT_EQ(GlobalFree(0), 0);
  // An unknown handle value is handed back unchanged as the failure result, as a second free is.
  EXPECT_EQ(GlobalFree(0x7777), 0x7777);
  const HGLOBAL c = GlobalAlloc(GHND, 10);
  EXPECT_NE(c, a);  // no eager reuse
  // a is still invalid after another allocation, so its handle was not handed to c.
  EXPECT_EQ(GlobalFree(a), a);
  EXPECT_NE(GlobalLock(b), nullptr);  // b and c survive
  EXPECT_NE(GlobalLock(c), nullptr);
  EXPECT_EQ(GlobalLock(a), nullptr);
  EXPECT_EQ(GlobalSize(a), 0u);
  // A freed handle cannot be reallocated; GlobalCompact then charges only b and c, 10 + 10 = 20
  // bytes.
  EXPECT_EQ(GlobalReAlloc(a, 20, GHND), 0);
  EXPECT_EQ(GlobalCompact(0), kCap - 20);
  EXPECT_EQ(LocalFree(b), b);  // a global handle is no local one
  // The failed LocalFree left b live, so b and c are the two live globals.
  EXPECT_EQ(liveGlobals(), 2u);
}

TEST_F(MemoryTest, FreeingALockedBlockFreesItAndSaysSo) {
  const HGLOBAL h = GlobalAlloc(GHND, 10);
  GlobalLock(h);
  // A locked block is still freed (result 0), and the free is logged once as memory.freelocked.
  EXPECT_EQ(GlobalFree(h), 0);
  EXPECT_EQ(log().count("memory.freelocked"), 1u);
  // Every byte is back, so the whole cap is free.
  EXPECT_EQ(GlobalCompact(0), kCap);
}

TEST_F(MemoryTest, LocalBlocksBelongToTheirTaskAndGoWhenItEnds) {
  HLOCAL kept = 0;
  // Local blocks made inside runInTask belong to that task.
  runInTask([&] {
    kept = LocalAlloc(LHND, 100);
    ASSERT_NE(kept, 0);
    EXPECT_EQ(LocalSize(kept), 100u);
    auto* bytes = static_cast<unsigned char*>(LocalLock(kept));
    EXPECT_EQ(bytes[99], 0);
    // LHND is moveable, so one lock followed by one unlock brings the count back to zero and
    // returns FALSE.
    EXPECT_EQ(LocalUnlock(kept), FALSE);
    EXPECT_EQ(LocalReAlloc(kept, 200, LMEM_MOVEABLE | LMEM_ZEROINIT), kept);
    // This lock is never undone; ending the task frees the block anyway.
    EXPECT_EQ(static_cast<unsigned char*>(LocalLock(kept))[199], 0);
    const HLOCAL other = LocalAlloc(LPTR, 10);
    EXPECT_EQ(LocalFree(other), 0);
    EXPECT_EQ(LocalFree(other), other);
  });
  // After the task ends no local handle is live, and the kept handle no longer locks.
  EXPECT_EQ(handles().liveCount(HandleType::Local), 0u);
  EXPECT_EQ(LocalLock(kept), nullptr);
}

TEST_F(MemoryTest, ATaskLocalHeapHoldsSixtyFourKilobytes) {
  runInTask([&] {
    const HLOCAL big = LocalAlloc(LPTR, 60'000);
    ASSERT_NE(big, 0);
    // 60,000 + 6,000 = 66,000 is over 64 KB and is refused with reason "localheap", while 60,000 +
    // 5,535 = 65,535 still fits.
    EXPECT_EQ(LocalAlloc(LPTR, 6'000), 0);
    EXPECT_EQ(log().last("memory.refused").value()["reason"], "localheap");
    EXPECT_NE(LocalAlloc(LPTR, 5'535), 0);
    EXPECT_EQ(LocalFree(big), 0);
    // Freeing the 60,000 bytes makes room for the 6,000 that were refused.
    EXPECT_NE(LocalAlloc(LPTR, 6'000), 0);
  });
  runInTask([&] { EXPECT_NE(LocalAlloc(LPTR, 60'000), 0); });  // another task: its own heap
}

TEST_F(MemoryTest, HmemcpyCopiesOverlappingRangesAndIgnoresNonsense) {
  char text[] = "abcdef";
  // The ranges overlap, and the copy behaves like memmove: "abcd" moves one place right, so
  // "abcdef" becomes "aabcdf" instead of repeated 'a'.
  hmemcpy(text + 1, text, 4);
  EXPECT_STREQ(text, "aabcdf");
  // A null source and a negative count each copy nothing.
  hmemcpy(text, nullptr, 3);
  hmemcpy(text, "zz", -1);
  EXPECT_STREQ(text, "aabcdf");
}


// Blocks of many megabytes, as a recorder's sound buffers are (the default 64 MB cap).
class LargeBlockTest : public testing::MachineTest {
 protected:
  static constexpr std::size_t kMegabyte = 1024 * 1024;
};

TEST_F(LargeBlockTest, BytesAreWrittenOnlyWhenALockExposesThem) {
  // The counter is recorded first so that later checks measure only this test's writes.
  const std::uint64_t before = blockBytesWritten();
  // A probe for room, made and freed, and a block grown while nobody looks, touch no memory.
  EXPECT_EQ(GlobalFree(GlobalAlloc(GMEM_MOVEABLE, 40 * kMegabyte)), 0);
  const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 3 * kMegabyte);
  ASSERT_NE(h, 0);
  // Growing from 3 MB to 30 MB while unlocked writes nothing either.
  EXPECT_EQ(GlobalReAlloc(h, 30 * kMegabyte, GMEM_MOVEABLE), h);
  EXPECT_EQ(blockBytesWritten(), before);

  // The first lock writes the filler over the whole block, once.
  auto* bytes = static_cast<unsigned char*>(GlobalLock(h));
  ASSERT_NE(bytes, nullptr);
  // The first lock filled all 30 MB once, including the part the growth added.
  EXPECT_EQ(blockBytesWritten(), before + 30 * kMegabyte);
  // Checks both sides of the 3 MB point where the block grew, and its last byte.
  for (std::size_t at : {std::size_t{0}, 3 * kMegabyte - 1, 3 * kMegabyte, 30 * kMegabyte - 1}) {
    EXPECT_EQ(bytes[at], 0xCC) << at;
  }
  EXPECT_EQ(GlobalHandle(bytes + 20 * kMegabyte), h);
  GlobalUnlock(h);
  // Locking the already filled block a second time writes nothing more.
  EXPECT_NE(GlobalLock(h), nullptr);
  EXPECT_EQ(blockBytesWritten(), before + 30 * kMegabyte);
  EXPECT_EQ(GlobalFree(h), 0);

  // Fresh large storage already reads as zero: a zero-initialised block needs no writing.
  const HGLOBAL zeroed = GlobalAlloc(GHND, 8 * kMegabyte);
  bytes = static_cast<unsigned char*>(GlobalLock(zeroed));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[8 * kMegabyte - 1], 0);
  // The GHND block reads zero, yet the counter is unchanged.
  EXPECT_EQ(blockBytesWritten(), before + 30 * kMegabyte);
}

TEST_F(LargeBlockTest, GrowingAndShrinkingKeepContentAndFillOnlyTheGrowth) {
  const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 100);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(h));
  std::memcpy(bytes, "abcd", 4);
  bytes[99] = 'z';
  GlobalUnlock(h);

  // From a small block to a large one, then larger still without GMEM_ZEROINIT.
  EXPECT_EQ(GlobalReAlloc(h, kMegabyte, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_EQ(GlobalReAlloc(h, 5 * kMegabyte, GMEM_MOVEABLE), h);
  bytes = static_cast<unsigned char*>(GlobalLock(h));
  EXPECT_EQ(std::memcmp(bytes, "abcd", 4), 0);
  // Bytes 4 to 98 were never written after an allocation without zero-fill, so they still hold the
  // filler.
  EXPECT_EQ(bytes[4], 0xCC);
  EXPECT_EQ(bytes[99], 'z');
  EXPECT_EQ(bytes[100], 0);
  EXPECT_EQ(bytes[kMegabyte - 1], 0);
  EXPECT_EQ(bytes[kMegabyte], 0xCC);
  EXPECT_EQ(bytes[5 * kMegabyte - 1], 0xCC);
  // Marks a byte in the region that the shrink below gives up.
  bytes[4 * kMegabyte] = 0x11;
  GlobalUnlock(h);

  // Bytes given up by shrinking come back as the new growth's filler, never as old content.
  EXPECT_EQ(GlobalReAlloc(h, 2 * kMegabyte, 0), h);
  EXPECT_EQ(GlobalReAlloc(h, 5 * kMegabyte, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  bytes = static_cast<unsigned char*>(GlobalLock(h));
  EXPECT_EQ(bytes[4 * kMegabyte], 0);
  // The last byte kept by the shrink, still the filler from the earlier growth.
  EXPECT_EQ(bytes[2 * kMegabyte - 1], 0xCC);
  EXPECT_EQ(std::memcmp(bytes, "abcd", 4), 0);
  std::memset(bytes, 0x5A, 5 * kMegabyte);  // the whole range is writable
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), 0);
}

}  // namespace
}  // namespace px
