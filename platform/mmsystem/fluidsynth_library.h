// FluidSynth, loaded when the synthesiser is first wanted: a run that plays no MIDI never maps
// it (nor the audio libraries it brings along). The functions the synthesiser calls, typed
// from the library's own header.
#pragma once

#include "platform/core/shared_library.h"

#include <fluidsynth.h>

#include <memory>
#include <string>

namespace px::mm {

struct FluidSynthLibrary {
  std::unique_ptr<SharedLibrary> library;
  decltype(&fluid_set_log_function) set_log_function = nullptr;
  decltype(&new_fluid_settings) new_settings = nullptr;
  decltype(&delete_fluid_settings) delete_settings = nullptr;
  decltype(&fluid_settings_setnum) settings_setnum = nullptr;
  decltype(&fluid_settings_setint) settings_setint = nullptr;
  decltype(&new_fluid_synth) new_synth = nullptr;
  decltype(&delete_fluid_synth) delete_synth = nullptr;
  decltype(&fluid_synth_sfload) sfload = nullptr;
  decltype(&fluid_synth_sysex) sysex = nullptr;
  decltype(&fluid_synth_noteon) noteon = nullptr;
  decltype(&fluid_synth_noteoff) noteoff = nullptr;
  decltype(&fluid_synth_key_pressure) key_pressure = nullptr;
  decltype(&fluid_synth_cc) cc = nullptr;
  decltype(&fluid_synth_program_change) program_change = nullptr;
  decltype(&fluid_synth_channel_pressure) channel_pressure = nullptr;
  decltype(&fluid_synth_pitch_bend) pitch_bend = nullptr;
  decltype(&fluid_synth_system_reset) system_reset = nullptr;
  decltype(&fluid_synth_all_sounds_off) all_sounds_off = nullptr;
  decltype(&fluid_synth_write_s16) write_s16 = nullptr;
};

// The library, loaded on the first call and kept while anyone holds it; nullptr with the
// reason in `why` when the host has no usable FluidSynth.
std::shared_ptr<const FluidSynthLibrary> fluidSynthLibrary(std::string& why);

}  // namespace px::mm
