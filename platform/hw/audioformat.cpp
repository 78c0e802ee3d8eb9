/*
 * Checks and converts the card's wave formats. A program's format block is refused if its tag is
 * not PCM. It is then checked as a card format, for 1 or 2 channels, 8 or 16 bits and a rate from
 * the codec's table. Finally its block align and byte rate must equal the values that format
 * derives. Conversion runs both ways, and a block built from a format is PCM with those derived
 * fields.
 */
#include "platform/hw/audioformat.h"

#include <algorithm>

namespace px::hw {

bool isCodecRate(std::uint32_t rate_hz) {
  return std::find(kCodecRates_hz.begin(), kCodecRates_hz.end(), rate_hz) != kCodecRates_hz.end();
}

std::string formatRefusal(const AudioFormat& format) {
  // Checks run in order, and only the first failing one is reported.
  if (format.channels != 1 && format.channels != 2) return "channels must be 1 or 2, not " + std::to_string(format.channels);
  if (format.bits != 8 && format.bits != 16) return "bits per sample must be 8 or 16, not " + std::to_string(format.bits);
  if (!isCodecRate(format.rate_hz)) return "the codec has no rate of " + std::to_string(format.rate_hz) + " Hz";
  return {};
}

std::string formatRefusal(const WaveFormatBlock& block) {
  // The tag is checked before the block's fields are read as a card format.
  if (block.formatTag != kWaveFormatPcm) return "format tag " + std::to_string(block.formatTag) + " is not PCM";
  const AudioFormat format = toAudioFormat(block);
  if (auto why = formatRefusal(format); !why.empty()) return why;
  // 16-bit stereo needs a block align of 4 and, at 22050 Hz, an average of 88200 bytes per second.
  if (block.blockAlign != format.bytesPerFrame())
    return "block align " + std::to_string(block.blockAlign) + " is not " + std::to_string(format.bytesPerFrame());
  if (block.avgBytesPerSec != format.bytesPerSecond())
    return "average bytes per second " + std::to_string(block.avgBytesPerSec) + " is not " +
           std::to_string(format.bytesPerSecond());
  return {};
}

AudioFormat toAudioFormat(const WaveFormatBlock& block) {
  return AudioFormat{block.samplesPerSec, block.channels, block.bitsPerSample};
}

WaveFormatBlock toWaveFormatBlock(const AudioFormat& format) {
  return WaveFormatBlock{kWaveFormatPcm,
                         format.channels,
                         format.rate_hz,
                         format.bytesPerSecond(),
                         static_cast<std::uint16_t>(format.bytesPerFrame()),
                         format.bits};
}

// 8-bit samples are unsigned and centred on 128; 16-bit samples are signed, so zero bytes are
// silent.
std::uint8_t silenceByte(const AudioFormat& format) { return format.bits == 8 ? 128 : 0; }

}  // namespace px::hw
