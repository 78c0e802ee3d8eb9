// RIFF chunk navigation: a chunk is a FOURCC id, a 32-bit little-endian size and its data,
// followed by a pad byte when the size is odd. "RIFF" and "LIST" chunks start their data with
// a form or list type; their dwDataOffset is that type's offset.
#include "platform/core/handles.h"
#include "platform/core/machine.h"
#include "platform/mmsystem/mmiofile.h"

#include <array>
#include <limits>

namespace {

// The largest offset a LONG holds. 64-bit sums are checked against it before being cast down.
constexpr std::int64_t kMaxOffset = std::numeric_limits<LONG>::max();

px::mm::MmioFile* file(HMMIO handle, std::string_view api) {
  return px::handles().get<px::mm::MmioFile>(handle, px::HandleType::Mmio, api);
}

// Little-endian, so bytes 10 00 00 00 (hex) give 16.
DWORD readLe32(const std::array<char, 4>& bytes) {
  return static_cast<DWORD>(static_cast<BYTE>(bytes[0])) | static_cast<DWORD>(static_cast<BYTE>(bytes[1])) << 8 |
         static_cast<DWORD>(static_cast<BYTE>(bytes[2])) << 16 | static_cast<DWORD>(static_cast<BYTE>(bytes[3])) << 24;
}

std::array<char, 4> le32(DWORD value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
          static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
}

// A short read at the end of the file returns false and leaves out unchanged.
bool readWord(px::mm::MmioFile& f, DWORD& out) {
  std::array<char, 4> bytes{};
  if (f.read(bytes.data(), 4) != 4) return false;
  out = readLe32(bytes);
  return true;
}

bool writeWord(px::mm::MmioFile& f, DWORD value) {
  const auto bytes = le32(value);
  return f.write(bytes.data(), 4) == 4;
}

bool hasType(FOURCC id) { return id == FOURCC_RIFF || id == FOURCC_LIST; }

// FINDCHUNK is tested first, so it wins when several flags are set. With no find flag, the first
// chunk found matches.
bool matches(const MMCKINFO& found, const MMCKINFO& wanted, UINT flags) {
  if (flags & MMIO_FINDCHUNK) return found.ckid == wanted.ckid;
  if (flags & MMIO_FINDRIFF) return found.ckid == FOURCC_RIFF && found.fccType == wanted.fccType;
  if (flags & MMIO_FINDLIST) return found.ckid == FOURCC_LIST && found.fccType == wanted.fccType;
  return true;
}

}  // namespace

// Scans from the current position, skipping each non-matching chunk's data and pad byte. On a
// match the file is left just after the header, or after the type word for RIFF and LIST, so
// reading continues in the chunk's data.
UINT mmioDescend(HMMIO handle, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags) {
  px::mm::MmioFile* f = file(handle, "mmioDescend");
  if (!f) return MMSYSERR_INVALHANDLE;
  if (!chunk) return MMSYSERR_INVALPARAM;
  // The parent's data runs from its dwDataOffset (its type included) for cksize bytes.
  const std::int64_t end = parent ? std::int64_t{parent->dwDataOffset} + parent->cksize : kMaxOffset;
  // The search keys are copied because chunk is overwritten only on a match.
  const MMCKINFO wanted = *chunk;
  for (;;) {
    const std::int64_t start = f->position();
    // A whole 8-byte header must fit inside the parent. For example, with a parent at data offset
    // 12 and size 100, the end is 112, so a header starting at 108 fails.
    if (start + 8 > end) return MMIOERR_CHUNKNOTFOUND;
    MMCKINFO found;
    if (!readWord(*f, found.ckid) || !readWord(*f, found.cksize)) return MMIOERR_CHUNKNOTFOUND;
    found.dwDataOffset = static_cast<DWORD>(start + 8);
    if (hasType(found.ckid) && !readWord(*f, found.fccType)) return MMIOERR_CHUNKNOTFOUND;
    if (matches(found, wanted, flags)) {
      *chunk = found;
      return 0;
    }
    // The next header follows the data and any pad byte. For example, data at 20 with size 7 gives
    // 28.
    const std::int64_t next = std::int64_t{found.dwDataOffset} + found.cksize + (found.cksize & 1);
    if (next > end || next > kMaxOffset || f->seek(static_cast<LONG>(next), SEEK_SET_ORIGIN) < 0)
      return MMIOERR_CHUNKNOTFOUND;
  }
}

UINT mmioAscend(HMMIO handle, MMCKINFO* chunk, UINT) {
  px::mm::MmioFile* f = file(handle, "mmioAscend");
  if (!f) return MMSYSERR_INVALHANDLE;
  if (!chunk) return MMSYSERR_INVALPARAM;
  // For example, a chunk created at 0 has data at 8. After 5 bytes are written the end is 13, so a
  // stored size of 0 is rewritten at offset 4 as 5, the position returns to 13 and a pad byte
  // follows, leaving 14. For RIFF and LIST the type word counts in the size.
  if (chunk->dwFlags & MMIO_DIRTY) {
    // A chunk written here: its size is what was written, fixed up in the header if needed.
    const LONG endOfData = f->seek(0, SEEK_CUR_ORIGIN);
    if (endOfData < 0) return MMIOERR_CANNOTSEEK;
    const std::int64_t written = std::int64_t{endOfData} - chunk->dwDataOffset;
    if (written < 0) return MMIOERR_CANNOTSEEK;
    if (static_cast<DWORD>(written) != chunk->cksize) {
      chunk->cksize = static_cast<DWORD>(written);
      // The size word sits in the 4 bytes just before the data offset.
      if (f->seek(static_cast<LONG>(chunk->dwDataOffset) - 4, SEEK_SET_ORIGIN) < 0) return MMIOERR_CANNOTSEEK;
      if (!writeWord(*f, chunk->cksize)) return MMIOERR_CANNOTWRITE;
    }
    if (f->seek(endOfData, SEEK_SET_ORIGIN) < 0) return MMIOERR_CANNOTSEEK;
    if (chunk->cksize & 1) {
      const char pad = 0;
      if (f->write(&pad, 1) != 1) return MMIOERR_CANNOTWRITE;
    }
    chunk->dwFlags &= ~MMIO_DIRTY;
    return 0;
  }
  // A chunk that was read is left by seeking past its data and pad byte. An odd size 7 at data
  // offset 20 gives 28.
  const std::int64_t next = std::int64_t{chunk->dwDataOffset} + chunk->cksize + (chunk->cksize & 1);
  if (next > kMaxOffset || f->seek(static_cast<LONG>(next), SEEK_SET_ORIGIN) < 0) return MMIOERR_CANNOTSEEK;
  return 0;
}

// Writes a header at the current position from the chunk's ckid and cksize, and mmioAscend later
// corrects a size that differs from what was written. CREATELIST is applied after CREATERIFF, so
// it wins when both are set. The type word is written only for these two, and dwFlags is replaced
// by MMIO_DIRTY alone.
UINT mmioCreateChunk(HMMIO handle, MMCKINFO* chunk, UINT flags) {
  px::mm::MmioFile* f = file(handle, "mmioCreateChunk");
  if (!f) return MMSYSERR_INVALHANDLE;
  if (!chunk) return MMSYSERR_INVALPARAM;
  const LONG start = f->seek(0, SEEK_CUR_ORIGIN);
  if (start < 0) return MMIOERR_CANNOTSEEK;
  if (flags & MMIO_CREATERIFF) chunk->ckid = FOURCC_RIFF;
  if (flags & MMIO_CREATELIST) chunk->ckid = FOURCC_LIST;
  const bool typed = (flags & (MMIO_CREATERIFF | MMIO_CREATELIST)) != 0;
  chunk->dwDataOffset = static_cast<DWORD>(start) + 8;
  if (!writeWord(*f, chunk->ckid) || !writeWord(*f, chunk->cksize)) return MMIOERR_CANNOTWRITE;
  if (typed && !writeWord(*f, chunk->fccType)) return MMIOERR_CANNOTWRITE;
  chunk->dwFlags = MMIO_DIRTY;
  return 0;
}
