// The position and selection of wave documents: the one setter every user change of a
// selection goes through, their adjustment after an edit, the check every edit and effect
// makes before it changes anything, and the Cursor & Selection dialog (GETSEL).
#pragma once

#include "platform/core/types.h"

namespace wavedeck {

struct Document;

inline constexpr LONG kNoSelection = -1;

// A change of the document's selection by the user (Select All, Select None, the mouse,
// marking during play): a Speed undo state of that document is dropped, because its undo
// works on the selection the command left.
void SetDocumentSelection(int documentIndex, LONG selStart, LONG selEnd);

// After a successful edit or effect: the current document's position and selection follow
// what the command did to the buffer (Cut, Clear, Paste Insert, Retain, Trim Silence and a
// Convert To that changed the rate; every other command leaves them).
void AdjustSelectionAfterEdit(UINT command);

// Whether the document's marks fit its buffer: no selection or 0 <= start <= end < frames,
// and -1 <= position < frames (0 in an empty buffer).
bool DocumentMarksFit(const Document& doc);

// The range an edit or effect works on: the selection, or the whole buffer without one.
struct FrameRange {
  DWORD first;
  DWORD frames;
  bool selection;
};
FrameRange DocumentRange(const Document& doc);

// Command 2140: GETSEL sets the position and selection by number; OK drops the undo state.
// Answers 1.
int RunCursorSelectionDialog();
BOOL CURSELDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace wavedeck
