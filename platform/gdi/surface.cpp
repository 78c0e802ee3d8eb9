/*
 * Allocates a surface's pixel storage by size: a block under a megabyte comes from operator new, a
 * larger one from a zeroed mapping that mappedSize rounds up from at least one huge page.
 * Surface's pixel vector reaches these through PixelAllocator. Freeing must be given the same byte
 * count, so that the same branch and mapping size are chosen again.
 */
#include "platform/gdi/surface.h"

#include "platform/kernel/pagemap.h"

#include <algorithm>
#include <new>

namespace px::gdi {

namespace {

constexpr std::size_t kMappedFromBytes = 1024 * 1024;

// The mapping a surface of `bytes` gets: at least one huge page.
std::size_t mappedPixelBytes(std::size_t bytes) { return mappedSize(std::max(bytes, kHugePageBytes)); }

}  // namespace

void* allocatePixelBytes(std::size_t bytes) {
  if (bytes < kMappedFromBytes) return ::operator new(bytes);
  std::byte* mapped = mapZeroed(mappedPixelBytes(bytes));
  if (mapped == nullptr) throw std::bad_alloc();
  return mapped;
}

void freePixelBytes(void* pixels, std::size_t bytes) noexcept {
  if (bytes < kMappedFromBytes) {
    ::operator delete(pixels);
    return;
  }
  unmap(static_cast<std::byte*>(pixels), mappedPixelBytes(bytes));
}

// Negative sizes clamp to 0, giving an empty pixel vector; a monochrome surface stores its fill as
// the nearer of black and white.
Surface::Surface(int width, int height, bool monochrome, Pixel fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      monochrome_(monochrome),
      pixels_(static_cast<std::size_t>(width_) * height_, monochrome ? monoFromPixel(fill) : fill) {}

void Surface::fill(Pixel p) {
  ++changes_;
  std::fill(pixels_.begin(), pixels_.end(), deviceColor(p));
}

}  // namespace px::gdi
