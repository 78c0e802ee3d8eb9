// Microsoft ADPCM wave files: loading decodes a file block by block into a new 8-bit PCM
// buffer; saving encodes a buffer block by block into a temporary file that replaces the
// target once complete. Working memory is a few blocks, whatever the length of the sound.
#include "platform/common/common.h"
#include "platform/kernel/memory.h"
#include "wavedeck/program.h"
#include "wavedeck/store/adpcm.h"
#include "wavedeck/store/byte_order.h"
#include "wavedeck/store/replacing_file.h"
#include "wavedeck/store/riff.h"
#include "wavedeck/store/store_internal.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/store/work_block.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace wavedeck {

namespace adpcm_files {
namespace {

constexpr UINT kPlaceLoad = 4;
constexpr UINT kPlaceSave = 8;

// How a load or save ended: done, refused with a message of this file (detail and text), or
// refused by the store, which has shown its own message.
struct Outcome {
  bool done = false;
  UINT detail = 0;
  UINT text = 0;
};

constexpr Outcome kDone{true, 0, 0};
constexpr Outcome kShownByStore{false, 0, 0};
constexpr Outcome failure(UINT detail, UINT text) { return {false, detail, text}; }

// Loading failures.
constexpr Outcome kOpenFailed = failure(2, IDS_FAILED_TO_OPEN);
constexpr Outcome kNoWaveForm = failure(3, IDS_NOT_WAVE_FILE);
constexpr Outcome kNoFormat = failure(4, IDS_WAVE_CORRUPTED);
constexpr Outcome kShortFormat = failure(5, IDS_FAILED_TO_READ);
constexpr Outcome kUnsupported = failure(6, IDS_NOT_SUPPORTED_ADPCM);
constexpr Outcome kNoFact = failure(7, IDS_WAVE_CORRUPTED);
constexpr Outcome kShortFact = failure(8, IDS_FAILED_TO_READ);
constexpr Outcome kNoData = failure(9, IDS_NO_DATA_CHUNK);
constexpr Outcome kNoInputArea = failure(10, IDS_OUT_OF_MEMORY);
constexpr Outcome kNoOutputArea = failure(11, IDS_OUT_OF_MEMORY);
constexpr Outcome kShortBlock = failure(12, IDS_FAILED_TO_READ);
constexpr Outcome kNoRate = failure(13, IDS_WAVE_CORRUPTED);
constexpr Outcome kFactBeyondData = failure(14, IDS_WAVE_CORRUPTED);
constexpr Outcome kNoFormatMemory = failure(99, IDS_OUT_OF_MEMORY);

// Saving failures.
constexpr Outcome kNoRecordArea = failure(0, IDS_OUT_OF_MEMORY);
constexpr Outcome kNotSampleFormat = failure(1, IDS_FORMAT_NOT_SUPPORTED);
constexpr Outcome kNoPcmArea = failure(2, IDS_OUT_OF_MEMORY);
constexpr Outcome kNoEncodedArea = failure(3, IDS_OUT_OF_MEMORY);
constexpr Outcome kCannotCreate = failure(4, IDS_CANNOT_CREATE_WAVE);
constexpr Outcome kHeaderWriteFailed = failure(5, IDS_CANNOT_WRITE);
constexpr Outcome kDataWriteFailed = failure(6, IDS_CANNOT_WRITE);
constexpr Outcome kSourceReadFailed = failure(7, IDS_FAILED_TO_READ);

// Shows the box of a failure of this file (area 6031) and answers 0.
int report(UINT place, const Outcome& outcome) {
  if (outcome.text != 0) {
    ShowMessageById(program().instance, program().mainWindow, IDS_APP_NAME, AREA_STORE_FILES, place, outcome.detail,
                    outcome.text, 0, 0, BOX_ERROR);
  }
  return 0;
}

// A new buffer, freed again unless kept.
class NewBuffer {
 public:
  explicit NewBuffer(UINT index) : index_(index) {}
  ~NewBuffer() {
    if (index_ != 0) FreeWaveBuffer(index_);
  }
  NewBuffer(const NewBuffer&) = delete;
  NewBuffer& operator=(const NewBuffer&) = delete;
  UINT keep() {
    const UINT kept = index_;
    index_ = 0;
    return kept;
  }

 private:
  UINT index_;
};

bool readAll(HMMIO file, BYTE* into, DWORD bytes) {
  return bytes <= 0x7FFFFFFF && mmioRead(file, reinterpret_cast<char*>(into), static_cast<LONG>(bytes)) ==
                                    static_cast<LONG>(bytes);
}

using store::writeAll;

// --- Loading ---

// The PCM format a file decodes to: its channels and rate, 8 bits.
PCMWAVEFORMAT decodedFormat(const AdpcmWaveFormat& adpcm) {
  PCMWAVEFORMAT pcm;
  pcm.wf.wFormatTag = WAVE_FORMAT_PCM;
  pcm.wf.nChannels = adpcm.wf.nChannels;
  pcm.wf.nSamplesPerSec = adpcm.wf.nSamplesPerSec;
  pcm.wf.nBlockAlign = adpcm.wf.nChannels;
  pcm.wf.nAvgBytesPerSec = adpcm.wf.nSamplesPerSec * pcm.wf.nBlockAlign;
  pcm.wBitsPerSample = 8;
  return pcm;
}

// Where an ADPCM file's parts are: its record, its frame count and its data chunk.
struct AdpcmFileParts {
  AdpcmWaveFormat format;
  DWORD frames = 0;
  MMCKINFO data{};
};

// Reads the whole "fmt " chunk (the file positioned at its start) and judges its record.
Outcome readFormat(HMMIO file, const MMCKINFO& fmt, AdpcmWaveFormat& format) {
  WorkBlock chunk(fmt.cksize);
  if (chunk.data() == nullptr) return kNoFormatMemory;
  if (!readAll(file, chunk.data(), fmt.cksize)) return kShortFormat;
  format = DecodeAdpcmFormat(chunk.data(), fmt.cksize);
  // A block that cannot hold its own two header frames is not decoded either.
  if (fmt.cksize < kAdpcmFormatBytes || format.wf.nBlockAlign == 0 || !IsStandardAdpcm(format) ||
      format.wSamplesPerBlock < 2) {
    return kUnsupported;
  }
  // No time can be reckoned with a rate of 0 (and a PCM file of 0 Hz is refused the same way).
  if (format.wf.nSamplesPerSec == 0) return kNoRate;
  return kDone;
}

// Walks the chunks: RIFF "WAVE", "fmt ", then "fact" after it, then "data" after that.
Outcome locateParts(HMMIO file, AdpcmFileParts& parts) {
  MMCKINFO riff{};
  MMCKINFO fmt{};
  switch (FindWaveFormat(file, riff, fmt)) {
    case 0: break;
    case kNoWaveForm.detail: return kNoWaveForm;
    default: return kNoFormat;
  }
  if (const Outcome read = readFormat(file, fmt, parts.format); !read.done) return read;

  MMCKINFO fact{};
  fact.ckid = mmioFOURCC('f', 'a', 'c', 't');
  if (mmioAscend(file, &fmt, 0) != 0 || mmioDescend(file, &fact, &riff, MMIO_FINDCHUNK) != 0) return kNoFact;
  BYTE count[4];
  if (fact.cksize < sizeof count || !readAll(file, count, sizeof count)) return kShortFact;
  parts.frames = store::readLe32(count);

  parts.data.ckid = mmioFOURCC('d', 'a', 't', 'a');
  if (mmioAscend(file, &fact, 0) != 0 || mmioDescend(file, &parts.data, &riff, MMIO_FINDCHUNK) != 0) return kNoData;
  return kDone;
}

// The most frames the data chunk's blocks can give, counting only the bytes the file holds:
// samples per block for every block begun.
std::uint64_t framesTheDataHolds(HMMIO file, const AdpcmFileParts& parts) {
  const LONG fileBytes = mmioSeek(file, 0, SEEK_END_ORIGIN);
  const std::int64_t present = std::min<std::int64_t>(parts.data.cksize, std::int64_t{fileBytes} - parts.data.dwDataOffset);
  const std::uint64_t bytes = present > 0 ? static_cast<std::uint64_t>(present) : 0;
  const DWORD blockAlign = parts.format.wf.nBlockAlign;
  return (bytes + blockAlign - 1) / blockAlign * parts.format.wSamplesPerBlock;
}

// Appends frames of silence until the buffer holds `frames`; `area` holds `areaFrames`.
bool appendSilence(UINT index, DWORD appended, DWORD frames, BYTE* area, DWORD areaFrames, unsigned channels) {
  std::memset(area, 128, std::size_t{areaFrames} * channels);
  while (appended < frames) {
    const DWORD n = std::min(areaFrames, frames - appended);
    if (!AppendFrames(index, n, area)) return false;
    appended += n;
  }
  return true;
}

// Blocks are read, decoded and appended up to this many file bytes at a time.
constexpr DWORD kReadBytes = 65536;

// Blocks a read takes: up to kReadBytes of them, as long as their input and output areas stay
// within a quarter of the free heap (a buffer that just fitted in memory leaves only its 50 KB
// of headroom); at least one.
DWORD blocksPerRead(const AdpcmWaveFormat& format) {
  const DWORD areaBytes = format.wf.nBlockAlign + DWORD{format.wSamplesPerBlock} * format.wf.nChannels;
  const DWORD byHeap = GlobalCompact(0) / 4 / areaBytes;
  return std::max<DWORD>(1, std::min<DWORD>(kReadBytes / format.wf.nBlockAlign, byHeap));
}

// Decodes the blocks of `bytes` of input one by one (a block with a predictor outside the pairs
// gives nothing, the others their frames). The frames written to `out`.
DWORD decodeEachBlock(const AdpcmWaveFormat& format, const BYTE* input, DWORD bytes, BYTE* out) {
  const PCMWAVEFORMAT pcm = decodedFormat(format);
  const DWORD blockAlign = format.wf.nBlockAlign;
  DWORD written = 0;
  for (DWORD at = 0; at < bytes; at += blockAlign) {
    written += DecodeAdpcmBlocks(format, input + at, pcm, out + written, std::min(blockAlign, bytes - at));
  }
  return written / format.wf.nChannels;
}

// Decodes the data chunk (the file positioned at its start) into buffer `index` up to the
// buffer's frame count; frames the data does not give are silence.
Outcome decodeData(HMMIO file, const AdpcmFileParts& parts, UINT index) {
  const AdpcmWaveFormat& format = parts.format;
  const unsigned channels = format.wf.nChannels;
  const DWORD blockAlign = format.wf.nBlockAlign;
  const DWORD blocks = blocksPerRead(format);
  const DWORD areaFrames = blocks * format.wSamplesPerBlock;
  WorkBlock input(blocks * blockAlign);
  if (input.data() == nullptr) return kNoInputArea;
  WorkBlock output(areaFrames * channels);
  if (output.data() == nullptr) return kNoOutputArea;
  OpenBuffer buffer(index);
  if (!buffer.opened()) return kShownByStore;

  DWORD left = parts.data.cksize;
  DWORD appended = 0;
  while (left > 0 && appended < parts.frames) {
    const DWORD bytes = std::min(blocks * blockAlign, left);
    if (!readAll(file, input.data(), bytes)) return kShortBlock;
    left -= bytes;
    const DWORD n = std::min(decodeEachBlock(format, input.data(), bytes, output.data()), parts.frames - appended);
    if (n > 0 && !AppendFrames(index, n, output.data())) return kShownByStore;
    appended += n;
  }
  if (!appendSilence(index, appended, parts.frames, output.data(), areaFrames, channels)) return kShownByStore;
  return kDone;
}

Outcome loadFile(const std::string& path, UINT& index) {
  store::MmioFile file(path, MMIO_READ);
  if (file.handle() == 0) return kOpenFailed;
  AdpcmFileParts parts;
  if (const Outcome located = locateParts(file.handle(), parts); !located.done) return located;
  // Frames the data does not give are silence, but a count that no buffer can hold and the data
  // cannot give is the file's fault, not a matter of disk space.
  if (FrameBytes(decodedFormat(parts.format), parts.frames) > kMaxWaveBytes &&
      parts.frames > framesTheDataHolds(file.handle(), parts)) {
    return kFactBeyondData;
  }
  if (parts.frames > 0 && mmioSeek(file.handle(), static_cast<LONG>(parts.data.dwDataOffset), SEEK_SET_ORIGIN) < 0) {
    return kShortBlock;
  }
  const UINT created = CreateWaveBuffer(decodedFormat(parts.format), parts.frames, FALSE);
  if (created == 0) return kShownByStore;
  NewBuffer buffer(created);
  if (parts.frames > 0) {
    if (const Outcome decoded = decodeData(file.handle(), parts, created); !decoded.done) return decoded;
  }
  index = buffer.keep();
  return kDone;
}

// --- Saving ---

bool createChunk(HMMIO file, MMCKINFO& chunk, FOURCC id, const BYTE* body, DWORD bytes) {
  chunk.ckid = id;
  chunk.cksize = bytes;
  return mmioCreateChunk(file, &chunk, 0) == 0 && writeAll(file, body, bytes) && mmioAscend(file, &chunk, 0) == 0;
}

// Writes the RIFF form with its "fmt " and "fact" chunks; the file is then inside the form.
Outcome writeHeaders(HMMIO file, MMCKINFO& riff, const BYTE* record, DWORD frames) {
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  BYTE count[4];
  store::writeLe32(count, frames);
  MMCKINFO fmt{};
  MMCKINFO fact{};
  if (mmioCreateChunk(file, &riff, MMIO_CREATERIFF) != 0 ||
      !createChunk(file, fmt, mmioFOURCC('f', 'm', 't', ' '), record, kAdpcmFormatBytes) ||
      !createChunk(file, fact, mmioFOURCC('f', 'a', 'c', 't'), count, sizeof count)) {
    return kHeaderWriteFailed;
  }
  return kDone;
}

// Blocks read, encoded and written at a time (the encoder works on several side by side).
constexpr DWORD kSaveBlocks = 16;

// Reads, encodes and writes the buffer's frames, kSaveBlocks blocks at a time.
Outcome writeData(HMMIO file, UINT index, const PCMWAVEFORMAT& pcm, const AdpcmWaveFormat& format,
                  BYTE* pcmFrames, BYTE* encoded) {
  MMCKINFO data{};
  data.ckid = mmioFOURCC('d', 'a', 't', 'a');
  if (mmioCreateChunk(file, &data, 0) != 0) return kDataWriteFailed;
  {
    // A buffer in use elsewhere (sound playing from it) cannot be read here.
    if (WaveBufferAt(index)->isOpen) return kSourceReadFailed;
    OpenBuffer source(index);
    if (!source.opened()) return kShownByStore;
    DWORD left = WaveBufferFrames(index);
    while (left > 0) {
      const DWORD n = std::min<DWORD>(kSaveBlocks * format.wSamplesPerBlock, left);
      if (!ReadFrames(index, n, pcmFrames)) return kShownByStore;
      const DWORD bytes = EncodeAdpcm(pcm, pcmFrames, format, encoded, n * pcm.wf.nBlockAlign);
      if (!writeAll(file, encoded, bytes)) return kDataWriteFailed;
      left -= n;
    }
  }
  if (mmioAscend(file, &data, 0) != 0) return kDataWriteFailed;
  return kDone;
}

Outcome saveFile(LPCSTR path, UINT index) {
  const PCMWAVEFORMAT pcm = WaveBufferFormat(index);
  WorkBlock record(kAdpcmFormatBytes);
  if (record.data() == nullptr) return kNoRecordArea;
  AdpcmWaveFormat format;
  if (!ConvertWaveHeader(pcm, format) || !IsSampleFormat(pcm)) return kNotSampleFormat;
  EncodeAdpcmFormat(format, record.data());
  WorkBlock pcmFrames(kSaveBlocks * format.wSamplesPerBlock * pcm.wf.nBlockAlign);
  if (pcmFrames.data() == nullptr) return kNoPcmArea;
  WorkBlock encoded(kSaveBlocks * format.wf.nBlockAlign);
  if (encoded.data() == nullptr) return kNoEncodedArea;

  if (!DetachInPlaceReaders(path)) return kShownByStore;
  ReplacingFile target(path);
  if (!target.opened()) return kCannotCreate;
  MMCKINFO riff{};
  if (const Outcome headers = writeHeaders(target.handle(), riff, record.data(), WaveBufferFrames(index));
      !headers.done) {
    return headers;
  }
  if (const Outcome written = writeData(target.handle(), index, pcm, format, pcmFrames.data(), encoded.data());
      !written.done) {
    return written;
  }
  if (mmioAscend(target.handle(), &riff, 0) != 0) return kDataWriteFailed;
  if (!target.commit()) return kCannotCreate;
  return kDone;
}

}  // namespace
}  // namespace adpcm_files

UINT LoadAdpcmFile(LPCSTR path) {
  using namespace adpcm_files;
  if (path == nullptr) return report(kPlaceLoad, kOpenFailed);
  UINT index = 0;
  const Outcome loaded = loadFile(path, index);
  if (!loaded.done) return report(kPlaceLoad, loaded);
  return index;
}

BOOL SaveAdpcmFile(LPCSTR path, UINT index) {
  using namespace adpcm_files;
  if (WaveBufferAt(index) == nullptr || path == nullptr) return 0;
  const Outcome saved = saveFile(path, index);
  if (!saved.done) return report(kPlaceSave, saved);
  return 1;
}

}  // namespace wavedeck
