// Multimedia file I/O (mmio*): files on the virtual drives and memory files, with RIFF chunk
// navigation. Offsets are signed 32-bit as in Windows. Unbuffered calls go straight to the
// file, so descending through a large file reads only the chunk headers; a buffer (ALLOCBUF or
// mmioSetBuffer) serves mmioGetInfo / mmioSetInfo / mmioAdvance for direct buffer access.
#pragma once

#include "platform/mmsystem/mmsystem.h"

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
  return static_cast<DWORD>(static_cast<BYTE>(a)) | static_cast<DWORD>(static_cast<BYTE>(b)) << 8 |
         static_cast<DWORD>(static_cast<BYTE>(c)) << 16 | static_cast<DWORD>(static_cast<BYTE>(d)) << 24;
}

constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');
constexpr FOURCC FOURCC_DOS = mmioFOURCC('D', 'O', 'S', ' ');
constexpr FOURCC FOURCC_MEM = mmioFOURCC('M', 'E', 'M', ' ');

// Open flags (the access and create bits are the same as OpenFile's).
constexpr DWORD MMIO_RWMODE = 0x00000003;
constexpr DWORD MMIO_READ = 0x00000000;
constexpr DWORD MMIO_WRITE = 0x00000001;
constexpr DWORD MMIO_READWRITE = 0x00000002;
constexpr DWORD MMIO_SHAREMODE = 0x00000070;
constexpr DWORD MMIO_PARSE = 0x00000100;
constexpr DWORD MMIO_DELETE = 0x00000200;
constexpr DWORD MMIO_CREATE = 0x00001000;
constexpr DWORD MMIO_EXIST = 0x00004000;
constexpr DWORD MMIO_ALLOCBUF = 0x00010000;
constexpr DWORD MMIO_GETTEMP = 0x00020000;
constexpr DWORD MMIO_DIRTY = 0x10000000;

// Other call flags.
constexpr UINT MMIO_FHOPEN = 0x0010;      // mmioClose: leave the DOS file open
constexpr UINT MMIO_EMPTYBUF = 0x0010;    // mmioFlush: empty the buffer too
constexpr UINT MMIO_TOUPPER = 0x0010;     // mmioStringToFOURCC
constexpr UINT MMIO_FINDCHUNK = 0x0010;
constexpr UINT MMIO_FINDRIFF = 0x0020;
constexpr UINT MMIO_FINDLIST = 0x0040;
constexpr UINT MMIO_CREATERIFF = 0x0020;
constexpr UINT MMIO_CREATELIST = 0x0040;

constexpr LONG MMIO_DEFAULTBUFFER = 8192;

// Errors.
constexpr UINT MMIOERR_BASE = 256;
constexpr UINT MMIOERR_FILENOTFOUND = MMIOERR_BASE + 1;
constexpr UINT MMIOERR_OUTOFMEMORY = MMIOERR_BASE + 2;
constexpr UINT MMIOERR_CANNOTOPEN = MMIOERR_BASE + 3;
constexpr UINT MMIOERR_CANNOTCLOSE = MMIOERR_BASE + 4;
constexpr UINT MMIOERR_CANNOTREAD = MMIOERR_BASE + 5;
constexpr UINT MMIOERR_CANNOTWRITE = MMIOERR_BASE + 6;
constexpr UINT MMIOERR_CANNOTSEEK = MMIOERR_BASE + 7;
constexpr UINT MMIOERR_CANNOTEXPAND = MMIOERR_BASE + 8;
constexpr UINT MMIOERR_CHUNKNOTFOUND = MMIOERR_BASE + 9;
constexpr UINT MMIOERR_UNBUFFERED = MMIOERR_BASE + 10;

constexpr int SEEK_SET_ORIGIN = 0;  // SEEK_SET
constexpr int SEEK_CUR_ORIGIN = 1;  // SEEK_CUR
constexpr int SEEK_END_ORIGIN = 2;  // SEEK_END

struct MMIOINFO {
  DWORD dwFlags = 0;
  FOURCC fccIOProc = 0;
  void* pIOProc = nullptr;
  UINT wErrorRet = 0;
  HTASK htask = 0;
  LONG cchBuffer = 0;
  char* pchBuffer = nullptr;
  char* pchNext = nullptr;
  char* pchEndRead = nullptr;
  char* pchEndWrite = nullptr;
  LONG lBufOffset = 0;
  LONG lDiskOffset = 0;
  DWORD adwInfo[3] = {};
  DWORD dwReserved1 = 0;
  DWORD dwReserved2 = 0;
  HMMIO hmmio = 0;
};

struct MMCKINFO {
  FOURCC ckid = 0;
  DWORD cksize = 0;
  FOURCC fccType = 0;
  DWORD dwDataOffset = 0;
  DWORD dwFlags = 0;
};

HMMIO mmioOpen(LPSTR fileName, MMIOINFO* info, DWORD flags);
UINT mmioClose(HMMIO handle, UINT flags);
LONG mmioRead(HMMIO handle, char* buffer, LONG bytes);
LONG mmioWrite(HMMIO handle, const char* data, LONG bytes);
LONG mmioSeek(HMMIO handle, LONG offset, int origin);
UINT mmioFlush(HMMIO handle, UINT flags);
UINT mmioGetInfo(HMMIO handle, MMIOINFO* info, UINT flags);
UINT mmioSetInfo(HMMIO handle, const MMIOINFO* info, UINT flags);
UINT mmioSetBuffer(HMMIO handle, LPSTR buffer, LONG bytes, UINT flags);
UINT mmioAdvance(HMMIO handle, MMIOINFO* info, UINT flags);
UINT mmioDescend(HMMIO handle, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags);
UINT mmioAscend(HMMIO handle, MMCKINFO* chunk, UINT flags);
UINT mmioCreateChunk(HMMIO handle, MMCKINFO* chunk, UINT flags);
FOURCC mmioStringToFOURCC(LPCSTR text, UINT flags);
