/*
 * Writes a wave buffer's frames as a RIFF WAVE image into a caller's block of memory, and reads
 * such an image back, both through a memory file opened by openMemoryFile. WriteWaveImage creates
 * the RIFF "WAVE" form, then the "fmt " chunk, then the "data" chunk. writeFrames fills the "data"
 * chunk, and ascending out of each chunk then fills in its size. ReadWaveImage opens the block
 * read-only and lets locateImage walk the same chunks, returning 0 or a detail code. ImageChunks
 * gives both paths the same chunk ids.
 */
#include "wavedeck/clipboard/wave_image.h"

#include "wavedeck/store/riff.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/store/work_block.h"

#include "platform/mmsystem/mmio.h"

#include <algorithm>

namespace wavedeck {

namespace {

// Size of the work block that file buffers are copied through. With an nBlockAlign of 4, one piece
// is 4096 frames, or 16384 bytes.
constexpr DWORD kWorkBlockBytes = 16384;
// For a memory file, adwInfo[0] is the amount by which the buffer may grow.
constexpr DWORD kExpansionStep = 4096;
constexpr LONG kFormatBytes = kPcmFormatBytes;

constexpr FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFmt = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');

// Returns null when mmioOpen fails, and each caller turns that into its own failure code.
HMMIO openMemoryFile(char* block, DWORD bytes, DWORD flags) {
  MMIOINFO info;
  info.fccIOProc = FOURCC_MEM;
  info.pchBuffer = block;
  info.cchBuffer = static_cast<LONG>(bytes);
  info.adwInfo[0] = kExpansionStep;
  return mmioOpen(nullptr, &info, flags);
}

// The chunks of an image, each with the id it is created or found by.
struct ImageChunks {
  MMCKINFO riff{.fccType = kWave};
  MMCKINFO fmt{.ckid = kFmt};
  MMCKINFO data{.ckid = kData};
};

// The buffer's frames into the memory file's "data" chunk.
bool writeFrames(HMMIO file, UINT buffer, char* work) {
  if (!OpenWaveBuffer(buffer)) return false;
  const WaveBuffer* record = WaveBufferAt(buffer);
  const DWORD frames = record->frames;
  const WORD align = record->fmt.wf.nBlockAlign;
  bool ok = true;
  if (record->storage == StorageKind::Memory) {
    const auto bytes = static_cast<LONG>(FrameBytes(record->fmt, frames));
    ok = mmioWrite(file, reinterpret_cast<const char*>(record->base), bytes) == bytes;
  } else {
    // The inner max keeps a zero align from dividing by zero. The outer max keeps a piece at one
    // frame even when one frame is larger than the block.
    const DWORD pieceFrames = std::max<DWORD>(1, kWorkBlockBytes / std::max<WORD>(align, 1));
    for (DWORD done = 0; ok && done < frames;) {
      // The last piece takes what is left: 10000 frames in pieces of 4096 give 4096, 4096 and
      // 1808.
      const DWORD k = std::min(pieceFrames, frames - done);
      const auto bytes = static_cast<LONG>(k * align);
      ok = ReadFrames(buffer, k, work) && mmioWrite(file, work, bytes) == bytes;
      done += k;
    }
  }
  // Reached on both storage paths once OpenWaveBuffer has succeeded, even when a write failed.
  CloseWaveBuffer(buffer);
  return ok;
}

// Walks the image's chunks as the file reader does: RIFF "WAVE", "fmt ", then "data" after it.
// 0, or the detail of the step that failed (see ReadWaveImage).
UINT locateImage(HMMIO file, DWORD size, WaveImage* out) {
  ImageChunks chunks;
  auto& [riff, fmt, data] = chunks;
  // Any nonzero detail from the chunk search is passed through unchanged.
  if (const UINT failed = FindWaveFormat(file, riff, fmt)) return failed;
  BYTE raw[kPcmFormatBytes];
  if (mmioRead(file, reinterpret_cast<char*>(raw), kFormatBytes) != kFormatBytes) return 5;
  out->format = DecodeWaveFormat(raw);
  if (out->format.wf.wFormatTag != WAVE_FORMAT_PCM) return 6;
  if (const UINT failed = FindWaveData(file, riff, fmt, data)) return failed;
  // After the descent into "data", the current position is the first sample byte.
  const LONG at = mmioSeek(file, 0, SEEK_CUR_ORIGIN);
  out->dataOffset = static_cast<DWORD>(std::max<LONG>(at, 0));
  // A chunk that claims more than the block holds is cut to the bytes present.
  const DWORD present = out->dataOffset <= size ? size - out->dataOffset : 0;
  out->dataBytes = std::min(data.cksize, present);
  return 0;
}

}  // namespace

ImageWriteFailure WriteWaveImage(UINT buffer, char* dest, DWORD destBytes, DWORD* imageBytes) {
  WorkBlock work(kWorkBlockBytes);
  if (!work.data()) return ImageWriteFailure::NoWorkBlock;
  const HMMIO file = openMemoryFile(dest, destBytes, MMIO_READWRITE);
  if (!file) return ImageWriteFailure::CannotOpen;
  BYTE format[kPcmFormatBytes];
  EncodeWaveFormat(WaveBufferFormat(buffer), format);
  ImageChunks chunks;
  auto& [riff, fmt, data] = chunks;
  bool ok = mmioCreateChunk(file, &riff, MMIO_CREATERIFF) == 0 && mmioCreateChunk(file, &fmt, 0) == 0 &&
            mmioWrite(file, reinterpret_cast<const char*>(format), kFormatBytes) == kFormatBytes;
  // "fmt " must be ascended before "data" is created, so that "data" follows it as a sibling
  // chunk.
  ok = ok && mmioAscend(file, &fmt, 0) == 0 && mmioCreateChunk(file, &data, 0) == 0 && writeFrames(file, buffer, work.chars());
  // Ascending writes each chunk's size, and for odd data the pad byte. "data" has to close before
  // the RIFF form that holds it.
  ok = ok && mmioAscend(file, &data, 0) == 0 && mmioAscend(file, &riff, 0) == 0;
  // The position is taken before mmioClose, and it is reported only when every step succeeded.
  const LONG end = mmioSeek(file, 0, SEEK_CUR_ORIGIN);
  mmioClose(file, 0);
  if (!ok) return ImageWriteFailure::CannotWrite;
  if (imageBytes) *imageBytes = static_cast<DWORD>(std::max<LONG>(end, 0));
  return ImageWriteFailure::None;
}

UINT ReadWaveImage(char* image, DWORD size, WaveImage* out) {
  const HMMIO file = openMemoryFile(image, size, MMIO_READ);
  // Same code 2 as the header documents for a memory file that cannot be opened.
  if (!file) return 2;
  const UINT detail = locateImage(file, size, out);
  mmioClose(file, 0);
  return detail;
}

}  // namespace wavedeck
