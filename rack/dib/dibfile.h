// Skin bitmap files: BMP files (or bare DIBs) read into a packed DIB, one moveable global block
// holding a 40-byte info header, the colour table as RGBQUAD entries and the bits; 12-byte
// core headers are converted on reading. A packed DIB becomes a bitmap for the screen.
//
// Skin files are outside input: a file is refused (0) unless its bit count is 1, 4, 8 or 24,
// its planes 1, its compression none, its width and height 1 to 16384, its colour count at
// most 256 (and at most 2^bits for palette formats) and the whole DIB at most 64 MiB. A file
// merely shorter than its header promises still gives a DIB whose missing bits are zero.
#pragma once

#include "platform/core/types.h"
#include "platform/gdi/gdi_types.h"
#include "rack/dib/dibsource.h"

#include <cstdint>

namespace rack {

inline constexpr long kReadPiece_bytes = 32768;
inline constexpr int kMaxDibSide_px = 16384;
inline constexpr std::uint64_t kMaxDibBytes = 64ull * 1024 * 1024;
inline constexpr WORD kBitmapFileType = 0x4D42;  // "BM"

struct BitmapFileHeader {
  WORD bfType = 0;
  DWORD bfSize = 0;
  WORD bfReserved1 = 0;
  WORD bfReserved2 = 0;
  DWORD bfOffBits = 0;
};

// Stores the current position in *offset, then reads the 2-byte type and the other 12 bytes
// of the file header.
void ReadBitMapFileHeaderandConvertToDwordAlign(DibSource& source, BitmapFileHeader* header, DWORD* offset);

// File header, info or core header and colour table: a new block with the header and table
// (no bits), the source left at the bits; 0 on failure.
HGLOBAL ReadDibBitmapInfo(DibSource& source);

// The whole packed DIB from a source; 0 on failure.
HGLOBAL ReadPackedDib(DibSource& source);
// The packed DIB of a file; 0 when it is missing or refused. The file is closed on every path.
HGLOBAL OpenDIB(LPCSTR file);

// Copies the header of a packed DIB, with biSizeImage and biClrUsed completed when 0 (not for
// a core header); 0 when `dib` is 0, else 1.
BOOL DibInfo(HGLOBAL dib, BITMAPINFOHEADER* header);
// For a pointer to an info or core header (a core header has the size field 12).
WORD DibNumColors(const void* header);
WORD PaletteSize(const void* header);

// A device-dependent bitmap for the screen; 0 when `dib` is 0, cannot be locked or holds fewer
// bits than its rows need. The block is not freed.
HBITMAP BitmapFromDib(HGLOBAL dib, HPALETTE palette);

// Reads `count` bytes in pieces of at most 32768; `count`, or 0 when a piece came up short.
DWORD lread(DibSource& source, void* buffer, DWORD count);

}  // namespace rack
