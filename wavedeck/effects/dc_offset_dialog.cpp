// The DC Offset dialog (DCOFFSET): -100 % to 100 % of full scale, opening at 0 every time.
#include "wavedeck/effects/effect_dialogs.h"
#include "wavedeck/effects/effects.h"

#include "platform/common/common.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/dialog_colors.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/per_copy.h"
#include "wavedeck/store/wave_store.h"

namespace wavedeck {

using namespace effects_detail;

namespace {

constexpr int IDC_BAR = 101;
constexpr int IDC_VALUE = 102;
constexpr int kMinPercent = -100;
constexpr int kMaxPercent = 100;
constexpr int kPage = 10;

struct DcOffsetDialogState {
  int percent = 0;
};

int& percent() { return perCopy<DcOffsetDialogState>().percent; }

void showValue(HWND dialog) {
  SetScrollPos(GetDlgItem(dialog, IDC_BAR), SB_CTL, percent(), TRUE);
  SetDlgItemInt(dialog, IDC_VALUE, static_cast<UINT>(percent()), TRUE);
}

// The percentage as a sample value for the current document's bit depth: -100 % is the
// lowest sample, other values scale the highest.
std::int16_t offsetFor(int value) {
  const Document* doc = currentDocument();
  const bool eightBit = doc && WaveBufferFormat(doc->buffer).wBitsPerSample == 8;
  if (eightBit) return static_cast<std::int16_t>(value == kMinPercent ? -128 : value * 127 / 100);
  return static_cast<std::int16_t>(value == kMinPercent ? -32768 : value * 32767 / 100);
}

}  // namespace

BOOL DCOFFSETDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      PrepareDialog(dialog, 1);
      percent() = 0;
      SetScrollRange(GetDlgItem(dialog, IDC_BAR), SB_CTL, kMinPercent, kMaxPercent, FALSE);
      showValue(dialog);
      return TRUE;
    case WM_CTLCOLOR:
      return static_cast<BOOL>(LightGreyDialogColor(wParam, lParam));
    case WM_HSCROLL:
      percent() = ScrolledValue(percent(), wParam, lParam, kMinPercent, kMaxPercent, kPage);
      showValue(dialog);
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK) {
        RememberedEffects().dcOffset = offsetFor(percent());
        // An offset of 0 % changes nothing: the dialog ends as if cancelled.
        EndDialog(dialog, percent() != 0 ? 1 : 0);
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
