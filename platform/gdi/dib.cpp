/*
 * Reads and writes device-independent bitmaps: uncompressed images with an info or core header, a
 * colour table and rows padded to 4 bytes. parseDibHeader checks a header against the supported
 * depths and sizes and builds a DibFormat with its palette as pixels. decodeDib then walks the
 * stored rows into a colour Surface through decodeDibRow, flipping bottom-up order. Writing runs
 * makeDibFormat, then dibHeaderBytes, then appendDibRows, which encodes each surface row through
 * DibRowEncoder's cached nearest-palette lookup. BMP files and icon images wrap the same pieces
 * with a file header or an added mask. All multi-byte fields are little-endian.
 */
#include "platform/gdi/dib.h"

#include "platform/gdi/gdi_types.h"

#include <algorithm>
#include <climits>

namespace px::gdi {

namespace {

std::uint16_t readU16(std::span<const std::uint8_t> b, std::size_t at) {
  // Little-endian: the low byte comes first.
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t readU32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The same bits read as signed, so a negative height marks a top-down image.
std::int32_t readI32(std::span<const std::uint8_t> b, std::size_t at) { return static_cast<std::int32_t>(readU32(b, at)); }

void putU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  putU16(out, v & 0xFFFF);
  putU16(out, v >> 16);
}

struct RawHeader {
  std::uint32_t size = 0;
  // Width and height are 64-bit, so negating the most negative 32-bit height cannot overflow.
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint32_t planes = 0;
  std::uint32_t bitCount = 0;
  std::uint32_t compression = BI_RGB;
  std::uint32_t sizeImage = 0;
  std::uint32_t colorsUsed = 0;
};

std::optional<RawHeader> readRawHeader(std::span<const std::uint8_t> b) {
  if (b.size() < 4) return std::nullopt;
  RawHeader h;
  h.size = readU32(b, 0);
  // A header is accepted only when all of its bytes are present. colorsUsed is read from offset
  // 32.
  if (h.size == kInfoHeaderBytes && b.size() >= kInfoHeaderBytes) {
    h.width = readI32(b, 4);
    h.height = readI32(b, 8);
    h.planes = readU16(b, 12);
    h.bitCount = readU16(b, 14);
    h.compression = readU32(b, 16);
    h.sizeImage = readU32(b, 20);
    h.colorsUsed = readU32(b, 32);
    return h;
  }
  if (h.size == kCoreHeaderBytes && b.size() >= kCoreHeaderBytes) {
    // Core header fields are unsigned 16-bit, so a core image is always bottom-up and reports no
    // compression, size or colour count.
    h.width = readU16(b, 4);
    h.height = readU16(b, 6);
    h.planes = readU16(b, 8);
    h.bitCount = readU16(b, 10);
    return h;
  }
  return std::nullopt;
}

bool supported(const RawHeader& h) {
  const bool knownDepth = h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 24;
  const std::int64_t rows = h.height < 0 ? -h.height : h.height;
  // Only uncompressed, single-plane images of 1, 4, 8 or 24 bits are accepted.
  if (!knownDepth || h.planes != 1 || h.compression != BI_RGB) return false;
  if (h.width < 1 || h.width > kMaxDibSide || rows < 1 || rows > kMaxDibSide) return false;
  if (h.colorsUsed > 256) return false;
  // An indexed image cannot name more colours than its depth can address; for example, 4 bits
  // allows at most 16.
  if (h.bitCount <= 8 && h.colorsUsed > (1u << h.bitCount)) return false;
  return true;
}

std::size_t paletteCount(const RawHeader& h) {
  // A count of zero means the full table for indexed depths (2, 16 or 256) and no table for 24
  // bits.
  if (h.colorsUsed != 0) return h.colorsUsed;
  return h.bitCount <= 8 ? (std::size_t{1} << h.bitCount) : 0;
}

// Picks the entry with the smallest squared RGB distance. Ties go to the lower index, and the
// search stops at an exact match. An empty palette gives 0.
std::size_t nearestIndex(const std::vector<Pixel>& palette, Pixel p) {
  std::size_t best = 0;
  long bestDistance = LONG_MAX;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const long dr = static_cast<long>((palette[i] >> 16) & 0xFF) - static_cast<long>((p >> 16) & 0xFF);
    const long dg = static_cast<long>((palette[i] >> 8) & 0xFF) - static_cast<long>((p >> 8) & 0xFF);
    const long db = static_cast<long>(palette[i] & 0xFF) - static_cast<long>(p & 0xFF);
    const long distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
      if (distance == 0) break;
    }
  }
  return best;
}

}  // namespace

std::optional<DibFormat> parseDibHeader(std::span<const std::uint8_t> bytes) {
  const auto raw = readRawHeader(bytes);
  if (!raw || !supported(*raw)) return std::nullopt;
  DibFormat f;
  f.width = static_cast<int>(raw->width);
  f.topDown = raw->height < 0;
  f.height = static_cast<int>(f.topDown ? -raw->height : raw->height);
  f.bitCount = static_cast<int>(raw->bitCount);
  // The computed row size is checked before the header's own image size is trusted.
  if (f.rowsBytes() > kMaxDibBytes) return std::nullopt;
  // A stored image size of zero means the size computed from the rows.
  f.imageBytes = raw->sizeImage != 0 ? raw->sizeImage : f.rowsBytes();
  if (f.imageBytes > kMaxDibBytes) return std::nullopt;
  // Core table entries hold blue, green and red; info entries add a fourth byte. Only the first
  // three bytes of each entry are read.
  const std::size_t entryBytes = raw->size == kCoreHeaderBytes ? 3 : 4;
  const std::size_t count = paletteCount(*raw);
  f.headerBytes = raw->size + count * entryBytes;
  // The whole colour table must lie inside `bytes`.
  if (f.headerBytes > bytes.size()) return std::nullopt;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = raw->size + i * entryBytes;
    f.palette.push_back((Pixel{bytes[at + 2]} << 16) | (Pixel{bytes[at + 1]} << 8) | bytes[at]);
  }
  return f;
}

// Gives the bytes that the header plus colour table occupy, or 0 if the header is unreadable or
// unsupported. It checks only that the header itself fits in `available`, not the table.
std::size_t dibHeaderExtent(const std::uint8_t* header, std::size_t available) {
  if (header == nullptr || available < 4) return 0;
  const std::uint32_t size = readU32(std::span<const std::uint8_t>(header, 4), 0);
  if ((size != kInfoHeaderBytes && size != kCoreHeaderBytes) || available < size) return 0;
  const auto raw = readRawHeader(std::span<const std::uint8_t>(header, size));
  if (!raw || !supported(*raw)) return 0;
  return size + paletteCount(*raw) * (size == kCoreHeaderBytes ? 3 : 4);
}

std::optional<PackedDib> parsePackedDib(std::span<const std::uint8_t> bytes) {
  auto format = parseDibHeader(bytes);
  if (!format) return std::nullopt;
  // The pixel rows start right after the header and colour table.
  return PackedDib{*format, bytes.subspan(format->headerBytes)};
}

void decodeDibRow(const DibFormat& f, std::span<const std::uint8_t> stored, Surface& into, int y) {
  std::span<Pixel> out = into.row(y);
  // Pixels beyond the narrower of the image and the surface are left untouched.
  const int width = std::min(f.width, into.width());
  if (f.bitCount == 24) {
    for (int x = 0; x < width; ++x)
      out[x] = into.deviceColor((Pixel{stored[3 * x + 2]} << 16) | (Pixel{stored[3 * x + 1]} << 8) | stored[3 * x]);
    return;
  }
  // Every index the row can hold, as the surface shows it; indices past the table are black.
  std::array<Pixel, 256> colours{};
  const std::size_t indices = std::size_t{1} << std::min(f.bitCount, 8);
  // Each palette colour is converted once per row, not once per pixel.
  for (std::size_t i = 0; i < indices && i < f.palette.size(); ++i) colours[i] = into.deviceColor(f.palette[i]);
  switch (f.bitCount) {
    case 1:
      // 1-bit rows put the leftmost pixel in the most significant bit.
      for (int x = 0; x < width; ++x) out[x] = colours[(stored[x / 8] >> (7 - x % 8)) & 1];
      break;
    case 4:
      // Even x takes the high nibble and odd x the low one. Example: x = 3 reads the low nibble of
      // byte 1.
      for (int x = 0; x < width; ++x) out[x] = colours[(stored[x / 2] >> (x % 2 ? 0 : 4)) & 0xF];
      break;
    case 8:
      for (int x = 0; x < width; ++x) out[x] = colours[stored[x]];
      break;
    default:
      std::fill(out.begin(), out.begin() + std::max(width, 0), kBlackPixel);
      break;
  }
}

std::uint8_t DibRowEncoder::indexOf(Pixel p) {
  // A hash of the pixel picks a cache slot. A slot holding another colour is overwritten with this
  // colour's nearest index.
  Remembered& slot = remembered_[(p * 2654435761u) >> 23];
  if (!slot.known || slot.pixel != p) slot = Remembered{p, static_cast<std::uint8_t>(nearestIndex(format_.palette, p)), true};
  return slot.index;
}

void DibRowEncoder::encode(const Surface& from, int y, std::span<std::uint8_t> stored) {
  const DibFormat& f = format_;
  // Zeroing lets the packed depths OR their bits in and leaves the row padding zero.
  std::fill(stored.begin(), stored.end(), std::uint8_t{0});
  std::span<const Pixel> in = from.row(y);
  const int width = std::min(f.width, from.width());
  if (f.bitCount == 24) {
    for (int x = 0; x < width; ++x) {
      stored[3 * x] = static_cast<std::uint8_t>(in[x]);
      stored[3 * x + 1] = static_cast<std::uint8_t>(in[x] >> 8);
      stored[3 * x + 2] = static_cast<std::uint8_t>(in[x] >> 16);
    }
    return;
  }
  // Pictures come in runs of one colour: a colour is looked up only when it changes.
  Pixel last = 0;
  std::uint8_t index = 0;
  const auto indexAt = [&](int x) {
    // The x == 0 test forces a lookup for the first pixel, whatever `last` starts as.
    if (x == 0 || in[x] != last) {
      last = in[x];
      index = indexOf(last);
    }
    return index;
  };
  switch (f.bitCount) {
    case 1:
      for (int x = 0; x < width; ++x) stored[x / 8] = static_cast<std::uint8_t>(stored[x / 8] | (indexAt(x) << (7 - x % 8)));
      break;
    case 4:
      for (int x = 0; x < width; ++x) stored[x / 2] = static_cast<std::uint8_t>(stored[x / 2] | (indexAt(x) << (x % 2 ? 0 : 4)));
      break;
    default:
      for (int x = 0; x < width; ++x) stored[x] = indexAt(x);
      break;
  }
}

void appendDibRows(const DibFormat& f, const Surface& image, std::vector<std::uint8_t>& out) {
  DibRowEncoder encoder(f);
  const std::size_t stride = f.strideBytes();
  std::size_t at = out.size();
  // The output grows by one stride per row before encoding, so each row is written into its own
  // slice.
  out.resize(at + stride * static_cast<std::size_t>(f.height));
  for (int stored = 0; stored < f.height; ++stored, at += stride)
    encoder.encode(image, f.height - 1 - stored, std::span<std::uint8_t>(out).subspan(at, stride));
}

Surface decodeDib(const DibFormat& f, std::span<const std::uint8_t> bits) {
  // The result is always a colour surface, whatever the stored depth.
  Surface image(f.width, f.height, false);
  const std::size_t stride = f.strideBytes();
  for (int stored = 0; stored < f.height; ++stored) {
    const std::size_t at = static_cast<std::size_t>(stored) * stride;
    // Decoding stops at the first row not wholly present, and the rows after it keep the surface's
    // initial pixels.
    if (at + stride > bits.size()) break;
    const int y = f.topDown ? stored : f.height - 1 - stored;
    decodeDibRow(f, bits.subspan(at, stride), image, y);
  }
  return image;
}

// Returns 2 entries for 1 bit and the 16 listed colours for 4 bits. For 8 bits it returns those
// 16, then a 6 x 6 x 6 cube in steps of 51 (216 entries), then greys 10, 20, ... 240 until there
// are 256. Any other depth gives an empty table.
std::vector<Pixel> standardPalette(int bitCount) {
  static constexpr Pixel vga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  if (bitCount == 1) return {kBlackPixel, kWhitePixel};
  if (bitCount == 4) return std::vector<Pixel>(std::begin(vga), std::end(vga));
  if (bitCount != 8) return {};
  std::vector<Pixel> palette(std::begin(vga), std::end(vga));
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) palette.push_back((Pixel(r * 51) << 16) | (Pixel(g * 51) << 8) | Pixel(b * 51));
  for (int i = 1; palette.size() < 256; ++i) palette.push_back(Pixel(i * 10) * 0x010101);
  return palette;
}

DibFormat makeDibFormat(int width, int height, int bitCount) {
  DibFormat f;
  f.width = width;
  f.height = height;
  f.bitCount = bitCount;
  f.palette = standardPalette(bitCount);
  // Header plus 4 bytes for each palette entry.
  f.headerBytes = kInfoHeaderBytes + 4 * f.palette.size();
  f.imageBytes = f.rowsBytes();
  return f;
}

std::vector<std::uint8_t> dibHeaderBytes(const DibFormat& f) {
  std::vector<std::uint8_t> out;
  putU32(out, kInfoHeaderBytes);
  putU32(out, static_cast<std::uint32_t>(f.width));
  // A negative height marks a top-down image.
  putU32(out, static_cast<std::uint32_t>(f.topDown ? -f.height : f.height));
  putU16(out, 1);
  putU16(out, static_cast<std::uint32_t>(f.bitCount));
  putU32(out, BI_RGB);
  putU32(out, static_cast<std::uint32_t>(f.rowsBytes()));
  putU32(out, 3780);  // 96 dpi in pixels per metre
  putU32(out, 3780);
  putU32(out, static_cast<std::uint32_t>(f.palette.size()));
  putU32(out, 0);
  for (Pixel p : f.palette) putU32(out, p & 0xFFFFFF);  // B, G, R, 0 in little-endian order
  return out;
}

std::optional<Surface> readBmpFile(std::span<const std::uint8_t> bytes) {
  // A BM prefix means a file header is in front of the packed DIB; anything else is parsed as a
  // packed DIB directly.
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    if (bytes.size() < kFileHeaderBytes) return std::nullopt;
    const std::span<const std::uint8_t> dib = bytes.subspan(kFileHeaderBytes);
    const auto format = parseDibHeader(dib);
    if (!format) return std::nullopt;
    const std::uint32_t offset = readU32(bytes, 10);
    const std::span<const std::uint8_t> bits =
        offset >= kFileHeaderBytes + format->headerBytes && offset <= bytes.size() ? bytes.subspan(offset) : std::span<const std::uint8_t>{};
    return decodeDib(*format, bits);
  }
  const auto packed = parsePackedDib(bytes);
  if (!packed) return std::nullopt;
  return decodeDib(packed->format, packed->bits);
}

std::vector<std::uint8_t> writeBmpFile(const Surface& image, int bitCount) {
  // The header and colour table size, needed for the file header's bits offset.
  const std::size_t headerBytes = makeDibFormat(image.width(), image.height(), bitCount).headerBytes;
  const std::vector<std::uint8_t> packed = writePackedDib(image, bitCount);
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  // The total file size.
  putU32(out, static_cast<std::uint32_t>(kFileHeaderBytes + packed.size()));
  putU32(out, 0);
  putU32(out, static_cast<std::uint32_t>(kFileHeaderBytes + headerBytes));
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

std::vector<std::uint8_t> writePackedDib(const Surface& image, int bitCount) {
  const DibFormat f = makeDibFormat(image.width(), image.height(), bitCount);
  std::vector<std::uint8_t> out = dibHeaderBytes(f);
  appendDibRows(f, image, out);
  return out;
}

// Builds an icon image as a 4-bit colour image followed by a 1-bit mask. The header's height is
// doubled to cover both parts.
std::vector<std::uint8_t> writePackedIcon(const Surface& image, const std::function<bool(int, int)>& transparent) {
  const DibFormat colour = makeDibFormat(image.width(), image.height(), 4);
  DibFormat stored = colour;
  stored.height = colour.height * 2;
  std::vector<std::uint8_t> out = dibHeaderBytes(stored);
  appendDibRows(colour, image, out);
  // Mask rows are padded to 32 bits. Example: width 32 gives 4 bytes and width 33 gives 8.
  const std::size_t maskStride = (static_cast<std::size_t>(image.width()) + 31) / 32 * 4;
  for (int i = 0; i < image.height(); ++i) {
    const int y = image.height() - 1 - i;
    std::vector<std::uint8_t> row(maskStride, 0);
    // A set mask bit marks a transparent pixel. Mask rows are bottom-up like the colour rows, and
    // an empty `transparent` leaves the whole mask zero.
    for (int x = 0; transparent && x < image.width(); ++x)
      if (transparent(x, y)) row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace px::gdi
