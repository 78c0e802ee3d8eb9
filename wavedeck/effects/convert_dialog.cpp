// The Convert To dialog (CONVERTTO): the target rate (a preset or a user rate in kilohertz),
// channel count and sample size, starting from the document's format.
#include "wavedeck/effects/edits.h"

#include "platform/common/common.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/dialog_colors.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/khz_text.h"
#include "wavedeck/per_copy.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"

#include <array>

namespace wavedeck {

namespace {

constexpr int IDC_RATE_11 = 101;
constexpr int IDC_RATE_44 = 103;
constexpr int IDC_RATE_USER = 104;
constexpr int IDC_MONO = 105;
constexpr int IDC_STEREO = 106;
constexpr int IDC_RATE_TEXT = 107;
constexpr int IDC_8BIT = 108;
constexpr int IDC_16BIT = 109;
constexpr int kRateTextChars = 20;
constexpr LONG kLowestRate = 5125;
constexpr LONG kHighestRate = 48000;
constexpr UINT IDS_EDIT_ILLEGAL = 2025;
constexpr UINT IDS_RATE_OUT_OF_RANGE = 2026;

// The preset radios and their rates.
constexpr std::array<std::pair<int, DWORD>, 3> kPresetRates = {{{101, 11025}, {102, 22050}, {103, 44100}}};

struct ConvertDialogState {
  bool initialising = false;
};

bool& initialising() { return perCopy<ConvertDialogState>().initialising; }

bool radioChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) != 0; }

void selectRateText(HWND dialog) {
  SetFocus(GetDlgItem(dialog, IDC_RATE_TEXT));
  SendDlgItemMessage(dialog, IDC_RATE_TEXT, EM_SETSEL, 0, MAKELPARAM(0, -1));
}

void initConvertDialog(HWND dialog) {
  PrepareDialog(dialog, 1);
  const Document* doc = currentDocument();
  PCMWAVEFORMAT& target = ConvertTarget();
  target = doc ? WaveBufferFormat(doc->buffer) : PCMWAVEFORMAT{};
  // Setting the edit's text raises EN_CHANGE, which must not pick the user rate here.
  initialising() = true;
  SendDlgItemMessage(dialog, IDC_RATE_TEXT, EM_LIMITTEXT, kRateTextChars, 0);
  SetDlgItemText(dialog, IDC_RATE_TEXT, FormatKHz(target.wf.nSamplesPerSec).c_str());
  int rateRadio = IDC_RATE_USER;
  for (const auto& [radio, rate] : kPresetRates)
    if (rate == target.wf.nSamplesPerSec) rateRadio = radio;
  CheckRadioButton(dialog, IDC_RATE_11, IDC_RATE_USER, rateRadio);
  CheckRadioButton(dialog, IDC_MONO, IDC_STEREO, target.wf.nChannels == 1 ? IDC_MONO : IDC_STEREO);
  CheckRadioButton(dialog, IDC_8BIT, IDC_16BIT, target.wBitsPerSample == 8 ? IDC_8BIT : IDC_16BIT);
  initialising() = false;
}

void refuseRate(HWND dialog, UINT text) {
  ShowMessageById(program().instance, dialog, IDS_APP_NAME, AREA_NONE, 0, 0, text, 0, 0, BOX_ERROR);
  selectRateText(dialog);
}

// The chosen rate, or 0 after a box.
DWORD chosenRate(HWND dialog) {
  for (const auto& [radio, rate] : kPresetRates)
    if (radioChecked(dialog, radio)) return rate;
  char text[kRateTextChars + 2] = {};
  GetDlgItemText(dialog, IDC_RATE_TEXT, text, sizeof text);
  const LONG rate = text[0] ? ParseKHz(text) : 0;
  if (rate == 0) {
    refuseRate(dialog, IDS_EDIT_ILLEGAL);
    return 0;
  }
  if (rate < kLowestRate || rate > kHighestRate) {
    refuseRate(dialog, IDS_RATE_OUT_OF_RANGE);
    return 0;
  }
  return static_cast<DWORD>(rate);
}

void acceptConversion(HWND dialog) {
  const DWORD rate = chosenRate(dialog);
  if (rate == 0) return;
  PCMWAVEFORMAT& target = ConvertTarget();
  target.wf.nSamplesPerSec = rate;
  const bool eightBit = radioChecked(dialog, IDC_8BIT);
  target.wBitsPerSample = eightBit ? 8 : 16;
  target.wf.nBlockAlign = eightBit ? 1 : 2;
  target.wf.nAvgBytesPerSec = rate * target.wf.nBlockAlign;
  const bool stereo = radioChecked(dialog, IDC_STEREO);
  target.wf.nChannels = stereo ? 2 : 1;
  if (stereo) {
    target.wf.nBlockAlign = static_cast<WORD>(target.wf.nBlockAlign * 2);
    target.wf.nAvgBytesPerSec *= 2;
  }
  EndDialog(dialog, 1);
}

}  // namespace

BOOL CONVERTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      initConvertDialog(dialog);
      return TRUE;
    case WM_CTLCOLOR:
      return static_cast<BOOL>(LightGreyDialogColor(wParam, lParam));
    case WM_COMMAND:
      if (wParam == IDC_RATE_TEXT && HIWORD(lParam) == EN_CHANGE) {
        if (!initialising()) CheckRadioButton(dialog, IDC_RATE_11, IDC_RATE_USER, IDC_RATE_USER);
        return TRUE;
      }
      if (wParam == IDC_RATE_USER && HIWORD(lParam) == BN_CLICKED) {
        if (radioChecked(dialog, IDC_RATE_USER)) selectRateText(dialog);
        return TRUE;
      }
      if (wParam == IDOK) {
        acceptConversion(dialog);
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

}  // namespace wavedeck
