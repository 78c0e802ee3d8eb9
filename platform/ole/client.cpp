// The test client: OLE 1 requests carried to the server's task by the server library.
#include "platform/ole/client.h"

#include "platform/core/handles.h"
#include "platform/core/machine.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/modules.h"
#include "platform/shell/shellapi.h"
#include "platform/user/clipboard/clipboard.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <cstring>

namespace px::ole {

namespace {

// How many times launch yields to the started program while waiting for its server to register.
constexpr int kLaunchYields = 100;
// Bounds allFormats so a server that never answers 0 cannot loop it forever.
constexpr int kMaxFormats = 64;

// Little-endian signed 16-bit read: bytes 0xFE 0xFF give -2. The caller must ensure offset + 1 is
// in range; takeData checks for at least 8 bytes first.
int readInt16(const std::vector<BYTE>& bytes, std::size_t offset) {
  return static_cast<std::int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// Walks the document's objects from newest to oldest and picks the first that exists and is not
// released. After several getObject calls, the latest attached one is used.
LPOLEOBJECT objectOf(const DocEntry& doc) {
  for (auto it = doc.objects.rbegin(); it != doc.objects.rend(); ++it)
    if (it->object && !it->released) return it->object;
  return nullptr;
}

// Logs under "client." plus the request name, e.g. "client.Save", and returns the status
// unchanged.
OLESTATUS logged(const char* request, OLESTATUS status) {
  logOle(std::string("client.") + request, status);
  return status;
}

// Copies into a new moveable, shareable global block. A zero size allocates but skips the copy,
// and 0 is returned when allocation fails.
HGLOBAL blockWith(const void* bytes, std::size_t size) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(size));
  if (!block) return 0;
  if (size) std::memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  return block;
}

void readBlock(HGLOBAL block, ClientData& data) {
  // Copies as many bytes as GlobalSize reports. If the lock fails, `data.bytes` is left empty.
  const DWORD size = GlobalSize(block);
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
  if (bytes) data.bytes.assign(bytes, bytes + size);
  GlobalUnlock(block);
}

// Reads what the server handed over and frees it as the client's own.
void takeData(OLECLIPFORMAT format, HANDLE handle, ClientData& data) {
  // A bitmap is a GDI object, not memory. Its size and depth are read through GetObject, then the
  // client deletes it.
  if (format == CF_BITMAP) {
    BITMAP bitmap;
    if (::GetObject(handle, sizeof bitmap, &bitmap)) {
      data.width = bitmap.bmWidth;
      data.height = bitmap.bmHeight;
      data.bitsPixel = bitmap.bmBitsPixel;
    }
    DeleteObject(handle);
    return;
  }
  // Every other format is a global block: it is copied out, then freed as the client's own.
  readBlock(handle, data);
  GlobalFree(handle);
  // A metafile picture is read as three signed 16-bit values (map mode, x extent, y extent)
  // followed by the unsigned 16-bit metafile handle. Blocks shorter than 8 bytes are kept as raw
  // bytes only.
  if (format == CF_METAFILEPICT && data.bytes.size() >= 8) {
    data.mapMode = readInt16(data.bytes, 0);
    data.xExt = readInt16(data.bytes, 2);
    data.yExt = readInt16(data.bytes, 4);
    data.metafile = static_cast<WORD>(data.bytes[6] | (data.bytes[7] << 8));
    // A metafile is a block of global memory.
    if (handles().isLive(data.metafile, HandleType::Global)) GlobalFree(data.metafile);
  }
}

}  // namespace

// Splits at NULs until an empty string or the end. The bytes "Cls\0Doc\0Item\0\0" give
// {"Cls","Doc","Item"}. A last string without a NUL is still taken, because find stops at the end
// and `start` then passes the size.
std::vector<std::string> ClientData::strings() const {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < bytes.size() && bytes[start] != 0) {
    const auto end = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end(), BYTE{0});
    parts.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(start), end);
    start = static_cast<std::size_t>(end - bytes.begin()) + 1;
  }
  return parts;
}

// The list sits behind a shared_ptr so that callbacks handed to the server library keep it alive
// and share it with this client.
OleClient::OleClient() : notifications_(std::make_shared<std::vector<Notification>>()) {}

// Every notifier appends to the same list, keeping the order in which the server's notifications
// arrive.
Notify OleClient::notifier() const {
  auto list = notifications_;
  return [list](LHSERVERDOC doc, OLE_NOTIFICATION what) { list->push_back({doc, what}); };
}

OLESTATUS OleClient::connect(const std::string& className) {
  // Once connected, a second connect succeeds without looking at the class asked for.
  if (server_) return logged("Connect", OLE_OK);
  const LHSERVER server = serverOfClass(className);
  // OLE_ERROR_CLASS covers both no running server of the class and connectClient refusing.
  if (!server || !connectClient(server)) return logged("Connect", OLE_ERROR_CLASS);
  server_ = server;
  className_ = className;
  return logged("Connect", OLE_OK);
}

OLESTATUS OleClient::launch(const std::string& className, int show) {
  // A server already running, or a connection already made, needs no start.
  if (server_ || serverOfClass(className)) return connect(className);
  char path[260] = "";
  LONG size = sizeof path;
  // The registration database key, e.g. "Paint\\protocol\\StdFileEditing\\server" for class
  // "Paint". An empty value counts as unregistered.
  const std::string key = className + "\\protocol\\StdFileEditing\\server";
  if (RegQueryValue(HKEY_CLASSES_ROOT, key.c_str(), path, &size) != ERROR_SUCCESS || !*path)
    return logged("Launch", OLE_ERROR_CLASS);
  const std::string command = std::string(path) + " -Embedding";
  // WinExec results below 32 mean the program did not start.
  if (WinExec(command.c_str(), static_cast<UINT>(show)) < 32) return logged("Launch", OLE_ERROR_LAUNCH);
  // Yields up to kLaunchYields times so the started task can run and register its class.
  for (int i = 0; i < kLaunchYields && !serverOfClass(className); ++i) Yield();
  if (!serverOfClass(className)) return logged("Launch", OLE_ERROR_LAUNCH);
  return connect(className);
}

OLESTATUS OleClient::onServer(const char* request, const std::function<OLESTATUS(LPOLESERVER)>& call) {
  if (!server_) return logged(request, OLE_ERROR_HANDLE);
  const LHSERVER handle = server_;
  // The call runs on the server's task. The server entry is looked up again there because it may
  // be gone by then, and the outcome is logged once under `request`.
  const OLESTATUS status = callInServer(handle, [handle, &call]() -> OLESTATUS {
    ServerEntry* server = findServer(handle);
    return server ? call(server->server) : OLE_ERROR_HANDLE;
  });
  return logged(request, status);
}

OLESTATUS OleClient::requestDocument(const char* request,
                                     const std::function<OLESTATUS(LPOLESERVER, LHSERVERDOC, LPOLESERVERDOC*)>& call,
                                     LHSERVERDOC* out) {
  // *out is cleared first, so every failure leaves it 0.
  if (out) *out = 0;
  if (!server_) return logged(request, OLE_ERROR_HANDLE);
  // The document handle is reserved with this client's notifier before the server is asked, so the
  // server can be handed it in the request.
  const LHSERVERDOC doc = reserveDocument(server_, notifier());
  LPOLESERVERDOC record = nullptr;
  const OLESTATUS status = onServer(request, [&](LPOLESERVER server) { return call(server, doc, &record); });
  // A server answering OLE_OK without a document record is treated as OLE_ERROR_GENERIC. Either
  // way the reserved handle is forgotten.
  if (status != OLE_OK || !record) {
    forgetDocument(doc);
    return status == OLE_OK ? OLE_ERROR_GENERIC : status;
  }
  // Only a bound document joins docs_, which release later walks.
  bindDocument(doc, record);
  docs_.push_back(doc);
  if (out) *out = doc;
  return status;
}

OLESTATUS OleClient::create(const std::string& docName, LHSERVERDOC* out) {
  // The class sent is the one last connected to.
  const std::string cls = className_;
  return requestDocument(
      "Create",
      [&](LPOLESERVER s, LHSERVERDOC doc, LPOLESERVERDOC* record) {
        return s->lpvtbl->Create(s, doc, cls.c_str(), docName.c_str(), record);
      },
      out);
}

OLESTATUS OleClient::createFromTemplate(const std::string& docName, const std::string& templateName, LHSERVERDOC* out) {
  const std::string cls = className_;
  return requestDocument(
      "CreateFromTemplate",
      [&](LPOLESERVER s, LHSERVERDOC doc, LPOLESERVERDOC* record) {
        return s->lpvtbl->CreateFromTemplate(s, doc, cls.c_str(), docName.c_str(), templateName.c_str(), record);
      },
      out);
}

OLESTATUS OleClient::edit(const std::string& docName, LHSERVERDOC* out) {
  const std::string cls = className_;
  return requestDocument(
      "Edit",
      [&](LPOLESERVER s, LHSERVERDOC doc, LPOLESERVERDOC* record) {
        return s->lpvtbl->Edit(s, doc, cls.c_str(), docName.c_str(), record);
      },
      out);
}

OLESTATUS OleClient::open(const std::string& docName, LHSERVERDOC* out) {
  // Open sends only the document name, no class.
  return requestDocument(
      "Open",
      [&](LPOLESERVER s, LHSERVERDOC doc, LPOLESERVERDOC* record) { return s->lpvtbl->Open(s, doc, docName.c_str(), record); },
      out);
}

OLESTATUS OleClient::execute(const std::string& commands) {
  // The commands travel as a NUL-terminated block (size + 1), freed here once the server call
  // returns.
  const HGLOBAL block = blockWith(commands.c_str(), commands.size() + 1);
  const OLESTATUS status = onServer("Execute", [block](LPOLESERVER s) { return s->lpvtbl->Execute(s, block); });
  GlobalFree(block);
  return status;
}

OLESTATUS OleClient::exit() {
  return onServer("Exit", [](LPOLESERVER s) { return s->lpvtbl->Exit(s); });
}

OLESTATUS OleClient::onDoc(const char* request, LHSERVERDOC doc, const DocCall& call) {
  const DocEntry* entry = findDocument(doc);
  // Unknown, unbound or revoking documents are refused before crossing to the server.
  if (!entry || !entry->doc || entry->revoking) return logged(request, OLE_ERROR_HANDLE);
  const OLESTATUS status = callInServer(entry->server, [doc, &call]() -> OLESTATUS {
    // Checked again on the server's task, since the document may have changed before the call
    // runs.
    const DocEntry* current = findDocument(doc);
    return current && current->doc ? call(current->doc) : OLE_ERROR_HANDLE;
  });
  return logged(request, status);
}

OLESTATUS OleClient::onObject(const char* request, LHSERVERDOC doc, const ObjectCall& call) {
  const DocEntry* entry = findDocument(doc);
  if (!entry || !entry->doc || entry->revoking) return logged(request, OLE_ERROR_HANDLE);
  // OLE_ERROR_OBJECT when the document has no live object yet, e.g. before getObject succeeds.
  if (!objectOf(*entry)) return logged(request, OLE_ERROR_OBJECT);
  const OLESTATUS status = callInServer(entry->server, [doc, &call]() -> OLESTATUS {
    const DocEntry* current = findDocument(doc);
    LPOLEOBJECT object = current ? objectOf(*current) : nullptr;
    return object ? call(object) : OLE_ERROR_OBJECT;
  });
  return logged(request, status);
}

OLESTATUS OleClient::setHostNames(LHSERVERDOC doc, const std::string& clientName, const std::string& clientDocName) {
  return onDoc("SetHostNames", doc, [&](LPOLESERVERDOC d) {
    return d->lpvtbl->SetHostNames(d, clientName.c_str(), clientDocName.c_str());
  });
}

OLESTATUS OleClient::setDocDimensions(LHSERVERDOC doc, const RECT& bounds) {
  return onDoc("SetDocDimensions", doc, [&](LPOLESERVERDOC d) { return d->lpvtbl->SetDocDimensions(d, &bounds); });
}

OLESTATUS OleClient::save(LHSERVERDOC doc) {
  return onDoc("Save", doc, [](LPOLESERVERDOC d) { return d->lpvtbl->Save(d); });
}

OLESTATUS OleClient::setDocColorScheme(LHSERVERDOC doc) {
  return onDoc("DocSetColorScheme", doc, [](LPOLESERVERDOC d) { return d->lpvtbl->SetColorScheme(d, nullptr); });
}

OLESTATUS OleClient::executeInDoc(LHSERVERDOC doc, const std::string& commands) {
  const HGLOBAL block = blockWith(commands.c_str(), commands.size() + 1);
  const OLESTATUS status = onDoc("DocExecute", doc, [block](LPOLESERVERDOC d) { return d->lpvtbl->Execute(d, block); });
  GlobalFree(block);
  return status;
}

OLESTATUS OleClient::close(LHSERVERDOC doc) {
  const OLESTATUS status = onDoc("Close", doc, [](LPOLESERVERDOC d) { return d->lpvtbl->Close(d); });
  // The document is ended and dropped from docs_ even when Close fails, so the client forgets it
  // either way.
  endDocument(doc);
  std::erase(docs_, doc);
  return status;
}

OLESTATUS OleClient::getObject(LHSERVERDOC doc, const std::string& item) {
  // A client site is made for every request. It is attached to the returned object on success and
  // dropped otherwise, so a failed GetObject leaves no site behind.
  ClientSite* site = newClientSite(doc);
  LPOLEOBJECT object = nullptr;
  const OLESTATUS status = onDoc("GetObject", doc, [&](LPOLESERVERDOC d) {
    return d->lpvtbl->GetObject(d, item.c_str(), &object, site);
  });
  if (status == OLE_OK && object)
    attachObject(doc, site, object);
  else
    dropClientSite(doc, site);
  return status;
}

void* OleClient::queryProtocol(LHSERVERDOC doc, const std::string& protocol) {
  void* answer = nullptr;
  // The lambda always reports OK, so the log shows only whether the object was reached. The answer
  // stays null when it was not.
  onObject("QueryProtocol", doc, [&](LPOLEOBJECT o) {
    answer = o->lpvtbl->QueryProtocol(o, protocol.c_str());
    return OLE_OK;
  });
  return answer;
}

OLESTATUS OleClient::show(LHSERVERDOC doc, BOOL takeFocus) {
  return onObject("Show", doc, [&](LPOLEOBJECT o) { return o->lpvtbl->Show(o, takeFocus); });
}

OLESTATUS OleClient::doVerb(LHSERVERDOC doc, UINT verb, BOOL showIt, BOOL takeFocus) {
  return onObject("DoVerb", doc, [&](LPOLEOBJECT o) { return o->lpvtbl->DoVerb(o, verb, showIt, takeFocus); });
}

ClientData OleClient::getData(LHSERVERDOC doc, OLECLIPFORMAT format) {
  ClientData data;
  HANDLE handle = 0;
  data.status = onObject("GetData", doc, [&](LPOLEOBJECT o) { return o->lpvtbl->GetData(o, format, &handle); });
  // Only a successful request with a non-zero handle is read and freed.
  if (data.status == OLE_OK && handle) {
    data.gotHandle = true;
    takeData(format, handle, data);
  }
  return data;
}

OLESTATUS OleClient::setData(LHSERVERDOC doc, OLECLIPFORMAT format, HANDLE data) {
  bool delivered = false;
  // `delivered` becomes true once the request reaches the object. From then on the handle is the
  // server's whatever status it returns; otherwise it is freed here.
  const OLESTATUS status = onObject("SetData", doc, [&](LPOLEOBJECT o) {
    delivered = true;
    return o->lpvtbl->SetData(o, format, data);
  });
  if (!delivered) GlobalFree(data);
  return status;
}

OLESTATUS OleClient::setDataBytes(LHSERVERDOC doc, OLECLIPFORMAT format, const std::vector<BYTE>& bytes) {
  const HGLOBAL block = blockWith(bytes.data(), bytes.size());
  // An allocation failure is logged under "SetData" with OLE_ERROR_MEMORY.
  if (!block) return logged("SetData", OLE_ERROR_MEMORY);
  return setData(doc, format, block);
}

OLECLIPFORMAT OleClient::enumFormats(LHSERVERDOC doc, OLECLIPFORMAT previous) {
  OLECLIPFORMAT next = 0;
  // An unreachable object leaves `next` at 0, which ends any enumeration.
  onObject("EnumFormats", doc, [&](LPOLEOBJECT o) {
    next = o->lpvtbl->EnumFormats(o, previous);
    return OLE_OK;
  });
  return next;
}

std::vector<OLECLIPFORMAT> OleClient::allFormats(LHSERVERDOC doc) {
  std::vector<OLECLIPFORMAT> formats;
  OLECLIPFORMAT format = 0;
  while (formats.size() < kMaxFormats && (format = enumFormats(doc, format)) != 0) formats.push_back(format);
  return formats;
}

OLESTATUS OleClient::setBounds(LHSERVERDOC doc, const RECT& bounds) {
  return onObject("SetBounds", doc, [&](LPOLEOBJECT o) { return o->lpvtbl->SetBounds(o, &bounds); });
}

OLESTATUS OleClient::setTargetDevice(LHSERVERDOC doc) {
  return onObject("SetTargetDevice", doc, [](LPOLEOBJECT o) { return o->lpvtbl->SetTargetDevice(o, 0); });
}

OLESTATUS OleClient::setObjectColorScheme(LHSERVERDOC doc) {
  return onObject("ObjectSetColorScheme", doc, [](LPOLEOBJECT o) { return o->lpvtbl->SetColorScheme(o, nullptr); });
}

OLESTATUS OleClient::release() {
  // Releasing without a server is an error.
  if (!server_) return logged("Release", OLE_ERROR_HANDLE);
  // Iterates over a copy, because close erases from docs_. Documents already being revoked are
  // skipped.
  for (LHSERVERDOC doc : std::vector<LHSERVERDOC>(docs_)) {
    const DocEntry* entry = findDocument(doc);
    if (entry && !entry->revoking) close(doc);
  }
  docs_.clear();
  // The conversation ends only after the documents are closed, and server_ is reset so connected()
  // reports false.
  disconnectClient(server_);
  server_ = 0;
  return logged("Release", OLE_OK);
}

}  // namespace px::ole
