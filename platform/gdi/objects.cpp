/*
 * Backs the GDI object kinds: a spin-locked pool that recycles freed brush and pen blocks of one
 * size, the type checks behind handle lookups, the hatch pixel rule and bitmap creation.
 */
#include "platform/gdi/objects.h"

#include "platform/core/machine.h"

#include <sanitizer/asan_interface.h>

#include <thread>

namespace px::gdi {


// Spins on the flag and yields the thread on each miss. The acquire here pairs with the release in
// unlock, so the array and counts written under the lock are seen by the next holder.
void BlockPool::lock() const noexcept {
  while (busy_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
}

void* BlockPool::take(std::size_t bytes) {
  lock();
  void* block = nullptr;
  // Only a request of exactly the held size is served from the pool. Any other size, or an empty
  // pool, goes to the heap after the lock is released.
  if (count_ > 0 && bytes == bytes_) block = blocks_[--count_];
  unlock();
  if (block == nullptr) return ::operator new(bytes);
  ASAN_UNPOISON_MEMORY_REGION(block, bytes);
  return block;
}

void BlockPool::give(void* block, std::size_t bytes) noexcept {
  lock();
  // An empty pool adopts the size of the first block given to it. From then on it keeps only
  // blocks of that size.
  if (count_ == 0) bytes_ = bytes;
  // A block beyond kKept, or one of another size, is not kept. It is deleted after unlocking, with
  // the same size that take's operator new was asked for.
  const bool kept = count_ < kKept && bytes == bytes_;
  if (kept) {
    // A kept block is freed memory to the sanitizer build: a read through a deleted brush or
    // pen is caught as a heap block's would be. (Nothing in other builds.)
    ASAN_POISON_MEMORY_REGION(block, bytes);
    blocks_[count_++] = block;
  }
  unlock();
  if (!kept) ::operator delete(block, bytes);
}

std::size_t BlockPool::kept() const {
  lock();
  const std::size_t count = count_;
  unlock();
  return count;
}

HandleType gdiHandleType(HANDLE h) {
  const HandleType type = handles().typeOf(h);
  switch (type) {
    case HandleType::Bitmap:
    case HandleType::Brush:
    case HandleType::Pen:
    case HandleType::Font:
    case HandleType::Region:
      return type;
    default:
      return HandleType::None;
  }
}

GdiObject* gdiObjectMissed(HANDLE h, std::string_view api) {
  // The table lookup runs only for its log entry, and its result is dropped. A zero handle or an
  // empty api name returns nullptr without logging.
  if (!api.empty() && h != 0) handles().find(h, HandleType::Brush, api);  // logs badhandle
  return nullptr;
}


// The cell is 8 x 8 and straight lines fall on row or column 4. HS_FDIAGONAL marks x == y, and
// HS_BDIAGONAL marks the mirrored diagonal, for example (7,0) and (0,7). An unknown style marks no
// pixel.
bool hatchInk(int hatch, int x, int y) {
  switch (hatch) {
    case HS_HORIZONTAL: return y == 4;
    case HS_VERTICAL: return x == 4;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x == 7 - y;
    case HS_CROSS: return x == 4 || y == 4;
    case HS_DIAGCROSS: return x == y || x == 7 - y;
    default: return false;
  }
}

HBITMAP makeBitmap(Surface surface) {
  auto object = std::make_unique<BitmapObject>();
  object->surface = std::move(surface);
  // The handle table takes ownership of the object, and the surface is moved into it.
  return handles().allocate(HandleType::Bitmap, std::move(object));
}

}  // namespace px::gdi
