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
    case SB_THUMBTRACK: value = static_cast<short>(LOWORD(lParam)); break;
    case SB_TOP: value = maximum; break;
    case SB_BOTTOM: value = minimum; break;
    default: break;
  }
  return std::clamp(value, minimum, maximum);
}

void RefuseEdit(HWND dialog, int editId, UINT textId) {
  ShowMessageById(program().instance, dialog, IDS_APP_NAME, AREA_EFFECTS, kPlaceDialogCheck, kDetailDialogCheck, textId,
                  0, 0, MB_ICONEXCLAMATION);
  SetFocus(GetDlgItem(dialog, editId));
  SendDlgItemMessage(dialog, editId, EM_SETSEL, 0, MAKELPARAM(0, -1));
}

}  // namespace wavedeck::effects_detail
