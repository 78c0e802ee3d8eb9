/*
 * Builds and tears down the library-wide drawing objects in library().objects: ten bitmaps loaded
 * by the resource names in kSharedBitmaps, a grey pen, a bold font whose face name comes from a
 * string resource, and a halftone pattern brush made from a DIB assembled in memory.
 * createSharedObjects builds everything into a local SharedObjects and copies it into
 * library().objects only when every step succeeded, so a partial failure leaves no half-made set
 * in the shared record. The failure path and deleteSharedObjects share deleteHandles, which
 * deletes only the nonzero handles and then zeroes the whole record.
 */
#include "zvui/shared_objects.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/resources.h"
#include "platform/user/paint.h"

namespace zvui {

namespace {

// CreateFont arguments with no constant of their own in the platform's headers.
constexpr BYTE kOutDefaultPrecis = 0;
constexpr BYTE kClipDefaultPrecis = 0;
constexpr BYTE kProofQuality = 2;

constexpr int kTileSide_pixels = 8;
// One 8-pixel row at 1 bit per pixel fills one byte, padded to the four-byte DIB row stride.
constexpr std::size_t kTileStride_bytes = 4;

// Little-endian writers for the DIB header fields.
void putU16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  putU16(out, value & 0xFFFF);
  putU16(out, value >> 16);
}
// Colour table entries are in RGBQUAD order: blue, green, red, then a reserved zero.
void putColor(std::vector<std::uint8_t>& out, BYTE red, BYTE green, BYTE blue) {
  out.insert(out.end(), {blue, green, red, 0});
}

HFONT createBoldFont(HINSTANCE library, int logPixelsY) {
  // Zero-filled so the name stays terminated even when LoadString writes nothing.
  char face[kFaceNameBytes] = {};
  LoadString(library, kFaceNameStringId, face, kFaceNameBytes);
  return CreateFont(boldFontHeight(logPixelsY), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                    kOutDefaultPrecis, kClipDefaultPrecis, kProofQuality, FF_SWISS | DEFAULT_PITCH, face);
}

HBRUSH createHalftoneBrush() {
  const std::vector<std::uint8_t> dib = halftoneTileDib();
  const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
  // The pixel bits follow the 40-byte header and the two four-byte colour entries.
  const std::uint8_t* bits = dib.data() + 40 + 2 * 4;
  const HBITMAP tile = CreateDIBitmap(0, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
  if (!tile) return 0;
  const HBRUSH brush = CreatePatternBrush(tile);
  // The tile is deleted once the brush is made, whether CreatePatternBrush succeeded or not.
  DeleteObject(tile);
  return brush;
}

void deleteHandles(SharedObjects& objects) {
  for (const SharedBitmap& bitmap : kSharedBitmaps) {
    if (objects.*bitmap.handle) DeleteObject(objects.*bitmap.handle);
  }
  if (objects.greyPen) DeleteObject(objects.greyPen);
  if (objects.boldFont) DeleteObject(objects.boldFont);
  if (objects.halftoneBrush) DeleteObject(objects.halftoneBrush);
  // Zeroing afterwards is what lets drawing code and a later create see 0 for every object.
  objects = SharedObjects{};
}

// Stops at the first failure; the handles made so far stay in `made` so the caller can delete
// them.
bool makeAll(HINSTANCE library, int logPixelsY, SharedObjects& made) {
  for (const SharedBitmap& bitmap : kSharedBitmaps) {
    made.*bitmap.handle = LoadBitmap(library, bitmap.name);
    if (!(made.*bitmap.handle)) return false;
  }
  made.greyPen = CreatePen(PS_SOLID, 1, kGreyPenColor);
  if (!made.greyPen) return false;
  made.boldFont = createBoldFont(library, logPixelsY);
  if (!made.boldFont) return false;
  made.halftoneBrush = createHalftoneBrush();
  return made.halftoneBrush != 0;
}

}  // namespace

// Ten points in device pixels, truncated by integer division: 96 * 10 / 72 = 13.
int boldFontHeight(int logPixelsY) { return logPixelsY * 10 / 72; }

std::vector<std::uint8_t> halftoneTileDib() {
  std::vector<std::uint8_t> dib;
  putU32(dib, 40);                // biSize
  putU32(dib, kTileSide_pixels);  // biWidth
  putU32(dib, kTileSide_pixels);  // biHeight: bottom-up
  putU16(dib, 1);                 // biPlanes
  putU16(dib, 1);                 // biBitCount
  putU32(dib, BI_RGB);
  putU32(dib, kTileSide_pixels * kTileStride_bytes);  // biSizeImage
  putU32(dib, 0);
  putU32(dib, 0);
  putU32(dib, 2);  // biClrUsed
  putU32(dib, 0);
  putColor(dib, 192, 192, 192);  // entry 0: light grey
  putColor(dib, 255, 255, 255);  // entry 1: white
  for (int row = 0; row < kTileSide_pixels; ++row) {
    const std::uint8_t pattern = row % 2 == 0 ? 0xAA : 0x55;
    dib.insert(dib.end(), {pattern, 0, 0, 0});
  }
  return dib;
}

BOOL createSharedObjects(HINSTANCE libraryInstance, int logPixelsY) {
  SharedObjects made;
  if (!makeAll(libraryInstance, logPixelsY, made)) {
    deleteHandles(made);
    return FALSE;
  }
  library().objects = made;
  library().objectsLoaded = TRUE;
  return TRUE;
}

void deleteSharedObjects() {
  deleteHandles(library().objects);
  library().objectsLoaded = FALSE;
}

}  // namespace zvui
