// Device-independent bitmaps: BI_RGB 1, 4, 8 and 24 bits per pixel, rows padded to 4 bytes,
// bottom-up (or top-down for a negative height), with 40-byte info or 12-byte core headers.
// Headers are read and written byte by byte in little-endian order; a header that promises
// more than the bytes hold is refused, and bits that a short buffer lacks stay zero.
#pragma once

#include "platform/gdi/surface.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace px::gdi {

constexpr int kMaxDibSide = 16384;
constexpr std::size_t kMaxDibBytes = 64u * 1024 * 1024;
constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::size_t kCoreHeaderBytes = 12;
constexpr std::size_t kFileHeaderBytes = 14;

struct DibFormat {
  int width = 0;
  int height = 0;  // rows, always positive
  bool topDown = false;
  int bitCount = 0;
  std::vector<Pixel> palette;
  std::size_t headerBytes = 0;  // header plus colour table, as stored
  std::size_t imageBytes = 0;   // biSizeImage, or the size the rows need when it is 0

  std::size_t strideBytes() const { return (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4; }
  std::size_t rowsBytes() const { return strideBytes() * static_cast<std::size_t>(height); }
};

// The header and colour table at the start of `bytes`; nullopt when they are malformed,
// unsupported or longer than `bytes`.
std::optional<DibFormat> parseDibHeader(std::span<const std::uint8_t> bytes);
// How many bytes the header at `header` and its colour table take, read from the header's
// first bytes alone (`available` of them); 0 when the header is not one of ours.
std::size_t dibHeaderExtent(const std::uint8_t* header, std::size_t available);

// A header, colour table and bits in one block (a packed DIB, as resources hold them).
struct PackedDib {
  DibFormat format;
  std::span<const std::uint8_t> bits;
};
std::optional<PackedDib> parsePackedDib(std::span<const std::uint8_t> bytes);

// The pixels of a DIB, top row first; rows missing from `bits` are black.
Surface decodeDib(const DibFormat& format, std::span<const std::uint8_t> bits);
// One DIB row (`row` counted as stored) into surface row `y`.
void decodeDibRow(const DibFormat& format, std::span<const std::uint8_t> stored, Surface& into, int y);
// Surface rows as stored DIB rows in one format, colours mapped to the nearest palette entry.
// The index found for a colour is remembered for the encoder's life, so a picture whose colour
// changes at every pixel but that holds few colours (brushed metal) searches the palette once
// per colour, not once per pixel.
class DibRowEncoder {
 public:
  explicit DibRowEncoder(const DibFormat& format) : format_(format) {}
  // Surface row `y` into `stored` (at least the format's stride).
  void encode(const Surface& from, int y, std::span<std::uint8_t> stored);

 private:
  std::uint8_t indexOf(Pixel p);

  struct Remembered {
    Pixel pixel = 0;
    std::uint8_t index = 0;
    bool known = false;
  };
  const DibFormat& format_;
  std::array<Remembered, 512> remembered_{};
};
// The picture's rows as stored, bottom row first, after what `out` holds.
void appendDibRows(const DibFormat& format, const Surface& image, std::vector<std::uint8_t>& out);

// The palette GetDIBits and BMP writing use for a bit count: black and white, the 16 VGA
// colours, or those plus a 6 x 6 x 6 cube and a grey ramp.
std::vector<Pixel> standardPalette(int bitCount);
DibFormat makeDibFormat(int width, int height, int bitCount);

// Whole BMP files: the 14-byte file header then a packed DIB. Files without "BM" are read
// as a bare packed DIB.
std::optional<Surface> readBmpFile(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> writeBmpFile(const Surface& image, int bitCount);

// A packed DIB of the picture in the standard palette of `bitCount`, as a bitmap resource
// holds it (a BMP file without its file header).
std::vector<std::uint8_t> writePackedDib(const Surface& image, int bitCount);
// An icon resource's image in 4 bits: the header names twice the picture's height, the colour
// rows follow, then the AND mask's rows, a bit set where `transparent(x, y)` (y = 0 the top
// row) lets the screen show through; without `transparent` the mask is clear (all opaque).
std::vector<std::uint8_t> writePackedIcon(const Surface& image, const std::function<bool(int, int)>& transparent = {});

// The 40-byte header and colour table of `format`, as stored.
std::vector<std::uint8_t> dibHeaderBytes(const DibFormat& format);

}  // namespace px::gdi
