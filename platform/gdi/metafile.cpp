#include "platform/gdi/metafile.h"

#include "platform/core/machine.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/memory.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace px::gdi {

namespace {

constexpr std::size_t kHeaderBytes = 18;  // METAHEADER: 9 words
constexpr std::size_t kBitmapInfoHeaderBytes = 40;

struct Recording {
  std::vector<std::uint8_t> records;  // without the header and the closing record
  std::uint32_t maxRecordWords = 3;
};

struct Metafiles {
  std::map<HDC, Recording> recording;
};

Metafiles& metafiles() { return machine().state<Metafiles>(); }

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

std::uint16_t get16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
  return get16(b, at) | (static_cast<std::uint32_t>(get16(b, at + 2)) << 16);
}

// One record: size in words, function, then the parameter bytes (an even count).
void appendRecord(Recording& r, MetaRecord function, const std::vector<std::uint8_t>& params) {
  const std::uint32_t words = static_cast<std::uint32_t>(3 + params.size() / 2);
  put32(r.records, words);
  put16(r.records, static_cast<std::uint16_t>(function));
  r.records.insert(r.records.end(), params.begin(), params.end());
  r.maxRecordWords = std::max(r.maxRecordWords, words);
}

// The pixels of a rectangle of a DC's selected bitmap as a packed 24-bit bottom-up DIB.
std::optional<std::vector<std::uint8_t>> sourceDib(HDC src, int x, int y, int width, int height) {
  const Dc* dc = findDc(src, "BitBlt");
  if (!dc || width <= 0 || height <= 0) return std::nullopt;
  const BitmapObject* bitmap = findBitmap(dc->bitmap);
  if (!bitmap) return std::nullopt;
  const Surface& s = bitmap->surface;
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> dib;
  put32(dib, kBitmapInfoHeaderBytes);
  put32(dib, static_cast<std::uint32_t>(width));
  put32(dib, static_cast<std::uint32_t>(height));
  put16(dib, 1);   // planes
  put16(dib, 24);  // bits per pixel
  put32(dib, 0);   // BI_RGB
  put32(dib, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(height)));
  put32(dib, 0);
  put32(dib, 0);
  put32(dib, 0);
  put32(dib, 0);
  for (int row = height - 1; row >= 0; --row) {
    const std::size_t start = dib.size();
    for (int col = 0; col < width; ++col) {
      const int sx = x + col, sy = y + row;
      const Pixel p = s.inside(sx, sy) ? s.at(sx, sy) : kBlackPixel;
      dib.push_back(static_cast<std::uint8_t>(p & 0xFF));          // blue
      dib.push_back(static_cast<std::uint8_t>((p >> 8) & 0xFF));   // green
      dib.push_back(static_cast<std::uint8_t>((p >> 16) & 0xFF));  // red
    }
    dib.resize(start + stride, 0);
  }
  return dib;
}

bool playStretchDib(HDC hdc, std::span<const std::uint8_t> p) {
  if (p.size() < 22 + kBitmapInfoHeaderBytes) return false;
  const DWORD rop = get32(p, 0);
  const UINT usage = get16(p, 4);
  const auto s16 = [&](std::size_t at) { return static_cast<int>(static_cast<std::int16_t>(get16(p, at))); };
  const int srcHeight = s16(6), srcWidth = s16(8), ySrc = s16(10), xSrc = s16(12);
  const int destHeight = s16(14), destWidth = s16(16), yDest = s16(18), xDest = s16(20);
  const auto dib = p.subspan(22);
  BITMAPINFO info{};
  BITMAPINFOHEADER& h = info.bmiHeader;
  h.biSize = get32(dib, 0);
  h.biWidth = static_cast<LONG>(get32(dib, 4));
  h.biHeight = static_cast<LONG>(get32(dib, 8));
  h.biPlanes = get16(dib, 12);
  h.biBitCount = get16(dib, 14);
  h.biCompression = get32(dib, 16);
  h.biSizeImage = get32(dib, 20);
  if (h.biSize != kBitmapInfoHeaderBytes || h.biBitCount != 24 || h.biWidth <= 0 || h.biHeight <= 0) return false;
  const std::size_t stride = (static_cast<std::size_t>(h.biWidth) * 3 + 3) / 4 * 4;
  if (dib.size() < kBitmapInfoHeaderBytes + stride * static_cast<std::size_t>(h.biHeight)) return false;
  StretchDIBits(hdc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight,
                dib.data() + kBitmapInfoHeaderBytes, &info, usage, rop);
  return true;
}

}  // namespace

bool isMetafileDc(HDC hdc) { return metafiles().recording.count(hdc) != 0; }

void recordWords(HDC hdc, MetaRecord function, std::initializer_list<std::int16_t> params) {
  auto it = metafiles().recording.find(hdc);
  if (it == metafiles().recording.end()) return;
  std::vector<std::uint8_t> bytes;
  for (std::int16_t v : params) put16(bytes, static_cast<std::uint16_t>(v));
  appendRecord(it->second, function, bytes);
}

BOOL recordStretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                      int srcHeight, DWORD rop) {
  auto it = metafiles().recording.find(dest);
  if (it == metafiles().recording.end()) return FALSE;
  auto dib = sourceDib(src, srcX, srcY, srcWidth, srcHeight);
  if (!dib) return FALSE;
  std::vector<std::uint8_t> params;
  put32(params, rop);
  put16(params, 0);  // DIB_RGB_COLORS
  for (int v : {srcHeight, srcWidth, 0, 0, height, width, y, x}) put16(params, static_cast<std::uint16_t>(v));
  params.insert(params.end(), dib->begin(), dib->end());
  appendRecord(it->second, MetaRecord::StretchDib, params);
  return TRUE;
}

bool playMetafileBytes(HDC hdc, std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeaderBytes || get16(bytes, 2) != 9) return false;
  std::size_t at = kHeaderBytes;
  while (at + 6 <= bytes.size()) {
    const std::uint64_t size_bytes = static_cast<std::uint64_t>(get32(bytes, at)) * 2;
    const auto function = static_cast<MetaRecord>(get16(bytes, at + 4));
    if (size_bytes < 6 || at + size_bytes > bytes.size()) return false;
    const auto p = bytes.subspan(at + 6, static_cast<std::size_t>(size_bytes) - 6);
    const auto s16 = [&](std::size_t i) { return static_cast<int>(static_cast<std::int16_t>(get16(p, i))); };
    switch (function) {
      case MetaRecord::Eof: return true;
      case MetaRecord::SetMapMode:
        if (p.size() < 2) return false;
        SetMapMode(hdc, s16(0));
        break;
      case MetaRecord::SetWindowOrg:
      case MetaRecord::SetWindowExt:
      case MetaRecord::SetViewportOrg:
      case MetaRecord::SetViewportExt: {
        if (p.size() < 4) return false;
        const int yv = s16(0), xv = s16(2);  // stored y first
        if (function == MetaRecord::SetWindowOrg) SetWindowOrg(hdc, xv, yv);
        if (function == MetaRecord::SetWindowExt) SetWindowExt(hdc, xv, yv);
        if (function == MetaRecord::SetViewportOrg) SetViewportOrg(hdc, xv, yv);
        if (function == MetaRecord::SetViewportExt) SetViewportExt(hdc, xv, yv);
        break;
      }
      case MetaRecord::StretchDib:
        if (!playStretchDib(hdc, p)) return false;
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
  if (fileName) return 0;  // only memory metafiles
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
  std::vector<std::uint8_t> bytes;
  const std::uint32_t totalWords = static_cast<std::uint32_t>((kHeaderBytes + r.records.size()) / 2);
  put16(bytes, 1);       // memory metafile
  put16(bytes, 9);       // header words
  put16(bytes, 0x0300);  // version
  put32(bytes, totalWords);
  put16(bytes, 0);       // objects
  put32(bytes, r.maxRecordWords);
  put16(bytes, 0);
  bytes.insert(bytes.end(), r.records.begin(), r.records.end());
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
  const int saved = SaveDC(hdc);
  const bool ok = playMetafileBytes(hdc, std::span<const std::uint8_t>(bits, size));
  RestoreDC(hdc, saved);
  GlobalUnlock(metafile);
  return ok ? TRUE : FALSE;
}

BOOL DeleteMetaFile(HMETAFILE metafile) { return GlobalFree(metafile) == 0 ? TRUE : FALSE; }

HGLOBAL GetMetaFileBits(HMETAFILE metafile) { return metafile; }

HMETAFILE SetMetaFileBits(HGLOBAL bits) { return bits; }
