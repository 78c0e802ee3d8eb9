// The server's records and tables, its registration and revocation, the wait for the library's
// release, and what the documents and playback call when an embedded document is saved,
// closed or played to its end.
#include "wavedeck/ole/ole_server.h"
#include "wavedeck/ole/ole_internal.h"

#include "wavedeck/documents/documents.h"
#include "wavedeck/ole/ole_start.h"
#include "wavedeck/ole/presentation.h"
#include "wavedeck/per_copy.h"
#include "wavedeck/program.h"
#include "wavedeck/transport/playback.h"
#include "wavedeck/transport/recording.h"

#include "platform/common/common.h"
#include "platform/kernel/atoms.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace wavedeck {

using namespace ole_detail;

namespace {

struct ServerState {
  OLESERVERVTBL serverTable{};
  OLESERVERDOCVTBL documentTable{};
  OLEOBJECTVTBL objectTable{};
  std::unique_ptr<OleServerRecord> server;
  std::vector<std::unique_ptr<OleDocument>> documents;
  std::vector<std::unique_ptr<OleObjectRecord>> objects;
  std::vector<OleDocument*> waitedOn;  // records whose release a WaitForRelease waits for
};

ServerState& serverState() { return perCopy<ServerState>(); }

// The place of the box of a saved document the library would not pass on.
constexpr UINT kPlaceSavedServerDoc = 21;

void MakeServerCallbacks(OLESERVERVTBL& table) {
  table = OLESERVERVTBL{SERVEROPEN, SERVERCREATE, SERVERCREATEFROMTEMPLATE, SERVEREDIT, SERVEREXIT, SERVERRELEASE, SERVEREXECUTE};
}
void MakeDocCallbacks(OLESERVERDOCVTBL& table) {
  table = OLESERVERDOCVTBL{DOCSAVE,     DOCCLOSE,  DOCSETHOSTNAMES,   DOCSETDOCDIMENSIONS,
                           DOCGETOBJECT, DOCRELEASE, DOCSETCOLORSCHEME, DOCEXECUTE};
}
void MakeObjectCallbacks(OLEOBJECTVTBL& table) {
  table = OLEOBJECTVTBL{OBJQUERYPROTOCOL, OBJRELEASE, OBJSHOW,        OBJDOVERB,      OBJGETDATA,
                        OBJSETDATA,       OBJSETTARGETDEVICE, OBJSETBOUNDS, OBJENUMFORMATS, OBJSETCOLORSCHEME};
}

template <typename Record>
void eraseRecord(std::vector<std::unique_ptr<Record>>& records, const Record* record) {
  std::erase_if(records, [record](const std::unique_ptr<Record>& r) { return r.get() == record; });
}

// The client is told that the document was saved; when the library refuses, the user is told
// that the client was not updated (the document stays modified).
BOOL savedServerDocument(int index) {
  const OleDocument* record = document(index).oleDoc;
  if (record && OleSavedServerDoc(record->handle) == OLE_OK) return 1;
  ShowMessageById(program().instance, program().mainWindow, IDS_APP_NAME, AREA_OLE_SERVER, kPlaceSavedServerDoc, 1,
                  IDS_CANNOT_UPDATE_CLIENT, 0, 0, BOX_ERROR);
  return 0;
}

// A document played for the Play verb is revoked at the end unless it was opened for editing.
void olePlayEnded(int index) {
  const Document& doc = document(index);
  const OleDocument* record = doc.oleDoc;
  if (!doc.inUse || !record || (record->object && record->object->editing)) return;
  RevokeServerDocument(index);
}

}  // namespace

namespace ole_detail {

OleDocument* NewOleDocRecord() {
  auto record = std::make_unique<OleDocument>();
  record->lpvtbl = &serverState().documentTable;
  OleDocument* made = record.get();
  serverState().documents.push_back(std::move(record));
  return made;
}

OleObjectRecord* NewOleObjectRecord() {
  auto record = std::make_unique<OleObjectRecord>();
  record->lpvtbl = &serverState().objectTable;
  OleObjectRecord* made = record.get();
  serverState().objects.push_back(std::move(record));
  return made;
}

void FreeOleDocRecord(OleDocument* record) {
  if (OleServerRecord* server = oleServer(); server && server->document == record) server->document = nullptr;
  eraseRecord(serverState().documents, record);
}

void FreeOleObjectRecord(OleObjectRecord* record) { eraseRecord(serverState().objects, record); }

Document* DocumentOf(const OleDocument* record) {
  if (!record || record->documentIndex < 0) return nullptr;
  Document& doc = document(record->documentIndex);
  return doc.inUse && doc.oleDoc == record ? &doc : nullptr;
}

void RevokeServerDocument(int documentIndex) {
  OleDocument* record = document(documentIndex).oleDoc;
  if (!record) return;
  if (OleRevokeServerDoc(record->handle) != OLE_WAIT_FOR_RELEASE) return;
  // The record stays while its flag is waited on, even when its release comes meanwhile.
  auto& waited = serverState().waitedOn;
  waited.push_back(record);
  WaitForRelease(&record->released);
  waited.erase(std::find(waited.begin(), waited.end(), record));
  FreeOleDocRecord(record);
}

bool ReleaseFreesRecord(const OleDocument* record) {
  const auto& waited = serverState().waitedOn;
  return std::find(waited.begin(), waited.end(), record) == waited.end();
}

void StopTransport() {
  if (program().recording) StopRecordingAndWait();
  if (program().playing) StopPlaybackSynchronously();
}

}  // namespace ole_detail

OleServerRecord* oleServer() { return serverState().server.get(); }

WORD WaitForRelease(WORD* flag) {
  *flag = 0;
  MSG msg;
  while (*flag == 0) {
    if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    } else {
      WaitMessage();
    }
  }
  return *flag;
}

int RegisterOleServer(int show) {
  ServerState& s = serverState();
  MakeServerCallbacks(s.serverTable);
  MakeDocCallbacks(s.documentTable);
  MakeObjectCallbacks(s.objectTable);
  s.server = std::make_unique<OleServerRecord>();
  s.server->lpvtbl = &s.serverTable;
  s.server->show = static_cast<WORD>(show);
  const std::string className = RecorderString(IDS_OLE_CLASS);
  if (OleRegisterServer(className.c_str(), s.server.get(), &s.server->handle, program().instance, OLE_SERVER_MULTI) !=
      OLE_OK) {
    s.server.reset();
    return 0;
  }
  SetEmbeddingCalls({RevokeServerDocument, savedServerDocument});
  SetOlePlayEndCall(olePlayEnded);
  return 1;
}

void RevokeOleServer() {
  OleServerRecord* server = oleServer();
  if (!server || server->handle == 0) return;
  if (OleRevokeServer(server->handle) == OLE_WAIT_FOR_RELEASE) WaitForRelease(&server->released);
}

void FreeOleServer() {
  ServerState& s = serverState();
  SetEmbeddingCalls({});
  SetOlePlayEndCall(nullptr);
  s.objects.clear();
  s.documents.clear();
  s.server.reset();
}

BOOL GetEmbeddingClientDocument(int documentIndex, LPSTR name, int size) {
  if (size > 0) name[0] = '\0';
  const OleDocument* record = document(documentIndex).oleDoc;
  if (!record || !record->clientDocument) return FALSE;
  return GlobalGetAtomName(record->clientDocument, name, size) > 0;
}

}  // namespace wavedeck
