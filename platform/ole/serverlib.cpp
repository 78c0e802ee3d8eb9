// OLESVR: server and document registration, revoking, and the Release callbacks delivered
// through the server task's message loop.
#include "platform/ole/serverlib.h"

#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/user/classes.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <map>
#include <strings.h>

namespace px::ole {

namespace {

constexpr const char* kLinkClass = "PxOleServerLink";
// The call message is sent and runs synchronously, so the std::function whose address rides in
// lParam stays alive in callInServer's frame throughout; the release message is posted.
constexpr UINT kCallMessage = WM_USER + 0x100;     // lParam: the call to run
constexpr UINT kReleaseMessage = WM_USER + 0x101;  // lParam: the server whose releases are due

// One instance per machine, reached through library(); every server and document is keyed by its
// handle.
struct OleState {
  OleState() {
    // A server task that ends without revoking takes its registration with it.
    scheduler().addExitHook(20, [this](Task& task) { forgetTask(task); });
  }
  void forgetTask(Task& task);

  std::map<LHSERVER, ServerEntry> servers;
  std::map<LHSERVERDOC, DocEntry> docs;
  // Servers and documents share this counter, so their handles never collide and 0 is never
  // issued: the first registration gets 0x00010001 (65537), the first document after it 65538.
  LONG nextHandle = 0x00010001;
  bool classRegistered = false;
};

OleState& library() { return machine().state<OleState>(); }

// Drops each server of the ending task together with its documents, calling no Release, since the
// task that would run them is gone; erase returns the next iterator, so the walk survives removal.
void OleState::forgetTask(Task& task) {
  for (auto it = servers.begin(); it != servers.end();) {
    if (it->second.task != &task) {
      ++it;
      continue;
    }
    const LHSERVER handle = it->first;
    std::erase_if(docs, [handle](const auto& d) { return d.second.server == handle; });
    it = servers.erase(it);
  }
}

bool hasDocuments(LHSERVER server) {
  return std::any_of(library().docs.begin(), library().docs.end(), [server](const auto& d) { return d.second.server == server; });
}

// Handles are collected first so callers can erase documents, or re-enter through callbacks, while
// walking them.
std::vector<LHSERVERDOC> documentsOf(LHSERVER server) {
  std::vector<LHSERVERDOC> result;
  for (const auto& [handle, doc] : library().docs)
    if (doc.server == server) result.push_back(handle);
  return result;
}

void deliverReleases(LHSERVER server);

LRESULT linkWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kCallMessage) return (*reinterpret_cast<const std::function<OLESTATUS()>*>(lParam))();
  if (msg == kReleaseMessage) {
    deliverReleases(static_cast<LHSERVER>(lParam));
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The hidden window in the server's task that carries the clients' calls and the releases.
HWND ensureLinkWindow(LHSERVER handle) {
  ServerEntry* server = findServer(handle);
  if (!server) return 0;
  // A window made earlier but destroyed since is replaced.
  if (server->window && IsWindow(server->window)) return server->window;
  if (!library().classRegistered) {
    WNDCLASS wc;
    wc.lpfnWndProc = linkWindowProc;
    wc.lpszClassName = kLinkClass;
    // The flag stays false if registration fails, so the next call tries again.
    library().classRegistered = user::registerSystemClass(wc) != 0;
  }
  const HINSTANCE instance = server->instance;
  auto make = [instance]() -> LRESULT {
    return CreateWindow(kLinkClass, "OLE server link", WS_POPUP, 0, 0, 0, 0, 0, 0, instance, nullptr);
  };
  Task* current = scheduler().currentTask();
  // For another task the window is made inside that task through sendTo, so its messages are
  // dispatched by the server's own loops; with no recorded task, or when already in it, the window
  // is made directly.
  const LRESULT window = (!server->task || server->task == current) ? make() : scheduler().sendTo(server->task, make);
  // The cross-task send lets other code run and possibly revoke or drop the server, so the entry
  // is looked up again rather than trusting the old pointer.
  server = findServer(handle);
  if (!server) return 0;
  server->window = static_cast<HWND>(window);
  return server->window;
}

void postReleases(ServerEntry& server) {
  // At most one release message is pending per server; deliverReleases clears the flag when it
  // runs.
  if (server.releasePosted) return;
  const HWND window = ensureLinkWindow(server.handle);
  ServerEntry* entry = findServer(server.handle);
  if (!entry || !window) return;
  entry->releasePosted = PostMessage(window, kReleaseMessage, 0, entry->handle) != FALSE;
}

void dropServer(LHSERVER handle) {
  ServerEntry* server = findServer(handle);
  if (!server) return;
  // The handle is read before the entry is erased, and the window is destroyed last.
  const HWND window = server->window;
  std::erase_if(library().docs, [handle](const auto& d) { return d.second.server == handle; });
  library().servers.erase(handle);
  if (window && IsWindow(window)) DestroyWindow(window);
}

void notifyClient(const DocEntry& doc, OLE_NOTIFICATION what) {
  if (doc.notify) doc.notify(doc.handle, what);
}

void markRevoked(DocEntry& doc) {
  // Several revoke paths reach a document, but its client is told OLE_CLOSED only once.
  if (doc.revoking) return;
  doc.revoking = true;
  notifyClient(doc, OLE_CLOSED);
}

// Each object's Release, then the document's; the document's handle is dead afterwards.
void releaseDocument(LHSERVERDOC handle) {
  // The document is looked up on every pass because an object's Release may re-enter the library
  // and erase the document or grow its object vector, invalidating references; released or
  // never-attached objects are skipped.
  for (std::size_t i = 0;; ++i) {
    DocEntry* doc = findDocument(handle);
    if (!doc || i >= doc->objects.size()) break;
    ObjectEntry& object = doc->objects[i];
    if (object.released || !object.object) continue;
    object.released = true;
    LPOLEOBJECT record = object.object;
    logOle("Object.Release", OLE_OK);
    record->lpvtbl->Release(record);
  }
  DocEntry* doc = findDocument(handle);
  if (!doc) return;
  // The record and notify are copied before the Release, because the entry is erased afterwards
  // and the client is told OLE_RELEASE from the copy.
  LPOLESERVERDOC record = doc->doc;
  const Notify notify = doc->notify;
  const OLESTATUS status = record->lpvtbl->Release(record);
  logOle("Doc.Release", status);
  library().docs.erase(handle);
  if (notify) notify(handle, OLE_RELEASE);
}

void deliverReleases(LHSERVER handle) {
  ServerEntry* server = findServer(handle);
  if (!server) return;
  // Cleared first so anything the releases below trigger can post a fresh message.
  server->releasePosted = false;
  for (LHSERVERDOC doc : documentsOf(handle)) {
    DocEntry* entry = findDocument(doc);
    // Only revoked documents whose server answered are released; documents still being created
    // wait for bindDocument or forgetDocument.
    if (entry && entry->revoking && entry->doc) releaseDocument(doc);
  }
  server = findServer(handle);
  // The server's own Release waits until no documents or clients remain, and is due only if it was
  // revoked or a client once came.
  if (!server || hasDocuments(handle) || server->clients > 0) return;
  if (!server->revoking && !server->owesRelease) return;
  server->owesRelease = false;
  const bool revoked = server->revoking;
  LPOLESERVER record = server->server;
  const OLESTATUS status = record->lpvtbl->Release(record);
  logOle("Server.Release", status);
  // An unrevoked server stays registered with owesRelease cleared, so a later OleRevokeServer
  // finds nothing pending and answers OLE_OK.
  if (revoked) dropServer(handle);
}

LONG newHandle() {
  const LONG handle = library().nextHandle;
  library().nextHandle += 1;
  return handle;
}

std::string handleText(LONG handle) { return std::to_string(handle); }

}  // namespace

void logOle(std::string_view call, UINT status, std::string_view what) {
  eventLog().add("ole", {{"call", call}, {"status", static_cast<unsigned>(status)}, {"what", what}});
}

ServerEntry* findServer(LHSERVER server) {
  auto it = library().servers.find(server);
  return it == library().servers.end() ? nullptr : &it->second;
}

DocEntry* findDocument(LHSERVERDOC doc) {
  auto it = library().docs.find(doc);
  return it == library().docs.end() ? nullptr : &it->second;
}

LHSERVER serverOfClass(std::string_view className) {
  for (const auto& [handle, server] : library().servers) {
    // Class names are compared without regard to case, and lengths are checked first, so a prefix
    // never matches.
    if (server.revoking || server.className.size() != className.size() ||
        strncasecmp(server.className.c_str(), className.data(), className.size()) != 0)
      continue;
    // A single-use server already serving a client or holding a document is passed over.
    if (server.use == OLE_SERVER_SINGLE && (server.clients > 0 || hasDocuments(handle))) continue;
    return handle;
  }
  return 0;
}

bool connectClient(LHSERVER handle) {
  ServerEntry* server = findServer(handle);
  if (!server || server->revoking) return false;
  ++server->clients;
  // From now on, the last client leaving with no documents left brings the server a Release, even
  // without a revoke.
  server->owesRelease = true;
  return ensureLinkWindow(handle) != 0;
}

void disconnectClient(LHSERVER handle) {
  ServerEntry* server = findServer(handle);
  if (!server || server->clients == 0) return;
  // Only the last client leaving, with no documents left, starts the server's Release.
  if (--server->clients == 0 && !hasDocuments(handle)) postReleases(*server);
}

OLESTATUS callInServer(LHSERVER handle, const std::function<OLESTATUS()>& call) {
  ServerEntry* server = findServer(handle);
  if (!server || server->revoking) return OLE_ERROR_HANDLE;
  const HWND window = ensureLinkWindow(handle);
  if (!window) return OLE_ERROR_HANDLE;
  // SendMessage returns only after linkWindowProc has run the call in the server's task, and its
  // result is taken as the status.
  return static_cast<OLESTATUS>(SendMessage(window, kCallMessage, 0, reinterpret_cast<LPARAM>(&call)));
}

LHSERVERDOC reserveDocument(LHSERVER server, Notify notify) {
  if (!findServer(server)) return 0;
  DocEntry doc;
  // The entry has no record until bindDocument; revoke paths skip such entries.
  doc.handle = newHandle();
  doc.server = server;
  doc.notify = std::move(notify);
  const LHSERVERDOC handle = doc.handle;
  library().docs.emplace(handle, std::move(doc));
  return handle;
}

// A server revoked while it answered a request: the new document goes the same way at once,
// so that the server's release still comes.
void bindDocument(LHSERVERDOC handle, LPOLESERVERDOC record) {
  DocEntry* doc = findDocument(handle);
  if (!doc) return;
  doc->doc = record;
  ServerEntry* server = findServer(doc->server);
  if (server && server->revoking) {
    markRevoked(*doc);
    postReleases(*server);
  }
}

void forgetDocument(LHSERVERDOC handle) {
  DocEntry* doc = findDocument(handle);
  if (!doc) return;
  const LHSERVER owner = doc->server;
  // A failed request leaves nothing to release; if the server is being revoked, this may have been
  // the last thing holding up its Release, so releases are posted.
  library().docs.erase(handle);
  if (ServerEntry* server = findServer(owner); server && server->revoking) postReleases(*server);
}

ClientSite* newClientSite(LHSERVERDOC handle) {
  DocEntry* doc = findDocument(handle);
  if (!doc) return nullptr;
  // One table serves every site; the cast back to ClientSite holds because the library hands
  // servers only ClientSite objects.
  static OLECLIENTVTBL siteTable{[](LPOLECLIENT client, OLE_NOTIFICATION what, LPOLEOBJECT) -> int {
    auto* site = static_cast<ClientSite*>(client);
    logOle("Client.CallBack", OLE_OK, std::to_string(what));
    if (site->notify) site->notify(site->doc, what);
    return TRUE;
  }};
  ObjectEntry entry;
  entry.site = std::make_unique<ClientSite>();
  entry.site->lpvtbl = &siteTable;
  entry.site->doc = handle;
  entry.site->notify = doc->notify;
  // The site is heap-owned through unique_ptr, so the pointer survives the vector growing until
  // dropClientSite erases the entry.
  ClientSite* site = entry.site.get();
  doc->objects.push_back(std::move(entry));
  return site;
}

void attachObject(LHSERVERDOC handle, ClientSite* site, LPOLEOBJECT object) {
  DocEntry* doc = findDocument(handle);
  if (!doc) return;
  for (ObjectEntry& entry : doc->objects)
    if (entry.site.get() == site) entry.object = object;
}

void dropClientSite(LHSERVERDOC handle, ClientSite* site) {
  DocEntry* doc = findDocument(handle);
  if (!doc) return;
  std::erase_if(doc->objects, [site](const ObjectEntry& entry) { return entry.site.get() == site; });
}

void endDocument(LHSERVERDOC handle) {
  DocEntry* doc = findDocument(handle);
  // Only bound, unrevoked documents are revoked; a repeat call does nothing.
  if (!doc || !doc->doc || doc->revoking) return;
  markRevoked(*doc);
  if (ServerEntry* server = findServer(doc->server)) postReleases(*server);
}

}  // namespace px::ole

using namespace px;
using namespace px::ole;

OLESTATUS OleRegisterServer(LPCSTR className, LPOLESERVER server, LHSERVER* outServer, HINSTANCE instance,
                            OLE_SERVER_USE use) {
  const std::string name = className ? className : "";
  // Zeroed first, so every failure leaves the caller holding 0.
  if (outServer) *outServer = 0;
  auto finish = [&](OLESTATUS status) {
    logOle("OleRegisterServer", status, name);
    return status;
  };
  if (!className || !server || !server->lpvtbl || !outServer) return finish(OLE_ERROR_ADDRESS);
  if (name.empty()) return finish(OLE_ERROR_CLASS);
  if (use != OLE_SERVER_SINGLE && use != OLE_SERVER_MULTI) return finish(OLE_ERROR_OPTION);
  if (failures().shouldFail("ole.register")) {
    const long code = failures().code("ole.register");
    // An armed code of 0 falls back to OLE_ERROR_MEMORY.
    return finish(code ? static_cast<OLESTATUS>(code) : OLE_ERROR_MEMORY);
  }
  ServerEntry entry;
  entry.handle = newHandle();
  entry.className = name;
  entry.server = server;
  entry.instance = instance;
  entry.use = use;
  // The registering task is recorded so the link window is made in it and its exit drops the
  // registration.
  entry.task = scheduler().currentTask();
  *outServer = entry.handle;
  library().servers.emplace(entry.handle, std::move(entry));
  return finish(OLE_OK);
}

OLESTATUS OleRevokeServer(LHSERVER handle) {
  auto finish = [&](OLESTATUS status) {
    logOle("OleRevokeServer", status, handleText(handle));
    return status;
  };
  ServerEntry* server = findServer(handle);
  if (!server) return finish(OLE_ERROR_HANDLE);
  if (server->revoking) return finish(OLE_WAIT_FOR_RELEASE);
  // With no client, no document and no pending release message, the library is done with the
  // server at once and calls no Release.
  if (server->clients == 0 && !hasDocuments(handle) && !server->releasePosted) {
    dropServer(handle);
    return finish(OLE_OK);
  }
  server->revoking = true;
  // Clients are dropped at once so deliverReleases waits only for the documents.
  server->clients = 0;
  for (LHSERVERDOC doc : documentsOf(handle))
    if (DocEntry* entry = findDocument(doc); entry && entry->doc) markRevoked(*entry);
  postReleases(*server);
  return finish(OLE_WAIT_FOR_RELEASE);
}

OLESTATUS OleRevokeServerDoc(LHSERVERDOC handle) {
  DocEntry* doc = findDocument(handle);
  OLESTATUS status = OLE_ERROR_HANDLE;
  if (doc && doc->doc) {
    // A document already revoked still answers OLE_WAIT_FOR_RELEASE, since endDocument returns
    // early for it.
    endDocument(handle);
    status = OLE_WAIT_FOR_RELEASE;
  }
  logOle("OleRevokeServerDoc", status, handleText(handle));
  return status;
}

OLESTATUS OleSavedServerDoc(LHSERVERDOC handle) {
  DocEntry* doc = findDocument(handle);
  OLESTATUS status = OLE_ERROR_HANDLE;
  if (doc && doc->doc && failures().shouldFail("ole.saved")) {
    const long code = failures().code("ole.saved");
    // An armed code of 0 falls back to OLE_ERROR_GENERIC.
    status = code ? static_cast<OLESTATUS>(code) : OLE_ERROR_GENERIC;
  } else if (doc && doc->doc) {
    status = OLE_OK;
    // A revoked document's client has already been told OLE_CLOSED and is not told it was saved.
    if (!doc->revoking) notifyClient(*doc, OLE_SAVED);
  }
  logOle("OleSavedServerDoc", status, handleText(handle));
  return status;
}
