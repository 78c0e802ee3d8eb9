// Any bytes as the clipboard's CF_WAVE image and as OLE Native data, as the libFuzzer entry
// and the corpus test both run them, in a task with a store of its own: the image is read as
// paste reads it (against its own format) and as Native data (after a version byte); the
// samples found must lie inside the block. An image that reads is rebuilt from a buffer of its
// frames and must read back the same.
#pragma once

#include "platform/kernel/memory.h"
#include "wavedeck/clipboard/clipboard.h"
#include "wavedeck/clipboard/wave_image.h"
#include "wavedeck/ole/presentation.h"
#include "wavedeck/store/fuzz/wave_reader_exercise.h"

#include <cstring>
#include <vector>

namespace wavedeck::fuzzing {

// The image in a movable block, as the clipboard hands it over.
class ImageBlock {
 public:
  explicit ImageBlock(const std::vector<char>& bytes)
      : handle_(GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(std::max<std::size_t>(bytes.size(), 1)))) {
    if (char* at = handle_ ? static_cast<char*>(GlobalLock(handle_)) : nullptr) {
      std::memcpy(at, bytes.data(), bytes.size());
      GlobalUnlock(handle_);
    }
  }
  ~ImageBlock() {
    if (handle_) GlobalFree(handle_);
  }
  ImageBlock(const ImageBlock&) = delete;
  ImageBlock& operator=(const ImageBlock&) = delete;
  HGLOBAL handle() const { return handle_; }

 private:
  HGLOBAL handle_;
};

// Paste's reading, against the image's own format: the frames it finds lie inside the block.
inline bool pasteReadsInside(const std::vector<char>& bytes, const PCMWAVEFORMAT& format) {
  ImageBlock block(bytes);
  if (!block.handle()) return true;
  DWORD frames = 0;
  const DWORD offset = ParseWaveClipboard(block.handle(), format.wf.nSamplesPerSec, format.wf.nChannels,
                                          format.wBitsPerSample, &frames);
  if (offset == 0) return true;
  return offset + FrameBytes(format, frames) <= GlobalSize(block.handle());
}

// Native data: a version byte, then the image.
inline bool nativeReadsInside(const std::vector<char>& image) {
  std::vector<char> native(1, '\x01');
  native.insert(native.end(), image.begin(), image.end());
  PCMWAVEFORMAT format{};
  DWORD frames = 0;
  const DWORD offset = ParseNativeData(native.data(), static_cast<DWORD>(native.size()), &format, &frames);
  return offset == 0 || offset + FrameBytes(format, frames) <= native.size();
}

// A buffer of the image's frames written as an image again reads back the same.
inline bool rebuildsTheSame(const std::vector<char>& bytes, const WaveImage& read) {
  const DWORD frames = read.dataBytes / read.format.wf.nBlockAlign;
  const UINT buffer = CreateWaveBuffer(read.format, frames, FALSE);
  if (buffer == 0) return true;
  const std::uint64_t dataBytes = FrameBytes(read.format, frames);
  bool same = OpenWaveBuffer(buffer) && AppendFrames(buffer, frames, bytes.data() + read.dataOffset);
  CloseWaveBuffer(buffer);
  std::vector<char> rebuilt(static_cast<std::size_t>(dataBytes) + 128);
  DWORD imageBytes = 0;
  same = same && WriteWaveImage(buffer, rebuilt.data(), static_cast<DWORD>(rebuilt.size()), &imageBytes) ==
                     ImageWriteFailure::None;
  WaveImage again;
  same = same && ReadWaveImage(rebuilt.data(), imageBytes, &again) == 0 && sameFormat(again.format, read.format) &&
         again.dataBytes == dataBytes &&
         std::memcmp(rebuilt.data() + again.dataOffset, bytes.data() + read.dataOffset, dataBytes) == 0;
  FreeWaveBuffer(buffer);
  return same;
}

inline bool exerciseImage(const std::vector<char>& bytes) {
  std::vector<char> image = bytes;
  WaveImage read;
  const UINT detail = ReadWaveImage(image.data(), static_cast<DWORD>(image.size()), &read);
  if (detail == 0 && std::uint64_t{read.dataOffset} + read.dataBytes > image.size()) return false;
  if (!nativeReadsInside(bytes)) return false;
  if (detail != 0 || !UsablePcmFormat(read.format)) return true;
  return pasteReadsInside(bytes, read.format) && rebuildsTheSame(bytes, read);
}

// Runs one input in a task with a store of its own. False when an invariant broke.
inline bool exerciseWaveImage(const std::uint8_t* data, std::size_t size) {
  const std::vector<char> bytes(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
  return runInStore([&bytes] { return exerciseImage(bytes); });
}

}  // namespace wavedeck::fuzzing
