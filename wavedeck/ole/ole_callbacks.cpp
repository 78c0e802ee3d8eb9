// The server's and the documents' callbacks.
#include "wavedeck/ole/ole_internal.h"
#include "wavedeck/ole/ole_server.h"

#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/ole/presentation.h"
#include "wavedeck/program.h"

#include "platform/common/common.h"
#include "platform/kernel/atoms.h"
#include "platform/kernel/strings.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/winuser.h"

#include <cstdio>
#include <cstring>

namespace wavedeck {

using namespace ole_detail;

namespace {

// These casts hold because the records handed to the library derive from OLESERVERDOC and
// OLESERVER, so every handle the library passes back is one of those records.
OleDocument* recordOf(LPOLESERVERDOC doc) { return static_cast<OleDocument*>(doc); }
OleServerRecord* serverOf(LPOLESERVER server) { return static_cast<OleServerRecord*>(server); }

// A Create or Edit while one of the recorder's dialogs is up is refused.
bool dialogUp() {
  // Only the program's dialogOpen flag decides. The message box is owned by the main window, and
  // the caller returns its error status after the box is dismissed.
  if (!program().dialogOpen) return false;
  const std::string text = RecorderString(IDS_CLOSE_SERVER_DIALOG);
  MessageBox(program().mainWindow, text.c_str(), program().strings.appName, MB_ICONHAND);
  return true;
}

// Zero atoms are skipped and the fields are cleared afterwards. This lets DOCSETHOSTNAMES and then
// DOCRELEASE both call this while each atom is deleted only once.
void deleteAtoms(OleDocument* record) {
  if (record->clientDocument) GlobalDeleteAtom(record->clientDocument);
  if (record->clientApplication) GlobalDeleteAtom(record->clientApplication);
  record->clientDocument = 0;
  record->clientApplication = 0;
}

// The document a record gives up: detached, it keeps its data; an already open document
// gets its own path back.
void letGo(Document& doc, const OleDocument* record) {
  // The sound buffer is left alone; only the embedding marks go. With oleDoc null, DocumentOf no
  // longer matches this record.
  doc.isEmbedded = 0;
  doc.oleDoc = nullptr;
  // Without wasOpen, the path keeps whatever title DOCSETHOSTNAMES last wrote into it.
  if (record->wasOpen) lstrcpyn(doc.path, record->ownPath, DOCUMENT_PATH_CHARS);
}

// The view after the current document went: the next current one, or the empty panel.
void showAfterClose() {
  // The count is read after CloseDocument. At zero there is nothing to make current, so only the
  // view is refreshed.
  if (openDocumentCount() > 0) SetCurrentDocument(currentDocumentIndex());
  RefreshDocumentView();
}

}  // namespace

// Opening a document by name is refused outright; a client only gets documents through Create or
// Edit.
OLESTATUS SERVEROPEN(LPOLESERVER, LHSERVERDOC, LPCSTR, LPOLESERVERDOC*) { return OLE_ERROR_OPEN; }

OLESTATUS SERVERCREATEFROMTEMPLATE(LPOLESERVER, LHSERVERDOC, LPCSTR, LPCSTR, LPCSTR, LPOLESERVERDOC*) {
  return OLE_ERROR_TEMPLATE;
}

OLESTATUS SERVERCREATE(LPOLESERVER server, LHSERVERDOC handle, LPCSTR, LPCSTR, LPOLESERVERDOC* out) {
  if (dialogUp()) return OLE_ERROR_NEW;
  // The transport is stopped before the Open step changes which document is current.
  StopTransport();
  const int openBefore = openDocumentCount();
  // A false answer from OpenDocuments ends the create before any record exists.
  if (!OpenDocuments(program().mainWindow, nullptr, TRUE)) return OLE_ERROR_NEW;
  Document* doc = currentDocument();
  if (!doc) return OLE_ERROR_NEW;
  // Only wave documents can be embedded. Any other kind stays open, and its path is named in the
  // error box.
  if (doc->kind != DOC_WAVE) {
    ShowMessageById(program().instance, program().mainWindow, IDS_APP_NAME, AREA_OLE_SERVER, 0, 0, IDS_NOT_A_WAVE_FILE, 0,
                    0, BOX_ERROR, static_cast<LPCSTR>(doc->path));
    return OLE_ERROR_NEW;
  }
  OleDocument* record = NewOleDocRecord();
  if (!record) return OLE_ERROR_NEW;
  // The server keeps the latest record; FreeOleDocRecord clears this pointer when that record
  // goes.
  serverOf(server)->document = record;
  record->handle = handle;
  record->created = 1;
  record->documentIndex = currentDocumentIndex();
  // Comparing counts tells whether the user picked a document that was already open. For example,
  // 2 open before and 2 after gives wasOpen 1, so DOCRELEASE later keeps it open. 2 before and 3
  // after gives 0, so it is closed then.
  record->wasOpen = openDocumentCount() == openBefore ? 1 : 0;
  // ownPath saves the real path before DOCSETHOSTNAMES overwrites doc->path with the embedded
  // title, so letGo can restore it.
  lstrcpyn(record->ownPath, doc->path, sizeof record->ownPath);
  doc->isEmbedded = 1;
  doc->modified = 1;
  doc->oleDoc = record;
  *out = record;
  return OLE_OK;
}

// Edit makes a record with no document yet. documentIndex stays -1 until OBJSETDATA's takeBuffer
// builds a document from the client's Native data.
OLESTATUS SERVEREDIT(LPOLESERVER server, LHSERVERDOC handle, LPCSTR, LPCSTR, LPOLESERVERDOC* out) {
  if (dialogUp()) return OLE_ERROR_NEW;
  OleDocument* record = NewOleDocRecord();
  if (!record) return OLE_ERROR_EDIT;
  serverOf(server)->document = record;
  record->handle = handle;
  record->created = 0;
  *out = record;
  return OLE_OK;
}

OLESTATUS SERVEREXIT(LPOLESERVER) { return OLE_OK; }

OLESTATUS SERVERRELEASE(LPOLESERVER server) {
  OleServerRecord* record = serverOf(server);
  // released is the flag a WaitForRelease in RevokeOleServer loops on; setting it ends that wait.
  record->released = 1;
  // A server started invisibly for a client ends when the library lets it go.
  const HWND window = program().mainWindow;
  if (!program().hosted && window && !IsWindowVisible(window) && record->handle) PostMessage(window, WM_CLOSE, 0, 0);
  return OLE_OK;
}

OLESTATUS SERVEREXECUTE(LPOLESERVER, HGLOBAL) { return OLE_ERROR_COMMAND; }

OLESTATUS DOCSAVE(LPOLESERVERDOC) {
  // Saving goes through the same CMD_SAVE command as the menu. Its outcome is not passed back, so
  // the library always hears OLE_OK.
  SendMessage(program().mainWindow, WM_COMMAND, CMD_SAVE, 0);
  return OLE_OK;
}

// Only the library is asked to revoke here; the record is freed later, in DOCRELEASE or by
// RevokeServerDocument.
OLESTATUS DOCCLOSE(LPOLESERVERDOC doc) { return OleRevokeServerDoc(recordOf(doc)->handle); }

OLESTATUS DOCSETHOSTNAMES(LPOLESERVERDOC doc, LPCSTR clientName, LPCSTR docName) {
  OleDocument* record = recordOf(doc);
  if (Document* d = DocumentOf(record)) {
    // The buffer is twice the path size so the formatted pair fits before lstrcpyn cuts it to
    // DOCUMENT_PATH_CHARS. Null names become empty strings.
    char title[DOCUMENT_PATH_CHARS * 2] = {};
    const std::string format = RecorderString(IDS_EMBEDDED_TITLE);
    std::snprintf(title, sizeof title, format.c_str(), docName ? docName : "", clientName ? clientName : "");
    lstrcpyn(d->path, title, DOCUMENT_PATH_CHARS);
  }
  // The old atoms go first, so repeated calls leave only the latest pair.
  // GetEmbeddingClientDocument reads clientDocument back for the edit view.
  deleteAtoms(record);
  record->clientDocument = GlobalAddAtom(docName ? docName : "");
  record->clientApplication = GlobalAddAtom(clientName ? clientName : "");
  RefreshDocumentView();
  return OLE_OK;
}

OLESTATUS DOCSETDOCDIMENSIONS(LPOLESERVERDOC, const RECT*) { return OLE_OK; }
OLESTATUS DOCSETCOLORSCHEME(LPOLESERVERDOC, const LOGPALETTE*) { return OLE_ERROR_PALETTE; }
OLESTATUS DOCEXECUTE(LPOLESERVERDOC, HGLOBAL) { return OLE_ERROR_COMMAND; }

// Each call replaces the document's object. The new object starts as editing when the document
// came from Create, so playing it never revokes a created document.
OLESTATUS DOCGETOBJECT(LPOLESERVERDOC doc, LPCSTR, LPOLEOBJECT* out, LPOLECLIENT client) {
  OleDocument* record = recordOf(doc);
  OleObjectRecord* object = NewOleObjectRecord();
  if (!object) return OLE_ERROR_MEMORY;
  if (record->object) FreeOleObjectRecord(record->object);
  record->object = object;
  object->document = record;
  object->documentIndex = record->documentIndex;
  object->editing = record->created;
  object->client = client;
  *out = object;
  return OLE_OK;
}

OLESTATUS DOCRELEASE(LPOLESERVERDOC doc) {
  OleDocument* record = recordOf(doc);
  deleteAtoms(record);
  if (record->object) FreeOleObjectRecord(record->object);
  record->object = nullptr;
  if (Document* d = DocumentOf(record)) {
    const int index = record->documentIndex;
    const bool current = index == currentDocumentIndex();
    // A take being recorded into the document is merged before anything goes.
    if (current) StopTransport();
    // The document is closed only when the client brought it in (wasOpen 0) and it is not
    // detached. With wasOpen 1 it stays open with ownPath restored.
    const bool close = !d->detached && !record->wasOpen;
    letGo(*d, record);
    if (close) {
      CloseDocument(index);
      if (current) showAfterClose();
    } else {
      RefreshDocumentView();
    }
  }
  // With index -1, DocumentOf answers null for any later call. While a RevokeServerDocument waits
  // on released, ReleaseFreesRecord is false and that wait frees the record instead.
  record->documentIndex = -1;
  record->released = 1;
  if (ReleaseFreesRecord(record)) FreeOleDocRecord(record);
  return OLE_OK;
}

}  // namespace wavedeck
