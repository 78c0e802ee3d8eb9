// mmioOpen/Close/Read/Write/Seek and the buffer calls.
#include "platform/core/machine.h"
#include "platform/kernel/files.h"
#include "platform/mmsystem/mmiofile.h"

#include <cctype>
#include <cstring>

namespace {

// Looks the handle up as an mmio object under the given API name. A null result means the handle
// is not an open mmio file.
px::mm::MmioFile* file(HMMIO handle, std::string_view api) {
  return px::handles().get<px::mm::MmioFile>(handle, px::HandleType::Mmio, api);
}

// Stores the error in the caller's MMIOINFO when one is given and returns 0, the null HMMIO that
// every failed open returns.
HMMIO fail(MMIOINFO* info, UINT error) {
  if (info) info->wErrorRet = error;
  return 0;
}

// Keeps only the bits OpenFile takes (access, sharing, create, delete, exist), so ALLOCBUF and the
// other mmio-only bits never reach it.
UINT openFileFlags(DWORD flags) {
  return static_cast<UINT>(flags & (MMIO_RWMODE | MMIO_SHAREMODE | MMIO_CREATE | MMIO_DELETE | MMIO_EXIST));
}

// Wraps the store in an MmioFile, sets up its buffer and registers it. ALLOCBUF gets an own buffer
// of cchBuffer bytes, or 8192 bytes when cchBuffer is not positive. Otherwise a positive cchBuffer
// installs the caller's pchBuffer, except for memory files, whose pchBuffer is the file's block
// itself. On any failure the object and its store are destroyed.
HMMIO adopt(std::unique_ptr<px::mm::MmioStore> store, MMIOINFO* info, DWORD flags, FOURCC ioProc) {
  auto object = std::make_unique<px::mm::MmioFile>(std::move(store), flags & ~MMIO_ALLOCBUF, ioProc);
  if (flags & MMIO_ALLOCBUF) {
    const LONG size = info && info->cchBuffer > 0 ? info->cchBuffer : MMIO_DEFAULTBUFFER;
    if (object->setBuffer(nullptr, size) != 0) return fail(info, MMIOERR_OUTOFMEMORY);
  } else if (info && info->cchBuffer > 0 && ioProc != FOURCC_MEM) {
    if (object->setBuffer(info->pchBuffer, info->cchBuffer) != 0) return fail(info, MMIOERR_OUTOFMEMORY);
  }
  const HMMIO handle = px::handles().allocate(px::HandleType::Mmio, std::move(object));
  if (handle == 0) return fail(info, MMIOERR_OUTOFMEMORY);
  if (info) {
    info->wErrorRet = 0;
    info->hmmio = handle;
  }
  return handle;
}

}  // namespace

HMMIO mmioOpen(LPSTR fileName, MMIOINFO* info, DWORD flags) {
  // With no info or no fccIOProc, a DOS file is assumed.
  const FOURCC ioProc = info && info->fccIOProc ? info->fccIOProc : FOURCC_DOS;
  if (ioProc == FOURCC_MEM) {
    // A memory file needs the info for its block, size and grow step (adwInfo[0]). A null
    // pchBuffer gives the store a zeroed block of its own.
    if (!info || info->cchBuffer < 0) return fail(info, MMIOERR_OUTOFMEMORY);
    if (flags & (MMIO_DELETE | MMIO_EXIST)) return fail(info, MMIOERR_CANNOTOPEN);
    auto store = px::mm::makeMemoryStore(info->pchBuffer, info->cchBuffer, info->adwInfo[0]);
    // ALLOCBUF is dropped because a memory file gets no separate I/O buffer.
    return adopt(std::move(store), info, flags & ~MMIO_ALLOCBUF, ioProc);
  }
  // Only the DOS and MEM procedures are handled, and a DOS open needs a name.
  if (ioProc != FOURCC_DOS || !fileName) return fail(info, MMIOERR_CANNOTOPEN);

  OFSTRUCT of;
  // Delete and exist requests only call OpenFile and return 1 on success, without creating an
  // MmioFile.
  if (flags & (MMIO_DELETE | MMIO_EXIST)) {
    const HFILE result = OpenFile(fileName, &of, openFileFlags(flags));
    if (result == HFILE_ERROR) return fail(info, MMIOERR_FILENOTFOUND);
    if (info) info->wErrorRet = 0;
    return 1;  // TRUE: the file was deleted / exists
  }
  const HFILE handle = OpenFile(fileName, &of, openFileFlags(flags));
  if (handle == HFILE_ERROR) {
    // OpenFile error codes 2 and 3 count as a missing file, but with MMIO_CREATE they are reported
    // as cannot-open instead.
    const bool missing = of.nErrCode == 2 || of.nErrCode == 3;
    return fail(info, missing && !(flags & MMIO_CREATE) ? MMIOERR_FILENOTFOUND : MMIOERR_CANNOTOPEN);
  }
  return adopt(px::mm::makeFileStore(handle), info, flags, ioProc);
}

// The handle is released even when closing fails, so it is invalid afterwards in every case.
UINT mmioClose(HMMIO handle, UINT) {
  px::mm::MmioFile* f = file(handle, "mmioClose");
  if (!f) return MMSYSERR_INVALHANDLE;
  const UINT result = f->close();
  px::handles().release(handle, px::HandleType::Mmio);
  return result;
}

LONG mmioRead(HMMIO handle, char* buffer, LONG bytes) {
  px::mm::MmioFile* f = file(handle, "mmioRead");
  return f ? f->read(buffer, bytes) : -1;
}

LONG mmioWrite(HMMIO handle, const char* data, LONG bytes) {
  px::mm::MmioFile* f = file(handle, "mmioWrite");
  return f ? f->write(data, bytes) : -1;
}

LONG mmioSeek(HMMIO handle, LONG offset, int origin) {
  px::mm::MmioFile* f = file(handle, "mmioSeek");
  return f ? f->seek(offset, origin) : -1;
}

UINT mmioFlush(HMMIO handle, UINT) {
  px::mm::MmioFile* f = file(handle, "mmioFlush");
  return f ? f->flush() : MMSYSERR_INVALHANDLE;
}

// MmioFile does not know its own handle, so hmmio is filled in here.
UINT mmioGetInfo(HMMIO handle, MMIOINFO* info, UINT) {
  px::mm::MmioFile* f = file(handle, "mmioGetInfo");
  if (!f) return MMSYSERR_INVALHANDLE;
  if (!info) return MMSYSERR_INVALPARAM;
  f->fillInfo(*info);
  info->hmmio = handle;
  return 0;
}

UINT mmioSetInfo(HMMIO handle, const MMIOINFO* info, UINT) {
  px::mm::MmioFile* f = file(handle, "mmioSetInfo");
  if (!f) return MMSYSERR_INVALHANDLE;
  if (!info) return MMSYSERR_INVALPARAM;
  f->takeInfo(*info);
  return 0;
}

UINT mmioSetBuffer(HMMIO handle, LPSTR buffer, LONG bytes, UINT) {
  px::mm::MmioFile* f = file(handle, "mmioSetBuffer");
  return f ? f->setBuffer(buffer, bytes) : MMSYSERR_INVALHANDLE;
}

// The caller's pchNext and dirty flag are taken first, so they decide what advance writes out. The
// info is then refilled with the new buffer pointers.
UINT mmioAdvance(HMMIO handle, MMIOINFO* info, UINT flags) {
  px::mm::MmioFile* f = file(handle, "mmioAdvance");
  if (!f) return MMSYSERR_INVALHANDLE;
  if (info) f->takeInfo(*info);
  const UINT result = f->advance((flags & MMIO_WRITE) != 0);
  if (info) {
    f->fillInfo(*info);
    info->hmmio = handle;
  }
  return result;
}

// Missing characters stay as spaces, so "WAV" gives 'W','A','V',' '. Characters past the fourth
// are ignored.
FOURCC mmioStringToFOURCC(LPCSTR text, UINT flags) {
  char c[4] = {' ', ' ', ' ', ' '};
  for (int i = 0; text && i < 4 && text[i] != '\0'; ++i) {
    const auto ch = static_cast<unsigned char>(text[i]);
    c[i] = static_cast<char>((flags & MMIO_TOUPPER) ? std::toupper(ch) : ch);
  }
  return mmioFOURCC(c[0], c[1], c[2], c[3]);
}
