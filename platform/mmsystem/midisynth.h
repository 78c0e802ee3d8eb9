// The card's General MIDI voice: FluidSynth playing a General MIDI instrument bank into 16-bit
// stereo samples. The sequencer sends it the song's channel messages and asks it for samples
// block by block; nothing here knows about time.
#pragma once

#include "platform/hw/audioformat.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace px::mm {

// What the synthesiser renders: 44.1 kHz, 16-bit, stereo.
inline constexpr hw::AudioFormat kMidiRenderFormat{44100, 2, 16};

class MidiSynth {
 public:
  ~MidiSynth();
  MidiSynth(const MidiSynth&) = delete;
  MidiSynth& operator=(const MidiSynth&) = delete;

  // The synthesiser with the first instrument bank found on the host, or nullptr with the
  // reason in `why` (no bank installed, FluidSynth missing or refusing the bank).
  static std::unique_ptr<MidiSynth> open(std::string& why);

  // One channel message (status and data) or a system-exclusive message (F0 ... F7).
  void send(std::span<const std::uint8_t> message);
  // Every channel back to its power-on state, every voice cut.
  void reset();
  // Every sounding voice cut at once; channel settings stay.
  void silence();
  // Fills `frames` (interleaved left, right) with the next samples.
  void render(std::span<std::int16_t> frames);

  const std::string& bankPath() const { return bankPath_; }

 private:
  struct Handles;
  explicit MidiSynth(std::unique_ptr<Handles> handles, std::string bankPath);

  std::unique_ptr<Handles> handles_;
  std::string bankPath_;
};

// The one synthesiser of the process, loaded on first use (reading an instrument bank takes
// a good part of a second, so it is kept for later machines) and lent to one stream at a time.
// nullptr when no bank can be loaded or another stream holds it; `why` tells which.
MidiSynth* borrowMidiSynth(std::string& why);
void returnMidiSynth(MidiSynth* synth);
// Why the host has no synthesiser (no bank, FluidSynth missing or refusing it) once a loan has
// tried to load it; "" before that and when it loaded.
const std::string& midiSynthFailure();

}  // namespace px::mm
