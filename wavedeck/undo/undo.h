// One level of undo and redo for the whole recorder. The last undoable command leaves an undo
// state behind: which command it was, the document it changed, a wave buffer with what is
// needed to go back (the document's whole previous buffer, or a copy of the frames of the range
// it changed in place), the document's selection and position as the command left them, and
// the settings it ran with. The Undo command (2010) alternates between undoing and redoing
// that one command; its menu text says which.
#pragma once

#include "platform/core/types.h"
#include "wavedeck/effects/effect_settings.h"

namespace wavedeck {

inline constexpr UINT IDS_UNDO_SUFFIX = 3000;  // "\tCtrl+Z"
inline constexpr int kUndoMenuTextChars = 256;

struct UndoState {
  std::int16_t direction = 0;  // 0 nothing recorded; 1 the next Undo undoes; -1 it redoes
  WORD lastCommand = 0;
  WORD undoBuffer = 0;         // owned by the undo state
  WORD document = 0;
  LONG savedSelStart = -1;
  LONG savedSelEnd = 0;
  LONG savedPosition = 0;
  char menuText[kUndoMenuTextChars] = {};
  EffectSettings settings;     // what the command ran with; a redo runs with these
};

// The undo state of the running copy of the recorder.
const UndoState& CurrentUndoState();

// Command 0 drops the state (its buffer is freed). Any other command becomes the last command
// and the menu text is built for it in the state's direction. A text that cannot be loaded is
// reported as an internal error and leaves the state as it was; answers 0 then.
BOOL SetUndoState(UINT command);

// What a command that succeeded hands to the undo state.
struct UndoStep {
  UINT command = 0;
  int document = 0;          // the document it changed
  UINT undoBuffer = 0;       // the undo data: the previous buffer or the range's old frames
  UINT newBuffer = 0;        // the document's new buffer; 0 when it keeps its own
  EffectSettings used{};     // the settings it ran with
};

// Commits an undo step: a previous undo buffer is freed, the document takes its new buffer
// (if any) and is marked modified, its selection and position are saved, the direction
// becomes 1 and the menu text is set.
void CommitUndo(const UndoStep& step);

// Whether Undo is offered for this document (a command is recorded and it changed it).
bool UndoOfferedFor(int documentIndex);

// Command 2010: undoes or redoes the last command.
void UndoRedo();

// The undo of a faster Speed on a selection: the frames of the shortened range are replaced
// by the undo data and the tail moves up again.
BOOL RestoreUndoRange();

// The state is dropped when its document closes, and (a Speed state only) when the user
// changes that document's selection.
void DropUndoStateOf(int documentIndex);
void DropSpeedUndoStateOf(int documentIndex);

// A command that the undo state runs again for a redo (effects and paste commands), with the
// settings the command ran with. Answers 1 when it ran.
using RedoCall = BOOL (*)(const EffectSettings& settings);
RedoCall RedoCallFor(UINT command);

}  // namespace wavedeck
