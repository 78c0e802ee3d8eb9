/*
 * Applies mixer volumes to sample blocks in place. Each side's gain is the line's 16-bit volume
 * times the master's, and a sample becomes value × gain / 65535², so full volume on both leaves it
 * as is. Per-line state sits in an array indexed by aux device number, the line's row in
 * kMixerLines.
 */
#include "platform/hw/audiomixer.h"

#include "platform/core/machine.h"

#include <algorithm>

namespace px::hw {
namespace {

constexpr std::uint64_t kFull = 0xFFFF;

// Gain of one side as a fraction of kFull * kFull.
std::uint64_t sideGain(std::uint16_t line, std::uint16_t master) { return std::uint64_t{line} * master; }

// value x gain / (kFull x kFull), rounded to the nearest integer (halves away from zero).
int scaleSample(int value, std::uint64_t gain) {
  // The product is at most 32768 × 65535², well within 64 bits. Division truncates toward zero, so
  // adding half the denominator with the product's sign rounds ties away from zero.
  const auto denominator = static_cast<std::int64_t>(kFull * kFull);
  const std::int64_t scaled = static_cast<std::int64_t>(value) * static_cast<std::int64_t>(gain);
  const std::int64_t half = scaled < 0 ? -denominator / 2 : denominator / 2;
  return static_cast<int>((scaled + half) / denominator);
}

void scale8(std::span<std::uint8_t> samples, std::size_t channels, const std::array<std::uint64_t, 2>& gain) {
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // 8-bit samples are centred before scaling and shifted back after; a gain of at most one keeps
    // the result within 0-255.
    const int centred = static_cast<int>(samples[i]) - 128;
    // For stereo, i % channels alternates left and right across interleaved samples.
    samples[i] = static_cast<std::uint8_t>(scaleSample(centred, gain[i % channels]) + 128);
  }
}

void scale16(std::span<std::uint8_t> samples, std::size_t channels, const std::array<std::uint64_t, 2>& gain) {
  // Samples are little-endian pairs; the i + 1 test skips a trailing odd byte.
  for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
    const auto value = static_cast<std::int16_t>(samples[i] | samples[i + 1] << 8);
    // i / 2 is the sample's index, so its parity picks the side in stereo.
    const auto scaled = static_cast<std::uint16_t>(static_cast<std::int16_t>(scaleSample(value, gain[(i / 2) % channels])));
    samples[i] = static_cast<std::uint8_t>(scaled & 0xFF);
    samples[i + 1] = static_cast<std::uint8_t>(scaled >> 8);
  }
}

}  // namespace

std::size_t AudioMixer::auxDevice(MixerLine line) {
  const auto it = std::find_if(kMixerLines.begin(), kMixerLines.end(), [&](const auto& row) { return row.line == line; });
  // Every MixerLine has a row in kMixerLines, so the index always falls inside lines_.
  return static_cast<std::size_t>(it - kMixerLines.begin());
}

bool AudioMixer::leavesUnchanged(MixerLine line) const {
  const State& own = state(line);
  const State& master = state(MixerLine::Master);
  // A product equals 65535² only when both volumes on that side are 65535.
  return !own.muted && !master.muted && sideGain(own.volume.left, master.volume.left) == kFull * kFull &&
         sideGain(own.volume.right, master.volume.right) == kFull * kFull;
}

void AudioMixer::scaleThroughLine(MixerLine line, const AudioFormat& format, std::span<std::uint8_t> samples) const {
  if (leavesUnchanged(line)) return;
  const State& own = state(line);
  const State& master = state(MixerLine::Master);
  if (own.muted || master.muted) {
    // A muted line or master silences the whole block.
    std::fill(samples.begin(), samples.end(), silenceByte(format));
    return;
  }
  const std::array<std::uint64_t, 2> gain = {sideGain(own.volume.left, master.volume.left),
                                             sideGain(own.volume.right, master.volume.right)};
  if (format.channels == 1) {
    // The codec's mono path runs through the left side of each line.
    const std::array<std::uint64_t, 2> mono = {gain[0], gain[0]};
    format.bits == 8 ? scale8(samples, 1, mono) : scale16(samples, 1, mono);
    return;
  }
  format.bits == 8 ? scale8(samples, 2, gain) : scale16(samples, 2, gain);
}

AudioMixer& audioMixer() { return machine().state<AudioMixer>(); }

}  // namespace px::hw
