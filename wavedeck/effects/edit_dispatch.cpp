// The dispatcher of the whole-range edits of the Edit menu: the document check, the dialog the
// command needs, then the edit.
#include "wavedeck/effects/combine.h"
#include "wavedeck/effects/edits.h"
#include "wavedeck/effects/effects.h"
#include "wavedeck/effects/effect_dialogs.h"
#include "wavedeck/effects/range_frame.h"

#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"

namespace wavedeck {

using namespace effects_detail;

namespace {

BOOL runMute(HWND) { return MuteSelection(); }
BOOL runRetain(HWND) { return RetainSelection(); }
BOOL runTrim(HWND) { return TrimSilence(); }
BOOL runSplit(HWND) { return SplitStereo(); }

BOOL runConvertTo(HWND window) {
  if (RunDialog(program().instance, "CONVERTTO", window, CONVERTDLGPROC) != 1) return 0;
  return ConvertTo();
}

BOOL runInsertSilence(HWND window) {
  const int answer = RunLengthDialog(window, {"INSERTSILENCE_SAMPLE", INSERTSILENCESAMPLEDLGPROC},
                                     {"INSERTSILENCE_TIME", INSERTSILENCETIMEDLGPROC},
                                     {"INSERTSILENCE_SMPTE", INSERTSILENCESMPTEDLGPROC});
  if (answer != 1) return 0;
  return InsertSilence();
}

// id, error area of its boxes, the command.
struct EditEntry {
  UINT command;
  UINT area;
  BOOL (*run)(HWND window);
};

constexpr EditEntry kEdits[] = {
    {CMD_MUTE, AREA_SILENCE, runMute},
    {CMD_RETAIN, AREA_SILENCE, runRetain},
    {CMD_TRIM_SILENCE, AREA_SILENCE, runTrim},
    {CMD_INSERT_SILENCE, AREA_SILENCE, runInsertSilence},
    {CMD_MIX, AREA_EFFECTS, MixDocuments},
    {CMD_MERGE, AREA_EFFECTS, MergeMono},
    {CMD_SPLIT, AREA_EFFECTS, runSplit},
    {CMD_CROSS_FADE, AREA_EFFECTS, CrossFade},
    {CMD_CONVERT_TO, AREA_EFFECTS, runConvertTo},
};

}  // namespace

int RunEditCommand(HWND window, UINT command) {
  for (const EditEntry& entry : kEdits) {
    if (entry.command != command) continue;
    // Only a wave document with sound the edits can take gets a dialog.
    if (EffectDocument(entry.area) < 0) return 0;
    return entry.run(window);
  }
  return 0;
}

}  // namespace wavedeck
