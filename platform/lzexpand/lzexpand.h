// The LZ expansion library (LZEXPAND) on the platform's file calls: SZDD files open as LZ
// handles that read expanded bytes; any other file passes through as its own HFILE.
//
// LZ handles are 0x400 + slot (16 slots), above every DOS file handle, so a call can tell an
// LZ handle from a plain HFILE. Failure points: lz.read (every read of compressed or copied
// data fails: LZERROR_READ) and lz.write (every write of a copy fails: LZERROR_WRITE).
#pragma once

#include "platform/core/types.h"
#include "platform/kernel/files.h"
#include "platform/lzexpand/lzerror.h"

constexpr HFILE LZ_FIRST_HANDLE = 0x400;
constexpr int LZ_MAX_HANDLES = 16;

// Set-up and tear-down around CopyLZFile; LZStart gives 1.
int LZStart();
void LZDone();

// Opens `name` with OpenFile. For reading, the file goes through LZInit; other styles
// (OF_CREATE, OF_WRITE, OF_DELETE, OF_EXIST...) give OpenFile's handle. LZERROR_BADINHANDLE
// when the file can't be opened. No second try with an "_"-ended name.
HFILE LZOpenFile(LPCSTR name, OFSTRUCT* info, WORD style);
// An LZ handle for an SZDD file, `source` itself for any other file, or a negative LZERROR_*
// (the source is then left open).
HFILE LZInit(HFILE source);
// Expanded bytes; a negative LZERROR_* on failure.
int LZRead(HFILE file, void* buffer, int bytes);
// Moves in the expanded data (0 from the start, 1 from the current position, 2 from the
// end, which is the header's stated length); the new position, or LZERROR_BADVALUE outside
// the data. Nothing is read until the next LZRead, which expands up to the position (a
// stream that ends earlier reads nothing there).
LONG LZSeek(HFILE file, LONG offset, int origin);
// Closes an LZ handle and its file, or a plain HFILE.
void LZClose(HFILE file);

// Copies `source` to `dest` from their starts, expanding an SZDD source; bytes written or a
// negative LZERROR_*. Never writes past the stated expanded length.
LONG CopyLZFile(HFILE source, HFILE dest);
LONG LZCopy(HFILE source, HFILE dest);

// The original name of a compressed file (the "_" replaced by the stored last character);
// other names are copied unchanged. 1, or LZERROR_BADINHANDLE when the file can't be read.
int GetExpandedName(LPCSTR source, LPSTR buffer);
