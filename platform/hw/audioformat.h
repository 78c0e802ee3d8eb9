// The card's wave formats: PCM, 8 or 16 bits, mono or stereo, at one of the codec's rates.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace px::hw {

// The codec's sample rates, lowest first (the crystal and divider pairs it can select).
inline constexpr std::array<std::uint32_t, 14> kCodecRates_hz = {
    5512, 6615, 8000, 9600, 11025, 16000, 18900, 22050, 27428, 32000, 33075, 37800, 44100, 48000,
};

inline constexpr std::uint16_t kWaveFormatPcm = 1;

struct AudioFormat {
  std::uint32_t rate_hz = 22050;
  std::uint16_t channels = 1;
  std::uint16_t bits = 8;

  std::uint32_t bytesPerSample() const { return bits / 8u; }
  std::uint32_t bytesPerFrame() const { return channels * bytesPerSample(); }
  std::uint32_t bytesPerSecond() const { return rate_hz * bytesPerFrame(); }
  bool operator==(const AudioFormat&) const = default;
};

// The wave format block a program hands over (WAVEFORMAT + wBitsPerSample).
struct WaveFormatBlock {
  std::uint16_t formatTag = kWaveFormatPcm;
  std::uint16_t channels = 1;
  std::uint32_t samplesPerSec = 22050;
  std::uint32_t avgBytesPerSec = 22050;
  std::uint16_t blockAlign = 1;
  std::uint16_t bitsPerSample = 8;
};

bool isCodecRate(std::uint32_t rate_hz);

// Empty when the card plays and records this format; else why it refuses it.
std::string formatRefusal(const AudioFormat& format);
std::string formatRefusal(const WaveFormatBlock& block);

// The card format a block describes (call only when formatRefusal(block) is empty).
AudioFormat toAudioFormat(const WaveFormatBlock& block);
WaveFormatBlock toWaveFormatBlock(const AudioFormat& format);

// The silent sample byte: 128 for 8-bit unsigned, 0 for 16-bit signed.
std::uint8_t silenceByte(const AudioFormat& format);

}  // namespace px::hw
