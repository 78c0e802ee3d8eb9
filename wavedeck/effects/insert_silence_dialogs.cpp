// The three Insert Silence dialogs (INSERTSILENCE_SAMPLE, _TIME, _SMPTE): the silence length
// typed in the time format in force.
#include "wavedeck/effects/edits.h"
#include "wavedeck/effects/effect_dialogs.h"
#include "wavedeck/effects/effects.h"

#include "platform/common/common.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/dialog_colors.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/store/wave_store.h"

namespace wavedeck {

using namespace effects_detail;

namespace {

// With no document the format is all zero, so the rate passed to the length fields is 0.
PCMWAVEFORMAT currentFormat() {
  const Document* doc = currentDocument();
  return doc ? WaveBufferFormat(doc->buffer) : PCMWAVEFORMAT{};
}

// The most frames the document can take in before its data would pass what a RIFF file holds.
std::int64_t roomForSilence() {
  const Document* doc = currentDocument();
  const PCMWAVEFORMAT format = currentFormat();
  // With no document or a zero block align the room is 0, and ReadLengthFields then turns down
  // every length, since it accepts only 1 to maxFrames frames.
  if (!doc || format.wf.nBlockAlign == 0) return 0;
  // Bytes left below kMaxWaveBytes, divided by the frame size: 1000 bytes of room with 4-byte
  // frames gives 250 frames.
  const std::int64_t room = static_cast<std::int64_t>(kMaxWaveBytes - FrameBytes(format, WaveBufferFrames(doc->buffer)));
  return room / format.wf.nBlockAlign;
}

// One procedure for the three Insert Silence dialogs; `fields` picks the samples, time or SMPTE
// layout.
BOOL insertSilenceDialog(LengthFields fields, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      PrepareDialog(dialog, 1);
      // Shows the remembered silence length; ShowLengthFields leaves the time and SMPTE fields
      // empty when the rate is 0.
      ShowLengthFields(dialog, fields, RememberedEffects().silenceLength, currentFormat().wf.nSamplesPerSec);
      return TRUE;
    case WM_CTLCOLOR:
      return static_cast<BOOL>(LightGreyDialogColor(wParam, lParam));
    case WM_COMMAND:
      if (wParam == IDOK) {
        LONG frames = 0;
        // On bad or out-of-range input ReadLengthFields shows the message and reselects the field,
        // and the dialog stays open; the message counts as handled either way.
        if (ReadLengthFields(dialog, fields, currentFormat().wf.nSamplesPerSec, IDS_INVALID_SILENCE_LENGTH,
                             roomForSilence(), frames)) {
          // Only a length that passed the checks is remembered.
          RememberedEffects().silenceLength = frames;
          EndDialog(dialog, 1);
        }
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

BOOL INSERTSILENCESAMPLEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return insertSilenceDialog(LengthFields::Samples, dialog, message, wParam, lParam);
}

BOOL INSERTSILENCETIMEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return insertSilenceDialog(LengthFields::Time, dialog, message, wParam, lParam);
}

BOOL INSERTSILENCESMPTEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return insertSilenceDialog(LengthFields::Smpte, dialog, message, wParam, lParam);
}

}  // namespace wavedeck
