// Reading a RIFF WAVE file: the chunks are walked, the format is checked, and the PCM frames
// stay where they lie in the file (the buffer reads them in place).
#include "platform/kernel/files.h"
#include "wavedeck/store/riff.h"
#include "wavedeck/store/store_internal.h"
#include "wavedeck/store/wave_store.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace wavedeck {

namespace {

// Details of the reader's failures (place 4), with the text each shows.
constexpr UINT kDetailNoRecord = 1;        // 2004
constexpr UINT kDetailOpen = 2;            // 2001
constexpr UINT kDetailNoWaveForm = 3;      // 2002
constexpr UINT kDetailNoFormat = 4;        // 2003
constexpr UINT kDetailShortFormat = 5;     // 2005
constexpr UINT kDetailNotPcm = 6;          // 2006
constexpr UINT kDetailNoData = 7;          // 2008
constexpr UINT kDetailBadFormat = 8;       // 2003

constexpr WORD kTagPcm = 1;
constexpr std::int64_t kMaxFileOffset = std::numeric_limits<LONG>::max();

// The file opened for reading, closed however the reading ends.
class ReadFile {
 public:
  explicit ReadFile(const std::string& path) {
    std::string copy = path;
    file_ = mmioOpen(copy.data(), nullptr, MMIO_READ);
  }
  ~ReadFile() {
    if (file_ != 0) mmioClose(file_, 0);
  }
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;
  HMMIO handle() const { return file_; }

 private:
  HMMIO file_ = 0;
};

// The format block from the file's 16 bytes (little-endian).
PCMWAVEFORMAT decodeFormat(const BYTE* b) {
  auto u16 = [&](int at) { return static_cast<WORD>(b[at] | b[at + 1] << 8); };
  auto u32 = [&](int at) {
    return static_cast<DWORD>(b[at]) | static_cast<DWORD>(b[at + 1]) << 8 | static_cast<DWORD>(b[at + 2]) << 16 |
           static_cast<DWORD>(b[at + 3]) << 24;
  };
  PCMWAVEFORMAT format;
  format.wf.wFormatTag = u16(0);
  format.wf.nChannels = u16(2);
  format.wf.nSamplesPerSec = u32(4);
  format.wf.nAvgBytesPerSec = u32(8);
  format.wf.nBlockAlign = u16(12);
  format.wBitsPerSample = u16(14);
  return format;
}

// A PCM format the frame arithmetic can work with: no zero rate, channels or block align, and
// a block align that holds one sample of every channel.
bool usablePcmFormat(const PCMWAVEFORMAT& format) {
  const DWORD sampleBytes = (DWORD{format.wBitsPerSample} + 7) / 8;
  return format.wf.nBlockAlign != 0 && format.wf.nSamplesPerSec != 0 && format.wf.nChannels != 0 &&
         format.wf.nBlockAlign >= format.wf.nChannels * sampleBytes;
}

// The full DOS path of the file, as the buffer keeps it (it is reopened from anywhere).
std::string fullPath(LPCSTR path) {
  OFSTRUCT of;
  OpenFile(path, &of, OF_PARSE);
  return of.szPathName[0] != '\0' ? std::string(of.szPathName) : std::string(path);
}

// The frames the data chunk holds: its size, cut to what the file really has after its start
// and to what a file offset can reach, in whole frames.
DWORD framesOfData(HMMIO file, const MMCKINFO& data, const PCMWAVEFORMAT& format) {
  const LONG fileLength = mmioSeek(file, 0, SEEK_END_ORIGIN);
  const std::int64_t length = fileLength < 0 ? kMaxFileOffset : fileLength;
  std::int64_t available = std::min<std::int64_t>(data.cksize, length - std::int64_t{data.dwDataOffset});
  available = std::min<std::int64_t>(available, kMaxFileOffset - std::int64_t{data.dwDataOffset});
  available = std::min<std::int64_t>(available, static_cast<std::int64_t>(kMaxWaveBytes));
  if (available < 0) available = 0;
  return static_cast<DWORD>(available / format.wf.nBlockAlign);
}

}  // namespace

UINT LoadWaveFile(HWND owner, LPCSTR path) {
  using store::kPlaceFile;
  using store::report;
  const UINT index = store::takeFreeRecord(owner, kPlaceFile);
  if (index == 0) return 0;
  if (path == nullptr) return static_cast<UINT>(report(owner, kPlaceFile, kDetailOpen, IDS_FAILED_TO_OPEN));

  const std::string source = fullPath(path);
  if (source.size() >= kWavePathChars) return static_cast<UINT>(report(owner, kPlaceFile, kDetailOpen, IDS_FAILED_TO_OPEN));
  ReadFile file(source);
  const HMMIO h = file.handle();
  if (h == 0) return static_cast<UINT>(report(owner, kPlaceFile, kDetailOpen, IDS_FAILED_TO_OPEN));

  MMCKINFO riff{};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  if (mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF) != 0) {
    return static_cast<UINT>(report(owner, kPlaceFile, kDetailNoWaveForm, IDS_NOT_WAVE_FILE));
  }
  MMCKINFO fmt{};
  fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
  if (mmioDescend(h, &fmt, &riff, MMIO_FINDCHUNK) != 0) {
    return static_cast<UINT>(report(owner, kPlaceFile, kDetailNoFormat, IDS_WAVE_CORRUPTED));
  }
  BYTE raw[kPcmFormatBytes] = {};
  if (fmt.cksize < kPcmFormatBytes ||
      mmioRead(h, reinterpret_cast<char*>(raw), kPcmFormatBytes) != static_cast<LONG>(kPcmFormatBytes)) {
    return static_cast<UINT>(report(owner, kPlaceFile, kDetailShortFormat, IDS_FAILED_TO_READ));
  }
  const PCMWAVEFORMAT format = decodeFormat(raw);
  // Compressed formats (Microsoft ADPCM among them) are not read by this program.
  if (format.wf.wFormatTag != kTagPcm) return static_cast<UINT>(report(owner, kPlaceFile, kDetailNotPcm, IDS_NOT_PCM));
  if (!usablePcmFormat(format)) return static_cast<UINT>(report(owner, kPlaceFile, kDetailBadFormat, IDS_WAVE_CORRUPTED));

  MMCKINFO data{};
  data.ckid = mmioFOURCC('d', 'a', 't', 'a');
  if (mmioAscend(h, &fmt, 0) != 0 || mmioDescend(h, &data, &riff, MMIO_FINDCHUNK) != 0) {
    return static_cast<UINT>(report(owner, kPlaceFile, kDetailNoData, IDS_NO_DATA_CHUNK));
  }

  WaveBuffer loaded;
  loaded.storage = StorageKind::InPlace;
  std::memcpy(loaded.path, source.c_str(), source.size() + 1);
  loaded.dataOffset = data.dwDataOffset;
  loaded.fmt = format;
  loaded.frames = framesOfData(h, data, format);
  loaded.isOpen = 0;
  loaded.inUse = 1;
  *store::anyRecord(index) = loaded;
  return index;
}

}  // namespace wavedeck
