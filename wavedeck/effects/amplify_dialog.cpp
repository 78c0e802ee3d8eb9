// The Amplify dialog (AMPLIFIER): the ratio in percent, typed or stepped with the spin button.
#include "wavedeck/effects/effect_dialogs.h"
#include "wavedeck/effects/effects.h"

#include "platform/common/common.h"
#include "platform/kernel/modules.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/dialog_colors.h"
#include "zvui/zvui.h"

namespace wavedeck {

using namespace effects_detail;

namespace {

constexpr int IDC_SPIN = 101;
constexpr int IDC_RATIO = 102;
constexpr WPARAM kRatioChars = 4;
constexpr int kMinRatio = 1;
constexpr int kMaxRatio = 2000;

// ZVUI's SETSPINBUTTONATTR (spin button, minimum, maximum, MAKELONG(value, buddy id)).
using SetSpinButtonAttr = void (*)(HWND, int, int, DWORD);

// Sets up the spin button, which writes the value into its buddy edit. Without the export
// the edit gets the value directly.
void setUpSpinButton(HWND dialog, int value) {
  const HMODULE library = GetModuleHandle("ZVUI");
  auto setAttr = library ? reinterpret_cast<SetSpinButtonAttr>(
                               GetProcAddress(library, MAKEINTRESOURCE(zvui::kOrdSetSpinButtonAttr)))
                         : nullptr;
  if (setAttr) {
    setAttr(GetDlgItem(dialog, IDC_SPIN), kMinRatio, kMaxRatio, static_cast<DWORD>(MAKELONG(value, IDC_RATIO)));
  } else {
    SetDlgItemInt(dialog, IDC_RATIO, static_cast<UINT>(value), TRUE);
  }
}

void onOk(HWND dialog) {
  BOOL translated = FALSE;
  const auto ratio = static_cast<std::int16_t>(GetDlgItemInt(dialog, IDC_RATIO, &translated, TRUE));
  if (!translated) {
    RefuseEdit(dialog, IDC_RATIO, IDS_NUMBER_INVALID);
    return;
  }
  if (ratio < kMinRatio || ratio > kMaxRatio) {
    RefuseEdit(dialog, IDC_RATIO, IDS_RATIO_OUT_OF_RANGE);
    return;
  }
  RememberedEffects().amplifyRatio = ratio;
  EndDialog(dialog, 1);
}

}  // namespace

BOOL AMPLIFIERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      PrepareDialog(dialog, 1);
      setUpSpinButton(dialog, RememberedEffects().amplifyRatio);
      SendDlgItemMessage(dialog, IDC_RATIO, EM_LIMITTEXT, kRatioChars, 0);
      return TRUE;
    case WM_CTLCOLOR:
      return static_cast<BOOL>(LightGreyDialogColor(wParam, lParam));
    case WM_COMMAND:
      if (wParam == IDOK) {
        onOk(dialog);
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
