// Commands of the table that the table carries out itself: Undo, the selection commands of
// the Edit menu, the effects' dispatch and the command line handed over by a second start.
#include "wavedeck/app/app.h"
#include "wavedeck/app/held_requests.h"
#include "wavedeck/program.h"
#include "wavedeck/commands/command_table.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/effects/edits.h"
#include "wavedeck/effects/effects.h"
#include "wavedeck/selection/selection.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/undo/undo.h"

#include "platform/kernel/memory.h"

#include <cstring>
#include <string>

namespace wavedeck {

namespace {

void selectAll(int index) {
  const DWORD frames = WaveBufferFrames(document(index).buffer);
  // Nothing to select in an empty buffer.
  if (frames == 0) {
    SetDocumentSelection(index, kNoSelection, document(index).selEnd);
    return;
  }
  SetDocumentSelection(index, 0, static_cast<LONG>(frames - 1));
}

}  // namespace

void OnEditCommand(HWND, UINT id, LPARAM) {
  Document* doc = currentDocument();
  if (!doc) return;
  const int index = currentDocumentIndex();
  switch (id) {
    case CMD_SELECT_ALL:
      selectAll(index);
      break;
    case CMD_SELECT_NONE:
      SetDocumentSelection(index, kNoSelection, doc->selEnd);
      break;
    default:
      break;
  }
  RedrawEditViewSelection();
}

void OnUndoCommand(HWND, UINT, LPARAM) {
  if (!currentDocument()) return;
  const int index = currentDocumentIndex();
  if (!UndoOfferedFor(index)) return;
  UndoRedo();
  Document& doc = document(index);
  if (doc.position >= static_cast<LONG>(WaveBufferFrames(doc.buffer))) doc.position = 0;
  RefreshEditView();
}

void OnCursorSelectionCommand(HWND, UINT, LPARAM) {
  RunCursorSelectionDialog();
  RedrawEditViewSelection();
}

void OnEffectCommand(HWND window, UINT id, LPARAM) {
  if (!DispatchEffect(window, id)) return;
  AdjustSelectionAfterEdit(id);
  RefreshEditView();
}

void OnWholeEditCommand(HWND window, UINT id, LPARAM) {
  if (!RunEditCommand(window, id)) return;
  AdjustSelectionAfterEdit(id);
  RefreshEditView();
}

void OnCommandLineHandoff(HWND, UINT, LPARAM lParam) {
  const HGLOBAL block = static_cast<HGLOBAL>(LOWORD(lParam));
  const auto* bytes = static_cast<const char*>(GlobalLock(block));
  if (!bytes) return;
  const std::string commandLine(bytes, strnlen(bytes, GlobalSize(block)));
  GlobalUnlock(block);
  // Under a box or dialog the files wait, so that the dialog keeps acting on its document.
  if (program().dialogOpen || HandlingBelow()) {
    HoldHandedOverFiles(commandLine);
    return;
  }
  OpenCommandLineFiles(commandLine.c_str());
}

}  // namespace wavedeck
