// The Change Speed (FASTERSLOWER) and Change Pitch (HIGHERLOWER) dialogs: one scroll bar from -9
// to 9 that opens at 0; Speed also shows the range's length before and after.
#include "wavedeck/effects/speed_pitch.h"
#include "wavedeck/effects/effect_dialogs.h"
#include "wavedeck/effects/effects.h"

#include "platform/common/common.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/dialog_colors.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/per_copy.h"
#include "wavedeck/selection/selection.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/timeformat/time_format.h"

namespace wavedeck {

using namespace effects_detail;

namespace {

// The bar's minimum, maximum and page fields are read in WM_HSCROLL below: the bar runs from -9 to
// 9.
constexpr ValueBar kSettingBar = {101, 0, -9, 9, 2};
constexpr int IDC_ORIGINAL_LENGTH = 103;
constexpr int IDC_NEW_LENGTH = 104;

struct SettingDialogState {
  int value = 0;
};

// The setting is per-copy state and is reset to 0 each time either dialog opens.
int& setting() { return perCopy<SettingDialogState>().value; }

struct RangeLength {
  LONG frames = 0;
  DWORD rate = 0;
};

// With no document or no buffer this returns 0 frames at 0 Hz, which shows a length of 0.
RangeLength currentRangeLength() {
  const Document* doc = currentDocument();
  if (!doc || !doc->buffer) return {};
  return {static_cast<LONG>(DocumentRange(*doc).frames), WaveBufferFormat(doc->buffer).wf.nSamplesPerSec};
}

void showNewLength(HWND dialog) {
  const RangeLength range = currentRangeLength();
  // Example at 44100 Hz: the segment is 367. Setting -1 on 44100 frames gives -(367 x (44100 /
  // 3670)) = -(367 x 12) = -4404, so the new length is 39696. A rate of 0 gives segment 0 and no
  // change.
  const LONG change = SpeedLengthChange(range.frames, range.rate / 120, static_cast<std::int16_t>(setting()));
  SetDlgItemText(dialog, IDC_NEW_LENGTH, FormatSamplePosition(range.frames + change, range.rate));
}

BOOL settingDialog(bool speed, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      PrepareDialog(dialog, 1);
      setting() = 0;
      SetUpBar(dialog, kSettingBar, 0);
      if (speed) {
        const RangeLength range = currentRangeLength();
        SetDlgItemText(dialog, IDC_ORIGINAL_LENGTH, FormatSamplePosition(range.frames, range.rate));
        showNewLength(dialog);
      }
      return TRUE;
    case WM_CTLCOLOR:
      return static_cast<BOOL>(LightGreyDialogColor(wParam, lParam));
    case WM_HSCROLL:
      // The bar's value is clamped to -9..9 and stepped by the page size.
      setting() = ScrolledValue(setting(), wParam, lParam, kSettingBar.minimum, kSettingBar.maximum, kSettingBar.page);
      ShowBarValue(dialog, kSettingBar, setting());
      if (speed) showNewLength(dialog);
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK) {
        (speed ? RememberedEffects().speed : RememberedEffects().pitch) = static_cast<std::int16_t>(setting());
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        // Cancel leaves the remembered settings unchanged.
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

BOOL FASTERSLOWERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return settingDialog(true, dialog, message, wParam, lParam);
}

BOOL HIGHERLOWERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return settingDialog(false, dialog, message, wParam, lParam);
}

}  // namespace wavedeck
