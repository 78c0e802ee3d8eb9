#include "platform/mmsystem/midisynth.h"

#include <fluidsynth.h>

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
void quietLibraryLog() {
  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
  fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
}

}  // namespace

struct MidiSynth::Handles {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  ~Handles() {
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
};

MidiSynth::MidiSynth(std::unique_ptr<Handles> handles, std::string bankPath)
    : handles_(std::move(handles)), bankPath_(std::move(bankPath)) {}

MidiSynth::~MidiSynth() = default;

std::unique_ptr<MidiSynth> MidiSynth::open(std::string& why) {
  std::string bank;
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
  quietLibraryLog();
  auto handles = std::make_unique<Handles>();
  handles->settings = new_fluid_settings();
  if (!handles->settings) {
    why = "FluidSynth could not make its settings";
    return nullptr;
  }
  fluid_settings_setnum(handles->settings, "synth.sample-rate", kMidiRenderFormat.rate_hz);
  fluid_settings_setnum(handles->settings, "synth.gain", kGain);
  fluid_settings_setint(handles->settings, "synth.reverb.active", 0);
  fluid_settings_setint(handles->settings, "synth.chorus.active", 0);
  fluid_settings_setint(handles->settings, "synth.lock-memory", 0);
  fluid_settings_setint(handles->settings, "synth.threadsafe-api", 0);
  handles->synth = new_fluid_synth(handles->settings);
  if (!handles->synth) {
    why = "FluidSynth could not make a synthesiser";
    return nullptr;
  }
  if (fluid_synth_sfload(handles->synth, bank.c_str(), 1) == FLUID_FAILED) {
    why = "FluidSynth could not load " + bank;
    return nullptr;
  }
  return std::unique_ptr<MidiSynth>(new MidiSynth(std::move(handles), bank));
}

void MidiSynth::send(std::span<const std::uint8_t> message) {
  if (message.empty()) return;
  fluid_synth_t* s = handles_->synth;
  const std::uint8_t status = message[0];
  if (status == 0xF0) {
    std::size_t end = message.size();
    if (end > 1 && message[end - 1] == 0xF7) --end;
    if (end > 1)
      fluid_synth_sysex(s, reinterpret_cast<const char*>(message.data() + 1), static_cast<int>(end - 1), nullptr,
                        nullptr, nullptr, 0);
    return;
  }
  if (status < 0x80 || status >= 0xF0) return;  // F7 escapes carry nothing a synthesiser plays
  const int channel = status & 0x0F;
  const int a = message.size() > 1 ? message[1] : 0;
  const int b = message.size() > 2 ? message[2] : 0;
  switch (status & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(s, channel, a);
      break;
    case 0x90:
      if (b == 0)
        fluid_synth_noteoff(s, channel, a);
      else
        fluid_synth_noteon(s, channel, a, b);
      break;
    case 0xA0:
      fluid_synth_key_pressure(s, channel, a, b);
      break;
    case 0xB0:
      fluid_synth_cc(s, channel, a, b);
      break;
    case 0xC0:
      fluid_synth_program_change(s, channel, a);
      break;
    case 0xD0:
      fluid_synth_channel_pressure(s, channel, a);
      break;
    case 0xE0:
      fluid_synth_pitch_bend(s, channel, a | b << 7);
      break;
    default:
      break;
  }
}

void MidiSynth::reset() { fluid_synth_system_reset(handles_->synth); }

void MidiSynth::silence() { fluid_synth_all_sounds_off(handles_->synth, -1); }

void MidiSynth::render(std::span<std::int16_t> frames) {
  const int count = static_cast<int>(frames.size() / 2);
  if (count == 0) return;
  fluid_synth_write_s16(handles_->synth, count, frames.data(), 0, 2, frames.data(), 1, 2);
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
  if (l.lent) {
    why = "another sequencer is playing";
    return nullptr;
  }
  l.lent = true;
  l.synth->reset();
  return l.synth.get();
}

void returnMidiSynth(MidiSynth* synth) {
  SynthLoan& l = loan();
  if (synth && synth == l.synth.get()) {
    l.synth->reset();
    l.lent = false;
  }
}

}  // namespace px::mm
