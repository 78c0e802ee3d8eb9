// Opening a named file as a document, making a new empty one, and saving.
#include "wavedeck/documents/documents.h"
#include "wavedeck/documents/file_dialogs.h"
#include "wavedeck/documents/state.h"
#include "wavedeck/wait_cursor.h"

#include "platform/kernel/files.h"
#include "platform/kernel/strings.h"
#include "platform/user/paint.h"
#include "wavedeck/program.h"
#include "wavedeck/store/riff.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/transport/midi.h"

#include <cstring>
#include <string>

namespace wavedeck {

using namespace documents_detail;

namespace {

// The file's full DOS path: a name relative to the working directory is made absolute, so the
// same file is one document and Restore and Save find it after the directory changes. A name
// the drives cannot parse is kept as given (opening it then reports the error).
std::string FullPath(LPCSTR path) {
  OFSTRUCT info;
  if (OpenFile(path, &info, OF_PARSE) == HFILE_ERROR || info.szPathName[0] == '\0') return path;
  return info.szPathName;
}

// A file that could not be opened gives its slot back; the document current before is shown
// again.
void dropFailedOpen() {
  DropNewDocument();
  RefreshDocumentView();
}

}  // namespace

namespace documents_detail {

OpenOutcome OpenDocumentFile(HWND owner, LPCSTR name, BOOL readMidi) {
  const std::string fullPath = FullPath(name);
  LPCSTR path = fullPath.c_str();

  const int open = FindOpenDocument(path);
  if (open >= 0) {
    ActivateDocument(FindOrderIndex(open));
    return OpenOutcome::AlreadyOpen;
  }
  if (!NewDocument(DOC_WAVE, FALSE, path)) return OpenOutcome::NoSlot;
  Document& doc = document(currentDocumentIndex());
  doc.kind = KindFromExtension(path);
  if (doc.kind == DOC_WAVE) {
    UINT buffer = 0;
    {
      WaitCursor wait;
      buffer = LoadWaveFile(owner, path);
    }
    if (!buffer) {
      dropFailedOpen();
      return OpenOutcome::NotLoaded;
    }
    doc.buffer = static_cast<WORD>(buffer);
  } else if (readMidi && !OpenMidiDocument(owner, path, midi())) {
    dropFailedOpen();
    return OpenOutcome::NotLoaded;
  }
  return OpenOutcome::Opened;
}

}  // namespace documents_detail

int FindOpenDocument(LPCSTR path) {
  const std::string wanted = UpperCased(path);
  const OpenOrder& order = openOrder();
  for (int position = 0; position < order.count; ++position) {
    const int index = order.order[position];
    if (UpperCased(document(index).path) == wanted) return index;
  }
  return -1;
}

BOOL OpenDocuments(HWND owner, LPCSTR name, BOOL forEmbedding) {
  if (!name || !*name) return OpenWithDialog(owner, forEmbedding);
  const OpenOutcome outcome = OpenDocumentFile(owner, name, TRUE);
  if (outcome == OpenOutcome::AlreadyOpen) return TRUE;
  if (outcome != OpenOutcome::Opened) return FALSE;
  RefreshDocumentView();
  return TRUE;
}

BOOL NewWaveDocument(const PCMWAVEFORMAT& format) {
  if (!NewDocument(DOC_WAVE, TRUE, nullptr)) return FALSE;
  const UINT buffer = CreateWaveBuffer(format, 0, FALSE);
  if (!buffer) {
    DropNewDocument();
    return FALSE;
  }
  Document& doc = document(currentDocumentIndex());
  doc.buffer = static_cast<WORD>(buffer);
  RefreshDocumentView();
  return TRUE;
}

BOOL SaveDocument(HWND owner, int index) {
  Document& doc = document(index);
  if (!doc.inUse) return FALSE;
  if (doc.isEmbedded) {
    // The edits count as saved only once the client has been told.
    const auto saved = documents_detail::state().embedding.savedServerDocument;
    if (!saved || !saved(index)) return FALSE;
    doc.modified = 0;
    RefreshDocumentView();
    return TRUE;
  }
  if (doc.isNew) return SaveDocumentAs(owner, index);
  BOOL saved = FALSE;
  {
    WaitCursor wait;
    saved = SaveWaveFile(doc.path, doc.buffer, FALSE);
  }
  if (!saved) return FALSE;
  document(index).modified = 0;
  return TRUE;
}

}  // namespace wavedeck
