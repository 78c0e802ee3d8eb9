// Memory metafiles in the Windows metafile format: a metafile DC records the calls made on
// it, CloseMetaFile hands the bytes over in a global memory block (the HMETAFILE), and
// PlayMetaFile plays them on any DC.
//
// Recorded: SetMapMode, SetWindowOrg, SetWindowExt, SetViewportOrg, SetViewportExt and blits
// (BitBlt/StretchBlt, kept with the source's pixels as a 24-bit DIB, META_STRETCHDIB).
#pragma once

#include "platform/gdi/gdi_types.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The clipboard's picture block (CF_METAFILEPICT), 8 bytes as in Win16.
struct METAFILEPICT {
  std::int16_t mm;
  std::int16_t xExt;
  std::int16_t yExt;
  HMETAFILE hMF;
};
static_assert(sizeof(METAFILEPICT) == 8);

HDC CreateMetaFile(LPCSTR fileName);
HMETAFILE CloseMetaFile(HDC hdc);
BOOL PlayMetaFile(HDC hdc, HMETAFILE metafile);
BOOL DeleteMetaFile(HMETAFILE metafile);
// In Win16 the handle is the block of bits itself.
HGLOBAL GetMetaFileBits(HMETAFILE metafile);
HMETAFILE SetMetaFileBits(HGLOBAL bits);

namespace px::gdi {

// Record functions of the Windows metafile format.
enum class MetaRecord : WORD {
  Eof = 0x0000,
  SetMapMode = 0x0103,
  SetWindowOrg = 0x020B,
  SetWindowExt = 0x020C,
  SetViewportOrg = 0x020D,
  SetViewportExt = 0x020E,
  StretchDib = 0x0F43,
};

bool isMetafileDc(HDC hdc);
// Called by the attribute and blit calls on a metafile DC.
void recordWords(HDC hdc, MetaRecord function, std::initializer_list<std::int16_t> params);
BOOL recordStretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                      int srcHeight, DWORD rop);

// Plays metafile bytes; false when they are malformed (nothing past the end is read).
bool playMetafileBytes(HDC hdc, std::span<const std::uint8_t> bytes);

}  // namespace px::gdi
