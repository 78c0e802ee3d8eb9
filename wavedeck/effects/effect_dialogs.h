// What the effect dialogs share (inside the effects component): the horizontal scroll bar
// arithmetic and the message boxes of their checks.
#pragma once

#include "platform/core/types.h"

namespace wavedeck::effects_detail {

// The bar's new value after a WM_HSCROLL: lines step by 1, pages by `page`, the thumb gives
// its position, SB_TOP the maximum and SB_BOTTOM the minimum; clamped to the range.
int ScrolledValue(int value, WPARAM code, LPARAM lParam, int minimum, int maximum, int page);

// A check of an effect dialog failed: the box (area 6010, place 1, detail 1), then the focus
// back on the edit with its whole text selected.
void RefuseEdit(HWND dialog, int editId, UINT textId);

}  // namespace wavedeck::effects_detail
