/*
 * Loads skin bitmaps from files into packed DIBs held in movable global blocks: an optional bitmap
 * file header, then an info or core header, which is always rewritten as a 40-byte info header
 * with a 4-byte-per-entry colour table, then the pixel rows. ReadDibBitmapInfo builds the
 * header-and-table block, and ReadPackedDib grows it to hold the bits. OpenDIB opens the file,
 * runs both, and closes it again. BitmapFromDib turns such a block into a device bitmap for the
 * screen. All header fields are read byte by byte in little-endian order, and files that are too
 * large or oddly formatted are refused before anything is allocated.
 */
#include "rack/dib/dibfile.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "platform/kernel/memory.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

#include <array>
#include <cstring>
#include <optional>

namespace rack {

namespace {

constexpr DWORD kInfoHeaderBytes = 40;
constexpr DWORD kCoreHeaderBytes = 12;
constexpr DWORD kFileHeaderRestBytes = 12;

// BitmapFromDib hands the block's bytes to GDI as a BITMAPINFO, so the struct layout must match
// the bytes written.
static_assert(sizeof(BITMAPINFOHEADER) == kInfoHeaderBytes, "the packed DIB's header is read in place");
static_assert(sizeof(RGBQUAD) == 4, "colour table entries are read in place");

// Little-endian readers and writers, independent of struct packing and alignment.
std::uint16_t get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

BITMAPINFOHEADER parseInfoHeader(const std::uint8_t* p) {
  BITMAPINFOHEADER h;
  h.biSize = get32(p);
  h.biWidth = static_cast<LONG>(get32(p + 4));
  h.biHeight = static_cast<LONG>(get32(p + 8));
  h.biPlanes = get16(p + 12);
  h.biBitCount = get16(p + 14);
  h.biCompression = get32(p + 16);
  h.biSizeImage = get32(p + 20);
  h.biXPelsPerMeter = static_cast<LONG>(get32(p + 24));
  h.biYPelsPerMeter = static_cast<LONG>(get32(p + 28));
  h.biClrUsed = get32(p + 32);
  h.biClrImportant = get32(p + 36);
  return h;
}

void writeInfoHeader(std::uint8_t* p, const BITMAPINFOHEADER& h) {
  put32(p, h.biSize);
  put32(p + 4, static_cast<std::uint32_t>(h.biWidth));
  put32(p + 8, static_cast<std::uint32_t>(h.biHeight));
  put16(p + 12, h.biPlanes);
  put16(p + 14, h.biBitCount);
  put32(p + 16, h.biCompression);
  put32(p + 20, h.biSizeImage);
  put32(p + 24, static_cast<std::uint32_t>(h.biXPelsPerMeter));
  put32(p + 28, static_cast<std::uint32_t>(h.biYPelsPerMeter));
  put32(p + 32, h.biClrUsed);
  put32(p + 36, h.biClrImportant);
}

// Only palette depths have a table by default; 24-bit gives 0.
DWORD colourCountOfBits(DWORD bitCount) {
  switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

// Rows padded to 4 bytes, in 64 bits so that no field can overflow it.
std::uint64_t imageBytes(const BITMAPINFOHEADER& h) {
  // Example: width 10 at 4 bits is 40 bits, (40+31)/32*4 = 8 bytes a row, and height 5 gives 40
  // bytes.
  const std::uint64_t stride = (static_cast<std::uint64_t>(h.biWidth) * h.biBitCount + 31) / 32 * 4;
  return stride * static_cast<std::uint64_t>(h.biHeight);
}

// The header fields a skin file must hold to be read at all.
bool acceptable(const BITMAPINFOHEADER& h, DWORD colours) {
  const DWORD bits = h.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
  if (h.biPlanes != 1 || h.biCompression != BI_RGB) return false;
  if (h.biWidth < 1 || h.biWidth > kMaxDibSide_px || h.biHeight < 1 || h.biHeight > kMaxDibSide_px) return false;
  // The table may not exceed 256 entries or the depth's own count: an 8-bit file claiming 300
  // colours, or a 1-bit file claiming 3, is refused.
  if (colours > 256 || (bits <= 8 && colours > colourCountOfBits(bits))) return false;
  const std::uint64_t image = h.biSizeImage != 0 ? h.biSizeImage : imageBytes(h);
  // Header, table and rows together must fit the size limit, computed in 64 bits.
  return kInfoHeaderBytes + 4ull * colours + image <= kMaxDibBytes;
}

// The info header a core header stands for.
BITMAPINFOHEADER fromCoreHeader(const std::uint8_t* p, DWORD colours) {
  BITMAPINFOHEADER h;
  h.biSize = kInfoHeaderBytes;
  // Core headers hold 16-bit width and height at offsets 4 and 6.
  h.biWidth = get16(p + 4);
  h.biHeight = get16(p + 6);
  h.biPlanes = get16(p + 8);
  h.biBitCount = get16(p + 10);
  h.biClrUsed = colours;
  h.biClrImportant = colours;
  return h;
}

// Reads the colour table behind the header in the block: RGBTRIPLEs widened in place from the
// last entry down, or RGBQUADs as they are.
void readColourTable(DibSource& source, std::uint8_t* table, DWORD colours, bool core) {
  if (!core) {
    source.read(table, static_cast<long>(colours * 4));
    return;
  }
  source.read(table, static_cast<long>(colours * 3));
  // Walking from the last entry down, entry i's 4-byte slot at 4i never reaches the unread triples
  // below 3i: i=1 reads bytes 3–5 and writes 4–7, while triple 0 at bytes 0–2 is untouched.
  for (DWORD i = colours; i-- > 0;) {
    const std::array<std::uint8_t, 3> triple = {table[i * 3], table[i * 3 + 1], table[i * 3 + 2]};
    table[i * 4] = triple[0];
    table[i * 4 + 1] = triple[1];
    table[i * 4 + 2] = triple[2];
    table[i * 4 + 3] = 0;
  }
}

// A locked global block for the life of a scope.
class Locked {
 public:
  // The lock can fail; the destructor unlocks only when it succeeded.
  explicit Locked(HGLOBAL block) : block_(block), bytes_(static_cast<std::uint8_t*>(GlobalLock(block))) {}
  ~Locked() {
    if (bytes_) GlobalUnlock(block_);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  std::uint8_t* bytes() const { return bytes_; }

 private:
  HGLOBAL block_;
  std::uint8_t* bytes_;
};

}  // namespace

void ReadBitMapFileHeaderandConvertToDwordAlign(DibSource& source, BitmapFileHeader* header, DWORD* offset) {
  *offset = static_cast<DWORD>(source.seek(0, 1));
  std::array<std::uint8_t, 2> type{};
  std::array<std::uint8_t, kFileHeaderRestBytes> rest{};
  source.read(type.data(), 2);
  source.read(rest.data(), kFileHeaderRestBytes);
  header->bfType = get16(type.data());
  header->bfSize = get32(rest.data());
  header->bfReserved1 = get16(rest.data() + 4);
  header->bfReserved2 = get16(rest.data() + 6);
  header->bfOffBits = get32(rest.data() + 8);
}

HGLOBAL ReadDibBitmapInfo(DibSource& source) {
  BitmapFileHeader file;
  DWORD start = 0;
  ReadBitMapFileHeaderandConvertToDwordAlign(source, &file, &start);
  // Without the bitmap file signature the data is taken as a bare packed DIB: the reader rewinds
  // to the start, and an offset of 0 means the bits follow the table directly.
  if (file.bfType != kBitmapFileType) {
    file.bfOffBits = 0;
    source.seek(static_cast<long>(start), 0);
  }
  std::array<std::uint8_t, kInfoHeaderBytes> read{};
  if (source.read(read.data(), kInfoHeaderBytes) != static_cast<long>(kInfoHeaderBytes)) return 0;
  const DWORD size = get32(read.data());
  // The colour count comes from the raw bytes before validation, using the layout given by the
  // header size.
  const DWORD colours = DibNumColors(read.data());
  BITMAPINFOHEADER header;
  if (size == kCoreHeaderBytes) {
    header = fromCoreHeader(read.data(), colours);
    // Forty bytes were read, but a core header is only 12; stepping back 28 leaves the source at
    // its colour table.
    source.seek(-static_cast<long>(kInfoHeaderBytes - kCoreHeaderBytes), 1);
  } else if (size == kInfoHeaderBytes) {
    header = parseInfoHeader(read.data());
  } else {
    return 0;
  }
  if (!acceptable(header, colours)) return 0;
  if (header.biSizeImage == 0) header.biSizeImage = static_cast<DWORD>(imageBytes(header));
  if (header.biClrUsed == 0) header.biClrUsed = colours;

  // GHND gives a movable zero-filled block with room for the header and table only; for an 8-bit
  // DIB that is 40 + 256*4 = 1064 bytes.
  const HGLOBAL block = GlobalAlloc(GHND, kInfoHeaderBytes + colours * 4);
  if (!block) return 0;
  {
    Locked locked(block);
    if (!locked.bytes()) {
      GlobalFree(block);
      return 0;
    }
    writeInfoHeader(locked.bytes(), header);
    // Core triples are widened to quads here, which is why the block was sized at 4 bytes an
    // entry.
    readColourTable(source, locked.bytes() + kInfoHeaderBytes, colours, size == kCoreHeaderBytes);
  }
  // Jumps over any gap between the table and the bits.
  if (file.bfOffBits != 0) source.seek(static_cast<long>(start + file.bfOffBits), 0);
  return block;
}

HGLOBAL ReadPackedDib(DibSource& source) {
  HGLOBAL block = ReadDibBitmapInfo(source);
  if (!block) return 0;
  BITMAPINFOHEADER header;
  DibInfo(block, &header);
  const DWORD table = header.biClrUsed * 4;
  // The block may move on reallocation; if it fails, the original handle is still valid and is
  // freed.
  const HGLOBAL grown = GlobalReAlloc(block, kInfoHeaderBytes + table + header.biSizeImage, GHND);
  if (!grown) {
    GlobalFree(block);
    return 0;
  }
  block = grown;
  Locked locked(block);
  if (!locked.bytes()) {
    GlobalFree(block);
    return 0;
  }
  // A short file leaves the rest of the bits zero.
  lread(source, locked.bytes() + kInfoHeaderBytes + table, header.biSizeImage);
  return block;
}

HGLOBAL OpenDIB(LPCSTR file) {
  // An unopenable file returns 0 without touching anything else.
  const HFILE handle = _lopen(file, OF_READ);
  if (handle == HFILE_ERROR) return 0;
  FileSource source(handle);
  const HGLOBAL dib = ReadPackedDib(source);
  _lclose(handle);
  return dib;
}

BOOL DibInfo(HGLOBAL dib, BITMAPINFOHEADER* header) {
  if (!dib) return 0;
  Locked locked(dib);
  if (!locked.bytes()) return 0;
  // A core-header block reports no used or important colours.
  if (get32(locked.bytes()) == kCoreHeaderBytes) {
    *header = fromCoreHeader(locked.bytes(), DibNumColors(locked.bytes()));
    header->biClrUsed = 0;
    header->biClrImportant = 0;
    return 1;
  }
  *header = parseInfoHeader(locked.bytes());
  if (header->biSizeImage == 0) header->biSizeImage = static_cast<DWORD>(imageBytes(*header));
  if (header->biClrUsed == 0) header->biClrUsed = DibNumColors(locked.bytes());
  return 1;
}

WORD DibNumColors(const void* pv) {
  const auto* p = static_cast<const std::uint8_t*>(pv);
  if (get32(p) == kCoreHeaderBytes) return static_cast<WORD>(colourCountOfBits(get16(p + 10)));
  const DWORD used = get32(p + 32);
  // A declared count is capped to fit the WORD result.
  if (used != 0) return static_cast<WORD>(std::min<DWORD>(used, 0xFFFF));
  return static_cast<WORD>(colourCountOfBits(get16(p + 14)));
}

WORD PaletteSize(const void* pv) {
  const auto* p = static_cast<const std::uint8_t*>(pv);
  // Core tables store 3-byte triples, info tables 4-byte quads.
  const DWORD entry = get32(p) == kCoreHeaderBytes ? 3 : 4;
  return static_cast<WORD>(DibNumColors(pv) * entry);
}

HBITMAP BitmapFromDib(HGLOBAL dib, HPALETTE palette) {
  if (!dib) return 0;
  Locked locked(dib);
  if (!locked.bytes()) return 0;
  BITMAPINFOHEADER header;
  DibInfo(dib, &header);
  // Bits that do not cover the rows would be read past the block.
  const std::uint64_t needed = kInfoHeaderBytes + 4ull * header.biClrUsed + imageBytes(header);
  // Only info-header blocks are converted, and only when the block really holds the header, the
  // table and every row.
  if (get32(locked.bytes()) != kInfoHeaderBytes || GlobalSize(dib) < needed) return 0;
  const HDC screen = GetDC(0);
  // A given palette is selected and realised in the screen DC so colours map through it, then the
  // old one is put back.
  const HPALETTE old = palette ? SelectPalette(screen, palette, FALSE) : 0;
  if (palette) RealizePalette(screen);
  const auto* info = reinterpret_cast<const BITMAPINFO*>(locked.bytes());
  // The bits start right after the 4-byte-per-entry table.
  const std::uint8_t* bits = locked.bytes() + kInfoHeaderBytes + 4 * header.biClrUsed;
  const HBITMAP bitmap = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
  if (palette) SelectPalette(screen, old, FALSE);
  ReleaseDC(0, screen);
  return bitmap;
}

DWORD lread(DibSource& source, void* buffer, DWORD count) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  DWORD left = count;
  // Large counts are read in fixed pieces; any short piece returns 0.
  while (left > static_cast<DWORD>(kReadPiece_bytes)) {
    if (source.read(out, kReadPiece_bytes) != kReadPiece_bytes) return 0;
    out += kReadPiece_bytes;
    left -= static_cast<DWORD>(kReadPiece_bytes);
  }
  // The full count comes back only when the last piece is complete, otherwise 0.
  return source.read(out, static_cast<long>(left)) == static_cast<long>(left) ? count : 0;
}

}  // namespace rack
