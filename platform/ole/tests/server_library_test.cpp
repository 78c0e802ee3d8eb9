/*
 * Checks the OLE server library against the FAKESRV program, whose record of callbacks, tasks and
 * statuses is shared state that `fake::install` resets in each SetUp. Most tests drive an
 * `OleClient` inside `runInTask`, then compare the fake's recorded calls, the client's
 * notifications and the `ole` event log entries. Releases that follow a close or revoke come only
 * once the server's message loop runs. So tests mark `server().calls.size()` first and compare
 * `callsSince(mark)` after the loop has had its turn. `launch` must come before any document call,
 * and `revokeServer` or a posted `WM_QUIT` ends the server.
 */
#include "fake_server.h"

#include "platform/core/handles.h"
#include "platform/kernel/atoms.h"
#include "platform/kernel/modules.h"
#include "platform/ole/client.h"
#include "platform/ole/ole.h"
#include "platform/ole/serverlib.h"
#include "platform/shell/shellapi.h"
#include "platform/testing/fixture.h"
#include "platform/testing/modal.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/clipboard/clipboard.h"
#include "platform/user/winuser.h"

#include <algorithm>

namespace px::testing {
namespace {

using ole::OleClient;

class OleServerTest : public MachineTest {
 protected:
  // The library must be registered before `fake::install`, which registers the FAKESRV and
  // NOSERVER programs. "Silent" maps to NOSERVER, which starts but never registers, so a launch of
  // that class has nothing to find.
  void SetUp() override {
    MachineTest::SetUp();
    ole::registerOleServerLibrary();
    fake::install();
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "FakeClass\\protocol\\StdFileEditing\\server", REG_SZ, fake::kPath, 0),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "Silent\\protocol\\StdFileEditing\\server", REG_SZ,
                          "C:\\PX4100\\NOSERVER.EXE", 0),
              ERROR_SUCCESS);
  }

  static fake::Record& server() { return fake::record(); }
  static UINT native() { return RegisterClipboardFormat("Native"); }

  // The server calls since `from`, in order.
  static std::vector<std::string> callsSince(std::size_t from) {
    const auto& calls = server().calls;
    // `from` is clamped to the list size so a stale mark gives an empty list instead of an
    // iterator past the end; with 3 calls and `from` 5, both ends are `calls.end()`.
    return {calls.begin() + static_cast<std::ptrdiff_t>(std::min(from, calls.size())), calls.end()};
  }

  // Starts FAKESRV through the client and runs until the server waits in its loop.
  void launch(OleClient& client) {
    // An ASSERT inside the lambda only leaves the lambda, so the connection is checked again
    // outside it.
    runInTask([&] { ASSERT_EQ(client.launch(fake::kClass), OLE_OK); });
    ASSERT_TRUE(client.connected());
  }

  // Many object calls (Show, GetData) fail with OLE_ERROR_OBJECT until GetObject has run, so this
  // helper does both; if either fails, the test stops there.
  LHSERVERDOC createWithObject(OleClient& client, const std::string& name = "doc") {
    LHSERVERDOC doc = 0;
    runInTask([&] {
      ASSERT_EQ(client.create(name, &doc), OLE_OK);
      ASSERT_EQ(client.getObject(doc, "item"), OLE_OK);
    });
    return doc;
  }

  void revokeServer() {
    // The fake's loop handles this message by revoking, waiting for the releases and ending;
    // `runUntilIdle` lets all of that finish before the caller checks the record.
    ASSERT_TRUE(PostAppMessage(server().task, fake::kRevokeAndQuit, 0, 0));
    runUntilIdle();
  }
};

TEST_F(OleServerTest, OlesvrExportsItsCallsByOrdinal) {
  HINSTANCE library = 0;
  runInTask([&] { library = LoadLibrary("C:\\WINDOWS\\SYSTEM\\OLESVR.DLL"); });
  // A value below 32 from LoadLibrary is an error code, not a module handle.
  ASSERT_GE(library, 32);
  const std::pair<WORD, void*> table[] = {
      {2, reinterpret_cast<void*>(&OleRegisterServer)},
      {3, reinterpret_cast<void*>(&OleRevokeServer)},
      {7, reinterpret_cast<void*>(&OleRevokeServerDoc)},
      {10, reinterpret_cast<void*>(&OleSavedServerDoc)},
  };
  for (const auto& [ordinal, function] : table)
    EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCE(ordinal)), function) << ordinal;
  // A lookup by an all-lowercase name still finds the export.
  EXPECT_EQ(GetProcAddress(library, "olerevokeserverdoc"), reinterpret_cast<void*>(&OleRevokeServerDoc));
}

TEST_F(OleServerTest, TheClientStartsTheRegisteredServerWithTheEmbeddingSwitch) {
  OleClient client;
  launch(client);
  EXPECT_EQ(server().commandLine, "-Embedding");
  EXPECT_EQ(server().registerStatus, OLE_OK);
  const auto exec = log().last("winexec");
  ASSERT_TRUE(exec);
  EXPECT_EQ((*exec)["cmdline"], "C:\\PX4100\\FAKESRV.EXE -Embedding");

  // A second client finds the running server instead of starting another.
  OleClient second;
  // The class is given in lowercase, yet the running server is found, and the log still shows a
  // single `winexec`.
  runInTask([&] { EXPECT_EQ(second.launch("fakeclass"), OLE_OK); });
  EXPECT_EQ(second.server(), client.server());
  EXPECT_EQ(log().count("winexec"), 1u);
}

TEST_F(OleServerTest, LaunchFailsForUnknownClassesAndServersThatNeverRegister) {
  OleClient client;
  runInTask([&] {
    // A class with no registry entry fails with OLE_ERROR_CLASS before anything is started, while
    // "Silent" is started and then fails with OLE_ERROR_LAUNCH because it never registers.
    EXPECT_EQ(client.launch("NoSuchClass"), OLE_ERROR_CLASS);
    EXPECT_EQ(client.launch("Silent"), OLE_ERROR_LAUNCH);
    // `connect` only looks for a running server and starts none.
    EXPECT_EQ(client.connect(fake::kClass), OLE_ERROR_CLASS);  // not running yet
  });
  EXPECT_FALSE(client.connected());
}

TEST_F(OleServerTest, AnEmbeddingConversationReachesEveryCallbackInTheServersTask) {
  OleClient client;
  launch(client);
  LHSERVERDOC doc = 0;
  const std::vector<BYTE> nativeBytes{1, 'R', 'I', 'F', 'F', 0, 0, 0, 0, 9};
  runInTask([&] {
    ASSERT_EQ(client.create("c:\\a.wav", &doc), OLE_OK);
    ASSERT_NE(doc, 0);
    EXPECT_EQ(client.setHostNames(doc, "Write", "letter.wri"), OLE_OK);
    EXPECT_EQ(client.setDocDimensions(doc, RECT{0, 0, 100, 100}), OLE_OK);
    // The refusal comes before the server is asked: the expected call list below has no Show
    // before `Doc.GetObject`.
    EXPECT_EQ(client.show(doc, TRUE), OLE_ERROR_OBJECT);  // no object yet
    ASSERT_EQ(client.getObject(doc, "0 999"), OLE_OK);
    EXPECT_EQ(client.setDataBytes(doc, static_cast<OLECLIPFORMAT>(native()), nativeBytes), OLE_OK);
    // The fake gets this call (`Object.SetData 1` below) and refuses it, and its refusal reaches
    // the client unchanged.
    EXPECT_EQ(client.setDataBytes(doc, CF_TEXT, {'x', 0}), OLE_ERROR_FORMAT);
    EXPECT_EQ(client.show(doc, TRUE), OLE_OK);
    EXPECT_EQ(client.doVerb(doc, 1, TRUE, TRUE), OLE_OK);
    EXPECT_EQ(client.doVerb(doc, 2, TRUE, TRUE), OLE_ERROR_DOVERB);
    EXPECT_EQ(client.setBounds(doc, RECT{0, 0, 10, 10}), OLE_OK);
    EXPECT_EQ(client.setTargetDevice(doc), OLE_OK);
    EXPECT_EQ(client.setObjectColorScheme(doc), OLE_ERROR_PALETTE);
    EXPECT_EQ(client.setDocColorScheme(doc), OLE_ERROR_PALETTE);
    EXPECT_EQ(client.executeInDoc(doc, "[play]"), OLE_ERROR_COMMAND);
    EXPECT_EQ(client.execute("[play]"), OLE_ERROR_COMMAND);
    EXPECT_NE(client.queryProtocol(doc, "StdFileEditing"), nullptr);
    EXPECT_EQ(client.queryProtocol(doc, "StdExecute"), nullptr);
  });
  // One document handle, the one the client got, was handed to the server.
  EXPECT_EQ(server().docHandles, std::vector<LHSERVERDOC>{doc});
  EXPECT_EQ(server().native, nativeBytes);
  EXPECT_EQ(server().hostNames, "letter.wri in Write");
  ASSERT_FALSE(server().callTasks.empty());
  // Every callback ran in the server's own task, never in the client's.
  for (HTASK task : server().callTasks) EXPECT_EQ(task, server().task);
  const std::vector<std::string> expected{"Server.Create c:\\a.wav",
                                          "Doc.SetHostNames",
                                          "Doc.SetDocDimensions",
                                          "Doc.GetObject 0 999",
                                          "Object.SetData " + std::to_string(native()),
                                          "Object.SetData 1",
                                          "Object.Show 1",
                                          "Object.DoVerb 1",
                                          "Object.DoVerb 2",
                                          "Object.SetBounds",
                                          "Object.SetTargetDevice",
                                          "Object.SetColorScheme",
                                          "Doc.SetColorScheme",
                                          "Doc.Execute",
                                          "Server.Execute",
                                          "Object.QueryProtocol StdFileEditing",
                                          "Object.QueryProtocol StdExecute"};
  EXPECT_EQ(server().calls, expected);
  EXPECT_EQ(handles().liveCount(HandleType::Global), 0u);  // every handed-over block was freed
}

TEST_F(OleServerTest, GetDataHandsTheClientEachFormatAndTheClientFreesIt) {
  OleClient client;
  launch(client);
  const LHSERVERDOC doc = createWithObject(client);
  // Writing the record directly sets the bytes the fake hands back for Native.
  server().native = {1, 2, 3, 4, 5};
  const std::size_t bitmapsBefore = handles().liveCount(HandleType::Bitmap);
  runInTask([&] {
    const ole::ClientData nativeData = client.getData(doc, static_cast<OLECLIPFORMAT>(native()));
    EXPECT_EQ(nativeData.status, OLE_OK);
    EXPECT_EQ(nativeData.bytes, (std::vector<BYTE>{1, 2, 3, 4, 5}));

    const ole::ClientData picture = client.getData(doc, CF_METAFILEPICT);
    EXPECT_EQ(picture.status, OLE_OK);
    EXPECT_EQ(picture.mapMode, 8);
    EXPECT_EQ(picture.xExt, 847);
    EXPECT_EQ(picture.yExt, 847);
    EXPECT_NE(picture.metafile, 0);

    const ole::ClientData link = client.getData(doc, static_cast<OLECLIPFORMAT>(RegisterClipboardFormat("OwnerLink")));
    EXPECT_EQ(link.status, OLE_OK);
    // The three strings with their terminators take 10 + 9 + 6 = 25 bytes, so one more byte
    // follows them.
    EXPECT_EQ(link.bytes.size(), 26u);
    EXPECT_EQ(link.strings(), (std::vector<std::string>{"FakeClass", "c:\\a.wav", "0 999"}));

    const ole::ClientData bitmap = client.getData(doc, CF_BITMAP);
    EXPECT_EQ(bitmap.status, OLE_OK);
    EXPECT_EQ(bitmap.width, 32);
    EXPECT_EQ(bitmap.height, 32);

    const ole::ClientData text = client.getData(doc, CF_TEXT);
    // The fake fails CF_TEXT with OLE_ERROR_MEMORY, and no handle reaches the client.
    EXPECT_EQ(text.status, OLE_ERROR_MEMORY);
    EXPECT_FALSE(text.gotHandle);

    EXPECT_EQ(client.allFormats(doc), (std::vector<OLECLIPFORMAT>{static_cast<OLECLIPFORMAT>(native()),
                                                                  static_cast<OLECLIPFORMAT>(RegisterClipboardFormat("OwnerLink")),
                                                                  CF_METAFILEPICT, CF_BITMAP}));
  });
  // Every global block and bitmap handed to the client was freed by it, so the counts are back
  // where they started.
  EXPECT_EQ(handles().liveCount(HandleType::Global), 0u);
  EXPECT_EQ(handles().liveCount(HandleType::Bitmap), bitmapsBefore);
}

TEST_F(OleServerTest, ClosingADocumentReleasesItsObjectThenItLaterThroughTheServersLoop) {
  OleClient client;
  launch(client);
  const LHSERVERDOC doc = createWithObject(client);
  const std::size_t mark = server().calls.size();
  OLESTATUS closed = OLE_ERROR_GENERIC;
  std::vector<std::string> callsWhenCloseReturned;
  runInTask([&] {
    closed = client.close(doc);
    // Taken inside the task, before the server's loop runs, so it shows what happened during the
    // close call itself.
    callsWhenCloseReturned = callsSince(mark);
  });
  EXPECT_EQ(closed, OLE_WAIT_FOR_RELEASE);
  // Nothing was released inside the revoke: the releases came once the server's loop ran.
  EXPECT_EQ(callsWhenCloseReturned, (std::vector<std::string>{"Doc.Close", "Doc.Close revoked 1"}));
  EXPECT_EQ(callsSince(mark),
            (std::vector<std::string>{"Doc.Close", "Doc.Close revoked 1", "Object.Release", "Doc.Release"}));
  ASSERT_EQ(client.notifications().size(), 2u);
  EXPECT_EQ(client.notifications()[0].what, OLE_CLOSED);
  EXPECT_EQ(client.notifications()[1].what, OLE_RELEASE);
  EXPECT_EQ(client.notifications()[1].doc, doc);
  const auto clientClose = log().matching("ole", [](const LogEntry& e) { return e["call"] == "client.Close"; });
  ASSERT_EQ(clientClose.size(), 1u);
  EXPECT_EQ(clientClose[0].number("status", -1), OLE_WAIT_FOR_RELEASE);
  // The handle is dead for both sides now.
  EXPECT_EQ(OleRevokeServerDoc(doc), OLE_ERROR_HANDLE);
  EXPECT_EQ(OleSavedServerDoc(doc), OLE_ERROR_HANDLE);
  runInTask([&] { EXPECT_EQ(client.show(doc, TRUE), OLE_ERROR_HANDLE); });
}

TEST_F(OleServerTest, SavedDocumentsAndServerCallbacksReachTheClient) {
  OleClient client;
  launch(client);
  const LHSERVERDOC doc = createWithObject(client);
  runInTask([&] {
    EXPECT_EQ(client.save(doc), OLE_OK);
    // Both notifications come from the fake calling back into the library, one through
    // OleSavedServerDoc.
    EXPECT_EQ(client.doVerb(doc, 0, TRUE, TRUE), OLE_OK);  // the fake reports OLE_CHANGED
  });
  ASSERT_EQ(client.notifications().size(), 2u);
  EXPECT_EQ(client.notifications()[0].what, OLE_SAVED);
  EXPECT_EQ(client.notifications()[1].what, OLE_CHANGED);
  EXPECT_EQ(client.notifications()[1].doc, doc);
  const auto saved = log().matching("ole", [](const LogEntry& e) { return e["call"] == "OleSavedServerDoc"; });
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].number("status", -1), OLE_OK);
}

TEST_F(OleServerTest, RevokingWithNothingConnectedIsDoneAtOnceWithoutRelease) {
  LHSERVER handle = 0;
  runInTask([&] {
    // `static` keeps the table and record alive after the lambda returns; the zeroed table leaves
    // every callback null.
    static OLESERVERVTBL table{};
    static OLESERVER record{&table};
    ASSERT_EQ(OleRegisterServer("Lonely", &record, &handle, 0, OLE_SERVER_SINGLE), OLE_OK);
    // The class lookup ignores case: "LONELY" finds "Lonely".
    EXPECT_NE(ole::serverOfClass("LONELY"), 0);
    EXPECT_EQ(OleRevokeServer(handle), OLE_OK);  // table.Release is null: calling it would crash
    // A handle revoked once is dead, so a second revoke is refused.
    EXPECT_EQ(OleRevokeServer(handle), OLE_ERROR_HANDLE);
    EXPECT_EQ(ole::serverOfClass("Lonely"), 0);
  });
}

TEST_F(OleServerTest, RevokingWhileAClientHoldsADocumentWaitsForObjectDocumentAndServerReleases) {
  OleClient client;
  launch(client);
  const LHSERVERDOC doc = createWithObject(client);
  const std::size_t mark = server().calls.size();
  revokeServer();
  // The revoke waits because the client still holds a document; the releases then come object
  // first, then document, then server.
  EXPECT_EQ(server().revokeStatus, OLE_WAIT_FOR_RELEASE);
  EXPECT_TRUE(server().endedAfterRelease);
  EXPECT_EQ(callsSince(mark),
            (std::vector<std::string>{"revoked 1", "Object.Release", "Doc.Release", "Server.Release"}));
  ASSERT_FALSE(client.notifications().empty());
  EXPECT_EQ(client.notifications().front().what, OLE_CLOSED);
  runInTask([&] {
    EXPECT_EQ(client.show(doc, TRUE), OLE_ERROR_HANDLE);
    LHSERVERDOC another = 0;
    // The client's server handle died with the revoke, so a new document is refused and the output
    // stays 0.
    EXPECT_EQ(client.create("after", &another), OLE_ERROR_HANDLE);
    EXPECT_EQ(another, 0);
  });
  EXPECT_EQ(OleRevokeServer(server().server), OLE_ERROR_HANDLE);
}

TEST_F(OleServerTest, TheLastClientLettingGoReleasesTheServerWhichThenRevokesAtOnce) {
  OleClient first;
  OleClient second;
  launch(first);
  runInTask([&] { ASSERT_EQ(second.connect(fake::kClass), OLE_OK); });
  createWithObject(first);
  LHSERVERDOC edited = 0;
  runInTask([&] { ASSERT_EQ(second.edit("other", &edited), OLE_OK); });

  // Releasing the first client closes its document, but the server stays held by the second
  // client's edited document.
  runInTask([&] { EXPECT_EQ(first.release(), OLE_OK); });
  EXPECT_FALSE(server().serverReleased);  // the second client still holds its document
  const std::size_t mark = server().calls.size();
  runInTask([&] { EXPECT_EQ(second.release(), OLE_OK); });
  // Closing the last document and then releasing the server happen inside the second client's
  // release.
  EXPECT_EQ(callsSince(mark), (std::vector<std::string>{"Doc.Close", "Doc.Close revoked 1", "Doc.Release",
                                                        "Server.Release"}));
  revokeServer();
  // With nothing held any more, the revoke finishes at once.
  EXPECT_EQ(server().revokeStatus, OLE_OK);
}

TEST_F(OleServerTest, RefusedDocumentRequestsLeaveNoDocumentBehind) {
  OleClient client;
  launch(client);
  // 77 marks the output so the test can see a refused request set it back to 0.
  LHSERVERDOC doc = 77;
  runInTask([&] {
    EXPECT_EQ(client.create("refuse", &doc), OLE_ERROR_NEW);
    EXPECT_EQ(doc, 0);
    EXPECT_EQ(client.open("c:\\linked.wav", &doc), OLE_ERROR_OPEN);
    EXPECT_EQ(client.createFromTemplate("new", "c:\\template.wav", &doc), OLE_ERROR_TEMPLATE);
    EXPECT_EQ(doc, 0);
    EXPECT_EQ(client.release(), OLE_OK);
  });
  // With no document left, the client's going releases the server at once.
  EXPECT_TRUE(server().serverReleased);
}

TEST_F(OleServerTest, RegistrationRefusesBadArgumentsAndInjectedFailures) {
  static OLESERVERVTBL table{};
  static OLESERVER record{&table};
  static OLESERVER noTable{};
  LHSERVER handle = 99;
  struct Case {
    const char* what;
    OLESTATUS status;
    OLESTATUS expected;
  };
  runInTask([&] {
    // The calls run in initializer order, so `handle` holds what the last refused call left in it.
    const Case cases[] = {
        {"no class", OleRegisterServer(nullptr, &record, &handle, 0, OLE_SERVER_MULTI), OLE_ERROR_ADDRESS},
        {"empty class", OleRegisterServer("", &record, &handle, 0, OLE_SERVER_MULTI), OLE_ERROR_CLASS},
        {"no record", OleRegisterServer("A", nullptr, &handle, 0, OLE_SERVER_MULTI), OLE_ERROR_ADDRESS},
        {"record without table", OleRegisterServer("A", &noTable, &handle, 0, OLE_SERVER_MULTI), OLE_ERROR_ADDRESS},
        {"no handle out", OleRegisterServer("A", &record, nullptr, 0, OLE_SERVER_MULTI), OLE_ERROR_ADDRESS},
        {"bad use", OleRegisterServer("A", &record, &handle, 0, static_cast<OLE_SERVER_USE>(7)), OLE_ERROR_OPTION},
    };
    for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.what;
    // Refused registrations leave the handle out-parameter at 0.
    EXPECT_EQ(handle, 0);

    // With no status given the injected failure reports OLE_ERROR_MEMORY; the second rule names
    // its own status.
    failures().arm("ole.register", FailureRule::nth(1));
    EXPECT_EQ(OleRegisterServer("A", &record, &handle, 0, OLE_SERVER_MULTI), OLE_ERROR_MEMORY);
    failures().arm("ole.register", FailureRule::nth(1, OLE_ERROR_CLASS));
    EXPECT_EQ(OleRegisterServer("A", &record, &handle, 0, OLE_SERVER_MULTI), OLE_ERROR_CLASS);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(ole::serverOfClass("A"), 0);
    EXPECT_EQ(OleRegisterServer("A", &record, &handle, 0, OLE_SERVER_MULTI), OLE_OK);
    EXPECT_NE(handle, 0);
    EXPECT_EQ(OleRevokeServer(handle), OLE_OK);
  });
  const auto entries = log().matching("ole", [](const LogEntry& e) { return e["call"] == "OleRegisterServer"; });
  // Six argument cases, two injected failures and one success make 9 logged calls; index 6 is the
  // first injected failure and index 8 the successful one.
  ASSERT_EQ(entries.size(), 9u);
  EXPECT_EQ(entries[6].number("status", -1), OLE_ERROR_MEMORY);
  EXPECT_EQ(entries[8]["what"], "A");
}

TEST_F(OleServerTest, BadHandlesAreRefusedQuietly) {
  EXPECT_EQ(OleRevokeServer(0), OLE_ERROR_HANDLE);
  EXPECT_EQ(OleRevokeServer(0x12345), OLE_ERROR_HANDLE);
  EXPECT_EQ(OleRevokeServerDoc(0), OLE_ERROR_HANDLE);
  EXPECT_EQ(OleSavedServerDoc(-1), OLE_ERROR_HANDLE);
}

TEST_F(OleServerTest, AServerTaskThatEndsTakesItsRegistrationAlong) {
  OleClient client;
  launch(client);
  createWithObject(client);
  // Ending the server's task without a revoke must still drop the class registration.
  ASSERT_TRUE(PostAppMessage(server().task, WM_QUIT, 0, 0));
  runUntilIdle();
  EXPECT_EQ(ole::serverOfClass(fake::kClass), 0);
  OleClient late;
  runInTask([&] { EXPECT_EQ(late.connect(fake::kClass), OLE_ERROR_CLASS); });
}

}  // namespace
}  // namespace px::testing

namespace px::testing {
namespace {

class OleServerModalTest : public OleServerTest {};

TEST_F(OleServerModalTest, ARequestWaitsWhileTheServerRunsModalUi) {
  OleClient client;
  launch(client);
  ModalScript script;
  // The first box is answered No, so the fake refuses the first create; the second is answered
  // Yes.
  script.answerBox("Embed it?", IDNO).answerBox("Embed it?", IDYES);
  LHSERVERDOC doc = 0;
  runInTask([&] {
    EXPECT_EQ(client.create("ask", &doc), OLE_ERROR_NEW);
    EXPECT_EQ(doc, 0);
    EXPECT_EQ(client.create("ask", &doc), OLE_OK);
    EXPECT_NE(doc, 0);
    EXPECT_EQ(client.exit(), OLE_OK);
  });
  const auto boxes = log().ofKind("msgbox");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0]["caption"], "FakeServer");
  EXPECT_EQ(server().calls.back(), "Server.Exit");
  // The message boxes ran inside the server's callbacks, yet each call stayed in the server task.
  for (HTASK task : server().callTasks) EXPECT_EQ(task, server().task);
}

}  // namespace
}  // namespace px::testing

namespace px::testing {
namespace {

TEST_F(OleServerTest, AServerRevokedWhileAnsweringARequestIsStillReleased) {
  OleClient client;
  launch(client);
  LHSERVERDOC doc = 0;
  const std::size_t mark = server().calls.size();
  // The fake revokes its server while answering a create named "revoke"; the create still
  // succeeds, and the document and server are released afterwards.
  runInTask([&] { EXPECT_EQ(client.create("revoke", &doc), OLE_OK); });
  EXPECT_EQ(server().revokeStatus, OLE_WAIT_FOR_RELEASE);
  EXPECT_EQ(callsSince(mark), (std::vector<std::string>{"Server.Create revoke", "Doc.Release", "Server.Release"}));
  EXPECT_EQ(ole::serverOfClass(fake::kClass), 0);
  ASSERT_FALSE(client.notifications().empty());
  EXPECT_EQ(client.notifications().front().what, OLE_CLOSED);
}

}  // namespace
}  // namespace px::testing

namespace px::testing {
namespace {

TEST_F(OleServerTest, ASingleUseServerServesOneClientAtATime) {
  // A captureless lambda cannot capture, so the Release callback reaches the flag as a static; it
  // is reset because the static lasts across test runs.
  static bool released = false;
  released = false;
  runInTask([&] {
    static OLESERVERVTBL table{};
    table.Release = [](LPOLESERVER) {
      released = true;
      return OLE_OK;
    };
    static OLESERVER record{&table};
    LHSERVER handle = 0;
    ASSERT_EQ(OleRegisterServer("Solo", &record, &handle, 0, OLE_SERVER_SINGLE), OLE_OK);
    OleClient first;
    OleClient second;
    EXPECT_EQ(first.connect("Solo"), OLE_OK);
    // A single-use server that already has a client refuses a second one.
    EXPECT_EQ(second.connect("Solo"), OLE_ERROR_CLASS);  // a container would start another copy
    EXPECT_EQ(first.release(), OLE_OK);
    EXPECT_EQ(second.connect("Solo"), OLE_OK);
    EXPECT_EQ(second.release(), OLE_OK);
    // The server's release is posted, not called during the client's release, so it happens only
    // after the queue is pumped.
    EXPECT_FALSE(released);  // not inside the client's release: through the loop
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    EXPECT_TRUE(released);
    EXPECT_EQ(OleRevokeServer(handle), OLE_OK);
  });
}

}  // namespace
}  // namespace px::testing
