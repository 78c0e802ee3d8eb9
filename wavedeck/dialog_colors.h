// The light grey every dialog of the recorder shows behind itself, its buttons and statics.
#pragma once

#include "platform/core/types.h"

namespace wavedeck {

// WM_CTLCOLOR of a recorder dialog: for the dialog, buttons and statics the text background
// becomes RGB(192,192,192) and the answer is the stock light-grey brush; other types 0.
LRESULT LightGreyDialogColor(WPARAM dc, LPARAM lParam);

}  // namespace wavedeck
