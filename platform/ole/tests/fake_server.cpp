/*
 * A scripted OLE server program for tests. install registers FAKESRV, whose main registers the
 * class kClass for many clients and runs a message loop, and NOSERVER, which exits at once. Each
 * callback appends its name and the calling task to g_record, so tests can check order and which
 * task ran it. Documents live in g_docs until their Release. A thread message kRevokeAndQuit makes
 * the server revoke itself and pump messages until its Server.Release arrives.
 */
#include "fake_server.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/atoms.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/modules.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/clipboard/clipboard.h"
#include "platform/user/winuser.h"

#include <cstring>
#include <memory>

namespace px::testing::fake {

namespace {

// Shared with the tests through record() and reset by install; a single record, so one fake server
// runs at a time.
Record g_record;

struct FakeObject : OLEOBJECT {
  LPOLECLIENT client = nullptr;
};

struct FakeDoc : OLESERVERDOC {
  LHSERVERDOC handle = 0;
  std::unique_ptr<FakeObject> object;
};

struct FakeServer : OLESERVER {
  LHSERVER handle = 0;
  // Starts true, so a revoke that answers OLE_OK skips the wait and still reports
  // endedAfterRelease as true.
  bool released = true;
};

// Owns every document handed to the library; docRelease frees one, and program exit frees the
// rest.
std::vector<std::unique_ptr<FakeDoc>> g_docs;

// Returns the status it was given, so a callback can log and answer in one expression.
OLESTATUS note(const std::string& call, OLESTATUS status = OLE_OK) {
  g_record.calls.push_back(call);
  g_record.callTasks.push_back(GetCurrentTask());
  return status;
}

// A moveable shared block; the handle is returned to the caller, who owns it from then on (for
// GetData, the library on the client's behalf).
HGLOBAL blockOf(const void* bytes, std::size_t size) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(size));
  std::memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  return block;
}

// A name registered again yields the same format number, so calling these on every comparison is
// consistent.
UINT nativeFormat() { return RegisterClipboardFormat("Native"); }
UINT ownerLinkFormat() { return RegisterClipboardFormat("OwnerLink"); }

// --- Object callbacks ---
void* objQueryProtocol(LPOLEOBJECT object, LPCSTR protocol) {
  note(std::string("Object.QueryProtocol ") + protocol);
  // Only StdFileEditing is supported, and the object itself serves as that protocol's interface;
  // any other name gets null.
  return std::string(protocol) == "StdFileEditing" ? object : nullptr;
}
OLESTATUS objRelease(LPOLEOBJECT object) {
  // Forgets the client so a DoVerb after Release cannot call back into a released site.
  static_cast<FakeObject*>(object)->client = nullptr;
  return note("Object.Release");
}
OLESTATUS objShow(LPOLEOBJECT, BOOL takeFocus) { return note("Object.Show " + std::to_string(takeFocus)); }
OLESTATUS objDoVerb(LPOLEOBJECT object, UINT verb, BOOL, BOOL) {
  note("Object.DoVerb " + std::to_string(verb));
  // Verbs 0 and 1 succeed and any higher verb is refused; only verb 0 sends OLE_CHANGED to the
  // client, and only while one is attached.
  if (verb > 1) return OLE_ERROR_DOVERB;
  LPOLECLIENT client = static_cast<FakeObject*>(object)->client;
  if (verb == 0 && client) client->lpvtbl->CallBack(client, OLE_CHANGED, object);
  return OLE_OK;
}
OLESTATUS objGetData(LPOLEOBJECT, OLECLIPFORMAT format, HANDLE* out) {
  note("Object.GetData " + std::to_string(format));
  *out = 0;
  if (format == nativeFormat()) {
    *out = blockOf(g_record.native.data(), g_record.native.size());
  } else if (format == CF_METAFILEPICT) {
    const BYTE bits[4] = {1, 2, 3, 4};
    const HGLOBAL metafile = blockOf(bits, sizeof bits);  // a metafile's memory
    // The last two bytes carry the low and high bytes of the metafile memory's handle.
    const BYTE pict[8] = {8, 0, 0x4F, 0x03, 0x4F, 0x03, LOBYTE(metafile), HIBYTE(metafile)};
    *out = blockOf(pict, sizeof pict);
  } else if (format == ownerLinkFormat()) {
    const char link[] = "FakeClass\0c:\\a.wav\0" "0 999\0";  // and the NUL that ends the string
    *out = blockOf(link, sizeof link);
  } else if (format == CF_BITMAP) {
    *out = CreateBitmap(32, 32, 1, 4, nullptr);
  }
  // An unknown format leaves *out at 0 and answers OLE_ERROR_MEMORY.
  return *out ? OLE_OK : OLE_ERROR_MEMORY;
}
OLESTATUS objSetData(LPOLEOBJECT, OLECLIPFORMAT format, HANDLE data) {
  note("Object.SetData " + std::to_string(format));
  // The server owns the handle, so it is freed on both the refusal path and the success path.
  if (format != nativeFormat()) {
    GlobalFree(data);
    return OLE_ERROR_FORMAT;
  }
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(data));
  g_record.native.assign(bytes, bytes + GlobalSize(data));
  GlobalUnlock(data);
  GlobalFree(data);
  return OLE_OK;
}
OLESTATUS objSetTargetDevice(LPOLEOBJECT, HGLOBAL) { return note("Object.SetTargetDevice"); }
OLESTATUS objSetBounds(LPOLEOBJECT, const RECT*) { return note("Object.SetBounds"); }
// Walks a fixed chain: 0, then Native, OwnerLink, CF_METAFILEPICT, CF_BITMAP, and 0 to end the
// enumeration.
OLECLIPFORMAT objEnumFormats(LPOLEOBJECT, OLECLIPFORMAT previous) {
  if (previous == 0) return static_cast<OLECLIPFORMAT>(nativeFormat());
  if (previous == nativeFormat()) return static_cast<OLECLIPFORMAT>(ownerLinkFormat());
  if (previous == ownerLinkFormat()) return CF_METAFILEPICT;
  if (previous == CF_METAFILEPICT) return CF_BITMAP;
  return 0;
}
OLESTATUS objSetColorScheme(LPOLEOBJECT, const LOGPALETTE*) { return note("Object.SetColorScheme", OLE_ERROR_PALETTE); }

// The initializers follow the table's slot order; reordering them would route the library's calls
// to the wrong functions.
OLEOBJECTVTBL g_objectTable{objQueryProtocol, objRelease,  objShow,        objDoVerb,          objGetData,
                            objSetData,       objSetTargetDevice, objSetBounds, objEnumFormats, objSetColorScheme};

// --- Document callbacks ---
OLESTATUS docSave(LPOLESERVERDOC doc) {
  note("Doc.Save");
  // Saving reports back through OleSavedServerDoc, so the document's client receives OLE_SAVED
  // during Save.
  return OleSavedServerDoc(static_cast<FakeDoc*>(doc)->handle);
}
OLESTATUS docClose(LPOLESERVERDOC doc) {
  note("Doc.Close");
  // Closing revokes the document from inside the callback; a live document answers
  // OLE_WAIT_FOR_RELEASE, which is logged and returned.
  const OLESTATUS status = OleRevokeServerDoc(static_cast<FakeDoc*>(doc)->handle);
  return note("Doc.Close revoked " + std::to_string(status), status);
}
OLESTATUS docSetHostNames(LPOLESERVERDOC, LPCSTR client, LPCSTR docName) {
  g_record.hostNames = std::string(docName) + " in " + client;
  return note("Doc.SetHostNames");
}
OLESTATUS docSetDocDimensions(LPOLESERVERDOC, const RECT*) { return note("Doc.SetDocDimensions"); }
OLESTATUS docGetObject(LPOLESERVERDOC doc, LPCSTR item, LPOLEOBJECT* out, LPOLECLIENT client) {
  auto* fake = static_cast<FakeDoc*>(doc);
  // Each document holds one object; a later GetObject replaces the earlier one.
  fake->object = std::make_unique<FakeObject>();
  fake->object->lpvtbl = &g_objectTable;
  fake->object->client = client;
  *out = fake->object.get();
  return note(std::string("Doc.GetObject ") + item);
}
OLESTATUS docRelease(LPOLESERVERDOC doc) {
  auto* fake = static_cast<FakeDoc*>(doc);
  note("Doc.Release");
  // The FakeDoc is destroyed here, because the library never touches a document after its Release.
  std::erase_if(g_docs, [fake](const auto& d) { return d.get() == fake; });
  return OLE_OK;
}
OLESTATUS docSetColorScheme(LPOLESERVERDOC, const LOGPALETTE*) { return note("Doc.SetColorScheme", OLE_ERROR_PALETTE); }
OLESTATUS docExecute(LPOLESERVERDOC, HGLOBAL) { return note("Doc.Execute", OLE_ERROR_COMMAND); }

OLESERVERDOCVTBL g_docTable{docSave,      docClose,   docSetHostNames,   docSetDocDimensions,
                            docGetObject, docRelease, docSetColorScheme, docExecute};

// --- Server callbacks ---
OLESTATUS newDoc(LHSERVERDOC handle, LPOLESERVERDOC* out) {
  auto doc = std::make_unique<FakeDoc>();
  doc->lpvtbl = &g_docTable;
  doc->handle = handle;
  // Records each handle the library assigned, in order, for the tests to compare.
  g_record.docHandles.push_back(handle);
  *out = doc.get();
  g_docs.push_back(std::move(doc));
  return OLE_OK;
}
// Open always refuses with OLE_ERROR_OPEN, and CreateFromTemplate refuses with OLE_ERROR_TEMPLATE.
OLESTATUS srvOpen(LPOLESERVER, LHSERVERDOC, LPCSTR, LPOLESERVERDOC*) { return note("Server.Open", OLE_ERROR_OPEN); }
OLESTATUS srvCreate(LPOLESERVER, LHSERVERDOC doc, LPCSTR, LPCSTR docName, LPOLESERVERDOC* out) {
  note(std::string("Server.Create ") + docName);
  // The document name scripts the request: "refuse" fails, "revoke" revokes the server mid-request
  // and still creates the document, and "ask" waits on a modal box.
  if (std::string(docName) == "refuse") return OLE_ERROR_NEW;
  if (std::string(docName) == "revoke") g_record.revokeStatus = OleRevokeServer(g_record.server);
  // A server may run modal UI inside a request, as an Open dialog would.
  if (std::string(docName) == "ask" && MessageBox(0, "Embed it?", "FakeServer", MB_YESNO) != IDYES) return OLE_ERROR_NEW;
  return newDoc(doc, out);
}
OLESTATUS srvCreateFromTemplate(LPOLESERVER, LHSERVERDOC, LPCSTR, LPCSTR, LPCSTR, LPOLESERVERDOC*) {
  return note("Server.CreateFromTemplate", OLE_ERROR_TEMPLATE);
}
OLESTATUS srvEdit(LPOLESERVER, LHSERVERDOC doc, LPCSTR, LPCSTR docName, LPOLESERVERDOC* out) {
  note(std::string("Server.Edit ") + docName);
  return newDoc(doc, out);
}
OLESTATUS srvExit(LPOLESERVER) { return note("Server.Exit"); }
OLESTATUS srvRelease(LPOLESERVER server) {
  static_cast<FakeServer*>(server)->released = true;
  g_record.serverReleased = true;
  return note("Server.Release");
}
OLESTATUS srvExecute(LPOLESERVER, HGLOBAL) { return note("Server.Execute", OLE_ERROR_COMMAND); }

OLESERVERVTBL g_serverTable{srvOpen, srvCreate, srvCreateFromTemplate, srvEdit, srvExit, srvRelease, srvExecute};

// Dispatches messages until the release callback sets the flag again.
void waitForRelease(bool* released) {
  MSG msg;
  while (!*released) {
    if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    } else {
      WaitMessage();
    }
  }
}

int fakeServerMain(HINSTANCE instance, HINSTANCE, LPSTR cmdLine, int) {
  g_record.task = GetCurrentTask();
  g_record.commandLine = cmdLine;
  // The server record lives on this frame, which outlasts every callback because main returns only
  // after its Release or without a revoke.
  FakeServer server;
  server.lpvtbl = &g_serverTable;
  g_record.registerStatus = OleRegisterServer(kClass, &server, &server.handle, instance, OLE_SERVER_MULTI);
  g_record.server = server.handle;
  if (g_record.registerStatus != OLE_OK) return 1;
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    // A thread message has no window, so it is caught here before dispatch.
    if (msg.hwnd == 0 && msg.message == kRevokeAndQuit) {
      g_record.revokeStatus = OleRevokeServer(server.handle);
      note("revoked " + std::to_string(g_record.revokeStatus));
      if (g_record.revokeStatus == OLE_WAIT_FOR_RELEASE) {
        server.released = false;
        waitForRelease(&server.released);
      }
      // True only if Server.Release ran before the loop ended, or if the revoke needed no release.
      g_record.endedAfterRelease = server.released;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  g_docs.clear();
  return 0;
}

}  // namespace

Record& record() { return g_record; }

void install() {
  // Clears what a previous test left, then registers both programs and installs their module
  // files.
  g_record = Record{};
  g_docs.clear();
  ModuleDescription server;
  server.name = kModule;
  server.fileName = "FAKESRV.EXE";
  server.winMain = fakeServerMain;
  registerModule(server);
  ModuleDescription silent;
  silent.name = "NOSERVER";
  silent.fileName = "NOSERVER.EXE";
  silent.winMain = [](HINSTANCE, HINSTANCE, LPSTR, int) { return 0; };
  registerModule(silent);
  installModuleFiles();
}

}  // namespace px::testing::fake
