// The undo state: dropping it, committing a command's undo data and the Undo menu text.
#include "wavedeck/undo/undo.h"
#include "wavedeck/undo/undo_internal.h"
#include "wavedeck/undo/undo_table.h"

#include "platform/common/common.h"
#include "platform/kernel/resources.h"
#include "platform/kernel/strings.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/per_copy.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"

namespace wavedeck {

namespace undo_detail {

// Each running copy of the recorder gets its own UndoState through perCopy, and every undo
// function reaches it only through this accessor.
UndoState& state() { return perCopy<UndoState>(); }

}  // namespace undo_detail

using namespace undo_detail;

namespace {

// Place and detail values passed to ShowInternalError; they tell which of the two menu-text loads
// failed.
constexpr UINT kPlaceMenuText = 3;
constexpr UINT kDetailCommandText = 1;
constexpr UINT kDetailSuffix = 2;

BOOL reportTextLoadFailure(UINT detail) {
  const ProgramState& p = program();
  ShowInternalError(p.instance, p.mainWindow, IDS_APP_NAME, kCommonStringLoadFailed, AREA_UNDO, kPlaceMenuText,
                    detail, 0);
  return 0;
}

// Only the buffer, direction and lastCommand are reset; the document index, marks and menuText
// keep stale values, which is harmless because UndoOfferedFor and UndoRedo check lastCommand or
// direction first.
void dropState() {
  UndoState& s = state();
  if (s.undoBuffer) FreeWaveBuffer(s.undoBuffer);
  s.undoBuffer = 0;
  s.direction = 0;
  s.lastCommand = 0;
}

}  // namespace

const UndoState& CurrentUndoState() { return state(); }

BOOL SetUndoState(UINT command) {
  if (command == 0) {
    dropState();
    return 1;
  }
  const UndoRow* row = FindUndoRow(command);
  // An unknown command answers 0 without any message and leaves the state unchanged.
  if (!row) return 0;
  UndoState& s = state();
  // Direction 1 picks the undo text; -1 (and 0) pick the redo text.
  const UINT textId = s.direction == 1 ? row->undoText : row->redoText;
  char text[kUndoMenuTextChars] = {};
  const int length = LoadString(program().instance, textId, text, kUndoMenuTextChars);
  if (length == 0) return reportTextLoadFailure(kDetailCommandText);
  // The suffix is loaded right after the command text: for an 11-character text it goes to text+11
  // with 245 chars of room left.
  if (LoadString(program().instance, IDS_UNDO_SUFFIX, text + length, kUndoMenuTextChars - length) == 0) {
    return reportTextLoadFailure(kDetailSuffix);
  }
  // Nothing in the state changes until both loads have succeeded.
  s.lastCommand = static_cast<WORD>(command);
  lstrcpy(s.menuText, text);
  return 1;
}

void CommitUndo(const UndoStep& step) {
  UndoState& s = state();
  // The held buffer is kept when the step hands back that same buffer.
  if (s.undoBuffer && s.undoBuffer != step.undoBuffer) FreeWaveBuffer(s.undoBuffer);
  Document& doc = document(step.document);
  if (step.newBuffer) doc.buffer = static_cast<WORD>(step.newBuffer);
  doc.modified = 1;
  s.lastCommand = static_cast<WORD>(step.command);
  s.undoBuffer = static_cast<WORD>(step.undoBuffer);
  s.document = static_cast<WORD>(step.document);
  // The marks are saved after any buffer swap, so an undo restores them as the command left them.
  s.savedSelStart = doc.selStart;
  s.savedSelEnd = doc.selEnd;
  s.savedPosition = doc.position;
  s.settings = step.used;
  // Direction must be 1 before SetUndoState so that it builds the "Undo" text.
  s.direction = 1;
  SetUndoState(step.command);
}

bool UndoOfferedFor(int documentIndex) {
  const UndoState& s = state();
  return s.lastCommand != 0 && s.document == documentIndex;
}

void DropUndoStateOf(int documentIndex) {
  if (state().lastCommand != 0 && state().document == documentIndex) SetUndoState(0);
}

void DropSpeedUndoStateOf(int documentIndex) {
  if (state().lastCommand == CMD_SPEED && state().document == documentIndex) SetUndoState(0);
}

}  // namespace wavedeck
