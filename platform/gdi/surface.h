// Pixel storage shared by the screen and by bitmaps: rows of 0x00RRGGBB values. A monochrome
// surface holds only black 0x000000 and white 0xFFFFFF, so blits treat both kinds alike.
#pragma once

#include "platform/gdi/gdi_types.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace px::gdi {

using Pixel = std::uint32_t;  // 0x00RRGGBB

constexpr Pixel kBlackPixel = 0x000000;
constexpr Pixel kWhitePixel = 0xFFFFFF;

constexpr Pixel pixelFromColor(COLORREF c) {
  return (static_cast<Pixel>(GetRValue(c)) << 16) | (static_cast<Pixel>(GetGValue(c)) << 8) | GetBValue(c);
}
// Storage for a surface's pixels. A surface of a megabyte or more (the screen, a screen-sized
// bitmap) sits in a mapping of whole huge pages, so filling it takes one page fault instead of
// hundreds; smaller ones come from the heap.
void* allocatePixelBytes(std::size_t bytes);
void freePixelBytes(void* pixels, std::size_t bytes) noexcept;

template <typename T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <typename U>
  PixelAllocator(const PixelAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(allocatePixelBytes(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { freePixelBytes(p, n * sizeof(T)); }
  friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

constexpr COLORREF colorFromPixel(Pixel p) { return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p)); }

// The nearest of black and white, as a monochrome device shows a colour.
constexpr Pixel monoFromPixel(Pixel p) {
  const unsigned sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
  return sum >= 384 ? kWhitePixel : kBlackPixel;
}

class Surface {
 public:
  Surface() = default;
  Surface(int width, int height, bool monochrome, Pixel fill = kBlackPixel);

  int width() const { return width_; }
  int height() const { return height_; }
  bool monochrome() const { return monochrome_; }
  RECT bounds() const { return RECT{0, 0, width_, height_}; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Every access that can write counts as a change (see changes()).
  std::span<Pixel> row(int y) {
    ++changes_;
    return {pixels_.data() + static_cast<std::size_t>(y) * width_, static_cast<std::size_t>(width_)};
  }
  std::span<const Pixel> row(int y) const {
    return {pixels_.data() + static_cast<std::size_t>(y) * width_, static_cast<std::size_t>(width_)};
  }
  // Rows `top` onward as one run of pixels, `width()` to a row, for a writer of `count` rows:
  // counted as `count` write accesses, as that many row() calls would be.
  Pixel* rowsFrom(int top, int count) {
    changes_ += static_cast<std::uint64_t>(count);
    return pixels_.data() + static_cast<std::size_t>(top) * width_;
  }
  Pixel at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  void set(int x, int y, Pixel p) {
    ++changes_;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = p;
  }
  void fill(Pixel p);
  // A count that moves on with every write access: the same count means the same pixels, so
  // whoever shows the surface need not show it again.
  std::uint64_t changes() const { return changes_; }

  // A colour as this surface can hold it (black or white on a monochrome surface).
  Pixel deviceColor(Pixel p) const { return monochrome_ ? monoFromPixel(p) : p; }

 private:
  int width_ = 0;
  int height_ = 0;
  bool monochrome_ = false;
  std::vector<Pixel, PixelAllocator<Pixel>> pixels_;
  std::uint64_t changes_ = 0;
};

}  // namespace px::gdi
