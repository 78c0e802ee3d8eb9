/*
 * Loads the FluidSynth shared library at most once per process and resolves each function the
 * synthesiser calls into a shared table. The first call to fluidSynthLibrary does the load. Later
 * calls return the same table, or nullptr with the first failure's reason, since a failed load is
 * never retried.
 */
#include "platform/mmsystem/fluidsynth_library.h"

namespace px::mm {

namespace {

// The library's run-time name, of the version whose header the suite is built with.
constexpr const char* kFluidSynthFile = "libfluidsynth.so.3";

bool takeFluidSynthFunctions(FluidSynthLibrary& f, std::string& why) {
  const SharedLibrary& l = *f.library;
  // The && chain stops at the first take that fails; why then carries that call's reason, which
  // loadFluidSynth wraps in its own message.
  return l.take(f.set_log_function, "fluid_set_log_function", why) &&
         l.take(f.new_settings, "new_fluid_settings", why) &&
         l.take(f.delete_settings, "delete_fluid_settings", why) &&
         l.take(f.settings_setnum, "fluid_settings_setnum", why) &&
         l.take(f.settings_setint, "fluid_settings_setint", why) &&
         l.take(f.new_synth, "new_fluid_synth", why) && l.take(f.delete_synth, "delete_fluid_synth", why) &&
         l.take(f.sfload, "fluid_synth_sfload", why) && l.take(f.sysex, "fluid_synth_sysex", why) &&
         l.take(f.noteon, "fluid_synth_noteon", why) && l.take(f.noteoff, "fluid_synth_noteoff", why) &&
         l.take(f.key_pressure, "fluid_synth_key_pressure", why) && l.take(f.cc, "fluid_synth_cc", why) &&
         l.take(f.program_change, "fluid_synth_program_change", why) &&
         l.take(f.channel_pressure, "fluid_synth_channel_pressure", why) &&
         l.take(f.pitch_bend, "fluid_synth_pitch_bend", why) &&
         l.take(f.system_reset, "fluid_synth_system_reset", why) &&
         l.take(f.all_sounds_off, "fluid_synth_all_sounds_off", why) &&
         l.take(f.write_s16, "fluid_synth_write_s16", why);
}

std::shared_ptr<const FluidSynthLibrary> loadFluidSynth(std::string& why) {
  auto f = std::make_shared<FluidSynthLibrary>();
  f->library = SharedLibrary::open(kFluidSynthFile, why);
  if (!f->library || !takeFluidSynthFunctions(*f, why)) {
    why = "FluidSynth cannot be loaded (" + why + ")";
    return nullptr;
  }
  return f;
}

}  // namespace

std::shared_ptr<const FluidSynthLibrary> fluidSynthLibrary(std::string& why) {
  static std::string failure;
  // failure is declared first, so it exists before loadFluidSynth writes into it; both statics are
  // set up on the first call only.
  static const std::shared_ptr<const FluidSynthLibrary> library = loadFluidSynth(failure);
  if (!library) why = failure;
  return library;
}

}  // namespace px::mm
