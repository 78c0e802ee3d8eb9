// Writing a buffer as a RIFF WAVE file. The file is built beside the target and moved over it
// only when complete, so a failed save leaves the old file as it was.
#include "platform/kernel/dospath.h"
#include "wavedeck/store/adpcm.h"
#include "wavedeck/store/bounce_block.h"
#include "wavedeck/store/byte_order.h"
#include "wavedeck/store/replacing_file.h"
#include "wavedeck/store/riff.h"
#include "wavedeck/store/store_internal.h"
#include "wavedeck/store/wave_store.h"

namespace wavedeck {

using namespace store;

void EncodeWaveFormat(const PCMWAVEFORMAT& format, BYTE* out) {
  writeLe16(out + 0, format.wf.wFormatTag);
  writeLe16(out + 2, format.wf.nChannels);
  writeLe32(out + 4, format.wf.nSamplesPerSec);
  writeLe32(out + 8, format.wf.nAvgBytesPerSec);
  writeLe16(out + 12, format.wf.nBlockAlign);
  writeLe16(out + 14, format.wBitsPerSample);
}

namespace {

// Details of the writer's failures (place 4), with the text each shows.
constexpr UINT kDetailCreate = 1;          // 2013
constexpr UINT kDetailFormat = 2;          // 2015
constexpr UINT kDetailBlock = 3;           // 2015: a full block (or a memory image) written short
constexpr UINT kDetailLastBlock = 4;       // 2015: the last part block written short
constexpr UINT kDetailSourceRead = 9;      // 2005: the buffer's file could not be read

// Reads of the buffer's file during a save are reported under the save's own place.
constexpr store::TransferDetails kSourceReadDetails{store::kPlaceFile, kDetailSourceRead, kDetailSourceRead,
                                                    kDetailSourceRead};

BOOL failSave(UINT detail, UINT textId) { return store::report(store::mainWindow(), store::kPlaceFile, detail, textId); }

// Copies the frames of a file-backed buffer in bounce-block steps.
BOOL writeFileFrames(HMMIO file, WaveBuffer& source, std::uint64_t bytes, const store::BounceBlock& bounce) {
  const DWORD block = bounce.size();
  std::uint64_t left = bytes;
  while (left > block) {
    if (!store::readFileBytes(source, bounce.data(), block, kSourceReadDetails)) return 0;
    if (!writeAll(file, bounce.data(), block)) return failSave(kDetailBlock, IDS_CANNOT_WRITE);
    left -= block;
  }
  if (left == 0) return 1;
  if (!store::readFileBytes(source, bounce.data(), left, kSourceReadDetails)) return 0;
  if (!writeAll(file, bounce.data(), left)) return failSave(kDetailLastBlock, IDS_CANNOT_WRITE);
  return 1;
}

// Writes the header and the `bytes` of frames of buffer `index`.
BOOL writeWave(HMMIO file, UINT index, std::uint64_t bytes, const store::BounceBlock& bounce) {
  MMCKINFO riff{};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  MMCKINFO fmt{};
  fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
  fmt.cksize = kPcmFormatBytes;
  BYTE formatBytes[kPcmFormatBytes];
  EncodeWaveFormat(WaveBufferFormat(index), formatBytes);
  if (mmioCreateChunk(file, &riff, MMIO_CREATERIFF) != 0 || mmioCreateChunk(file, &fmt, 0) != 0 ||
      !writeAll(file, formatBytes, kPcmFormatBytes) || mmioAscend(file, &fmt, 0) != 0) {
    return failSave(kDetailFormat, IDS_CANNOT_WRITE);
  }

  MMCKINFO data{};
  data.ckid = mmioFOURCC('d', 'a', 't', 'a');
  data.cksize = static_cast<DWORD>(bytes);
  if (mmioCreateChunk(file, &data, 0) != 0) return failSave(kDetailBlock, IDS_CANNOT_WRITE);
  OpenBuffer source(index);
  if (!source.opened()) return 0;
  WaveBuffer& buffer = *WaveBufferAt(index);
  if (buffer.storage == StorageKind::Memory) {
    if (!writeAll(file, buffer.base, bytes)) return failSave(kDetailBlock, IDS_CANNOT_WRITE);
  } else if (!writeFileFrames(file, buffer, bytes, bounce)) {
    return 0;
  }
  source.close();
  if (mmioAscend(file, &data, 0) != 0 || mmioAscend(file, &riff, 0) != 0) {
    return failSave(kDetailLastBlock, IDS_CANNOT_WRITE);
  }
  return 1;
}

}  // namespace

BOOL SaveWaveFile(LPCSTR path, UINT index, BOOL adpcm) {
  const WaveBuffer* record = WaveBufferAt(index);
  if (record == nullptr || path == nullptr) return 0;
  if (adpcm) return SaveAdpcmFile(path, index);
  // An in-place buffer is never edited: its own file already holds its frames.
  if (record->storage == StorageKind::InPlace && pxSameFile(record->path, path)) return 1;
  // A buffer in use elsewhere (sound playing from it) is not written, nor one too large for RIFF.
  const std::uint64_t bytes = FrameBytes(record->fmt, record->frames);
  if (record->isOpen || bytes > kMaxWaveBytes) {
    return failSave(kDetailCreate, IDS_CANNOT_CREATE_WAVE);
  }
  if (!DetachInPlaceReaders(path)) return 0;

  store::BounceBlock bounce(bytes);
  if (bounce.data() == nullptr) return failSave(store::kDetailNoBounceBlock, IDS_OUT_OF_MEMORY);
  ReplacingFile target(path);
  if (!target.opened()) return failSave(kDetailCreate, IDS_CANNOT_CREATE_WAVE);
  if (!writeWave(target.handle(), index, bytes, bounce)) return 0;
  if (!target.commit()) return failSave(kDetailCreate, IDS_CANNOT_CREATE_WAVE);
  return 1;
}

}  // namespace wavedeck
