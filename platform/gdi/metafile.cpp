/*
 * Records a metafile DC's calls into an in-memory byte array and plays such arrays back.
 * CreateMetaFile registers a Recording in machine state keyed by the new DC's handle. recordWords
 * and recordStretchBlt append records while that key exists; a bitmap copy becomes a StretchDib
 * record carrying the source pixels as a packed 24-bit DIB. CloseMetaFile drops the key, appends
 * the closing record and puts the 9-word header in front. It returns a global memory block, and
 * that block is itself the HMETAFILE. PlayMetaFile walks the records between SaveDC and RestoreDC,
 * applying mapping-mode, origin and extent records and StretchDib, and passing over any other
 * record.
 */
#include "platform/gdi/metafile.h"

#include "platform/core/machine.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/bytestream.h"
#include "platform/kernel/memory.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace px::gdi {

namespace {

// On playback, the header's second word must be 9.
constexpr std::size_t kHeaderBytes = 18;  // METAHEADER: 9 words

struct Recording {
  std::vector<std::uint8_t> records;  // without the header and the closing record
  // Starts at 3, the size of a record without parameters such as the closing record, so the header
  // field is never smaller than that.
  std::uint32_t maxRecordWords = 3;
};

struct Metafiles {
  // A DC is a metafile DC exactly while its handle is a key here.
  std::map<HDC, Recording> recording;
};

Metafiles& metafiles() { return machine().state<Metafiles>(); }

// One record: size in words, function, then the parameter bytes (an even count).
void appendRecord(Recording& r, MetaRecord function, const std::vector<std::uint8_t>& params) {
  // The size counts the 4-byte size, the 2-byte function and the parameters, all in words. For
  // example, SetWindowOrg's two shorts are 4 bytes, so the size is 5 words. The parameters must
  // have an even count for the size to cover them.
  const auto words = static_cast<std::uint32_t>(3 + params.size() / 2);
  ByteWriter record;
  record.u32(words);
  record.u16(static_cast<WORD>(function));
  record.bytes(params);
  const auto bytes = record.take();
  r.records.insert(r.records.end(), bytes.begin(), bytes.end());
  r.maxRecordWords = std::max(r.maxRecordWords, words);
}

// The pixels of a rectangle of a DC's selected bitmap as a packed 24-bit DIB.
std::optional<std::vector<std::uint8_t>> sourceDib(HDC src, int x, int y, int width, int height) {
  // Pixels of the requested rectangle that lie outside the source bitmap are left as the new
  // surface starts.
  const Dc* dc = findDc(src, "BitBlt");
  if (!dc || width <= 0 || height <= 0) return std::nullopt;
  const BitmapObject* bitmap = findBitmap(dc->bitmap);
  if (!bitmap) return std::nullopt;
  Surface part(width, height, false);
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col)
      if (bitmap->surface.inside(x + col, y + row)) part.set(col, row, bitmap->surface.at(x + col, y + row));
  // The copy is always 24-bit whatever the source depth, which is why playStretchDib accepts only
  // 24-bit DIBs.
  const DibFormat format = makeDibFormat(width, height, 24);
  std::vector<std::uint8_t> dib = dibHeaderBytes(format);
  appendDibRows(format, part, dib);
  return dib;
}

bool playStretchDib(HDC hdc, std::span<const std::uint8_t> params) {
  ByteReader p(params);
  // Fields are read in the same order recordStretchBlt writes them: rop, usage, then the source
  // and destination rectangles, each stored height first.
  const DWORD rop = p.u32();
  const UINT usage = p.u16();
  const int srcHeight = p.i16(), srcWidth = p.i16(), ySrc = p.i16(), xSrc = p.i16();
  const int destHeight = p.i16(), destWidth = p.i16(), yDest = p.i16(), xDest = p.i16();
  if (!p.ok() || params.size() < p.position()) return false;
  const auto dib = parsePackedDib(params.subspan(p.position()));
  if (!dib || dib->format.bitCount != 24) return false;
  BITMAPINFO info{};
  info.bmiHeader.biWidth = dib->format.width;
  // A top-down DIB is described with a negative height, as BITMAPINFOHEADER requires.
  info.bmiHeader.biHeight = dib->format.topDown ? -dib->format.height : dib->format.height;
  info.bmiHeader.biBitCount = 24;
  StretchDIBits(hdc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, dib->bits.data(), &info,
                usage, rop);
  return true;
}

}  // namespace

bool isMetafileDc(HDC hdc) { return metafiles().recording.count(hdc) != 0; }

void recordWords(HDC hdc, MetaRecord function, std::initializer_list<std::int16_t> params) {
  auto it = metafiles().recording.find(hdc);
  if (it == metafiles().recording.end()) return;
  ByteWriter bytes;
  for (std::int16_t v : params) bytes.i16(v);
  appendRecord(it->second, function, bytes.take());
}

BOOL recordStretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                      int srcHeight, DWORD rop) {
  auto it = metafiles().recording.find(dest);
  if (it == metafiles().recording.end()) return FALSE;
  auto dib = sourceDib(src, srcX, srcY, srcWidth, srcHeight);
  if (!dib) return FALSE;
  ByteWriter params;
  params.u32(rop);
  params.u16(0);  // DIB_RGB_COLORS
  // The source x and y are stored as 0 because the DIB already starts at the source rectangle's
  // corner.
  for (int v : {srcHeight, srcWidth, 0, 0, height, width, y, x}) params.i16(static_cast<short>(v));
  params.bytes(*dib);
  appendRecord(it->second, MetaRecord::StretchDib, params.take());
  return TRUE;
}

bool playMetafileBytes(HDC hdc, std::span<const std::uint8_t> bytes) {
  ByteReader header(bytes);
  // The first header word is the type and is not checked; the second must equal 9.
  header.u16();
  if (bytes.size() < kHeaderBytes || header.u16() != 9) return false;
  std::size_t at = kHeaderBytes;
  while (at + 6 <= bytes.size()) {
    ByteReader record(bytes.subspan(at));
    // The size is widened to 64 bits before doubling, so a huge size word cannot wrap around when
    // added to `at`. A size of 5 words means 10 bytes, 4 of them parameters.
    const std::uint64_t size_bytes = static_cast<std::uint64_t>(record.u32()) * 2;
    const auto function = static_cast<MetaRecord>(record.u16());
    // A size under 6 bytes would not move past its own size and function fields, and a record
    // running past the end cannot be read. Both stop playback with failure.
    if (size_bytes < 6 || at + size_bytes > bytes.size()) return false;
    const auto params = bytes.subspan(at + 6, static_cast<std::size_t>(size_bytes) - 6);
    ByteReader p(params);
    switch (function) {
      case MetaRecord::Eof: return true;
      case MetaRecord::SetMapMode: {
        const int mode = p.i16();
        if (!p.ok()) return false;
        SetMapMode(hdc, mode);
        break;
      }
      case MetaRecord::SetWindowOrg:
      case MetaRecord::SetWindowExt:
      case MetaRecord::SetViewportOrg:
      case MetaRecord::SetViewportExt: {
        const int yv = p.i16(), xv = p.i16();  // stored y first
        if (!p.ok()) return false;
        if (function == MetaRecord::SetWindowOrg) SetWindowOrg(hdc, xv, yv);
        if (function == MetaRecord::SetWindowExt) SetWindowExt(hdc, xv, yv);
        if (function == MetaRecord::SetViewportOrg) SetViewportOrg(hdc, xv, yv);
        if (function == MetaRecord::SetViewportExt) SetViewportExt(hdc, xv, yv);
        break;
      }
      case MetaRecord::StretchDib:
        if (!playStretchDib(hdc, params)) return false;
        break;
      default: break;  // records this platform does not draw are passed over
    }
    at += static_cast<std::size_t>(size_bytes);
  }
  return false;  // no closing record
}

}  // namespace px::gdi

using namespace px::gdi;

HDC CreateMetaFile(LPCSTR fileName) {
  // A non-null file name gets 0; only recording to memory is handled.
  if (fileName) return 0;  // only memory metafiles
  // The recording DC is an information context on the display, so calls made on it have a real DC
  // to work on.
  HDC hdc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  if (hdc) metafiles().recording[hdc] = Recording{};
  return hdc;
}

HMETAFILE CloseMetaFile(HDC hdc) {
  auto it = metafiles().recording.find(hdc);
  if (it == metafiles().recording.end()) return 0;
  Recording r = std::move(it->second);
  metafiles().recording.erase(it);
  DeleteDC(hdc);
  appendRecord(r, MetaRecord::Eof, {});
  px::ByteWriter file;
  file.u16(1);       // memory metafile
  file.u16(9);       // header words
  file.u16(0x0300);  // version
  // The total size is in words and includes the header and the closing record. One SetMapMode
  // record (4 words) plus the closing record (3 words) gives (18 + 14) / 2 = 16.
  file.u32(static_cast<DWORD>((kHeaderBytes + r.records.size()) / 2));
  file.u16(0);       // objects
  file.u32(r.maxRecordWords);
  file.u16(0);
  file.bytes(r.records);
  const std::vector<std::uint8_t> bytes = file.take();
  // The global block's handle is returned as the HMETAFILE itself.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, static_cast<DWORD>(bytes.size()));
  if (!block) return 0;
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

BOOL PlayMetaFile(HDC hdc, HMETAFILE metafile) {
  const DWORD size = GlobalSize(metafile);
  auto* bits = static_cast<const std::uint8_t*>(GlobalLock(metafile));
  if (!bits || size == 0) return FALSE;
  // Saving and restoring around playback means that mapping changes made by the records never stay
  // in the caller's DC, whether playback succeeds or fails.
  const int saved = SaveDC(hdc);
  const bool ok = playMetafileBytes(hdc, std::span<const std::uint8_t>(bits, size));
  RestoreDC(hdc, saved);
  GlobalUnlock(metafile);
  return ok ? TRUE : FALSE;
}

// As in Win16, GlobalFree returns 0 when it frees the block.
BOOL DeleteMetaFile(HMETAFILE metafile) { return GlobalFree(metafile) == 0 ? TRUE : FALSE; }

// The metafile handle and its bits are the same block, so freeing either one frees both.
HGLOBAL GetMetaFileBits(HMETAFILE metafile) { return metafile; }

HMETAFILE SetMetaFileBits(HGLOBAL bits) { return bits; }
