#include "wavedeck/undo/undo_table.h"

namespace wavedeck::undo_detail {

namespace {

using enum UndoKind;

// id, undo text, redo text, undo data.
constexpr UndoRow kUndoTable[] = {
    {106, 3102, 3202, Record},            // record into a document
    {1077, 3129, 3229, Reload},           // Restore
    {2020, 3105, 3205, WholeBuffer},      // Cut
    {2041, 3107, 3207, WholeBuffer},      // Paste Insert
    {2042, 3108, 3208, PasteAtPosition},  // Paste Replace
    {2043, 3109, 3209, PasteFill},        // Paste Fill
    {2044, 3110, 3210, PasteAtPosition},  // Paste Mix
    {2050, 3111, 3211, WholeBuffer},      // Clear
    {2060, 3103, 3203, Mute},             // Mute
    {2070, 3104, 3204, WholeBuffer},      // Retain
    {2075, 3118, 3218, WholeBuffer},      // Trim Silence
    {2080, 3119, 3219, WholeBuffer},      // Insert Silence
    {2130, 3101, 3201, Reload},           // Convert To
    {3010, 3116, 3216, RangeEffect},      // Reverse
    {3020, 3114, 3214, RangeEffect},      // Amplify
    {3030, 3112, 3212, RangeEffect},      // Fade
    {3040, 3117, 3217, RangeEffect},      // Inverse
    {3050, 3115, 3215, RangeEffect},      // DC Offset
    {3060, 3120, 3220, RangeEffect},      // Pitch
    {3080, 3121, 3221, Speed},            // Speed
    {3100, 3122, 3222, Echo},             // Echo
    {3101, 3125, 3225, Echo},             // Long Echo
    {3102, 3126, 3326, Echo},             // Long Repeat (its redo text is 3326)
    {3103, 3127, 3227, Echo},             // Resonance
    {3104, 3128, 3228, Echo},             // Stadium
    {3110, 3123, 3223, RangeEffect},      // Pan
    {3130, 3124, 3224, RangeEffect},      // Remove Noise
};

}  // namespace

const UndoRow* FindUndoRow(UINT command) {
  for (const UndoRow& row : kUndoTable) {
    if (row.command == command) return &row;
  }
  return nullptr;
}

}  // namespace wavedeck::undo_detail
