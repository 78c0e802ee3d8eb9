/*
 * Tests the DIB and BMP code against outside tools and against itself. Pictures built only from
 * palette colours are written as BMP files and read back both by ImageMagick's convert and by
 * readBmpFile; files made by ppmtobmp and convert are read here; malformed headers must be
 * refused. Surfaces are compared as raw RGB bytes through asRgb, which strips the PPM header. The
 * GDI-call tests fill BITMAPINFO blocks by hand to check CreateDIBitmap, GetDIBits, SetDIBits,
 * StretchDIBits and SetDIBitsToDevice, including bottom-up row order.
 */
#include "platform/gdi/dib.h"
#include "platform/gdi/tests/gdi_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace px::gdi::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened yields an empty byte vector, which then fails the comparisons or
// parses that follow.
Bytes readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// True only when std::system reports exit status 0; a tool's failure shows up as a failed ASSERT
// carrying the command.
bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A test picture whose colours all lie in the palette of `bitCount`, so every depth holds it
// exactly: a 13 x 7 image (odd width, so rows need padding).
Surface testPicture(int bitCount) {
  // At 24 bits, five fixed colours are used; at the palette depths, the picture uses exactly the
  // entries standardPalette gives, so no colour has to be approximated.
  const std::vector<Pixel> palette = bitCount == 24 ? std::vector<Pixel>{0x123456, 0xFEDCBA, 0x00FF7F, 0x808080, 0x010203}
                                                    : standardPalette(bitCount);
  Surface s(13, 7, false);
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) s.set(x, y, palette[static_cast<std::size_t>(x * 3 + y * 5) % palette.size()]);
  return s;
}

Bytes asPpm(const Surface& s) {
  // A binary P6 PPM with maximum value 255, followed by each 0x00RRGGBB pixel as three bytes R, G,
  // B, rows top first.
  const std::string head = "P6\n" + std::to_string(s.width()) + " " + std::to_string(s.height()) + "\n255\n";
  Bytes out(head.begin(), head.end());
  for (int y = 0; y < s.height(); ++y)
    for (Pixel p : s.row(y)) out.insert(out.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
  return out;
}

Bytes asRgb(const Surface& s) {
  Bytes ppm = asPpm(s);
  // Keeps the last 3 * width * height bytes, dropping the header; for the 13 x 7 picture that is
  // 273 bytes.
  return Bytes(ppm.end() - static_cast<std::ptrdiff_t>(3 * s.width() * s.height()), ppm.end());
}

class DibFiles : public GdiTest {};

TEST_F(DibFiles, BmpFilesWrittenHereReadBackThroughImageMagick) {
  // The test returns without checking anything when requireTool reports convert unavailable.
  if (!px::testing::requireTool("convert")) return;
  for (const int bits : {1, 4, 8, 24}) {
    const Surface picture = testPicture(bits);
    const auto bmp = machineDir() / ("out" + std::to_string(bits) + ".bmp");
    const auto rgb = machineDir() / ("out" + std::to_string(bits) + ".rgb");
    writeFile(bmp, writeBmpFile(picture, bits));
    // Convert's rgb: output at depth 8 is bare R, G, B bytes with no header, so it compares
    // directly with asRgb.
    ASSERT_TRUE(run("convert " + bmp.string() + " -depth 8 rgb:" + rgb.string())) << bits;
    EXPECT_EQ(readFile(rgb), asRgb(picture)) << bits << " bits";
    // And our own reader agrees.
    const auto back = readBmpFile(readFile(bmp));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(asRgb(*back), asRgb(picture)) << bits << " bits";
  }
}

TEST_F(DibFiles, BmpFilesWrittenByNetpbmAndImageMagickReadHere) {
  if (!px::testing::requireTool("convert") || !px::testing::requireTool("ppmtobmp")) return;
  struct Maker {
    // Picks which testPicture to feed the tool, so that every colour fits the depth the tool
    // writes.
    int pictureBits;
    std::string command;  // {in} and {out} replaced
  };
  // ppmtobmp's -windows and -os2 options and convert's BMP3 and BMP2 formats cover both the
  // Windows and the OS/2 header layouts.
  const Maker makers[] = {
      {1, "ppmtobmp -windows -bpp=1 {in} > {out} 2>/dev/null"},
      {4, "ppmtobmp -windows -bpp=4 {in} > {out} 2>/dev/null"},
      {8, "ppmtobmp -windows -bpp=8 {in} > {out} 2>/dev/null"},
      {4, "ppmtobmp -os2 -bpp=4 {in} > {out} 2>/dev/null"},
      {24, "convert {in} BMP3:{out}"},
      {4, "convert {in} -type palette BMP3:{out}"},
      {24, "convert {in} BMP2:{out}"},
  };
  int index = 0;
  for (const Maker& m : makers) {
    const Surface picture = testPicture(m.pictureBits);
    // The same in.ppm is overwritten on each round; the output names carry the round's index, so
    // each made file stays separate.
    const auto ppm = machineDir() / "in.ppm";
    const auto bmp = machineDir() / ("made" + std::to_string(index++) + ".bmp");
    writeFile(ppm, asPpm(picture));
    std::string command = m.command;
    // Each command must hold {in} and {out} once; if one is missing, find gives npos and replace
    // throws std::out_of_range.
    command.replace(command.find("{in}"), 4, ppm.string());
    command.replace(command.find("{out}"), 5, bmp.string());
    ASSERT_TRUE(run(command)) << command;
    const auto image = readBmpFile(readFile(bmp));
    ASSERT_TRUE(image.has_value()) << command;
    EXPECT_EQ(asRgb(*image), asRgb(picture)) << command;
  }
}

TEST_F(DibFiles, ImageMagickV5HeadersAndRleAreRefused) {
  if (!px::testing::requireTool("convert")) return;
  const auto ppm = machineDir() / "in.ppm";
  writeFile(ppm, asPpm(testPicture(8)));
  const auto v5 = machineDir() / "v5.bmp";
  const auto rle = machineDir() / "rle.bmp";
  // Plain .bmp output from convert is taken here to carry the V5 header the test name refers to,
  // which readBmpFile must refuse.
  ASSERT_TRUE(run("convert " + ppm.string() + " " + v5.string()));
  ASSERT_TRUE(run("convert " + ppm.string() + " -type palette -compress RLE BMP3:" + rle.string()));
  EXPECT_FALSE(readBmpFile(readFile(v5)).has_value());
  EXPECT_FALSE(readBmpFile(readFile(rle)).has_value());
}

// A packed 40-byte-header DIB of 2 x 2 pixels at 8 bits, then patched per case.
Bytes packedDib() {
  // Two 8-bit pixels per row pad to 4 bytes, so the rows add 8 bytes, all palette index 1.
  const DibFormat f = makeDibFormat(2, 2, 8);
  Bytes bytes = dibHeaderBytes(f);
  bytes.resize(bytes.size() + f.rowsBytes(), 0x01);
  return bytes;
}

void putU32(Bytes& b, std::size_t at, std::uint32_t v) {
  // Little-endian, as BMP header fields are stored.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(DibHeaders, MalformedHeadersAreRefusedWithoutReadingPastTheBlock) {
  struct Case {
    const char* name;
    std::size_t at;
    std::uint32_t value;
    std::size_t keepBytes;  // 0: keep all
  };
  // Offsets follow the 40-byte header: 0 size, 4 width, 8 height, 12 planes then bit count, 16
  // compression, 20 image size, 32 colours used. A write at 12 or 14 spans two 16-bit fields; for
  // example, 2 | (8u << 16) at 12 sets planes to 2 and keeps the bit count at 8.
  const Case cases[] = {
      {"header size 0", 0, 0, 0},        {"header size 16", 0, 16, 0},        {"header size 64", 0, 64, 0},
      {"header size 108", 0, 108, 0},    {"header size 124", 0, 124, 0},      {"width 0", 4, 0, 0},
      {"height 0", 8, 0, 0},             {"width too wide", 4, 16385, 0},    {"16 bits", 14, 16 | (1u << 16), 0},
      {"32 bits", 14, 32, 0},            {"two planes", 12, 2 | (8u << 16), 0}, {"RLE8", 16, BI_RLE8, 0},
      {"bitfields", 16, 3, 0},           {"300 colours", 32, 300, 0},        {"huge colours", 32, 0xFFFFFFFF, 0},
      {"shorter than header", 0, 40, 30}, {"shorter than table", 0, 40, 100}, {"huge size image", 20, 0x7FFFFFFF, 0},
  };
  for (const Case& c : cases) {
    Bytes bytes = packedDib();
    putU32(bytes, c.at, c.value);
    // Truncating to 30 bytes cuts into the 40-byte header itself; truncating to 100 keeps the
    // header but only part of the colour table.
    if (c.keepBytes) bytes.resize(c.keepBytes);
    // An exact-size heap copy, so reading past it trips the address sanitizer.
    std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
    EXPECT_FALSE(parsePackedDib(exact).has_value()) << c.name;
    EXPECT_FALSE(readBmpFile(exact).has_value()) << c.name;
  }
}

TEST(DibHeaders, ShortBitsLeaveRowsBlackAndTopDownRowsReadFirstRowFirst) {
  Bytes bytes = packedDib();
  // The rows take the last 8 bytes, so this is the offset of the first stored row.
  const std::size_t header = bytes.size() - 8;
  bytes[header] = 15;  // first stored row, first pixel: white
  auto dib = parsePackedDib(bytes);
  ASSERT_TRUE(dib.has_value());
  // first(4) keeps only one stored row; the row with no bits decodes as black.
  Surface image = decodeDib(dib->format, dib->bits.first(4));  // the second row is missing
  EXPECT_EQ(image.at(0, 1), 0xFFFFFFu);                       // bottom-up: stored first = bottom
  EXPECT_EQ(image.at(0, 0), 0x000000u);
  // A negative height makes the rows top-down, so the same first stored row now lands at y = 0.
  putU32(bytes, 8, static_cast<std::uint32_t>(-2));
  dib = parsePackedDib(bytes);
  ASSERT_TRUE(dib.has_value());
  EXPECT_EQ(decodeDib(dib->format, dib->bits).at(0, 0), 0xFFFFFFu);
}

TEST(DibResources, PackedDibIsTheBmpFileWithoutItsFileHeader) {
  const Surface picture = testPicture(4);
  const Bytes packed = writePackedDib(picture, 4);
  const Bytes file = writeBmpFile(picture, 4);
  // The file header of kFileHeaderBytes is the only difference between the two.
  EXPECT_EQ(packed, Bytes(file.begin() + static_cast<std::ptrdiff_t>(kFileHeaderBytes), file.end()));
  const auto dib = parsePackedDib(packed);
  ASSERT_TRUE(dib.has_value());
  EXPECT_EQ(asRgb(decodeDib(dib->format, dib->bits)), asRgb(picture));
}

// A picture of 4,096 colours in scattered order, many sharing a slot of the encoder's memory
// of colours found: every pixel still gets the entry nearest to its own colour, the first one
// on a tie, at both palette depths.
TEST(DibResources, EveryColourIsStoredAsItsNearestPaletteEntryWhateverItsNeighbours) {
  // 1237 is odd, so i * 1237 % 4096 visits every 12-bit value once; each 4-bit channel is scaled
  // by 17, so c = 0x3A5 gives R 51, G 170, B 85.
  Surface picture(64, 64, false);
  for (int i = 0; i < 64 * 64; ++i) {
    const int c = (i * 1237) % 4096;
    picture.set(i % 64, i / 64, (Pixel((c >> 8) * 17) << 16) | (Pixel(((c >> 4) & 15) * 17) << 8) | Pixel((c & 15) * 17));
  }
  // Squared RGB distance, the measure the nearest entry is judged by.
  const auto distance = [](Pixel a, Pixel b) {
    long sum = 0;
    for (int shift : {0, 8, 16}) {
      const long d = long((a >> shift) & 0xFF) - long((b >> shift) & 0xFF);
      sum += d * d;
    }
    return sum;
  };
  for (const int bitCount : {4, 8}) {
    const Bytes packed = writePackedDib(picture, bitCount);
    const auto dib = parsePackedDib(packed);
    ASSERT_TRUE(dib.has_value());
    const std::vector<Pixel>& palette = dib->format.palette;
    const Surface back = decodeDib(dib->format, dib->bits);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const Pixel p = picture.at(x, y);
        // min_element returns the first of equal minima, which matches the first-on-a-tie rule.
        const Pixel nearest = *std::min_element(palette.begin(), palette.end(), [&](Pixel a, Pixel b) { return distance(a, p) < distance(b, p); });
        // ASSERT leaves the test at the first mismatch rather than reporting thousands of them.
        ASSERT_EQ(back.at(x, y), nearest) << bitCount << " at " << x << "," << y;
      }
  }
}

// The icon read back as the icon loader reads it: the header's height halved for the colour
// rows, then the AND mask's 1-bit rows after them.
TEST(DibResources, PackedIconHoldsTheColourRowsThenTheMaskOfItsTransparentPixels) {
  const Surface picture = testPicture(4);  // odd width: the mask rows need padding too
  const auto transparent = [](int x, int y) { return (x + 2 * y) % 3 == 0; };
  struct Case {
    const char* name;
    std::function<bool(int, int)> transparent;
  };
  // An empty std::function stands for no predicate, so every mask bit is expected to be black.
  const Case cases[] = {{"mask from the predicate", transparent}, {"no predicate", {}}};
  for (const Case& c : cases) {
    const Bytes icon = writePackedIcon(picture, c.transparent);
    const auto format = parseDibHeader(icon);
    ASSERT_TRUE(format.has_value()) << c.name;
    // The header height counts the colour rows and the mask rows together, hence twice the
    // picture's height.
    EXPECT_EQ(format->height, picture.height() * 2) << c.name;
    DibFormat colour = *format;
    colour.height = picture.height();
    DibFormat mask;
    mask.width = picture.width();
    mask.height = picture.height();
    mask.bitCount = 1;
    // Index 0 is black and index 1 is white, so a set mask bit, meaning a transparent pixel,
    // decodes as white.
    mask.palette = {kBlackPixel, kWhitePixel};
    // Each part is padded to whole rows by rowsBytes, and nothing may follow the mask.
    ASSERT_EQ(icon.size(), format->headerBytes + colour.rowsBytes() + mask.rowsBytes()) << c.name;
    const auto bits = std::span<const std::uint8_t>(icon).subspan(format->headerBytes);
    EXPECT_EQ(asRgb(decodeDib(colour, bits.first(colour.rowsBytes()))), asRgb(picture)) << c.name;
    const Surface andMask = decodeDib(mask, bits.subspan(colour.rowsBytes()));
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const bool clear = c.transparent && c.transparent(x, y);
        EXPECT_EQ(andMask.at(x, y), clear ? kWhitePixel : kBlackPixel) << c.name << " at " << x << "," << y;
      }
  }
}

class DibCalls : public GdiTest {};

// A BITMAPINFO with room for a full colour table.
struct InfoBlock {
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
  // Valid only because the header is followed directly by the colour table, matching BITMAPINFO's
  // layout.
  BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(this); }
};

TEST_F(DibCalls, FourBitDibBecomesABitmapWithItsPaletteMappedExactly) {
  InfoBlock block;
  block.header.biWidth = 3;
  block.header.biHeight = 2;
  block.header.biBitCount = 4;
  block.header.biClrUsed = 2;
  block.colors[0] = RGBQUAD{0x30, 0x20, 0x10, 0};  // B, G, R
  block.colors[1] = RGBQUAD{0x01, 0x02, 0x03, 0};
  // Four bits per pixel, high nibble first; rows are bottom-up, so pixel (0, 0) is top-row index
  // 1, colours[1] stored as B 1, G 2, R 3, which gives RGB(3, 2, 1).
  const BYTE bits[8] = {0x01, 0x00, 0, 0, 0x10, 0x10, 0, 0};  // bottom row: 0 1 0, top row: 1 0 1
  HBITMAP bitmap = CreateDIBitmap(screenDc, &block.header, CBM_INIT, bits, block.info(), DIB_RGB_COLORS);
  ASSERT_NE(bitmap, 0);
  HDC dc = CreateCompatibleDC(screenDc);
  HGDIOBJ old = SelectObject(dc, bitmap);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0x03, 0x02, 0x01));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0x03, 0x02, 0x01));
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0x10, 0x20, 0x30));

  InfoBlock out;
  out.header.biBitCount = 24;
  // Three 24-bit pixels take 9 bytes, padded to 12 per row; two rows make 24 bytes, the
  // biSizeImage expected below.
  BYTE rows[2 * 12] = {};
  EXPECT_EQ(GetDIBits(screenDc, bitmap, 0, 2, rows, out.info(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(out.header.biWidth, 3);
  EXPECT_EQ(out.header.biSizeImage, 24u);
  // The bottom-left pixel is index 0, whose blue is 0x30; rows[3] is the next pixel's blue, which
  // is index 1's 0x01.
  EXPECT_EQ(rows[0], 0x30);  // bottom row first, blue first
  EXPECT_EQ(rows[3], 0x01);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST_F(DibCalls, BitsThatDoNotCoverTheRowsAreRefused) {
  InfoBlock block;
  block.header.biWidth = 4;
  block.header.biHeight = 4;
  block.header.biBitCount = 24;
  block.header.biSizeImage = 47;  // 4 rows of 12 bytes need 48
  const BYTE bits[48] = {};
  EXPECT_EQ(CreateDIBitmap(screenDc, &block.header, CBM_INIT, bits, block.info(), DIB_RGB_COLORS), 0);
  block.header.biSizeImage = 48;
  HBITMAP ok = CreateDIBitmap(screenDc, &block.header, CBM_INIT, bits, block.info(), DIB_RGB_COLORS);
  EXPECT_NE(ok, 0);
  DeleteObject(ok);
  // RLE8 compression is refused, and StretchDIBits reports 0 lines drawn.
  block.header.biCompression = BI_RLE8;
  EXPECT_EQ(StretchDIBits(canvasDc, 0, 0, 4, 4, 0, 0, 4, 4, bits, block.info(), DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST_F(DibCalls, GetDibitsAndSetDibitsRoundTripAtEveryDepth) {
  for (const int bitCount : {1, 4, 8, 24}) {
    const Surface picture = testPicture(bitCount);
    HBITMAP source = CreateCompatibleBitmap(screenDc, picture.width(), picture.height());
    // The bitmap's pixels are replaced directly with the picture, bypassing any drawing call.
    findBitmap(source)->surface = picture;
    InfoBlock info;
    info.header.biBitCount = static_cast<WORD>(bitCount);
    // A call with null bits only fills the header, including the biSizeImage used to size the
    // buffer.
    ASSERT_EQ(GetDIBits(screenDc, source, 0, 7, nullptr, info.info(), DIB_RGB_COLORS), 7);
    std::vector<BYTE> bits(info.header.biSizeImage);
    ASSERT_EQ(GetDIBits(screenDc, source, 0, 7, bits.data(), info.info(), DIB_RGB_COLORS), 7) << bitCount;
    HBITMAP copy = CreateCompatibleBitmap(screenDc, picture.width(), picture.height());
    EXPECT_EQ(SetDIBits(screenDc, copy, 0, 7, bits.data(), info.info(), DIB_RGB_COLORS), 7);
    EXPECT_EQ(asRgb(findBitmap(copy)->surface), asRgb(picture)) << bitCount;
    DeleteObject(source);
    DeleteObject(copy);
  }
}

TEST_F(DibCalls, StretchDibitsCountsTheSourceFromTheLowerLeftCorner) {
  InfoBlock block;
  block.header.biWidth = 1;
  block.header.biHeight = 2;
  block.header.biBitCount = 24;
  const BYTE bits[8] = {0, 0, 255, 0, 255, 0, 0, 0};  // bottom red, top blue
  // The 1 x 1 source at (0, 0) counts from the lower left, so it is the red bottom row, stretched
  // over the 2 x 2 destination.
  StretchDIBits(canvasDc, 0, 0, 2, 2, 0, 0, 1, 1, bits, block.info(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(at(1, 1), RGB(255, 0, 0));
  // Both scan lines starting at 0 are drawn, so the top row (blue) lands at y = 5 and the bottom
  // row (red) at y = 6.
  SetDIBitsToDevice(canvasDc, 5, 5, 1, 2, 0, 0, 0, 2, bits, block.info(), DIB_RGB_COLORS);
  EXPECT_EQ(at(5, 5), RGB(0, 0, 255));
  EXPECT_EQ(at(5, 6), RGB(255, 0, 0));
}

}  // namespace
}  // namespace px::gdi::testing
