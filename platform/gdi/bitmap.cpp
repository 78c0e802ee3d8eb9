// Device bitmaps: monochrome (1 bit, rows padded to 16 bits, a set bit is white) or colour
// (24 bits per pixel in blue, green, red order, rows padded to 16 bits).
#include "platform/core/machine.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"

#include <algorithm>

using namespace px;
using namespace px::gdi;

namespace {

// Largest width or height CreateBitmap accepts. At this size a colour row is (16384 * 24 + 15) /
// 16 * 2 = 49152 bytes, so rowBytes(s) * height stays within int.
constexpr int kMaxSide = 16384;

// Bits per row, rounded up to a multiple of 16, then turned into bytes. Example: monochrome width
// 10 gives (10 + 15) / 16 * 2 = 2 bytes; colour width 3 gives (72 + 15) / 16 * 2 = 10 bytes, which
// is 9 data bytes and 1 pad byte.
int rowBytes(const Surface& s) { return (s.width() * (s.monochrome() ? 1 : 24) + 15) / 16 * 2; }

void readRow(Surface& s, int y, const BYTE* in) {
  std::span<Pixel> row = s.row(y);
  for (int x = 0; x < s.width(); ++x) {
    if (s.monochrome()) {
      // The leftmost pixel is the most significant bit of each byte.
      row[x] = (in[x / 8] & (0x80 >> (x % 8))) ? kWhitePixel : kBlackPixel;
    } else {
      const BYTE* p = in + 3 * x;
      row[x] = (Pixel{p[2]} << 16) | (Pixel{p[1]} << 8) | p[0];
    }
  }
}

void writeRow(const Surface& s, int y, BYTE* out) {
  // The row is cleared first so that monochrome bits can be ORed in and pad bytes come out zero.
  std::fill(out, out + rowBytes(s), BYTE{0});
  std::span<const Pixel> row = s.row(y);
  for (int x = 0; x < s.width(); ++x) {
    if (s.monochrome()) {
      if (row[x] == kWhitePixel) out[x / 8] = static_cast<BYTE>(out[x / 8] | (0x80 >> (x % 8)));
    } else {
      BYTE* p = out + 3 * x;
      p[0] = static_cast<BYTE>(row[x]);
      p[1] = static_cast<BYTE>(row[x] >> 8);
      p[2] = static_cast<BYTE>(row[x] >> 16);
    }
  }
}

// Whole rows that fit in `bytes`.
int rowsWithin(const Surface& s, long long bytes) {
  // Only whole rows count. Example: with 2-byte rows, a 5-byte buffer covers 2 rows. A zero or
  // negative byte count covers none.
  const int perRow = rowBytes(s);
  if (perRow == 0 || bytes <= 0) return 0;
  return static_cast<int>(std::min<long long>(s.height(), bytes / perRow));
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || planes != 1) return 0;
  const bool mono = bitsPerPixel == 1;
  // Every accepted depth other than 1 makes a colour surface.
  if (!mono && bitsPerPixel != 24 && bitsPerPixel != 8 && bitsPerPixel != 4 && bitsPerPixel != 32) return 0;
  // makeBitmap may give 0; initial bits are then not copied.
  const HBITMAP bitmap = makeBitmap(Surface(width, height, mono));
  if (bits != nullptr && bitmap != 0) {
    const Surface& s = findBitmap(bitmap)->surface;
    // The initial bits are taken as exactly height whole rows in this file's row layout.
    SetBitmapBits(bitmap, static_cast<DWORD>(rowBytes(s) * height), bits);
  }
  return bitmap;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bitmap) {
  if (bitmap == nullptr) return 0;
  return CreateBitmap(bitmap->bmWidth, bitmap->bmHeight, bitmap->bmPlanes, bitmap->bmBitsPixel, bitmap->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  const Dc* dc = findDc(hdc, "CreateCompatibleBitmap");
  if (dc == nullptr) return 0;
  const Surface* surface = dcSurface(*dc);
  const bool mono = surface != nullptr && surface->monochrome();
  // The depth follows the DC's surface, and an information DC with no surface gets colour. Sizes
  // below 1 are raised to 1.
  return CreateBitmap(std::max(width, 1), std::max(height, 1), 1, mono ? 1 : 24, nullptr);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG bufferBytes, void* bits) {
  const BitmapObject* object = findBitmap(bitmap, "GetBitmapBits");
  if (object == nullptr || bits == nullptr) return 0;
  const Surface& s = object->surface;
  const int rows = rowsWithin(s, bufferBytes);
  for (int y = 0; y < rows; ++y) writeRow(s, y, static_cast<BYTE*>(bits) + static_cast<std::size_t>(y) * rowBytes(s));
  // Returns the bytes written, always a whole number of rows. Example: a 10-pixel monochrome
  // bitmap and a 5-byte buffer give 2 rows and a return of 4.
  return rows * rowBytes(s);
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD bufferBytes, const void* bits) {
  BitmapObject* object = findBitmap(bitmap, "SetBitmapBits");
  if (object == nullptr || bits == nullptr) return 0;
  Surface& s = object->surface;
  const int rows = rowsWithin(s, bufferBytes);
  // Reads as many whole rows as bufferBytes holds; rows beyond that keep their pixels.
  for (int y = 0; y < rows; ++y) readRow(s, y, static_cast<const BYTE*>(bits) + static_cast<std::size_t>(y) * rowBytes(s));
  return rows * rowBytes(s);
}
