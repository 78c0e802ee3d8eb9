// The partner lists of Merge and Mix (MERGE) and of Cross Fade (CROSSFADE_SAMPLE, _TIME and
// _SMPTE, which also take the cross length).
#include "wavedeck/effects/combine.h"
#include "wavedeck/effects/effect_dialogs.h"
#include "wavedeck/effects/effects.h"

#include "platform/common/common.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/dialog_colors.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"

#include <limits>

namespace wavedeck {

using namespace effects_detail;

namespace {

// Control ids in the MERGE and CROSSFADE dialog templates; the string id is passed to
// ReadLengthFields with each cross length it reads.
constexpr int IDC_MERGE_LABEL = 101;
constexpr int IDC_MERGE_LIST = 102;
constexpr int IDC_CROSS_LIST = 106;
constexpr UINT IDS_INVALID_CROSS_LENGTH = 2040;

// One line per candidate (an embedded document's whole path, else the file title), the first
// one selected, the focus on the list.
void fillList(HWND dialog, int list) {
  // Lines are added in candidate order, so the line a dialog ends with is also the index into
  // Candidates().documents.
  const CandidateList& candidates = Candidates();
  for (int i = 0; i < candidates.count; ++i) {
    char title[DOCUMENT_PATH_CHARS] = {};
    GetDocumentTitle(candidates.documents[static_cast<std::size_t>(i)], title, sizeof title);
    SendDlgItemMessage(dialog, list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title));
  }
  // With an empty list nothing can be selected, so LB_GETCURSEL later answers LB_ERR (-1) and OK
  // ends the dialog as Cancel does.
  SendDlgItemMessage(dialog, list, LB_SETCURSEL, 0, 0);
  // Each caller returns FALSE from WM_INITDIALOG, which keeps the dialog manager from moving this
  // focus.
  SetFocus(GetDlgItem(dialog, list));
}

int selectedLine(HWND dialog, int list) { return static_cast<int>(SendDlgItemMessage(dialog, list, LB_GETCURSEL, 0, 0)); }

// OK and a double-click on the list both count as a choice; the control id is taken from the whole
// of wParam and the notification from the high word of lParam.
bool chosenInList(int list, WPARAM wParam, LPARAM lParam) {
  return wParam == IDOK || (static_cast<int>(wParam) == list && HIWORD(lParam) == LBN_DBLCLK);
}

// The rate handed to the length fields for the current document; 0 when there is none.
DWORD currentRate() {
  const Document* doc = currentDocument();
  return doc ? WaveBufferFormat(doc->buffer).wf.nSamplesPerSec : 0;
}

// The three Cross Fade procedures differ only in which fields show the length; the length read
// back is stored as frames in RememberedEffects().crossLength.
BOOL crossFadeDialog(LengthFields fields, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      PrepareDialog(dialog, 1);
      ShowLengthFields(dialog, fields, RememberedEffects().crossLength, currentRate());
      fillList(dialog, IDC_CROSS_LIST);
      return FALSE;
    case WM_CTLCOLOR:
      return static_cast<BOOL>(LightGreyDialogColor(wParam, lParam));
    case WM_COMMAND:
      if (chosenInList(IDC_CROSS_LIST, wParam, lParam)) {
        LONG frames = 0;
        // A length ReadLengthFields refuses leaves the dialog open with nothing stored, so the
        // user can correct it; the upper bound is LONG's maximum.
        if (ReadLengthFields(dialog, fields, currentRate(), IDS_INVALID_CROSS_LENGTH,
                             std::numeric_limits<LONG>::max(), frames)) {
          // Stored before EndDialog, so the new length is in place when the chosen line is
          // returned.
          RememberedEffects().crossLength = frames;
          EndDialog(dialog, selectedLine(dialog, IDC_CROSS_LIST));
        }
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        // -1 stands for no choice, as LB_ERR does on an empty list; the remembered length stays as
        // it was.
        EndDialog(dialog, -1);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

BOOL MERGEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      PrepareDialog(dialog, 1);
      const CandidateList& candidates = Candidates();
      // The title and label come from the string ids kept in the candidate list, so one template
      // serves both Merge and Mix.
      SetWindowText(dialog, RecorderString(candidates.titleId).c_str());
      SetDlgItemText(dialog, IDC_MERGE_LABEL, RecorderString(candidates.labelId).c_str());
      fillList(dialog, IDC_MERGE_LIST);
      return FALSE;
    }
    case WM_CTLCOLOR:
      return static_cast<BOOL>(LightGreyDialogColor(wParam, lParam));
    case WM_COMMAND:
      if (chosenInList(IDC_MERGE_LIST, wParam, lParam)) {
        // There is no length to read here, so the chosen line ends the dialog at once.
        EndDialog(dialog, selectedLine(dialog, IDC_MERGE_LIST));
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dialog, -1);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

BOOL CROSSFADESAMPLEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return crossFadeDialog(LengthFields::Samples, dialog, message, wParam, lParam);
}

BOOL CROSSFADETIMEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return crossFadeDialog(LengthFields::Time, dialog, message, wParam, lParam);
}

BOOL CROSSFADESMPTEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return crossFadeDialog(LengthFields::Smpte, dialog, message, wParam, lParam);
}

}  // namespace wavedeck
