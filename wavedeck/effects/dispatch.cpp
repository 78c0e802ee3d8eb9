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
#include "wavedeck/undo/undo.h"

namespace wavedeck {

using namespace effects_detail;

namespace {

constexpr std::int16_t kUnchangedRatio = 100;

BOOL runReverse() { return ReverseSelection(); }
BOOL runFade() { return FadeSelection(RememberedEffects().fadeStart, RememberedEffects().fadeEnd); }
BOOL runPan() { return PanSelection(RememberedEffects()); }
BOOL runRemoveNoise() { return RemoveNoiseSelection(RememberedEffects().noiseGate); }
BOOL runSpeed() { return ChangeSpeed(RememberedEffects().speed); }
BOOL runPitch() { return ChangePitch(RememberedEffects().pitch); }
BOOL runEcho() { return EchoSelection(RememberedEcho().dialogParams, CMD_ECHO); }
template <UINT command>
BOOL runEchoPreset() {
  return EchoSelection(RememberedEcho().presets[command - CMD_LONG_ECHO], command);
}
BOOL runInverse() { return InverseSelection(); }
BOOL runDcOffset() { return DcOffsetSelection(RememberedEffects().dcOffset); }
BOOL runAmplify() {
  const std::int16_t ratio = RememberedEffects().amplifyRatio;
  return ratio == kUnchangedRatio ? 0 : AmplifySelection(ratio);
}

// id, dialog (none: runs at once), its procedure, the processing with the remembered settings.
struct EffectEntry {
  UINT command;
  const char* dialog;
  DLGPROC procedure;
  BOOL (*run)();
};

constexpr EffectEntry kEffects[] = {
    {CMD_REVERSE, nullptr, nullptr, runReverse},
    {CMD_AMPLIFY, "AMPLIFIER", AMPLIFIERDLGPROC, runAmplify},
    {CMD_INVERSE, nullptr, nullptr, runInverse},
    {CMD_DC_OFFSET, "DCOFFSET", DCOFFSETDLGPROC, runDcOffset},
    {CMD_FADE, "FADE", FADEDLGPROC, runFade},
    {CMD_PAN, "PAN", PANDLGPROC, runPan},
    {CMD_REMOVE_NOISE, "REMOVENOISE", REMOVENOISEDLGPROC, runRemoveNoise},
    {CMD_SPEED, "FASTERSLOWER", FASTERSLOWERDLGPROC, runSpeed},
    {CMD_PITCH, "HIGHERLOWER", HIGHERLOWERDLGPROC, runPitch},
    {CMD_ECHO, "ECHO", ECHODLGPROC, runEcho},
    {CMD_LONG_ECHO, nullptr, nullptr, runEchoPreset<CMD_LONG_ECHO>},
    {CMD_LONG_REPEAT, nullptr, nullptr, runEchoPreset<CMD_LONG_REPEAT>},
    {CMD_RESONANCE, nullptr, nullptr, runEchoPreset<CMD_RESONANCE>},
    {CMD_STADIUM, nullptr, nullptr, runEchoPreset<CMD_STADIUM>},
};

BOOL redoReverse(const EffectSettings&) { return ReverseSelection(); }
BOOL redoAmplify(const EffectSettings& used) { return AmplifySelection(used.amplifyRatio); }
BOOL redoInverse(const EffectSettings&) { return InverseSelection(); }
BOOL redoDcOffset(const EffectSettings& used) { return DcOffsetSelection(used.dcOffset); }
BOOL redoMute(const EffectSettings&) { return MuteSelection(); }
BOOL redoFade(const EffectSettings& used) { return FadeSelection(used.fadeStart, used.fadeEnd); }
BOOL redoPan(const EffectSettings& used) { return PanSelection(used); }
BOOL redoRemoveNoise(const EffectSettings& used) { return RemoveNoiseSelection(used.noiseGate); }
BOOL redoSpeed(const EffectSettings& used) { return ChangeSpeed(used.speed); }
BOOL redoPitch(const EffectSettings& used) { return ChangePitch(used.pitch); }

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
    {CMD_REVERSE, redoReverse},
    {CMD_AMPLIFY, redoAmplify},
    {CMD_INVERSE, redoInverse},
    {CMD_DC_OFFSET, redoDcOffset},
    {CMD_MUTE, redoMute},
    {CMD_FADE, redoFade},
    {CMD_PAN, redoPan},
    {CMD_REMOVE_NOISE, redoRemoveNoise},
    {CMD_SPEED, redoSpeed},
    {CMD_PITCH, redoPitch},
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
  // Only a wave document with sound the effects can take gets a dialog.
  if (EffectDocument(AREA_EFFECTS) < 0) return 0;
  if (entry->dialog && RunDialog(program().instance, entry->dialog, window, entry->procedure) == 0) return 0;
  return entry->run();
}

RedoCall RedoCallFor(UINT command) {
  for (const RedoEntry& entry : kRedoCalls) {
    if (entry.command == command) return entry.redo;
  }
  return nullptr;
}

}  // namespace wavedeck
