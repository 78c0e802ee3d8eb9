// Reading a RIFF WAVE file: the chunks are walked, the format is checked, and the PCM frames
// stay where they lie in the file (the buffer reads them in place).
#include "platform/kernel/files.h"
#include "wavedeck/store/adpcm.h"
#include "wavedeck/store/byte_order.h"
#include "wavedeck/store/riff.h"
#include "wavedeck/store/store_internal.h"
#include "wavedeck/store/wave_store.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace wavedeck {

PCMWAVEFORMAT DecodeWaveFormat(const BYTE* b) {
  using store::readLe16;
  using store::readLe32;
  PCMWAVEFORMAT format;
  format.wf.wFormatTag = readLe16(b + 0);
  format.wf.nChannels = readLe16(b + 2);
  format.wf.nSamplesPerSec = readLe32(b + 4);
  format.wf.nAvgBytesPerSec = readLe32(b + 8);
  format.wf.nBlockAlign = readLe16(b + 12);
  format.wBitsPerSample = readLe16(b + 14);
  return format;
}

bool UsablePcmFormat(const PCMWAVEFORMAT& format) {
  const DWORD sampleBytes = (DWORD{format.wBitsPerSample} + 7) / 8;
  return format.wf.nBlockAlign != 0 && format.wf.nSamplesPerSec != 0 && format.wf.nChannels != 0 &&
         format.wf.nBlockAlign >= format.wf.nChannels * sampleBytes;
}

namespace {

// Details of the reader's failures (place 4). Detail 1, no free record, is the store's own.
constexpr UINT kDetailOpen = 2;
constexpr UINT kDetailNoWaveForm = 3;
constexpr UINT kDetailNoFormat = 4;
constexpr UINT kDetailShortFormat = 5;
constexpr UINT kDetailNotPcm = 6;
constexpr UINT kDetailNoData = 7;
constexpr UINT kDetailBadFormat = 8;
constexpr UINT kDetailDataBeforeFormat = 10;
constexpr UINT kDetailTooLarge = 11;
// Not a failure: the file holds Microsoft ADPCM, which its own reader decodes.
constexpr UINT kFoundAdpcm = 0x100;

struct DetailText {
  UINT detail;
  UINT text;
};

constexpr DetailText kReaderFailures[] = {
    {kDetailOpen, IDS_FAILED_TO_OPEN},         // "Failed to open file."
    {kDetailNoWaveForm, IDS_NOT_WAVE_FILE},    // "This is not a wave file."
    {kDetailNoFormat, IDS_WAVE_CORRUPTED},     // "This wave file is corrupted."
    {kDetailShortFormat, IDS_FAILED_TO_READ},  // "Failed to read."
    {kDetailNotPcm, IDS_NOT_PCM},              // "This wave file is not a PCM format file."
    {kDetailNoData, IDS_NO_DATA_CHUNK},        // "This wave file has no data chunk."
    {kDetailBadFormat, IDS_WAVE_CORRUPTED},    // "This wave file is corrupted."
    {kDetailDataBeforeFormat, IDS_DATA_BEFORE_FORMAT},  // "The data chunk of this wave file comes before ..."
    {kDetailTooLarge, IDS_WAVE_TOO_LARGE},     // "This wave file is too large to open."
};

// The full DOS path of the file, as the buffer keeps it (it is reopened from anywhere).
std::string fullPath(LPCSTR path) {
  OFSTRUCT of;
  OpenFile(path, &of, OF_PARSE);
  return of.szPathName[0] != '\0' ? std::string(of.szPathName) : std::string(path);
}

// The frames the data chunk holds: its size, cut to what the file really has after its start,
// in whole frames. `fileBytes` is the file's length, which a file offset can reach.
DWORD framesOfData(LONG fileBytes, const MMCKINFO& data, const PCMWAVEFORMAT& format) {
  std::int64_t available = std::min<std::int64_t>(data.cksize, std::int64_t{fileBytes} - data.dwDataOffset);
  available = std::min<std::int64_t>(available, static_cast<std::int64_t>(kMaxWaveBytes));
  if (available < 0) available = 0;
  return static_cast<DWORD>(available / format.wf.nBlockAlign);
}

// Where the PCM frames of a file are, and their format.
struct PcmData {
  PCMWAVEFORMAT format;
  MMCKINFO data{};
};

// Walks the chunks: the first RIFF chunk of form WAVE, its "fmt " chunk, then its "data" chunk
// after that. 0, kFoundAdpcm, or the detail of the step that failed.
UINT locatePcmData(HMMIO file, PcmData& found) {
  MMCKINFO riff{};
  MMCKINFO fmt{};
  if (const UINT failed = FindWaveFormat(file, riff, fmt)) return failed;
  BYTE raw[kPcmFormatBytes] = {};
  const auto wanted = static_cast<LONG>(kPcmFormatBytes);
  if (fmt.cksize < kPcmFormatBytes || mmioRead(file, reinterpret_cast<char*>(raw), wanted) != wanted) {
    return kDetailShortFormat;
  }
  found.format = DecodeWaveFormat(raw);
  if (found.format.wf.wFormatTag == WAVE_FORMAT_ADPCM) return kFoundAdpcm;
  if (found.format.wf.wFormatTag != WAVE_FORMAT_PCM) return kDetailNotPcm;
  if (!UsablePcmFormat(found.format)) return kDetailBadFormat;
  return FindWaveData(file, riff, fmt, found.data);
}

// The reader's box for a failed step (place 4), with the step's text; answers no buffer.
UINT refuse(HWND owner, UINT detail) {
  return store::refuseBuffer(owner, store::kPlaceFile, detail, WaveReadText(detail));
}

}  // namespace

UINT FindWaveFormat(HMMIO file, MMCKINFO& riff, MMCKINFO& fmt) {
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  if (mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) != 0) return kDetailNoWaveForm;
  fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
  if (mmioDescend(file, &fmt, &riff, MMIO_FINDCHUNK) != 0) return kDetailNoFormat;
  return 0;
}

UINT FindWaveData(HMMIO file, const MMCKINFO& riff, MMCKINFO& fmt, MMCKINFO& data) {
  data.ckid = mmioFOURCC('d', 'a', 't', 'a');
  if (mmioAscend(file, &fmt, 0) == 0 && mmioDescend(file, &data, &riff, MMIO_FINDCHUNK) == 0) return 0;
  // No data after the format: a data chunk before it is named as what is wrong.
  MMCKINFO early{};
  early.ckid = data.ckid;
  const LONG formStart = static_cast<LONG>(riff.dwDataOffset + 4);
  if (mmioSeek(file, formStart, SEEK_SET_ORIGIN) == formStart && mmioDescend(file, &early, &riff, MMIO_FINDCHUNK) == 0 &&
      early.dwDataOffset < fmt.dwDataOffset) {
    return kDetailDataBeforeFormat;
  }
  return kDetailNoData;
}

UINT WaveReadText(UINT detail) {
  for (const auto& entry : kReaderFailures) {
    if (entry.detail == detail) return entry.text;
  }
  return IDS_WAVE_CORRUPTED;
}

UINT LoadWaveFile(HWND owner, LPCSTR path) {
  const UINT index = store::takeFreeRecord(owner, store::kPlaceFile);
  if (index == 0) return 0;
  const std::string source = path != nullptr ? fullPath(path) : std::string();
  if (source.empty() || source.size() >= kWavePathChars) return refuse(owner, kDetailOpen);
  store::MmioFile file(source, MMIO_READ);
  if (file.handle() == 0) return refuse(owner, kDetailOpen);

  PcmData found;
  const UINT located = locatePcmData(file.handle(), found);
  if (located != 0 && located != kFoundAdpcm) return refuse(owner, located);
  // A wave file longer than a 32-bit file offset reaches is refused whole, PCM or ADPCM, never
  // opened in part.
  const LONG fileBytes = mmioSeek(file.handle(), 0, SEEK_END_ORIGIN);
  if (fileBytes < 0) return refuse(owner, kDetailTooLarge);
  if (located == kFoundAdpcm) {
    // Decoded into a new PCM buffer of its own.
    file.close();
    return LoadAdpcmFile(source.c_str());
  }

  WaveBuffer loaded;
  loaded.storage = StorageKind::InPlace;
  std::memcpy(loaded.path, source.c_str(), source.size() + 1);
  loaded.dataOffset = found.data.dwDataOffset;
  loaded.fmt = found.format;
  loaded.frames = framesOfData(fileBytes, found.data, found.format);
  loaded.isOpen = 0;
  loaded.inUse = 1;
  *store::anyRecord(index) = loaded;
  return index;
}

}  // namespace wavedeck
