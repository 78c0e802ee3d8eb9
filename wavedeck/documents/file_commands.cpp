// The File commands (New, Open, Close, Close All, Save, Save As, File Information) and
// Restore.
#include "wavedeck/documents/documents.h"
#include "wavedeck/documents/command_ids.h"
#include "wavedeck/documents/messages.h"
#include "wavedeck/documents/state.h"
#include "wavedeck/wait_cursor.h"

#include "platform/user/dialogs/dialogs.h"
#include "platform/user/paint.h"
#include "wavedeck/program.h"
#include "wavedeck/store/riff.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/transport/midi.h"
#include "wavedeck/undo/undo.h"

namespace wavedeck {

using namespace documents_detail;

namespace {

void revokeEmbedded(int index) {
  if (auto revoke = state().embedding.revokeServerDocument) revoke(index);
}

// After a document went away: a MIDI document that is now current has its file read, and the
// view shows the new current document (or none).
void showAfterClose() {
  if (const Document* doc = currentDocument(); doc && doc->kind == DOC_MIDI) {
    OpenMidiDocument(program().mainWindow, doc->path, midi());
  }
  RefreshDocumentView();
}

void onNewOrOpen(HWND window, UINT id) {
  if (openDocumentCount() >= MAX_DOCUMENTS) {
    ShowTooManyDocuments(window);
    return;
  }
  if (id == CMD_NEW) {
    FileNew(window);
  } else {
    OpenDocuments(window, nullptr, FALSE);
  }
}

void onClose() {
  if (!currentDocument()) return;
  const int index = currentDocumentIndex();
  if (!QuerySaveDocument(index)) return;
  if (document(index).isEmbedded) {
    revokeEmbedded(index);  // the release that follows closes it
    return;
  }
  CloseDocument(index);
  showAfterClose();
}

void onCloseAll() {
  if (!QuerySaveAll()) return;
  CloseAllDocuments();
  RefreshDocumentView();
}

void onSaveAs(HWND window) {
  if (!currentDocument()) return;
  const int index = currentDocumentIndex();
  Document& doc = document(index);
  if (doc.isEmbedded && doc.modified) {
    const int answer = AskEndEmbeddingConnection(window, doc.path);
    if (answer == IDCANCEL) return;
    if (answer == IDYES) {
      // The edits count as saved only once the client has been told.
      const auto saved = state().embedding.savedServerDocument;
      if (saved && saved(index)) doc.modified = 0;
    }
  }
  if (!SaveDocumentAs(window, index)) return;
  Document& saved = document(index);
  if (!saved.isEmbedded) return;
  saved.detached = 1;
  revokeEmbedded(index);
  document(index).isEmbedded = 0;
  RefreshDocumentView();
}

}  // namespace

void OnFileCommand(HWND window, UINT id) {
  switch (id) {
    case CMD_NEW:
    case CMD_OPEN:
      onNewOrOpen(window, id);
      break;
    case CMD_CLOSE:
      onClose();
      break;
    case CMD_CLOSE_ALL:
      onCloseAll();
      break;
    case CMD_SAVE:
      if (currentDocument()) SaveDocument(window, currentDocumentIndex());
      break;
    case CMD_SAVE_AS:
      onSaveAs(window);
      break;
    case CMD_FILE_INFORMATION:
      OnFileInformation(window);
      break;
    default:
      break;
  }
}

void RestoreDocument() {
  Document* doc = currentDocument();
  if (!doc || doc->kind != DOC_WAVE) return;
  const int index = currentDocumentIndex();
  SetUndoState(0);
  UINT buffer = 0;
  {
    WaitCursor wait;
    buffer = LoadWaveFile(program().mainWindow, doc->path);
  }
  if (!buffer) return;
  // The edited sound, its selection and position are the undo data.
  CommitUndo({.command = CMD_RESTORE, .document = index, .undoBuffer = document(index).buffer, .newBuffer = buffer});
  Document& restored = document(index);
  restored.selStart = -1;
  restored.selEnd = 0;
  restored.position = 0;
  restored.modified = 0;
  RefreshDocumentView();
}

}  // namespace wavedeck
