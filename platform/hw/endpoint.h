// Audio endpoints: where the card's output goes (sinks) and where its input comes from
// (sources). Data moves in blocks of whole frames in the stream's format.
//
// The front end adds host audio later (an SDL2 sink for output, an SDL2 capture source for
// input) by implementing these two interfaces inside platform/frontend; nothing here knows SDL.
#pragma once

#include "platform/hw/audioformat.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace px::hw {

// A sink or source that cannot do what was asked (file not writable, format refused...).
class EndpointError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // A stream of `format` begins (a wave device opened, a CD play started).
  virtual void begin(const AudioFormat& format) = 0;
  // Bytes as they are played, in the format of the last begin().
  virtual void write(std::span<const std::uint8_t> bytes) = 0;
  // The stream ended (device closed); the sink may still receive further streams.
  virtual void end() {}
};

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // A stream of `format` begins (a wave input device started).
  virtual void begin(const AudioFormat& format) = 0;
  // Fills all of `out` with the next bytes in that format.
  virtual void read(std::span<std::uint8_t> out) = 0;
};

// Discards what it receives and counts it.
class NullSink : public AudioSink {
 public:
  void begin(const AudioFormat& format) override { format_ = format; }
  void write(std::span<const std::uint8_t> bytes) override { bytesReceived_ += bytes.size(); }
  std::uint64_t bytesReceived() const { return bytesReceived_; }
  const AudioFormat& format() const { return format_; }

 private:
  AudioFormat format_;
  std::uint64_t bytesReceived_ = 0;
};

// Keeps everything it receives (tests, and callers that want the rendered bytes).
class MemorySink : public AudioSink {
 public:
  void begin(const AudioFormat& format) override {
    format_ = format;
    ++streams_;
  }
  void write(std::span<const std::uint8_t> bytes) override { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  void end() override { ++ended_; }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  const AudioFormat& format() const { return format_; }
  int streamsBegun() const { return streams_; }
  int streamsEnded() const { return ended_; }

 private:
  AudioFormat format_;
  std::vector<std::uint8_t> bytes_;
  int streams_ = 0;
  int ended_ = 0;
};

// Silence in the stream's format.
class SilenceSource : public AudioSource {
 public:
  void begin(const AudioFormat& format) override { format_ = format; }
  void read(std::span<std::uint8_t> out) override;

 private:
  AudioFormat format_;
};

// A sine tone, the same on every channel, continuous across reads.
class ToneSource : public AudioSource {
 public:
  explicit ToneSource(double frequency_hz = 440.0, double amplitude = 0.5)
      : frequency_hz_(frequency_hz), amplitude_(amplitude) {}
  void begin(const AudioFormat& format) override;
  void read(std::span<std::uint8_t> out) override;

 private:
  double frequency_hz_;
  double amplitude_;
  AudioFormat format_;
  std::uint64_t frame_ = 0;
  std::vector<std::uint8_t> partial_;  // bytes of a frame split by the previous read
};

// A counting pattern: frame k carries k modulo 256 (8-bit) or k modulo 65536 read as a signed
// 16-bit value, on every channel; restarts at 0 with each begin(). Easy to check in tests.
class RampSource : public AudioSource {
 public:
  void begin(const AudioFormat& format) override;
  void read(std::span<std::uint8_t> out) override;
  static std::uint8_t byteAt(const AudioFormat& format, std::uint64_t byteIndex);

 private:
  AudioFormat format_;
  std::uint64_t byte_ = 0;
};

// Supplied bytes, then either again from the start or silence.
class BytesSource : public AudioSource {
 public:
  enum class AtEnd { Silence, Loop };
  explicit BytesSource(std::vector<std::uint8_t> bytes, AtEnd atEnd = AtEnd::Silence)
      : bytes_(std::move(bytes)), atEnd_(atEnd) {}
  void begin(const AudioFormat& format) override { format_ = format; }
  void read(std::span<std::uint8_t> out) override;

 private:
  std::vector<std::uint8_t> bytes_;
  AtEnd atEnd_;
  AudioFormat format_;
  std::size_t next_ = 0;
};

}  // namespace px::hw
