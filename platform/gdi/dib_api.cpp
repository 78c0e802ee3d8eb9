// The DIB calls: making bitmaps from DIBs, reading and writing their rows, and drawing DIBs.
// The caller's BITMAPINFO is read as the bytes it holds; the colour table follows the header.
#include "platform/gdi/blit.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"

#include <algorithm>
#include <cstring>

using namespace px::gdi;

namespace {

// The most a 40-byte header and a full 256-entry colour table take (1064 bytes); a BITMAPINFO
// pointer carries no length, so this is handed on as the bytes available and the header's own
// fields decide how much is read.
constexpr std::size_t kLargestHeader = kInfoHeaderBytes + 256 * 4;

// Yields the caller's DIB format, or nullopt for a null block, a usage other than DIB_RGB_COLORS,
// or a header that dibHeaderExtent or parseDibHeader turns down. A biSizeImage of 0 passes, since
// imageBytes then holds the rows' own size.
std::optional<DibFormat> formatOf(const void* info, UINT usage) {
  if (info == nullptr || usage != DIB_RGB_COLORS) return std::nullopt;
  const auto* bytes = static_cast<const std::uint8_t*>(info);
  const std::size_t extent = dibHeaderExtent(bytes, kLargestHeader);
  if (extent == 0) return std::nullopt;
  auto format = parseDibHeader(std::span<const std::uint8_t>(bytes, extent));
  // Bits whose stated size does not cover the rows are refused.
  if (format && format->imageBytes < format->rowsBytes()) return std::nullopt;
  return format;
}

// The bits as exactly rowsBytes() bytes, the size formatOf has already checked the stated image
// size against.
std::span<const std::uint8_t> bitsOf(const void* bits, const DibFormat& f) {
  return std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(bits), f.rowsBytes());
}

// Surface row of the DIB row stored at `stored` (0 = first stored row).
int surfaceRow(const DibFormat& f, int stored) { return f.topDown ? stored : f.height - 1 - stored; }

// Unknown DCs and DCs with no surface count as colour, so bitmaps made for them are colour.
bool targetIsMonochrome(HDC hdc) {
  const Dc* dc = findDc(hdc);
  if (dc == nullptr) return false;
  const Surface* s = dcSurface(*dc);
  return s != nullptr && s->monochrome();
}

// Rows [start, start + lines) of the DIB (counted as stored) into the surface.
int writeRows(const DibFormat& f, const void* bits, UINT start, UINT lines, Surface& into) {
  const int first = static_cast<int>(std::min<UINT>(start, static_cast<UINT>(f.height)));
  const int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(f.height - first)));
  const auto* data = static_cast<const std::uint8_t*>(bits);
  const std::size_t stride = f.strideBytes();
  for (int i = 0; i < count; ++i) {
    const int y = surfaceRow(f, first + i);
    // Rows whose surface row lies below the target's height are skipped but still counted, as when
    // CreateDIBitmap's bitmap is shorter than the DIB in `info`.
    if (y < into.height())
      decodeDibRow(f, std::span<const std::uint8_t>(data + static_cast<std::size_t>(i) * stride, stride), into, y);
  }
  return count;
}

// Writes a bottom-up 40-byte header (positive biHeight) for the surface at `bitCount`, then copies
// the colour table that dibHeaderBytes stores after its header into the bytes after the caller's
// header. For a width of 10 at 4 bits the stride is (40 + 31) / 32 * 4 = 8 bytes, so 5 rows give a
// biSizeImage of 40.
void fillInfoHeader(BITMAPINFO* info, const Surface& s, int bitCount) {
  const DibFormat f = makeDibFormat(s.width(), s.height(), bitCount);
  BITMAPINFOHEADER& h = info->bmiHeader;
  h.biSize = static_cast<DWORD>(kInfoHeaderBytes);
  h.biWidth = s.width();
  h.biHeight = s.height();
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bitCount);
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<DWORD>(f.rowsBytes());
  h.biClrUsed = 0;
  h.biClrImportant = 0;
  const std::vector<std::uint8_t> header = dibHeaderBytes(f);
  std::memcpy(reinterpret_cast<std::uint8_t*>(info) + kInfoHeaderBytes, header.data() + kInfoHeaderBytes,
              header.size() - kInfoHeaderBytes);
}

// Draws the DIB's rectangle (srcX, srcY from its lower-left corner, as Win16 counts) on the DC.
BOOL drawDib(const char* api, HDC hdc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
             int srcHeight, const Surface& image, DWORD rop) {
  Drawable d = drawable(hdc, api);
  if (!d) return FALSE;
  const POINT to = toSurface(*d.dc, x, y);
  // Turns a lower-left source origin into a top row: image height 100, srcY 10 and srcHeight 20
  // give top 70, the surface rows 70 to 89.
  const int top = image.height() - srcY - srcHeight;
  const BlitSource source{&image, srcX, top, srcWidth, srcHeight, kWhitePixel};
  // Destination position and size pass through the DC's mapping, while the source rectangle stays
  // in image pixels.
  blit(d, to.x, to.y, scaleX(*d.dc, width), scaleY(*d.dc, height), source, ropTable(rop));
  return TRUE;
}

}  // namespace

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
  if (header == nullptr) return 0;
  // Only the size is taken from this header; CBM_INIT reads the format from `info`.
  if (header->biSize != kInfoHeaderBytes && header->biSize != kCoreHeaderBytes) return 0;
  // A 12-byte core header keeps its width and height in other fields, so the header is reread as
  // BITMAPCOREHEADER.
  const int width = static_cast<int>(header->biSize == kCoreHeaderBytes ? reinterpret_cast<const BITMAPCOREHEADER*>(header)->bcWidth : header->biWidth);
  const LONG rawHeight = header->biSize == kCoreHeaderBytes ? reinterpret_cast<const BITMAPCOREHEADER*>(header)->bcHeight : header->biHeight;
  // A negative height only marks a top-down DIB; -48 gives 48 rows.
  const int height = rawHeight < 0 ? -rawHeight : rawHeight;
  if (width < 1 || height < 1 || width > kMaxDibSide || height > kMaxDibSide) return 0;
  // The new bitmap is monochrome when the DC draws on a monochrome surface.
  const bool mono = targetIsMonochrome(hdc);
  std::optional<DibFormat> format;
  // With CBM_INIT, a bad `info` or null bits refuse the call before any bitmap is made.
  if (init & CBM_INIT) {
    format = formatOf(info, usage);
    if (!format || bits == nullptr) return 0;
  }
  // The size comes from `header`, the rows' layout from `info`; writeRows skips rows the bitmap
  // cannot hold.
  const HBITMAP bitmap = makeBitmap(Surface(width, height, mono));
  if (bitmap != 0 && format) writeRows(*format, bits, 0, static_cast<UINT>(format->height), findBitmap(bitmap)->surface);
  return bitmap;
}

int SetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
              UINT usage) {
  BitmapObject* object = findBitmap(bitmap, "SetDIBits");
  const auto format = formatOf(info, usage);
  if (object == nullptr || !format || bits == nullptr) return 0;
  // Returns the rows read, which the caller's bits supply from row startScan on.
  return writeRows(*format, bits, startScan, scanLines, object->surface);
}

int GetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info, UINT usage) {
  const BitmapObject* object = findBitmap(bitmap, "GetDIBits");
  if (object == nullptr || info == nullptr || usage != DIB_RGB_COLORS) return 0;
  const Surface& s = object->surface;
  // The caller's bit count picks the format; 1, 4, 8 and 24 are the ones stored.
  const int bitCount = info->bmiHeader.biBitCount;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) {
    // Any other count is a query: with no bits the header is filled for the surface (1 bit when
    // monochrome, else 24) and the height returned; with bits the call fails.
    if (bits != nullptr) return 0;
    fillInfoHeader(info, s, s.monochrome() ? 1 : 24);
    return s.height();
  }
  fillInfoHeader(info, s, bitCount);
  // Null bits ask only for the header, which fillInfoHeader has just written.
  if (bits == nullptr) return s.height();
  const DibFormat f = makeDibFormat(s.width(), s.height(), bitCount);
  const int first = static_cast<int>(std::min<UINT>(startScan, static_cast<UINT>(s.height())));
  const int count = static_cast<int>(std::min<UINT>(scanLines, static_cast<UINT>(s.height() - first)));
  auto* out = static_cast<std::uint8_t*>(bits);
  DibRowEncoder encoder(f);
  for (int i = 0; i < count; ++i)
    encoder.encode(s, s.height() - 1 - (first + i), std::span<std::uint8_t>(out + static_cast<std::size_t>(i) * f.strideBytes(), f.strideBytes()));
  return count;
}

int SetDIBitsToDevice(HDC hdc, int destX, int destY, int width, int height, int srcX, int srcY, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage) {
  const auto format = formatOf(info, usage);
  if (!format || bits == nullptr || width <= 0 || height <= 0) return 0;
  // An image of the whole DIB, written only in the rows that startScan and scanLines give.
  Surface image(format->width, format->height, false);
  const int rows = writeRows(*format, bits, startScan, scanLines, image);
  // Source and destination share width and height, so nothing is stretched; srcX and srcY count
  // from the DIB's lower-left corner.
  if (!drawDib("SetDIBitsToDevice", hdc, destX, destY, width, height, srcX, srcY, width, height, image, SRCCOPY)) return 0;
  return rows;
}

int StretchDIBits(HDC hdc, int destX, int destY, int destWidth, int destHeight, int srcX, int srcY, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  const auto format = formatOf(info, usage);
  if (!format || bits == nullptr) return 0;
  // The whole DIB is decoded, whatever part of it is drawn.
  const Surface image = decodeDib(*format, bitsOf(bits, *format));
  if (!drawDib("StretchDIBits", hdc, destX, destY, destWidth, destHeight, srcX, srcY, srcWidth, srcHeight, image, rop)) return 0;
  // Success returns the DIB's row count, however much of the picture was drawn or clipped.
  return format->height;
}
