// The OLE 1 server library (OLESVR): what a server program registers with the library and the
// callback tables through which the library calls it.
//
// A server fills three callback tables with its functions; each of its records (server,
// document, object) begins with a pointer to its table, so the library can hand the record
// back to those functions. Calls from a client reach the server as messages to a hidden
// window the library makes in the server's task at registration, so they run inside the
// server's own message loops, re-entrantly.
//
// Revoking: OleRevokeServer answers OLE_OK when no client and no document is left (the library
// is done with the server at once and calls no Release), or OLE_WAIT_FOR_RELEASE. A document
// always has the client that asked for it, so OleRevokeServerDoc of a live document answers
// OLE_WAIT_FOR_RELEASE. The Release callbacks then arrive later, through the server task's
// message loop and never inside the revoke: each object's Release first, then its document's,
// and the server's last; after its Release a record is never touched again. A server whose
// last client lets go (all its documents released) gets its Release too, without being
// revoked; a revoke after that answers OLE_OK.
//
// Failure point "ole.register" (OleRegisterServer answers the armed code, or
// OLE_ERROR_MEMORY). Every call is logged `ole` (call, status and what it names).
#pragma once

#include "platform/core/types.h"

// --- Status codes ---
enum OLESTATUS : UINT {
  OLE_OK = 0,
  OLE_WAIT_FOR_RELEASE = 1,
  OLE_BUSY = 2,
  OLE_ERROR_PROTECT_ONLY = 3,
  OLE_ERROR_MEMORY = 4,
  OLE_ERROR_STREAM = 5,
  OLE_ERROR_STATIC = 6,
  OLE_ERROR_BLANK = 7,
  OLE_ERROR_DRAW = 8,
  OLE_ERROR_METAFILE = 9,
  OLE_ERROR_ABORT = 10,
  OLE_ERROR_CLIPBOARD = 11,
  OLE_ERROR_FORMAT = 12,
  OLE_ERROR_OBJECT = 13,
  OLE_ERROR_OPTION = 14,
  OLE_ERROR_PROTOCOL = 15,
  OLE_ERROR_ADDRESS = 16,
  OLE_ERROR_NOT_EQUAL = 17,
  OLE_ERROR_HANDLE = 18,
  OLE_ERROR_GENERIC = 19,
  OLE_ERROR_CLASS = 20,
  OLE_ERROR_SYNTAX = 21,
  OLE_ERROR_DATATYPE = 22,
  OLE_ERROR_PALETTE = 23,
  OLE_ERROR_NOT_LINK = 24,
  OLE_ERROR_NOT_EMPTY = 25,
  OLE_ERROR_SIZE = 26,
  OLE_ERROR_DRIVE = 27,
  OLE_ERROR_NETWORK = 28,
  OLE_ERROR_NAME = 29,
  OLE_ERROR_TEMPLATE = 30,
  OLE_ERROR_NEW = 31,
  OLE_ERROR_EDIT = 32,
  OLE_ERROR_OPEN = 33,
  OLE_ERROR_NOT_OPEN = 34,
  OLE_ERROR_LAUNCH = 35,
  OLE_ERROR_COMM = 36,
  OLE_ERROR_TERMINATE = 37,
  OLE_ERROR_COMMAND = 38,
  OLE_ERROR_SHOW = 39,
  OLE_ERROR_DOVERB = 40,
};

enum OLE_SERVER_USE : UINT {
  OLE_SERVER_SINGLE = 0,
  OLE_SERVER_MULTI = 1,
};

// What a client is told through its callback.
enum OLE_NOTIFICATION : UINT {
  OLE_CHANGED = 0,
  OLE_SAVED = 1,
  OLE_CLOSED = 2,
  OLE_RENAMED = 3,
  OLE_QUERY_PAINT = 4,
  OLE_RELEASE = 5,
  OLE_QUERY_RETRY = 6,
};

using OLECLIPFORMAT = WORD;
using LHSERVER = LONG;
using LHSERVERDOC = LONG;

struct OLESERVER;
struct OLESERVERDOC;
struct OLEOBJECT;
struct OLECLIENT;
struct LOGPALETTE;
using LPOLESERVER = OLESERVER*;
using LPOLESERVERDOC = OLESERVERDOC*;
using LPOLEOBJECT = OLEOBJECT*;
using LPOLECLIENT = OLECLIENT*;

// --- Server callbacks, in the library's slot order ---
struct OLESERVERVTBL {
  OLESTATUS (*Open)(LPOLESERVER server, LHSERVERDOC doc, LPCSTR docName, LPOLESERVERDOC* out);
  OLESTATUS (*Create)(LPOLESERVER server, LHSERVERDOC doc, LPCSTR className, LPCSTR docName, LPOLESERVERDOC* out);
  OLESTATUS (*CreateFromTemplate)(LPOLESERVER server, LHSERVERDOC doc, LPCSTR className, LPCSTR docName,
                                  LPCSTR templateName, LPOLESERVERDOC* out);
  OLESTATUS (*Edit)(LPOLESERVER server, LHSERVERDOC doc, LPCSTR className, LPCSTR docName, LPOLESERVERDOC* out);
  OLESTATUS (*Exit)(LPOLESERVER server);
  OLESTATUS (*Release)(LPOLESERVER server);
  OLESTATUS (*Execute)(LPOLESERVER server, HGLOBAL commands);
};

// --- Document callbacks ---
struct OLESERVERDOCVTBL {
  OLESTATUS (*Save)(LPOLESERVERDOC doc);
  OLESTATUS (*Close)(LPOLESERVERDOC doc);
  OLESTATUS (*SetHostNames)(LPOLESERVERDOC doc, LPCSTR clientName, LPCSTR docName);
  OLESTATUS (*SetDocDimensions)(LPOLESERVERDOC doc, const RECT* bounds);
  OLESTATUS (*GetObject)(LPOLESERVERDOC doc, LPCSTR item, LPOLEOBJECT* out, LPOLECLIENT client);
  OLESTATUS (*Release)(LPOLESERVERDOC doc);
  OLESTATUS (*SetColorScheme)(LPOLESERVERDOC doc, const LOGPALETTE* palette);
  OLESTATUS (*Execute)(LPOLESERVERDOC doc, HGLOBAL commands);
};

// --- Object callbacks ---
struct OLEOBJECTVTBL {
  void* (*QueryProtocol)(LPOLEOBJECT object, LPCSTR protocol);
  OLESTATUS (*Release)(LPOLEOBJECT object);
  OLESTATUS (*Show)(LPOLEOBJECT object, BOOL takeFocus);
  OLESTATUS (*DoVerb)(LPOLEOBJECT object, UINT verb, BOOL show, BOOL takeFocus);
  // The handle goes to the client (the library frees it when the client is done).
  OLESTATUS (*GetData)(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE* out);
  // The handle is the server's to free.
  OLESTATUS (*SetData)(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE data);
  OLESTATUS (*SetTargetDevice)(LPOLEOBJECT object, HGLOBAL targetDevice);
  OLESTATUS (*SetBounds)(LPOLEOBJECT object, const RECT* bounds);
  OLECLIPFORMAT (*EnumFormats)(LPOLEOBJECT object, OLECLIPFORMAT previous);
  OLESTATUS (*SetColorScheme)(LPOLEOBJECT object, const LOGPALETTE* palette);
};

// The client side of an object, as the library hands it to GetObject; a server may tell its
// client about changes through it.
struct OLECLIENTVTBL {
  int (*CallBack)(LPOLECLIENT client, OLE_NOTIFICATION notification, LPOLEOBJECT object);
};

// Records begin with their table pointer; the program's own fields follow.
struct OLESERVER {
  OLESERVERVTBL* lpvtbl = nullptr;
};
struct OLESERVERDOC {
  OLESERVERDOCVTBL* lpvtbl = nullptr;
};
struct OLEOBJECT {
  OLEOBJECTVTBL* lpvtbl = nullptr;
};
struct OLECLIENT {
  OLECLIENTVTBL* lpvtbl = nullptr;
};

// --- OLESVR, by ordinal ---
constexpr WORD kOrdOleRegisterServer = 2;
constexpr WORD kOrdOleRevokeServer = 3;
constexpr WORD kOrdOleRevokeServerDoc = 7;
constexpr WORD kOrdOleSavedServerDoc = 10;

OLESTATUS OleRegisterServer(LPCSTR className, LPOLESERVER server, LHSERVER* outServer, HINSTANCE instance,
                            OLE_SERVER_USE use);
OLESTATUS OleRevokeServer(LHSERVER server);
OLESTATUS OleRevokeServerDoc(LHSERVERDOC doc);
// Tells the clients of the document's objects that it was saved (OLE_SAVED).
OLESTATUS OleSavedServerDoc(LHSERVERDOC doc);

namespace px::ole {
// Registers OLESVR (file C:\WINDOWS\SYSTEM\OLESVR.DLL) with its exports by ordinal.
void registerOleServerLibrary();
}  // namespace px::ole
