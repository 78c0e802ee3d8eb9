// The Effect menu's dispatcher: the effect's dialog, then its processing; and the calls a redo
// runs the effects again with.
#include "wavedeck/effects/echo.h"
#include "wavedeck/effects/edits.h"
#include "wavedeck/effects/effects.h"
#include "wavedeck/effects/range_frame.h"
#include "wavedeck/effects/speed_pitch.h"

#include "wavedeck/clipboard/clipboard.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/undo/undo.h"

namespace wavedeck {

using namespace effects_detail;

namespace {

constexpr std::int16_t kUnchangedRatio = 100;

// The processing of each effect with the settings it runs with: the remembered ones from the
// menu, the ones it ran with for a redo.
BOOL runReverse(const EffectSettings&) { return ReverseSelection(); }
BOOL runAmplify(const EffectSettings& settings) {
  return settings.amplifyRatio == kUnchangedRatio ? 0 : AmplifySelection(settings.amplifyRatio);
}
BOOL runInverse(const EffectSettings&) { return InverseSelection(); }
BOOL runDcOffset(const EffectSettings& settings) { return DcOffsetSelection(settings.dcOffset); }
BOOL runFade(const EffectSettings& settings) { return FadeSelection(settings.fadeStart, settings.fadeEnd); }
BOOL runPan(const EffectSettings& settings) { return PanSelection(settings); }
BOOL runRemoveNoise(const EffectSettings& settings) { return RemoveNoiseSelection(settings.noiseGate); }
BOOL runSpeed(const EffectSettings& settings) { return ChangeSpeed(settings.speed); }
BOOL runPitch(const EffectSettings& settings) { return ChangePitch(settings.pitch); }
BOOL runEcho(const EffectSettings&) { return EchoSelection(RememberedEcho().dialogParams, CMD_ECHO); }
template <UINT command>
BOOL runEchoPreset(const EffectSettings&) {
  return EchoSelection(RememberedEcho().presets[command - CMD_LONG_ECHO], command);
}

// The current document when the effect can work on it, or -1 (after the refusal box where
// there is one).
int anyEffectDocument() { return EffectDocument(AREA_EFFECTS); }
// Pan needs two channels; a mono document is refused quietly, as the greyed menu item is.
int stereoDocument() {
  const int index = EffectDocument(AREA_EFFECTS);
  return index >= 0 && WaveBufferFormat(document(index).buffer).wf.nChannels == 2 ? index : -1;
}

// id, dialog (none: runs at once), its procedure, the processing, the document it takes.
struct EffectEntry {
  UINT command;
  const char* dialog;
  DLGPROC procedure;
  RedoCall run;
  int (*takes)() = anyEffectDocument;
};

constexpr EffectEntry kEffects[] = {
    {CMD_REVERSE, nullptr, nullptr, runReverse},
    {CMD_AMPLIFY, "AMPLIFIER", AMPLIFIERDLGPROC, runAmplify},
    {CMD_INVERSE, nullptr, nullptr, runInverse},
    {CMD_DC_OFFSET, "DCOFFSET", DCOFFSETDLGPROC, runDcOffset},
    {CMD_FADE, "FADE", FADEDLGPROC, runFade},
    {CMD_PAN, "PAN", PANDLGPROC, runPan, stereoDocument},
    {CMD_REMOVE_NOISE, "REMOVENOISE", REMOVENOISEDLGPROC, runRemoveNoise},
    {CMD_SPEED, "FASTERSLOWER", FASTERSLOWERDLGPROC, runSpeed, SpliceDocument},
    {CMD_PITCH, "HIGHERLOWER", HIGHERLOWERDLGPROC, runPitch, SpliceDocument},
    {CMD_ECHO, "ECHO", ECHODLGPROC, runEcho},
    {CMD_LONG_ECHO, nullptr, nullptr, runEchoPreset<CMD_LONG_ECHO>},
    {CMD_LONG_REPEAT, nullptr, nullptr, runEchoPreset<CMD_LONG_REPEAT>},
    {CMD_RESONANCE, nullptr, nullptr, runEchoPreset<CMD_RESONANCE>},
    {CMD_STADIUM, nullptr, nullptr, runEchoPreset<CMD_STADIUM>},
};

BOOL redoMute(const EffectSettings&) { return MuteSelection(); }

// A paste runs again with the clipboard as it is now; when that fails the state goes.
BOOL redoPaste(BOOL (*paste)()) {
  if (paste()) return 1;
  SetUndoState(0);
  return 0;
}
BOOL redoPasteReplace(const EffectSettings&) { return redoPaste(PasteReplace); }
BOOL redoPasteMix(const EffectSettings&) { return redoPaste(PasteMix); }
BOOL redoPasteFill(const EffectSettings&) { return redoPaste(PasteFill); }

struct RedoEntry {
  UINT command;
  RedoCall redo;
};

constexpr RedoEntry kRedoCalls[] = {
    {CMD_REVERSE, runReverse},
    {CMD_AMPLIFY, runAmplify},
    {CMD_INVERSE, runInverse},
    {CMD_DC_OFFSET, runDcOffset},
    {CMD_MUTE, redoMute},
    {CMD_FADE, runFade},
    {CMD_PAN, runPan},
    {CMD_REMOVE_NOISE, runRemoveNoise},
    {CMD_SPEED, runSpeed},
    {CMD_PITCH, runPitch},
    {CMD_PASTE_REPLACE, redoPasteReplace},
    {CMD_PASTE_MIX, redoPasteMix},
    {CMD_PASTE_FILL, redoPasteFill},
};

}  // namespace

int DispatchEffect(HWND window, UINT command) {
  const EffectEntry* entry = nullptr;
  for (const EffectEntry& candidate : kEffects) {
    if (candidate.command == command) entry = &candidate;
  }
  if (!entry) return 0;
  // Only a wave document with sound the effect can take gets a dialog.
  if (entry->takes() < 0) return 0;
  if (entry->dialog && RunDialog(program().instance, entry->dialog, window, entry->procedure) == 0) return 0;
  return entry->run(RememberedEffects());
}

RedoCall RedoCallFor(UINT command) {
  for (const RedoEntry& entry : kRedoCalls) {
    if (entry.command == command) return entry.redo;
  }
  return nullptr;
}

}  // namespace wavedeck
