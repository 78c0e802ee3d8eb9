// A client that drives a registered OLE 1 server the way a container document would: it
// finds or starts the server (the registration database's StdFileEditing\server entry, with
// the -Embedding switch), asks for documents, gets their objects, exchanges data, runs verbs
// and lets everything go again, freeing what it is handed as an OLE 1 client does.
//
// Use it inside a task: starting a server and waiting for its registration yields to it.
// Every request is logged `ole` ("client.<request>", status); what the server tells the
// client (OLE_CLOSED, OLE_SAVED, OLE_RELEASE, its own CallBack calls) is kept in order.
#pragma once

#include "platform/ole/ole.h"
#include "platform/ole/serverlib.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace px::ole {

struct Notification {
  LHSERVERDOC doc = 0;
  OLE_NOTIFICATION what = OLE_CHANGED;
};

// Data a server handed over, read out and already freed.
struct ClientData {
  OLESTATUS status = OLE_OK;
  bool gotHandle = false;
  std::vector<BYTE> bytes;         // a memory format's block; CF_METAFILEPICT: its 8 bytes
  int mapMode = 0, xExt = 0, yExt = 0;  // CF_METAFILEPICT
  WORD metafile = 0;
  int width = 0, height = 0, bitsPixel = 0;  // CF_BITMAP

  // OwnerLink / ObjectLink: the NUL-separated strings (class, document, item) up to the
  // empty string that ends them.
  std::vector<std::string> strings() const;
};

class OleClient {
 public:
  OleClient();

  // Connects to a running server of the class; OLE_ERROR_CLASS when none runs.
  OLESTATUS connect(const std::string& className);
  // Connects to a running server, or starts the registered one ("<path> -Embedding") with
  // `show` and waits for its registration (OLE_ERROR_CLASS unregistered, OLE_ERROR_LAUNCH
  // when it does not start or register).
  OLESTATUS launch(const std::string& className, int show = 1);

  // Documents (the handle out is 0 on failure).
  OLESTATUS create(const std::string& docName, LHSERVERDOC* out);
  OLESTATUS createFromTemplate(const std::string& docName, const std::string& templateName, LHSERVERDOC* out);
  OLESTATUS edit(const std::string& docName, LHSERVERDOC* out);
  OLESTATUS open(const std::string& docName, LHSERVERDOC* out);
  OLESTATUS execute(const std::string& commands);
  // Asks the server to end (its Exit callback).
  OLESTATUS exit();

  OLESTATUS setHostNames(LHSERVERDOC doc, const std::string& clientName, const std::string& clientDocName);
  OLESTATUS setDocDimensions(LHSERVERDOC doc, const RECT& bounds);
  OLESTATUS save(LHSERVERDOC doc);
  OLESTATUS setDocColorScheme(LHSERVERDOC doc);
  OLESTATUS executeInDoc(LHSERVERDOC doc, const std::string& commands);
  // The client is done with the document: the server's Close, then the document is revoked
  // (its Release follows through the server's loop).
  OLESTATUS close(LHSERVERDOC doc);

  // The document's object (one per document here).
  OLESTATUS getObject(LHSERVERDOC doc, const std::string& item = "");
  void* queryProtocol(LHSERVERDOC doc, const std::string& protocol);
  OLESTATUS show(LHSERVERDOC doc, BOOL takeFocus);
  OLESTATUS doVerb(LHSERVERDOC doc, UINT verb, BOOL show, BOOL takeFocus);
  ClientData getData(LHSERVERDOC doc, OLECLIPFORMAT format);
  // The handle goes to the server (freed here when the request never reached it).
  OLESTATUS setData(LHSERVERDOC doc, OLECLIPFORMAT format, HANDLE data);
  // The bytes in a new shareable block, handed over as setData does.
  OLESTATUS setDataBytes(LHSERVERDOC doc, OLECLIPFORMAT format, const std::vector<BYTE>& bytes);
  OLECLIPFORMAT enumFormats(LHSERVERDOC doc, OLECLIPFORMAT previous);
  // EnumFormats from 0 until it answers 0 (at most 64 steps).
  std::vector<OLECLIPFORMAT> allFormats(LHSERVERDOC doc);
  OLESTATUS setBounds(LHSERVERDOC doc, const RECT& bounds);
  OLESTATUS setTargetDevice(LHSERVERDOC doc);
  OLESTATUS setObjectColorScheme(LHSERVERDOC doc);

  // Closes every document still open and ends the conversation with the server.
  OLESTATUS release();

  LHSERVER server() const { return server_; }
  bool connected() const { return server_ != 0; }
  const std::vector<Notification>& notifications() const { return *notifications_; }

 private:
  using DocCall = std::function<OLESTATUS(LPOLESERVERDOC)>;
  using ObjectCall = std::function<OLESTATUS(LPOLEOBJECT)>;

  OLESTATUS requestDocument(const char* request, const std::function<OLESTATUS(LPOLESERVER, LHSERVERDOC, LPOLESERVERDOC*)>& call,
                            LHSERVERDOC* out);
  OLESTATUS onServer(const char* request, const std::function<OLESTATUS(LPOLESERVER)>& call);
  OLESTATUS onDoc(const char* request, LHSERVERDOC doc, const DocCall& call);
  OLESTATUS onObject(const char* request, LHSERVERDOC doc, const ObjectCall& call);
  Notify notifier() const;

  LHSERVER server_ = 0;
  std::string className_;
  std::vector<LHSERVERDOC> docs_;
  std::shared_ptr<std::vector<Notification>> notifications_;
};

}  // namespace px::ole
