/*
 * Wraps a FluidSynth synthesiser loaded with the first General MIDI bank found, turns raw MIDI
 * messages into its calls, and renders interleaved 16-bit stereo. The first borrow creates a
 * single process-wide instance, and it is lent to one borrower at a time. A failed load is
 * remembered, and its reason is returned on every later borrow. Borrowing and returning both reset
 * the synthesiser, so each borrower starts from a clean state.
 */
#include "platform/mmsystem/midisynth.h"

#include "platform/mmsystem/fluidsynth_library.h"

#include <array>
#include <filesystem>

namespace px::mm {

namespace {

// General MIDI banks from the host's packages, the small one the suite installs first.
constexpr std::array<const char*, 2> kBankPaths = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
};

// Loud enough for a single voice to be heard, with room for chords before clipping.
constexpr double kGain = 0.8;

// FluidSynth reports missing instruments and the like on stderr; only errors are wanted.
void quietLibraryLog(const FluidSynthLibrary& fluid) {
  fluid.set_log_function(FLUID_WARN, nullptr, nullptr);
  fluid.set_log_function(FLUID_INFO, nullptr, nullptr);
  fluid.set_log_function(FLUID_DBG, nullptr, nullptr);
}

}  // namespace

// Owns the synthesiser and its settings, and frees them synth first. Holding the library keeps its
// functions loaded until then, and a half-built set is freed when open fails partway.
struct MidiSynth::Handles {
  std::shared_ptr<const FluidSynthLibrary> fluid;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  explicit Handles(std::shared_ptr<const FluidSynthLibrary> library) : fluid(std::move(library)) {}
  ~Handles() {
    if (synth) fluid->delete_synth(synth);
    if (settings) fluid->delete_settings(settings);
  }
};

MidiSynth::MidiSynth(std::unique_ptr<Handles> handles, std::string bankPath)
    : handles_(std::move(handles)), bankPath_(std::move(bankPath)) {}

MidiSynth::~MidiSynth() = default;

std::unique_ptr<MidiSynth> MidiSynth::open(std::string& why) {
  std::string bank;
  // The first listed bank that exists as a regular file wins.
  for (const char* path : kBankPaths) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
      bank = path;
      break;
    }
  }
  if (bank.empty()) {
    why = "no General MIDI instrument bank in /usr/share/sounds/sf2";
    return nullptr;
  }
  std::shared_ptr<const FluidSynthLibrary> library = fluidSynthLibrary(why);
  if (!library) return nullptr;
  const FluidSynthLibrary& fluid = *library;
  quietLibraryLog(fluid);
  auto handles = std::make_unique<Handles>(std::move(library));
  handles->settings = fluid.new_settings();
  if (!handles->settings) {
    why = "FluidSynth could not make its settings";
    return nullptr;
  }
  // The synthesiser renders at the rate of kMidiRenderFormat.
  fluid.settings_setnum(handles->settings, "synth.sample-rate", kMidiRenderFormat.rate_hz);
  fluid.settings_setnum(handles->settings, "synth.gain", kGain);
  fluid.settings_setint(handles->settings, "synth.reverb.active", 0);
  fluid.settings_setint(handles->settings, "synth.chorus.active", 0);
  fluid.settings_setint(handles->settings, "synth.lock-memory", 0);
  fluid.settings_setint(handles->settings, "synth.threadsafe-api", 0);
  handles->synth = fluid.new_synth(handles->settings);
  if (!handles->synth) {
    why = "FluidSynth could not make a synthesiser";
    return nullptr;
  }
  if (fluid.sfload(handles->synth, bank.c_str(), 1) == FLUID_FAILED) {
    why = "FluidSynth could not load " + bank;
    return nullptr;
  }
  return std::unique_ptr<MidiSynth>(new MidiSynth(std::move(handles), bank));
}

void MidiSynth::send(std::span<const std::uint8_t> message) {
  if (message.empty()) return;
  const FluidSynthLibrary& fluid = *handles_->fluid;
  fluid_synth_t* s = handles_->synth;
  const std::uint8_t status = message[0];
  if (status == 0xF0) {
    std::size_t end = message.size();
    // Drops the leading F0, and the trailing F7 if there is one. A message of F0 alone sends
    // nothing.
    if (end > 1 && message[end - 1] == 0xF7) --end;
    if (end > 1)
      fluid.sysex(s, reinterpret_cast<const char*>(message.data() + 1), static_cast<int>(end - 1), nullptr,
                        nullptr, nullptr, 0);
    return;
  }
  if (status < 0x80 || status >= 0xF0) return;  // F7 escapes carry nothing a synthesiser plays
  const int channel = status & 0x0F;
  // Missing data bytes read as 0.
  const int a = message.size() > 1 ? message[1] : 0;
  const int b = message.size() > 2 ? message[2] : 0;
  switch (status & 0xF0) {
    case 0x80:
      fluid.noteoff(s, channel, a);
      break;
    case 0x90:
      // A note-on with velocity 0 is a note-off.
      if (b == 0)
        fluid.noteoff(s, channel, a);
      else
        fluid.noteon(s, channel, a, b);
      break;
    case 0xA0:
      fluid.key_pressure(s, channel, a, b);
      break;
    case 0xB0:
      fluid.cc(s, channel, a, b);
      break;
    case 0xC0:
      fluid.program_change(s, channel, a);
      break;
    case 0xD0:
      fluid.channel_pressure(s, channel, a);
      break;
    case 0xE0:
      // Fourteen bits, low byte first. Example: a = 0 and b = 64 give 8192, the centre.
      fluid.pitch_bend(s, channel, a | b << 7);
      break;
    default:
      break;
  }
}

void MidiSynth::reset() { handles_->fluid->system_reset(handles_->synth); }

void MidiSynth::silence() { handles_->fluid->all_sounds_off(handles_->synth, -1); }

void MidiSynth::render(std::span<std::int16_t> frames) {
  // Counts stereo pairs, and an odd trailing sample is left untouched. Left and right are written
  // interleaved into the one buffer.
  const int count = static_cast<int>(frames.size() / 2);
  if (count == 0) return;
  handles_->fluid->write_s16(handles_->synth, count, frames.data(), 0, 2, frames.data(), 1, 2);
}

namespace {

struct SynthLoan {
  std::unique_ptr<MidiSynth> synth;
  std::string failure;  // why loading failed; loading is not tried again
  bool tried = false;
  bool lent = false;
};

SynthLoan& loan() {
  static SynthLoan instance;
  return instance;
}

}  // namespace

MidiSynth* borrowMidiSynth(std::string& why) {
  SynthLoan& l = loan();
  if (!l.tried) {
    l.tried = true;
    l.synth = MidiSynth::open(l.failure);
  }
  if (!l.synth) {
    why = l.failure;
    return nullptr;
  }
  // Only one borrower at a time gets the synthesiser.
  if (l.lent) {
    why = "another sequencer is playing";
    return nullptr;
  }
  l.lent = true;
  l.synth->reset();
  return l.synth.get();
}

const std::string& midiSynthFailure() { return loan().failure; }

void returnMidiSynth(MidiSynth* synth) {
  SynthLoan& l = loan();
  // Only the lent instance is taken back; any other pointer is ignored.
  if (synth && synth == l.synth.get()) {
    l.synth->reset();
    l.lent = false;
  }
}

}  // namespace px::mm
