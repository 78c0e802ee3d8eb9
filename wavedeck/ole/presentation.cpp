/*
 * Builds the data blocks through which the recorder hands a recording to other programs as an OLE
 * 1 object, and reads Native data that a client sends back. Each builder allocates a moveable,
 * shareable global block, locks it, fills it, unlocks it and returns the handle. On a failure the
 * builder frees the block and returns 0; the Native builder and parser first show an error box
 * tagged with an area, a place and a detail number. The Set*Clipboard functions wrap the builders
 * and put each result on a clipboard the caller has already opened, which then owns the handle.
 * ParseNativeData undoes BuildNativeData: it skips the version byte and reads the RIFF image
 * behind it.
 */
#include "wavedeck/ole/presentation.h"

#include "wavedeck/clipboard/clipboard.h"
#include "wavedeck/clipboard/wave_image.h"
#include "wavedeck/ole/ole_start.h"
#include "wavedeck/program.h"
#include "wavedeck/store/riff.h"
#include "wavedeck/store/wave_store.h"

#include "platform/common/common.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/memory.h"
#include "platform/user/clipboard/clipboard.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace wavedeck {

namespace {

// Moveable blocks must be locked to get a pointer, and DDE-shareable ones can be handed to another
// task through the clipboard or the OLE library.
constexpr UINT kShared = GMEM_DDESHARE | GMEM_MOVEABLE;
constexpr DWORD kNativeExtraBytes = 129;  // version byte, RIFF header, unused tail
constexpr BYTE kNativeVersion = 1;
constexpr UINT kPlaceNativeBuild = 4;
constexpr UINT kPlaceNativeParse = 10;
constexpr std::uint64_t kLargestBlock = 0x7FFFFFFF;

// Every box carries the program name as its caption and uses the error style; area, place and
// detail only tag where and why the box was raised.
void showBox(UINT area, UINT place, UINT detail, UINT textId, UINT text2Id) {
  ShowMessageById(program().instance, program().mainWindow, IDS_APP_NAME, area, place, detail, textId, text2Id, 0,
                  BOX_ERROR);
}

// Picks the second line of the box from the image writer's failure; any failure not named here is
// reported as a write error.
UINT buildText(ImageWriteFailure failure) {
  switch (failure) {
    case ImageWriteFailure::NoWorkBlock: return IDS_OUT_OF_MEMORY;
    case ImageWriteFailure::CannotOpen: return IDS_CANNOT_CREATE_WAVE;
    default: return IDS_CANNOT_WRITE;
  }
}

}  // namespace

HGLOBAL BuildNativeData(UINT buffer) {
  // The size is summed in 64 bits, so a large buffer cannot wrap before the check against the
  // largest 32-bit signed size; for example 5000 frames of 16-bit stereo give 20000 + 129 = 20129
  // bytes.
  const std::uint64_t bytes = FrameBytes(WaveBufferFormat(buffer), WaveBufferFrames(buffer)) + kNativeExtraBytes;
  if (WaveBufferAt(buffer) == nullptr || bytes > kLargestBlock) return 0;
  const HGLOBAL block = GlobalAlloc(kShared, static_cast<DWORD>(bytes));
  if (!block) return 0;
  auto* data = static_cast<char*>(GlobalLock(block));
  // Starts as NoWorkBlock, so a lock that yields no pointer is reported as out of memory without
  // calling the writer.
  ImageWriteFailure failure = ImageWriteFailure::NoWorkBlock;
  DWORD imageBytes = 0;
  if (data) {
    data[0] = static_cast<char>(kNativeVersion);
    // The image is written behind the version byte into the remaining bytes - 1, and imageBytes
    // receives how many it used.
    failure = WriteWaveImage(buffer, data + 1, static_cast<DWORD>(bytes - 1), &imageBytes);
  }
  if (failure != ImageWriteFailure::None) {
    // The block is unlocked before it is freed, and only if the lock succeeded.
    if (data) GlobalUnlock(block);
    GlobalFree(block);
    showBox(AREA_OLE_DATA, kPlaceNativeBuild, static_cast<UINT>(failure), IDS_CANNOT_CREATE_EMBEDDED, buildText(failure));
    return 0;
  }
  // Zeroes the unused tail between the end of the image and the end of the block, so a client is
  // never given stale heap bytes.
  std::memset(data + 1 + imageBytes, 0, static_cast<std::size_t>(bytes - 1 - imageBytes));
  GlobalUnlock(block);
  return block;
}

DWORD ParseNativeData(char* data, DWORD size, PCMWAVEFORMAT* format, DWORD* frames) {
  // The check has to come first: with size 0, size - 1 below would wrap to the largest DWORD and
  // the reader would run past the block.
  if (size == 0) {
    showBox(AREA_OLE_SERVER, kPlaceNativeParse, 3, IDS_CANNOT_GET_EMBEDDED, IDS_NOT_WAVE_FILE);
    return 0;
  }
  // The version byte is compared as a signed value: 2 to 127 come from a newer release.
  const auto version = static_cast<signed char>(data[0]);
  if (version >= 2) {
    showBox(AREA_OLE_SERVER, kPlaceNativeParse, 0, IDS_EMBEDDED_TOO_NEW, IDS_CONTACT_DEALER);
    return 0;
  }
  WaveImage image;
  // The reader gets the bytes after the version byte; a nonzero result is a detail code that
  // WaveReadText turns into the box's second line.
  UINT detail = ReadWaveImage(data + 1, size - 1, &image);
  // A well-formed image whose format is not usable PCM is treated like a corrupted image, so both
  // cases raise the same kind of box.
  if (detail == 0 && !UsablePcmFormat(image.format)) detail = kImageCorrupted;
  if (detail != 0) {
    showBox(AREA_OLE_SERVER, kPlaceNativeParse, detail, IDS_CANNOT_GET_EMBEDDED, WaveReadText(detail));
    return 0;
  }
  *format = image.format;
  *frames = image.dataBytes / image.format.wf.nBlockAlign;
  // The offset is counted from the start of the Native block, so the caller can point straight at
  // the samples; if the image puts its samples at offset 44, the result is 45.
  return image.dataOffset + 1;
}

HGLOBAL BuildLinkData(LPCSTR documentName, LPCSTR itemName) {
  // Either name missing yields 0 without a box, unlike the Native builders.
  if (!documentName || !itemName) return 0;
  const std::string className = RecorderString(IDS_OLE_CLASS);
  const std::size_t classBytes = className.size() + 1;
  const std::size_t documentBytes = std::strlen(documentName) + 1;
  const std::size_t itemBytes = std::strlen(itemName) + 1;
  // Three NUL-terminated strings plus one extra NUL that ends the list; for class "C", document
  // "a.doc" and item "0 9" that is 2 + 6 + 4 + 1 = 13 bytes.
  const HGLOBAL block = GlobalAlloc(kShared, static_cast<DWORD>(classBytes + documentBytes + itemBytes + 1));
  if (!block) return 0;
  auto* out = static_cast<char*>(GlobalLock(block));
  if (!out) {
    GlobalFree(block);
    return 0;
  }
  // Each copy includes its terminating NUL, because the byte counts above were taken with + 1.
  std::memcpy(out, className.c_str(), classBytes);
  std::memcpy(out + classBytes, documentName, documentBytes);
  std::memcpy(out + classBytes + documentBytes, itemName, itemBytes);
  out[classBytes + documentBytes + itemBytes] = '\0';
  GlobalUnlock(block);
  return block;
}

void DeviceToHimetric(HWND window, POINT* point) {
  const HDC dc = GetDC(window);
  // In MM_HIMETRIC one logical unit is 0.01 mm and y grows upward, so a device height comes back
  // negative; the caller takes the absolute values.
  const int previous = SetMapMode(dc, MM_HIMETRIC);
  DPtoLP(dc, point, 1);
  // The previous mapping mode is put back so the window's DC is left as it was found.
  SetMapMode(dc, previous);
  ReleaseDC(window, dc);
}

HGLOBAL BuildMetafilePict() {
  const HGLOBAL block = GlobalAlloc(kShared, sizeof(METAFILEPICT));
  if (!block) return 0;
  const HWND window = program().mainWindow;
  // A null file name records the metafile in memory instead of on disk.
  const HDC recorder = CreateMetaFile(nullptr);
  const HDC screen = GetDC(window);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = LoadBitmap(program().instance, kOleBitmapName);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  // MM_ANISOTROPIC with a 32 x 32 window extent lets the client stretch the recorded blit to any
  // rectangle it plays the metafile into.
  SetMapMode(recorder, MM_ANISOTROPIC);
  SetWindowOrg(recorder, 0, 0);
  SetWindowExt(recorder, kOleBitmapSide, kOleBitmapSide);
  BitBlt(recorder, 0, 0, kOleBitmapSide, kOleBitmapSide, memory, 0, 0, SRCCOPY);
  const HMETAFILE metafile = CloseMetaFile(recorder);
  ReleaseDC(window, screen);
  // The old bitmap goes back into the memory DC before the DC and the bitmap are deleted, because
  // GDI cannot delete a bitmap that is still selected into a DC.
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(bitmap);
  auto* picture = static_cast<METAFILEPICT*>(GlobalLock(block));
  if (!metafile || !picture) {
    if (picture) GlobalUnlock(block);
    if (metafile) DeleteMetaFile(metafile);
    GlobalFree(block);
    return 0;
  }
  POINT extent{kOleBitmapSide, kOleBitmapSide};
  // The 32-pixel extent is converted on the main window's DC, so the picture's HIMETRIC size
  // follows that screen's resolution.
  DeviceToHimetric(window, &extent);
  picture->mm = MM_ANISOTROPIC;
  picture->xExt = static_cast<std::int16_t>(std::abs(extent.x));
  picture->yExt = static_cast<std::int16_t>(std::abs(extent.y));
  picture->hMF = metafile;
  GlobalUnlock(block);
  return block;
}

BOOL SetNativeClipboard() {
  const HGLOBAL native = BuildNativeData(clipboardState().buffer);
  if (!native) return 0;
  SetClipboardData(oleFormats().native, native);
  return 1;
}

BOOL SetLinkClipboard(BOOL owner, LPCSTR documentName, LONG first, LONG last) {
  char item[32];
  // The item names the range as "first last" in decimal, for example "0 4999".
  std::snprintf(item, sizeof item, "%ld %ld", static_cast<long>(first), static_cast<long>(last));
  const HGLOBAL link = BuildLinkData(documentName, item);
  if (!link) return 0;
  SetClipboardData(owner ? oleFormats().ownerLink : oleFormats().objectLink, link);
  return 1;
}

BOOL SetMetafileClipboard() {
  const HGLOBAL picture = BuildMetafilePict();
  if (!picture) return 0;
  SetClipboardData(CF_METAFILEPICT, picture);
  return 1;
}

BOOL SetBitmapClipboard() {
  // A fresh copy of the bitmap is loaded for each call, because the clipboard takes ownership of
  // the handle it is given.
  SetClipboardData(CF_BITMAP, LoadBitmap(program().instance, kOleBitmapName));
  return 1;
}

}  // namespace wavedeck
