// The OLE server library's one data segment: registered servers, their documents and the
// objects clients hold, and the link window through which clients reach a server's task.
// Used by the library calls (serverlib.cpp) and the test client (client.cpp).
#pragma once

#include "platform/ole/ole.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace px {
class Task;
}

namespace px::ole {

using Notify = std::function<void(LHSERVERDOC doc, OLE_NOTIFICATION what)>;

// The client side of one object, handed to the server's GetObject; the server's CallBack
// calls reach the client's notification function.
struct ClientSite : OLECLIENT {
  LHSERVERDOC doc = 0;
  Notify notify;
};

struct ObjectEntry {
  LPOLEOBJECT object = nullptr;
  std::unique_ptr<ClientSite> site;
  bool released = false;
};

struct DocEntry {
  LHSERVERDOC handle = 0;
  LHSERVER server = 0;
  LPOLESERVERDOC doc = nullptr;     // null while the server's Create/Edit/Open runs
  std::vector<ObjectEntry> objects;
  bool revoking = false;            // revoked; its Release is on the way
  Notify notify;                    // the client that asked for it
};

struct ServerEntry {
  LHSERVER handle = 0;
  std::string className;
  LPOLESERVER server = nullptr;
  HINSTANCE instance = 0;
  OLE_SERVER_USE use = OLE_SERVER_MULTI;
  Task* task = nullptr;
  HWND window = 0;                  // the link window, made at the first client's call
  int clients = 0;
  bool revoking = false;
  bool releasePosted = false;
  bool owesRelease = false;         // a client came; its going (with no documents left) releases
};

ServerEntry* findServer(LHSERVER server);
// A registered, unrevoked server of the class able to take another client (a single-use
// server that already serves one does not); 0 when none.
LHSERVER serverOfClass(std::string_view className);
bool connectClient(LHSERVER server);
void disconnectClient(LHSERVER server);

// Runs `call` in the server's task, through its link window; OLE_ERROR_HANDLE when the
// server is gone or revoked.
OLESTATUS callInServer(LHSERVER server, const std::function<OLESTATUS()>& call);

// A document handle for a Create/Edit/Open request, bound once the server answered.
LHSERVERDOC reserveDocument(LHSERVER server, Notify notify);
void bindDocument(LHSERVERDOC doc, LPOLESERVERDOC record);
void forgetDocument(LHSERVERDOC doc);
DocEntry* findDocument(LHSERVERDOC doc);
// The site for a GetObject request and, once answered, the object it gave.
ClientSite* newClientSite(LHSERVERDOC doc);
void attachObject(LHSERVERDOC doc, ClientSite* site, LPOLEOBJECT object);
void dropClientSite(LHSERVERDOC doc, ClientSite* site);
// The client is done with the document: revoked (its Release follows) unless it already is.
void endDocument(LHSERVERDOC doc);

void logOle(std::string_view call, UINT status, std::string_view what = {});

}  // namespace px::ole
