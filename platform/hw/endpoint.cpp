/*
 * Fills caller buffers with test audio in the format set by begin: steady silence, a sine tone, a
 * counting ramp or a fixed byte list. The tone and ramp keep a position so each read continues
 * where the last stopped, and their begin resets it.
 */
#include "platform/hw/endpoint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace px::hw {

void SilenceSource::read(std::span<std::uint8_t> out) { std::fill(out.begin(), out.end(), silenceByte(format_)); }

void ToneSource::begin(const AudioFormat& format) {
  format_ = format;
  frame_ = 0;
  partial_.clear();
}

// Builds one frame at a time into partial_ and copies what fits; the rest stays in partial_ for
// the next read, so a buffer that ends mid-frame breaks no sample. Every channel gets the same
// value.
void ToneSource::read(std::span<std::uint8_t> out) {
  const std::size_t frameBytes = format_.bytesPerFrame();
  std::vector<std::uint8_t> frame(frameBytes);
  std::size_t done = 0;
  while (done < out.size()) {
    if (partial_.empty()) {
      const double phase = 2.0 * std::numbers::pi * frequency_hz_ * static_cast<double>(frame_) / format_.rate_hz;
      const double value = amplitude_ * std::sin(phase);
      ++frame_;
      for (std::size_t ch = 0; ch < format_.channels; ++ch) {
        if (format_.bits == 8) {
          // 8-bit samples are unsigned around 128; 16-bit samples are signed little-endian, so 0.5
          // gives 16384, bytes 0x00 then 0x40.
          frame[ch] = static_cast<std::uint8_t>(std::lround(128.0 + value * 127.0));
        } else {
          const auto sample = static_cast<std::int16_t>(std::lround(value * 32767.0));
          frame[2 * ch] = static_cast<std::uint8_t>(sample & 0xFF);
          frame[2 * ch + 1] = static_cast<std::uint8_t>((sample >> 8) & 0xFF);
        }
      }
      partial_.assign(frame.begin(), frame.end());
    }
    const std::size_t n = std::min(partial_.size(), out.size() - done);
    std::copy_n(partial_.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(done));
    partial_.erase(partial_.begin(), partial_.begin() + static_cast<std::ptrdiff_t>(n));
    done += n;
  }
}

void RampSource::begin(const AudioFormat& format) {
  format_ = format;
  byte_ = 0;
}

// Each byte encodes its frame number: 8-bit gives it mod 256, and 16-bit gives the low byte at
// even offsets and the high byte at odd. With 4-byte frames, byte 1032 is frame 258 (0x102) and
// reads 0x02; byte 1033 reads 0x01.
std::uint8_t RampSource::byteAt(const AudioFormat& format, std::uint64_t byteIndex) {
  const std::uint64_t frame = byteIndex / format.bytesPerFrame();
  if (format.bits == 8) return static_cast<std::uint8_t>(frame & 0xFF);
  const bool highByte = (byteIndex % 2) == 1;
  return static_cast<std::uint8_t>(highByte ? (frame >> 8) & 0xFF : frame & 0xFF);
}

void RampSource::read(std::span<std::uint8_t> out) {
  for (auto& b : out) b = byteAt(format_, byte_++);
}

void BytesSource::read(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    if (next_ >= bytes_.size()) {
      // Loop restarts at 0. Otherwise, or with no bytes, the rest of out is silence and next_
      // stays at the end, so every later read is silent too.
      if (atEnd_ == AtEnd::Loop && !bytes_.empty()) {
        next_ = 0;
      } else {
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), silenceByte(format_));
        return;
      }
    }
    const std::size_t n = std::min(bytes_.size() - next_, out.size() - done);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(next_), n, out.begin() + static_cast<std::ptrdiff_t>(done));
    next_ += n;
    done += n;
  }
}

}  // namespace px::hw
