/*
 * Paints recorder dialogs light grey: the control type comes from the high word of lParam, and
 * only dialogs, buttons and statics get the colour and the brush.
 */
#include "wavedeck/dialog_colors.h"

#include "platform/gdi/gdi.h"
#include "platform/user/controls/controls.h"
#include "platform/user/winuser.h"

namespace wavedeck {

LRESULT LightGreyDialogColor(WPARAM dc, LPARAM lParam) {
  switch (HIWORD(lParam)) {
    case CTLCOLOR_DLG:
    case CTLCOLOR_BTN:
    case CTLCOLOR_STATIC:
      SetBkColor(static_cast<HDC>(dc), RGB(192, 192, 192));
      return GetStockObject(LTGRAY_BRUSH);
    default:
      return 0;
  }
}

}  // namespace wavedeck
