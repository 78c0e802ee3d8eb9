// What the effect dialogs share (inside the effects component): the horizontal scroll bar
// arithmetic and the message boxes of their checks.
#pragma once

#include "platform/core/types.h"
#include "platform/user/dialogs/dialogs.h"

#include <cstdint>

namespace wavedeck::effects_detail {

// The bar's new value after a WM_HSCROLL: lines step by 1, pages by `page`, the thumb gives
// its position, SB_TOP the maximum and SB_BOTTOM the minimum; clamped to the range.
int ScrolledValue(int value, WPARAM code, LPARAM lParam, int minimum, int maximum, int page);

// A check of an effect dialog failed: the box (area 6010, place 1, detail 1), then the focus
// back on the edit with its whole text selected.
void RefuseEdit(HWND dialog, int editId, UINT textId);

}  // namespace wavedeck::effects_detail

namespace wavedeck::effects_detail {

// A length in frames typed as samples (edit 101), as M:S.ms (edits 102, 103, 104) or as
// M:S:frame (edits 102, 103, 105), by the time format in force.
enum class LengthFields { Samples, Time, Smpte };

// A dialog template with length fields and its procedure.
struct LengthDialog {
  const char* name;
  DLGPROC procedure;
};

// Runs the one of the three dialogs the time format in force takes its length in (samples,
// M:S.ms or M:S:frame) and answers what it ended with; -1 without a dialog for an unknown
// format.
int RunLengthDialog(HWND owner, const LengthDialog& samples, const LengthDialog& time, const LengthDialog& smpte);

// Fills the fields with `frames` at `rate` and sets their text limits.
void ShowLengthFields(HWND dialog, LengthFields fields, LONG frames, DWORD rate);

// Reads the fields: a text that is no number gives 2038, a length of 0 (or above `maxFrames`)
// gives `invalidText` with 2058; after a box the field is focused with its text selected and
// the answer is false.
bool ReadLengthFields(HWND dialog, LengthFields fields, DWORD rate, UINT invalidText, std::int64_t maxFrames,
                      LONG& frames);

}  // namespace wavedeck::effects_detail

namespace wavedeck::effects_detail {

// A scroll bar of an effect dialog with the static that shows its value.
struct ValueBar {
  int bar;
  int label;  // 0: none
  int minimum;
  int maximum;
  int page;
};

// The bar's range, its position at `value` and the value in its static.
void SetUpBar(HWND dialog, const ValueBar& bar, int value);
// The position and static at `value`.
void ShowBarValue(HWND dialog, const ValueBar& bar, int value);
// Which of the bars sent a WM_HSCROLL (its window is in the high word of lParam); -1 for none.
int ScrolledBarIndex(HWND dialog, const ValueBar* bars, int count, LPARAM lParam);

}  // namespace wavedeck::effects_detail
