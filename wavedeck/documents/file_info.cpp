// "Wave File Information" and "MIDI File Information": the file's name, and its rate, sample
// size, channels and length, or its length and tempo. While the Open dialog runs they describe
// the file chosen there, else the current document.
#include "wavedeck/documents/documents.h"
#include "wavedeck/documents/file_dialogs.h"

#include "platform/common/common.h"
#include "platform/kernel/strings.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/dialog_colors.h"
#include "wavedeck/format_text.h"
#include "wavedeck/khz_text.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/timeformat/time_format.h"

#include <cstdio>
#include <string>

namespace wavedeck {

using namespace documents_detail;

namespace {

// Ids shared by both information templates: the wave path fills rate, sample size, channels and
// length, the MIDI path length and tempo, and both paths fill the name.
constexpr int IDC_INFO_RATE = 101;
constexpr int IDC_INFO_BITS = 102;
constexpr int IDC_INFO_CHANNELS = 103;
constexpr int IDC_INFO_LENGTH = 104;
constexpr int IDC_INFO_NAME = 105;
constexpr int IDC_INFO_TEMPO = 108;
constexpr int IDC_INFO_NAME_GROUP = 109;
constexpr UINT IDS_KHZ_FIELD = 1021;           // "%s kHz\t"
constexpr UINT IDS_MINUTES_SECONDS_MS = 1044;  // "%02d:%02d.%03d"

void showWaveAttributes(HWND dialog, WORD buffer) {
  // Format and frame count both come from the wave buffer; the length is its frame count turned
  // into time at the buffer's own rate.
  const PCMWAVEFORMAT format = WaveBufferFormat(buffer);
  char text[64] = {};
  wsprintf(text, RecorderString(IDS_KHZ_FIELD).c_str(), FormatKHz(format.wf.nSamplesPerSec).c_str());
  SetDlgItemText(dialog, IDC_INFO_RATE, text);
  SetDlgItemText(dialog, IDC_INFO_BITS, BitsLabel(format.wBitsPerSample).c_str());
  SetDlgItemText(dialog, IDC_INFO_CHANNELS, ChannelsLabel(format.wf.nChannels).c_str());
  SetDlgItemText(dialog, IDC_INFO_LENGTH,
                 FormatSamplePosition(static_cast<LONG>(WaveBufferFrames(buffer)), format.wf.nSamplesPerSec));
}

void showMidiAttributes(HWND dialog, const MidiState& record) {
  // The length is split as milliseconds: 125500 gives 125500/60000 = 2 minutes, 125500/1000 % 60 =
  // 5 seconds and 500 ms, shown as "02:05.500".
  const DWORD length = record.length;
  char text[64] = {};
  wsprintf(text, RecorderString(IDS_MINUTES_SECONDS_MS).c_str(), static_cast<int>(length / 60000),
                static_cast<int>(length / 1000 % 60), static_cast<int>(length % 1000));
  SetDlgItemText(dialog, IDC_INFO_LENGTH, text);
  // The tempo is written as a plain unsigned decimal, with no unit added.
  std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(record.tempo));
  SetDlgItemText(dialog, IDC_INFO_TEMPO, text);
}

// The file chosen in the Open dialog.
void showOpenDialogFile(HWND dialog, const InfoFile& file) {
  SetDlgItemText(dialog, IDC_INFO_NAME, file.path.c_str());
  if (file.kind == DOC_WAVE) {
    showWaveAttributes(dialog, file.buffer);
  } else {
    showMidiAttributes(dialog, file.midi);
  }
}

// The current document: a new wave document has no name to show.
void showCurrentDocument(HWND dialog) {
  const Document* doc = currentDocument();
  if (!doc) return;
  if (doc->kind == DOC_WAVE && doc->isNew) {
    // A never-saved wave document only has its name group greyed; the name field keeps whatever
    // text the template gives it.
    EnableWindow(GetDlgItem(dialog, IDC_INFO_NAME_GROUP), FALSE);
  } else {
    // Other documents show their path lower-cased, like the lower-case path the Open dialog's file
    // carries.
    SetDlgItemText(dialog, IDC_INFO_NAME, LowerCased(doc->path).c_str());
  }
  if (doc->kind == DOC_WAVE) {
    showWaveAttributes(dialog, doc->buffer);
  } else {
    // A MIDI document's length and tempo come from the program's one MIDI state, not from its
    // document slot.
    showMidiAttributes(dialog, midi());
  }
}

}  // namespace

BOOL FILEINFODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      PrepareDialog(dialog, 1);
      const FileDialogState& s = fileDialogs();
      // The Open dialog's file is shown only while this flag is set; otherwise the current
      // document, or nothing when none is open.
      if (s.infoFromOpen) {
        showOpenDialogFile(dialog, s.info);
      } else {
        showCurrentDocument(dialog);
      }
      return TRUE;
    }
    case WM_CTLCOLOR:
      // The brush handle goes back as the procedure's answer; other control types answer 0.
      return static_cast<BOOL>(LightGreyDialogColor(wParam, lParam));
    case WM_COMMAND:
      if (wParam == IDOK || wParam == IDCANCEL) {
        // OK ends the dialog with 1 and Cancel with 0.
        EndDialog(dialog, wParam == IDOK ? 1 : 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void OnFileInformation(HWND window) {
  const Document* doc = currentDocument();
  if (!doc) return;
  // The template follows the current document's kind; with no document open no dialog runs.
  RunDialog(program().instance, doc->kind == DOC_WAVE ? kWaveInfoDialogName : kMidiInfoDialogName, window,
            FILEINFODLGPROC);
}

}  // namespace wavedeck
