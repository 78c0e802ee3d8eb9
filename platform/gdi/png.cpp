/*
 * Writes a PNG of a surface area clipped to the surface. The rows become 8-bit RGB, each led by
 * filter byte 0, and are compressed by zlib in one call. The result is wrapped in IHDR, IDAT and
 * IEND chunks after the fixed signature.
 */
#include "platform/gdi/png.h"

#include "platform/gdi/region.h"

#include <zlib.h>

#include <array>
#include <string_view>

namespace px::gdi {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int kCompressionLevel = 9;

void putBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void putChunk(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& data) {
  putBigEndian32(out, static_cast<std::uint32_t>(data.size()));
  // The CRC starts at the type field, after the length, so it covers the type and the data but not
  // the length.
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
  putBigEndian32(out, static_cast<std::uint32_t>(crc));
}

std::vector<std::uint8_t> headerChunk(int width, int height) {
  std::vector<std::uint8_t> ihdr;
  putBigEndian32(ihdr, static_cast<std::uint32_t>(width));
  putBigEndian32(ihdr, static_cast<std::uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter method, no interlace
  return ihdr;
}

// Scanlines of the area, each led by filter type 0.
std::vector<std::uint8_t> rawRows(const Surface& surface, const RECT& area) {
  const int width = area.right - area.left;
  std::vector<std::uint8_t> raw;
  // Each row takes one filter byte plus three bytes per pixel. A 10-pixel-wide area takes 31 bytes
  // a row.
  raw.reserve(static_cast<std::size_t>(area.bottom - area.top) * (1 + 3 * width));
  for (int y = area.top; y < area.bottom; ++y) {
    raw.push_back(0);
    for (Pixel p : surface.row(y).subspan(area.left, width)) {
      // Red comes from bits 16 to 23 of the pixel, green from bits 8 to 15 and blue from bits 0 to
      // 7. Higher bits are dropped.
      raw.push_back(static_cast<std::uint8_t>(p >> 16));
      raw.push_back(static_cast<std::uint8_t>(p >> 8));
      raw.push_back(static_cast<std::uint8_t>(p));
    }
  }
  return raw;
}

std::vector<std::uint8_t> deflate(const std::vector<std::uint8_t>& raw) {
  // compressBound gives the worst-case size. compress2 then lowers `size` to the bytes it wrote,
  // and the vector is trimmed to that.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(size);
  if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), kCompressionLevel) != Z_OK) return {};
  packed.resize(size);
  return packed;
}

}  // namespace

std::vector<std::uint8_t> encodePng(const Surface& surface, const RECT& rect) {
  const RECT area = intersectRects(rect, surface.bounds());
  if (rectEmpty(area)) return {};
  const auto idat = deflate(rawRows(surface, area));
  // A failed compression yields no bytes at all, the same as an empty area.
  if (idat.empty()) return {};
  std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
  putChunk(out, "IHDR", headerChunk(area.right - area.left, area.bottom - area.top));
  putChunk(out, "IDAT", idat);
  // IEND carries no data; its chunk is only the length, type and CRC.
  putChunk(out, "IEND", {});
  return out;
}

}  // namespace px::gdi
