// Skin bitmap files read as a user's skin folder holds them: files made by ImageMagick and
// netpbm, opened from the machine's disk, turned into bitmaps and read back with GetPixel
// against the pixels the tools themselves read; refused and hostile files; the 32 KB pieces.
#include "rack/dib/dibfile.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "platform/kernel/memory.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace rack {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A BMP file with a 40-byte header, `colours` table entries and `bits` bytes of bits.
Bytes infoFile(int width, int height, int bitCount, std::uint32_t clrUsed, int colours, std::size_t bits,
               std::uint32_t sizeImage = 0) {
  Bytes b(14 + 40 + static_cast<std::size_t>(colours) * 4 + bits, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, static_cast<std::uint32_t>(b.size()));
  put32(b, 10, static_cast<std::uint32_t>(14 + 40 + colours * 4));
  put32(b, 14, 40);
  put32(b, 18, static_cast<std::uint32_t>(width));
  put32(b, 22, static_cast<std::uint32_t>(height));
  put16(b, 26, 1);
  put16(b, 28, static_cast<std::uint16_t>(bitCount));
  put32(b, 34, sizeImage);
  put32(b, 46, clrUsed);
  return b;
}

class DibTest : public px::testing::MachineTest {
 protected:
  int shell(const std::string& line) {
    const std::string command = "cd '" + machineDir().string() + "/C' && " + line;
    return std::system(command.c_str());
  }
  Bytes readHost(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // The pixels through OpenDIB, BitmapFromDib and GetPixel, as R G B bytes, top row first.
  Bytes pixelsThroughRack(const std::string& dosPath, int width, int height) {
    const HGLOBAL dib = OpenDIB(dosPath.c_str());
    if (!dib) return {};
    const HBITMAP bitmap = BitmapFromDib(dib, 0);
    GlobalFree(dib);
    if (!bitmap) return {};
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    Bytes rgb;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        rgb.insert(rgb.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
      }
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return rgb;
  }
};

// The pixels of a binary PPM (P6) as R G B bytes at 8 bits.
Bytes ppmPixels(const Bytes& ppm) {
  std::istringstream in(std::string(ppm.begin(), ppm.end()));
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  in.get();
  if (magic != "P6" || maxval <= 0 || maxval > 255) return {};
  Bytes out(static_cast<std::size_t>(width) * height * 3);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
  for (auto& v : out) v = static_cast<std::uint8_t>(v * 255 / maxval);
  return out;
}

// A 13 x 7 picture of 12 colours in stripes and a diagonal, as a plain PPM.
const char* kPicture =
    "python3 -c \"\n"
    "cols=[(0,0,0),(255,255,255),(192,192,192),(128,0,0),(0,128,0),(0,0,128),(255,0,0),(0,255,0),(0,0,255),"
    "(255,255,0),(0,255,255),(128,128,128)]\n"
    "print('P3 13 7 255')\n"
    "for y in range(7):\n"
    " print(' '.join('%d %d %d' % (cols[11] if x == y else cols[(x + 2 * y) % 11]) for x in range(13)))\n"
    "\" > pic.ppm";

// The same size with 91 colours, one a pixel: more than a 4-bit table holds.
const char* kManyColours =
    "python3 -c \"\n"
    "print('P3 13 7 255')\n"
    "for y in range(7):\n"
    " print(' '.join('%d %d %d' % (x * 19, y * 36, (x * 7 + y * 11) % 256) for x in range(13)))\n"
    "\" > many.ppm";

struct PeerFile {
  const char* name;
  const char* make;       // run in C:\, from pic.ppm (or bw.ppm, p16.ppm, many.ppm)
  int headerBytes;        // 40 or 12, as the file holds it
  int bitCount;
};

TEST_F(DibTest, FilesFromImageMagickAndNetpbmGiveThePixelsTheToolsRead) {
  for (const char* tool : {"convert", "mogrify", "ppmtobmp", "bmptopnm", "ppmtoppm", "python3"})
    if (!px::testing::requireTool(tool)) return;
  ASSERT_EQ(shell(kPicture), 0);
  ASSERT_EQ(shell(kManyColours), 0);
  ASSERT_EQ(shell("convert pic.ppm -monochrome bw.ppm && convert pic.ppm -colors 8 p16.ppm"), 0);
  const PeerFile files[] = {
      {"M24.BMP", "convert pic.ppm BMP3:M24.BMP", 40, 24},
      {"MPAL.BMP", "convert pic.ppm -type palette BMP3:MPAL.BMP", 40, 4},
      {"M8.BMP", "convert many.ppm -type palette -compress none BMP3:M8.BMP", 40, 8},
      {"MBI.BMP", "convert bw.ppm -type bilevel BMP3:MBI.BMP", 40, 1},
      {"MCORE.BMP", "convert pic.ppm BMP2:MCORE.BMP", 12, 24},
      {"N1.BMP", "ppmtobmp -windows -bpp=1 bw.ppm > N1.BMP", 40, 1},
      {"N4.BMP", "ppmtobmp -windows -bpp=4 p16.ppm > N4.BMP", 40, 4},
      {"N8.BMP", "ppmtobmp -windows -bpp=8 pic.ppm > N8.BMP", 40, 8},
      {"N24.BMP", "ppmtobmp -windows -bpp=24 pic.ppm > N24.BMP", 40, 24},
      {"O4.BMP", "ppmtobmp -os2 -bpp=4 p16.ppm > O4.BMP", 12, 4},
      {"O8.BMP", "ppmtobmp -os2 -bpp=8 pic.ppm > O8.BMP", 12, 8},
  };
  // Made all at once, then read by both tools in two passes: ImageMagick's raw RGB and
  // netpbm's PPM.
  std::string make;
  for (const PeerFile& f : files) make += std::string(make.empty() ? "" : " && ") + f.make;
  ASSERT_EQ(shell("(" + make + ") 2>/dev/null"), 0);
  ASSERT_EQ(shell("mogrify -format rgb -depth 8 *.BMP && for f in *.BMP; do bmptopnm $f 2>/dev/null | ppmtoppm > $f.ppm; done"), 0);
  for (const PeerFile& f : files) {
    SCOPED_TRACE(f.name);
    const Bytes file = readHost(hostPath(std::string("C/") + f.name));
    ASSERT_GT(file.size(), 30u);
    EXPECT_EQ(file[14], f.headerBytes);
    EXPECT_EQ(file[f.headerBytes == 12 ? 24 : 28], f.bitCount);
    const std::string base = std::string(f.name).substr(0, std::string(f.name).size() - 4);
    const Bytes magick = readHost(hostPath("C/" + base + ".rgb"));
    EXPECT_EQ(ppmPixels(readHost(hostPath(std::string("C/") + f.name + ".ppm"))), magick) << "the tools agree";
    EXPECT_EQ(pixelsThroughRack(std::string("C:\\") + f.name, 13, 7), magick);
  }
}

TEST_F(DibTest, NewerHeadersCompressionAndTopDownFilesAreRefused) {
  for (const char* tool : {"convert", "python3"})
    if (!px::testing::requireTool(tool)) return;
  ASSERT_EQ(shell(kPicture), 0);
  ASSERT_EQ(shell("convert pic.ppm V5.BMP && convert pic.ppm -type palette -compress RLE BMP3:RLE.BMP && "
                  "convert pic.ppm BMP3:UP.BMP && python3 -c \"\n"
                  "import struct\n"
                  "b = bytearray(open('UP.BMP', 'rb').read())\n"
                  "w, h = struct.unpack_from('<ii', b, 18)\n"
                  "off = struct.unpack_from('<I', b, 10)[0]\n"
                  "stride = (w * 3 + 3) // 4 * 4\n"
                  "rows = [b[off + i * stride: off + (i + 1) * stride] for i in range(h)]\n"
                  "b[off:] = b''.join(reversed(rows))\n"
                  "struct.pack_into('<i', b, 22, -h)\n"
                  "open('DOWN.BMP', 'wb').write(b)\n"
                  "\""),
            0);
  EXPECT_EQ(readHost(hostPath("C/V5.BMP"))[14], 124);
  for (const char* name : {"C:\\V5.BMP", "C:\\RLE.BMP", "C:\\DOWN.BMP", "C:\\MISSING.BMP"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(OpenDIB(name), 0);
  }
  EXPECT_NE(OpenDIB("C:\\UP.BMP"), 0);
  EXPECT_EQ(::px::openFileCount(), 0u);
}

TEST_F(DibTest, HeaderCompletionColourCountsAndHeaderlessDibs) {
  // 10 x 3 at 4 bits: 5 bytes a row, padded to 8: 24 bytes of bits.
  Bytes file = infoFile(10, 3, 4, 0, 16, 24);
  MemorySource source(file);
  const HGLOBAL dib = ReadPackedDib(source);
  ASSERT_NE(dib, 0);
  BITMAPINFOHEADER header;
  EXPECT_EQ(DibInfo(dib, &header), 1);
  EXPECT_EQ(header.biSizeImage, 24u);
  EXPECT_EQ(header.biClrUsed, 16u);
  EXPECT_EQ(GlobalSize(dib), 40u + 16 * 4 + 24);
  GlobalFree(dib);
  EXPECT_EQ(DibInfo(0, &header), 0);

  // biClrUsed 16 at 8 bits: a table of 16 entries.
  Bytes sixteen = infoFile(4, 2, 8, 16, 16, 8);
  MemorySource s16(sixteen);
  const HGLOBAL d16 = ReadPackedDib(s16);
  ASSERT_NE(d16, 0);
  EXPECT_EQ(GlobalSize(d16), 40u + 16 * 4 + 8);
  GlobalFree(d16);

  // Without "BM" the header is read from where reading began, the bits right behind the table.
  Bytes headerless(file.begin() + 14, file.end());
  headerless.insert(headerless.begin(), {0xAA, 0xBB});
  headerless[40 + 64 + 2] = 0x12;  // the first byte of bits
  MemorySource bare(headerless);
  bare.seek(2, 0);
  const HGLOBAL bareDib = ReadPackedDib(bare);
  ASSERT_NE(bareDib, 0);
  EXPECT_EQ(static_cast<std::uint8_t*>(GlobalLock(bareDib))[40 + 64], 0x12);
  GlobalUnlock(bareDib);
  GlobalFree(bareDib);

  // Sizes of a core and an info header's table.
  std::uint8_t core[12] = {12, 0, 0, 0, 4, 0, 4, 0, 1, 0, 1, 0};
  EXPECT_EQ(DibNumColors(core), 2);
  EXPECT_EQ(PaletteSize(core), 6);
  EXPECT_EQ(PaletteSize(sixteen.data() + 14), 64);
}

TEST_F(DibTest, ShortFilesGiveZeroBitsAndBitsComeIn32KbPieces) {
  // Bits that the file lacks stay zero.
  Bytes truncated = infoFile(8, 8, 8, 0, 256, 64);
  std::fill(truncated.end() - 64, truncated.end(), 0x55);
  truncated.resize(truncated.size() - 40);
  MemorySource shortSource(truncated);
  const HGLOBAL dib = ReadPackedDib(shortSource);
  ASSERT_NE(dib, 0);
  const auto* bytes = static_cast<std::uint8_t*>(GlobalLock(dib));
  const std::size_t bits = 40 + 256 * 4;
  EXPECT_EQ(bytes[bits], 0x55);
  EXPECT_EQ(bytes[bits + 23], 0x55);
  EXPECT_EQ(bytes[bits + 24], 0);
  EXPECT_EQ(bytes[bits + 63], 0);
  GlobalUnlock(dib);
  GlobalFree(dib);

  // 65,636 bytes of bits: 32768, 32768, then 100.
  // 358 pixels of 24 bits: rows of 1076 bytes; 61 rows.
  Bytes big = infoFile(358, 61, 24, 0, 0, 65636);
  MemorySource bigSource(big);
  BITMAPINFOHEADER header{};
  const HGLOBAL bigDib = ReadDibBitmapInfo(bigSource);
  ASSERT_NE(bigDib, 0);
  DibInfo(bigDib, &header);
  GlobalFree(bigDib);
  Bytes into(header.biSizeImage);
  const std::size_t before = bigSource.reads().size();
  EXPECT_EQ(lread(bigSource, into.data(), header.biSizeImage), 65636u);
  EXPECT_EQ(std::vector<long>(bigSource.reads().begin() + static_cast<long>(before), bigSource.reads().end()),
            (std::vector<long>{32768, 32768, 100}));
  // One piece short: 0.
  const Bytes fewer(40000, 1);
  MemorySource tooShort(fewer);
  Bytes out(65636);
  EXPECT_EQ(lread(tooShort, out.data(), 65636), 0u);
}

TEST_F(DibTest, HostileFieldsAreRefusedOrGiveASafeBitmap) {
  struct Case {
    const char* what;
    Bytes file;
    bool refused;
  };
  Bytes clrUsed = infoFile(4, 4, 8, 0x40000001, 0, 16);
  Bytes wide = infoFile(0x7FFFFFFF, 1, 24, 0, 0, 16);
  Bytes downward = infoFile(4, -5, 24, 0, 0, 80);
  Bytes offPastEnd = infoFile(4, 4, 24, 0, 0, 64);
  put32(offPastEnd, 10, 1'000'000);
  Bytes smallImage = infoFile(4, 4, 24, 0, 0, 1, 1);
  Bytes header16 = infoFile(4, 4, 24, 0, 0, 64);
  put32(header16, 14, 16);
  Bytes bits16 = infoFile(4, 4, 16, 0, 0, 32);
  Bytes planes = infoFile(4, 4, 24, 0, 0, 64);
  put16(planes, 26, 2);
  Bytes zeroWidth = infoFile(0, 4, 24, 0, 0, 0);
  Bytes tooMany = infoFile(4, 4, 4, 17, 17, 8);
  const std::vector<Case> cases = {
      {"biClrUsed 0x40000001", clrUsed, true},      {"width 0x7FFFFFFF", wide, true},
      {"height -5", downward, true},                {"bits offset past the end", offPastEnd, false},
      {"biSizeImage 1", smallImage, false},         {"header size 16", header16, true},
      {"16 bits a pixel", bits16, true},            {"two planes", planes, true},
      {"width 0", zeroWidth, true},                 {"17 colours at 4 bits", tooMany, true},
      {"shorter than a file header", Bytes{'B', 'M', 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemorySource source(c.file);
    const HGLOBAL dib = ReadPackedDib(source);
    EXPECT_EQ(dib == 0, c.refused);
    if (dib) {
      // A safe DIB: a bitmap only when the bits cover the rows.
      const HBITMAP bitmap = BitmapFromDib(dib, 0);
      if (bitmap) DeleteObject(bitmap);
      GlobalFree(dib);
    }
    EXPECT_EQ(LLVMFuzzerTestOneInput(c.file.data(), c.file.size()), 0);
  }
  MemorySource small(smallImage);
  const HGLOBAL smallDib = ReadPackedDib(small);
  EXPECT_EQ(BitmapFromDib(smallDib, 0), 0);  // one byte of bits cannot cover 4 rows
  GlobalFree(smallDib);
}

}  // namespace
}  // namespace rack
