// The card's mixer lines, one behind each auxiliary audio device: left and right volume
// (0-65535 each) and mute. Wave and CD audio pass through their own line and the master line
// on the way to a sink; scaleThroughLine() applies that to a block of samples.
#pragma once

#include "platform/hw/audioformat.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace px::hw {

enum class MixerLine { Master, LineIn, Cd, Microphone, Aux, PcSpeaker, Wave, Midi };

struct MixerLineInfo {
  MixerLine line;
  std::uint16_t auxProductId;  // manufacturer 66, products 16-23 in device order
  std::string_view name;
};

inline constexpr std::uint16_t kAuxManufacturerId = 66;

// Aux device i is the i-th row.
inline constexpr std::array<MixerLineInfo, 8> kMixerLines = {{
    {MixerLine::Master, 16, "Master"},
    {MixerLine::LineIn, 17, "Line In"},
    {MixerLine::Cd, 18, "CD Audio"},
    {MixerLine::Microphone, 19, "Microphone"},
    {MixerLine::Aux, 20, "Auxiliary"},
    {MixerLine::PcSpeaker, 21, "PC Speaker"},
    {MixerLine::Wave, 22, "Wave"},
    {MixerLine::Midi, 23, "MIDI"},
}};

struct LineVolume {
  std::uint16_t left = 0xFFFF;
  std::uint16_t right = 0xFFFF;

  // The card's own packing: left in the high word, right in the low word.
  std::uint32_t packedLeftHigh() const { return static_cast<std::uint32_t>(left) << 16 | right; }
  static LineVolume fromLeftHigh(std::uint32_t packed) {
    return {static_cast<std::uint16_t>(packed >> 16), static_cast<std::uint16_t>(packed & 0xFFFF)};
  }
  // The auxiliary-audio interface's packing: left in the low word, right in the high word.
  std::uint32_t packedLeftLow() const { return static_cast<std::uint32_t>(right) << 16 | left; }
  static LineVolume fromLeftLow(std::uint32_t packed) {
    return {static_cast<std::uint16_t>(packed & 0xFFFF), static_cast<std::uint16_t>(packed >> 16)};
  }
  bool operator==(const LineVolume&) const = default;
};

class AudioMixer {
 public:
  LineVolume volume(MixerLine line) const { return state(line).volume; }
  void setVolume(MixerLine line, LineVolume volume) { state(line).volume = volume; }
  bool muted(MixerLine line) const { return state(line).muted; }
  void setMuted(MixerLine line, bool muted) { state(line).muted = muted; }

  // Scales `samples` (whole frames of `format`) in place by `line`'s volume times the master's;
  // a muted line or master gives silence. Full volume on both leaves the bytes unchanged.
  void scaleThroughLine(MixerLine line, const AudioFormat& format, std::span<std::uint8_t> samples) const;
  // True when scaleThroughLine would leave the bytes of `line` as they are (full volume on the
  // line and the master, neither muted): a caller may then skip copying them to scale.
  bool leavesUnchanged(MixerLine line) const;

  // The aux device index of a line (its row in kMixerLines).
  static std::size_t auxDevice(MixerLine line);

 private:
  struct State {
    LineVolume volume;
    bool muted = false;
  };
  State& state(MixerLine line) { return lines_[auxDevice(line)]; }
  const State& state(MixerLine line) const { return lines_[auxDevice(line)]; }

  std::array<State, kMixerLines.size()> lines_{};
};

// The machine's mixer.
AudioMixer& audioMixer();

}  // namespace px::hw
