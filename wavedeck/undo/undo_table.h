// The undoable commands: their menu texts for both directions and the kind of undo data they
// leave (inside the undo component).
#pragma once

#include "platform/core/types.h"

namespace wavedeck::undo_detail {

// How Undo and Redo treat a command's undo data.
enum class UndoKind {
  Record,           // exchange the buffers
  Reload,           // exchange the buffers and the selection and position (Restore, Convert To)
  WholeBuffer,      // restore, exchange the buffers
  PasteAtPosition,  // restore; undo copies back at the position, redo pastes again
  PasteFill,        // restore; undo copies back at the selection start, redo fills again
  Mute,             // restore; undo copies back at the selection start, redo silences again
  RangeEffect,      // restore; with a selection copy back or run again, else exchange
  Speed,            // faster: range restore or run again; slower: as Reload
  Echo,             // restore, exchange the buffers
};

struct UndoRow {
  UINT command;
  UINT undoText;
  UINT redoText;
  UndoKind kind;
};

// The row of a command; nullptr for a command that is not undoable.
const UndoRow* FindUndoRow(UINT command);

}  // namespace wavedeck::undo_detail
