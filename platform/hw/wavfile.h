// RIFF WAVE (PCM) files as audio endpoints: a sink that streams what it receives into a file
// and patches the sizes when a stream ends, and a source that reads a file in any of the card's
// formats, converted to the stream's format, looping or ending in silence.
#pragma once

#include "platform/hw/endpoint.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <istream>
#include <optional>
#include <span>
#include <vector>

namespace px::hw {

struct WavInfo {
  WaveFormatBlock format;         // the first 16 bytes of the "fmt " chunk
  std::uint64_t dataOffset = 0;   // file offset of the first sample byte
  std::uint64_t dataBytes = 0;    // what the file really holds of "data", whole frames only
  std::uint64_t frames() const { return format.blockAlign ? dataBytes / format.blockAlign : 0; }
};

// Finds "fmt " and the "data" chunk after it in a RIFF "WAVE" stream. Throws EndpointError
// with the reason for anything that is not such a file (not RIFF, no "fmt ", short "fmt ",
// no "data" after "fmt ", block align 0). Checks nothing else about the format.
WavInfo readWavInfo(std::istream& in);
WavInfo readWavInfo(const std::filesystem::path& path);

// The 44-byte header of a PCM file of `dataBytes` sample bytes.
std::vector<std::uint8_t> wavHeader(const AudioFormat& format, std::uint32_t dataBytes);

// Turns a stream of one card format into another, frame by frame: channels mixed or
// duplicated, 8/16 bits converted, rates stepped (nearest earlier frame), as WavFileSource
// does. Pieces need not end on a frame.
class FrameConverter {
 public:
  FrameConverter(const AudioFormat& from, const AudioFormat& to) : from_(from), to_(to) {}
  // Appends the frames that `bytes` complete, in the target format, to `out`.
  void convert(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out);

 private:
  void convertFrame(const std::uint8_t* frame, std::vector<std::uint8_t>& out);

  AudioFormat from_;
  AudioFormat to_;
  std::uint64_t inFrame_ = 0;
  std::uint64_t outFrame_ = 0;
  std::vector<std::uint8_t> partial_;  // the start of a frame the last piece split
};

// Writes what it receives into a WAV file through a buffer of kWavSinkBufferBytes, in order
// and without seeking between writes; a piece of kWavSinkDirectBytes or more (a whole block
// played) goes to the file in one write of its own, without a copy. The header's sizes are patched at every end() and at
// destruction, so the file is valid after each stream. Every stream of a run stays in the
// file, one after the other: the file keeps the format of its first stream that played
// anything, and a later stream of another format is converted to it (FrameConverter).
inline constexpr std::size_t kWavSinkBufferBytes = 256 * 1024;
inline constexpr std::size_t kWavSinkDirectBytes = 32 * 1024;

class WavFileSink : public AudioSink {
 public:
  explicit WavFileSink(std::filesystem::path path);
  ~WavFileSink() override;
  WavFileSink(const WavFileSink&) = delete;
  WavFileSink& operator=(const WavFileSink&) = delete;

  void begin(const AudioFormat& format) override;
  void write(std::span<const std::uint8_t> bytes) override;
  void end() override;

  std::uint64_t dataBytes() const { return dataBytes_; }
  const AudioFormat& fileFormat() const { return format_; }

 private:
  void startFile(const AudioFormat& format);
  void append(std::span<const std::uint8_t> bytes);
  void writeOut(std::span<const std::uint8_t> bytes);
  void flushBuffer();
  void patchSizes();

  std::filesystem::path path_;
  std::fstream file_;
  AudioFormat format_;
  std::uint64_t dataBytes_ = 0;
  std::vector<std::uint8_t> buffer_;
  std::optional<FrameConverter> converter_;  // while a stream of another format plays
  std::vector<std::uint8_t> converted_;
};

// Reads a PCM WAV file in one of the card's formats (refused otherwise, EndpointError) and
// delivers it in the stream's format: channels mixed or duplicated, 8/16 bits converted,
// rates stepped (nearest earlier frame). Same format in and out gives the file's bytes exactly.
class WavFileSource : public AudioSource {
 public:
  enum class AtEnd { Silence, Loop };
  explicit WavFileSource(const std::filesystem::path& path, AtEnd atEnd = AtEnd::Silence);

  void begin(const AudioFormat& format) override;
  void read(std::span<std::uint8_t> out) override;

  const WavInfo& info() const { return info_; }
  AudioFormat fileFormat() const { return toAudioFormat(info_.format); }

 private:
  void produceFrames();
  // The file's frame `index` as one 16-bit value per channel (left, right).
  std::pair<int, int> fileFrame(std::uint64_t index);
  void loadCache(std::uint64_t firstFrame);

  std::ifstream file_;
  WavInfo info_;
  AtEnd atEnd_;
  AudioFormat stream_;
  std::uint64_t outFrame_ = 0;
  std::vector<std::uint8_t> cache_;
  std::uint64_t cacheFirst_ = 0;
  std::uint64_t cacheFrames_ = 0;
  std::vector<std::uint8_t> pending_;
  std::size_t pendingPos_ = 0;
};

}  // namespace px::hw
