/*
 * Runs the wave format dialog: WM_INITDIALOG copies a PCMWAVEFORMAT into the rate radios, the
 * kilohertz edit and the channel and size radios, and OK reads them back into the same structure.
 * The rate comes from the checked preset radio, or else from the edit, parsed as kilohertz and
 * held to 5125 to 48000 Hz. Typing in the edit checks the user-rate radio, except while showFormat
 * fills the edit, which the initialising flag marks. A refused rate shows an error box and keeps
 * the dialog open with the edit text selected.
 */
#include "wavedeck/format_dialog.h"

#include "platform/common/common.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/dialog_colors.h"
#include "wavedeck/khz_text.h"
#include "wavedeck/per_copy.h"
#include "wavedeck/program.h"

#include <array>

namespace wavedeck {

namespace {

constexpr int IDC_RATE_11 = 101;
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

struct FormatDialogState {
  bool initialising = false;
};

bool& initialising() { return perCopy<FormatDialogState>().initialising; }

bool radioChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) != 0; }

void selectRateText(HWND dialog) {
  SetFocus(GetDlgItem(dialog, IDC_RATE_TEXT));
  SendDlgItemMessage(dialog, IDC_RATE_TEXT, EM_SETSEL, 0, MAKELPARAM(0, -1));
}

void showFormat(HWND dialog, const PCMWAVEFORMAT& format) {
  PrepareDialog(dialog, 1);
  // Setting the edit's text raises EN_CHANGE, which must not pick the user rate here.
  initialising() = true;
  SendDlgItemMessage(dialog, IDC_RATE_TEXT, EM_LIMITTEXT, kRateTextChars, 0);
  SetDlgItemText(dialog, IDC_RATE_TEXT, FormatKHz(format.wf.nSamplesPerSec).c_str());
  int rateRadio = IDC_RATE_USER;
  // A rate that no preset matches, such as 8000, leaves the user radio checked.
  for (const auto& [radio, rate] : kPresetRates)
    if (rate == format.wf.nSamplesPerSec) rateRadio = radio;
  CheckRadioButton(dialog, IDC_RATE_11, IDC_RATE_USER, rateRadio);
  // Any channel count but 1 shows as stereo, and any sample size but 8 shows as 16-bit.
  CheckRadioButton(dialog, IDC_MONO, IDC_STEREO, format.wf.nChannels == 1 ? IDC_MONO : IDC_STEREO);
  CheckRadioButton(dialog, IDC_8BIT, IDC_16BIT, format.wBitsPerSample == 8 ? IDC_8BIT : IDC_16BIT);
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
  // The buffer holds two more characters than the edit accepts, which leaves room for the
  // terminator.
  char text[kRateTextChars + 2] = {};
  GetDlgItemText(dialog, IDC_RATE_TEXT, text, sizeof text);
  // An empty edit and text that ParseKHz rejects both give 0. A negative result, such as -5000
  // from "-5", is caught by the range check instead.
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

void acceptFormat(HWND dialog, PCMWAVEFORMAT& format) {
  const DWORD rate = chosenRate(dialog);
  // After a refusal nothing has been written, so format keeps its old values and the dialog stays
  // open.
  if (rate == 0) return;
  format.wf.nSamplesPerSec = rate;
  const bool eightBit = radioChecked(dialog, IDC_8BIT);
  format.wBitsPerSample = eightBit ? 8 : 16;
  // Bytes per frame start at one channel's sample size and double for stereo. At 22050 Hz, 16-bit
  // stereo, nBlockAlign goes from 2 to 4 and nAvgBytesPerSec from 44100 to 88200.
  format.wf.nBlockAlign = eightBit ? 1 : 2;
  format.wf.nAvgBytesPerSec = rate * format.wf.nBlockAlign;
  const bool stereo = radioChecked(dialog, IDC_STEREO);
  format.wf.nChannels = stereo ? 2 : 1;
  if (stereo) {
    format.wf.nBlockAlign = static_cast<WORD>(format.wf.nBlockAlign * 2);
    format.wf.nAvgBytesPerSec *= 2;
  }
  EndDialog(dialog, 1);
}

}  // namespace

BOOL WaveFormatDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, PCMWAVEFORMAT& format) {
  switch (message) {
    case WM_INITDIALOG:
      showFormat(dialog, format);
      return TRUE;
    case WM_CTLCOLOR:
      return static_cast<BOOL>(LightGreyDialogColor(wParam, lParam));
    case WM_COMMAND:
      if (wParam == IDC_RATE_TEXT && HIWORD(lParam) == EN_CHANGE) {
        if (!initialising()) CheckRadioButton(dialog, IDC_RATE_11, IDC_RATE_USER, IDC_RATE_USER);
        return TRUE;
      }
      if (wParam == IDC_RATE_USER && HIWORD(lParam) == BN_CLICKED) {
        // Focus moves to the edit only when the click has left the radio checked.
        if (radioChecked(dialog, IDC_RATE_USER)) selectRateText(dialog);
        return TRUE;
      }
      if (wParam == IDOK) {
        acceptFormat(dialog, format);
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
