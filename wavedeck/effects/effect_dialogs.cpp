/*
 * Horizontal scroll bars and the failed-check box shared by the effect dialogs. A dialog finds the
 * scrolled bar from the window in lParam, steps its value by the scroll code and clamps it to the
 * range, then moves the thumb and its static.
 */
#include "wavedeck/effects/effect_dialogs.h"

#include "platform/common/common.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/effects/effects.h"
#include "wavedeck/program.h"

#include <algorithm>

namespace wavedeck::effects_detail {

namespace {

constexpr UINT kPlaceDialogCheck = 1;
constexpr UINT kDetailDialogCheck = 1;

}  // namespace

int ScrolledValue(int value, WPARAM code, LPARAM lParam, int minimum, int maximum, int page) {
  switch (code) {
    case SB_LINEUP: value -= 1; break;
    case SB_LINEDOWN: value += 1; break;
    case SB_PAGEUP: value -= page; break;
    case SB_PAGEDOWN: value += page; break;
    case SB_THUMBPOSITION:
    // The thumb position is taken as a signed 16-bit value from the low word; out-of-range
    // positions are clamped below.
    case SB_THUMBTRACK: value = static_cast<short>(LOWORD(lParam)); break;
    case SB_TOP: value = maximum; break;
    case SB_BOTTOM: value = minimum; break;
    default: break;
  }
  // Example: delay 1800 with SB_PAGEDOWN and page 500 gives 2300, clamped to 2000.
  return std::clamp(value, minimum, maximum);
}

void RefuseEdit(HWND dialog, int editId, UINT textId) {
  ShowMessageById(program().instance, dialog, IDS_APP_NAME, AREA_EFFECTS, kPlaceDialogCheck, kDetailDialogCheck, textId,
                  0, 0, MB_ICONEXCLAMATION);
  SetFocus(GetDlgItem(dialog, editId));
  // Selecting from 0 to -1 selects the edit's whole text, so the user can retype it at once.
  SendDlgItemMessage(dialog, editId, EM_SETSEL, 0, MAKELPARAM(0, -1));
}

}  // namespace wavedeck::effects_detail

namespace wavedeck::effects_detail {

void ShowBarValue(HWND dialog, const ValueBar& bar, int value) {
  SetScrollPos(GetDlgItem(dialog, bar.bar), SB_CTL, value, TRUE);
  // A label of 0 means the bar has no static to update.
  if (bar.label) SetDlgItemInt(dialog, bar.label, static_cast<UINT>(value), TRUE);
}

void SetUpBar(HWND dialog, const ValueBar& bar, int value) {
  // The range is set without redrawing; ShowBarValue then redraws at the new position.
  SetScrollRange(GetDlgItem(dialog, bar.bar), SB_CTL, bar.minimum, bar.maximum, FALSE);
  ShowBarValue(dialog, bar, value);
}

int ScrolledBarIndex(HWND dialog, const ValueBar* bars, int count, LPARAM lParam) {
  const auto window = static_cast<HWND>(HIWORD(lParam));
  for (int i = 0; i < count; ++i)
    if (GetDlgItem(dialog, bars[i].bar) == window) return i;
  return -1;
}

}  // namespace wavedeck::effects_detail
