// The recorder as an OLE 1 object server: the records behind the library's callback tables,
// the calls through which the rest of the recorder revokes and reports embedded documents,
// and the wait for the library's release.
//
// A client embeds a recording through Create (the Open dialog picks the file) or gives one
// back through Edit and SetData(Native); it plays it (verb 0) or edits it (verb 1) in the
// recorder, and gets the data back through GetData. Every callback runs on the recorder's
// task, inside its message loops.
#pragma once

#include "platform/core/types.h"
#include "platform/ole/ole.h"

namespace wavedeck {

inline constexpr UINT IDS_CLOSE_SERVER_DIALOG = 2049;  // "Before performing this operation, ..."
inline constexpr UINT IDS_CANNOT_UPDATE_CLIENT = 2053;  // "Cannot update to client."
inline constexpr UINT IDS_CLIENT_DATA_TOO_BIG = 2054;
inline constexpr UINT IDS_NOT_A_WAVE_FILE = 2062;       // "(%s) is not a wave files. ..."
inline constexpr UINT IDS_EMBEDDED_TITLE = 1111;        // "%s in %s"
inline constexpr UINT IDS_OPEN_FILTER = 1060;

struct OleObjectRecord;

// The one server record.
struct OleServerRecord : OLESERVER {
  LHSERVER handle = 0;
  WORD released = 1;
  WORD show = 0;
  struct OleDocument* document = nullptr;  // the record made by the last Create or Edit
};

// One embedded object's document.
struct OleDocument : OLESERVERDOC {
  LHSERVERDOC handle = 0;
  WORD released = 1;
  ATOM clientDocument = 0;
  ATOM clientApplication = 0;
  OleObjectRecord* object = nullptr;
  int documentIndex = -1;  // into the document table; -1 none
  WORD created = 0;        // 1 when made by Create, 0 by Edit
  // A document that was already open when a client embedded it stays open when the client
  // lets go, with its own path again.
  WORD wasOpen = 0;
  char ownPath[256] = {};
};

struct OleObjectRecord : OLEOBJECT {
  WORD released = 1;
  LPOLECLIENT client = nullptr;
  OleDocument* document = nullptr;
  WORD editing = 0;
  int documentIndex = -1;
};

// Sets *flag to 0 and dispatches messages (sleeping in WaitMessage when none wait) until a
// release callback sets it again. Answers the flag.
WORD WaitForRelease(WORD* flag);

// Registers the server with the library (after the clipboard formats). 1 / 0.
int RegisterOleServer(int show);
// At WM_DESTROY of the main window, first: the server is revoked, waiting for the library's
// release when it asks for that.
void RevokeOleServer();
// At the end of WM_DESTROY: the records and callback tables go.
void FreeOleServer();

// The server record (nullptr before registration and after FreeOleServer).
OleServerRecord* oleServer();

// The name of the client document that embeds the document ("" when none): the edit view's
// File popup shows "&Update <name>".
BOOL GetEmbeddingClientDocument(int documentIndex, LPSTR name, int size);

// --- The exported callbacks ---
OLESTATUS SERVEROPEN(LPOLESERVER server, LHSERVERDOC doc, LPCSTR docName, LPOLESERVERDOC* out);
OLESTATUS SERVERCREATE(LPOLESERVER server, LHSERVERDOC doc, LPCSTR className, LPCSTR docName, LPOLESERVERDOC* out);
OLESTATUS SERVERCREATEFROMTEMPLATE(LPOLESERVER server, LHSERVERDOC doc, LPCSTR className, LPCSTR docName,
                                   LPCSTR templateName, LPOLESERVERDOC* out);
OLESTATUS SERVEREDIT(LPOLESERVER server, LHSERVERDOC doc, LPCSTR className, LPCSTR docName, LPOLESERVERDOC* out);
OLESTATUS SERVEREXIT(LPOLESERVER server);
OLESTATUS SERVERRELEASE(LPOLESERVER server);
OLESTATUS SERVEREXECUTE(LPOLESERVER server, HGLOBAL commands);

OLESTATUS DOCSAVE(LPOLESERVERDOC doc);
OLESTATUS DOCCLOSE(LPOLESERVERDOC doc);
OLESTATUS DOCSETHOSTNAMES(LPOLESERVERDOC doc, LPCSTR clientName, LPCSTR docName);
OLESTATUS DOCSETDOCDIMENSIONS(LPOLESERVERDOC doc, const RECT* bounds);
OLESTATUS DOCGETOBJECT(LPOLESERVERDOC doc, LPCSTR item, LPOLEOBJECT* out, LPOLECLIENT client);
OLESTATUS DOCRELEASE(LPOLESERVERDOC doc);
OLESTATUS DOCSETCOLORSCHEME(LPOLESERVERDOC doc, const LOGPALETTE* palette);
OLESTATUS DOCEXECUTE(LPOLESERVERDOC doc, HGLOBAL commands);

void* OBJQUERYPROTOCOL(LPOLEOBJECT object, LPCSTR protocol);
OLESTATUS OBJRELEASE(LPOLEOBJECT object);
OLESTATUS OBJSHOW(LPOLEOBJECT object, BOOL takeFocus);
OLESTATUS OBJDOVERB(LPOLEOBJECT object, UINT verb, BOOL show, BOOL takeFocus);
OLESTATUS OBJGETDATA(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE* out);
OLESTATUS OBJSETDATA(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE data);
OLESTATUS OBJSETTARGETDEVICE(LPOLEOBJECT object, HGLOBAL targetDevice);
OLESTATUS OBJSETBOUNDS(LPOLEOBJECT object, const RECT* bounds);
OLECLIPFORMAT OBJENUMFORMATS(LPOLEOBJECT object, OLECLIPFORMAT previous);
OLESTATUS OBJSETCOLORSCHEME(LPOLEOBJECT object, const LOGPALETTE* palette);

}  // namespace wavedeck
