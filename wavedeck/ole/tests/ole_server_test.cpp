// The recorder as an OLE 1 server, driven by the platform's OLE client from another task:
// the class entries in the registration database, Edit with Native data in and out, the
// formats and verbs, Create refused while a dialog is up, revoking with the wait for the
// release, and the document the client's release leaves.
#include "wavedeck/ole/ole_server.h"

#include "platform/core/failures.h"
#include "platform/kernel/memory.h"
#include "platform/ole/client.h"
#include "platform/shell/shellapi.h"
#include "platform/user/clipboard/clipboard.h"
#include "platform/user/winuser.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/ole/ole_start.h"
#include "wavedeck/ole/presentation.h"
#include "wavedeck/program.h"
#include "wavedeck/settings.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/testsupport/recorder_fixture.h"
#include "wavedeck/transport/playback.h"
#include "wavedeck/transport/recording.h"
#include "platform/hw/endpoint.h"
#include "platform/mmsystem/wave.h"

#include <filesystem>
#include <random>

namespace wavedeck::testing {
namespace {

constexpr char kClass[] = "PX-4100DigitalRecorder";

Bytes randomBytes(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  Bytes out(count);
  for (auto& b : out) b = static_cast<std::uint8_t>(generator());
  return out;
}

// Native data as a client keeps it: version 1 and a wave file's bytes.
Bytes nativeOf(const PCMWAVEFORMAT& format, const Bytes& frames) {
  Bytes out{1};
  const Bytes file = waveFile(format, frames);
  out.insert(out.end(), file.begin(), file.end());
  return out;
}

std::string registryValue(const std::string& key) {
  char value[300] = {};
  LONG size = sizeof value;
  if (RegQueryValue(HKEY_CLASSES_ROOT, key.c_str(), value, &size) != ERROR_SUCCESS) return "<none>";
  return value;
}

class OleServerTest : public RecorderEditTest {
 public:
  void SetUp() override {
    RecorderEditTest::SetUp();
    startRecorder();
    inRecorder([&] { formats = oleFormats(); });
  }
  // Runs `body` with a connected client in another task.
  void asClient(const std::function<void()>& body) {
    runInTask([&] {
      ASSERT_EQ(client.connect(kClass), OLE_OK);
      body();
    });
  }
  // An Edit request with Native data set: the document's handle.
  LHSERVERDOC editWith(const Bytes& native) {
    LHSERVERDOC doc = 0;
    asClient([&] {
      ASSERT_EQ(client.edit("client.doc", &doc), OLE_OK);
      ASSERT_EQ(client.getObject(doc), OLE_OK);
      EXPECT_EQ(client.setDataBytes(doc, static_cast<OLECLIPFORMAT>(formats.native), native), OLE_OK);
    });
    return doc;
  }
  int openCount() {
    int count = 0;
    inRecorder([&] { count = openDocumentCount(); });
    return count;
  }

  px::ole::OleClient client;
  OleFormats formats;
};

TEST_F(OleServerTest, EditSetDataAndGetDataGiveTheSameNativeBytes) {
  const PCMWAVEFORMAT format = PcmFormat(22050, 2, 16);
  const Bytes frames = randomBytes(4 * 5000, 1);
  const Bytes native = nativeOf(format, frames);
  const LHSERVERDOC doc = editWith(native);
  ASSERT_NE(doc, 0);
  EXPECT_EQ(openCount(), 1);
  EXPECT_EQ(currentBytes(), frames);
  inRecorder([] {
    const Document* d = currentDocument();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->isEmbedded, 1);
    EXPECT_NE(d->oleDoc, nullptr);
  });
  px::ole::ClientData back;
  asClient([&] { back = client.getData(doc, static_cast<OLECLIPFORMAT>(formats.native)); });
  ASSERT_EQ(back.status, OLE_OK);
  ASSERT_EQ(back.bytes.size(), frames.size() + 129);
  EXPECT_TRUE(Bytes(back.bytes.begin(), back.bytes.begin() + static_cast<long>(native.size())) == native);

  // A second SetData replaces the sound of the same document.
  const Bytes other = randomBytes(4 * 300, 2);
  asClient([&] { EXPECT_EQ(client.setDataBytes(doc, static_cast<OLECLIPFORMAT>(formats.native), nativeOf(format, other)), OLE_OK); });
  EXPECT_EQ(openCount(), 1);
  EXPECT_EQ(currentBytes(), other);
}

TEST_F(OleServerTest, FormatsVerbsAndRefusals) {
  const LHSERVERDOC doc = editWith(nativeOf(PcmFormat(8000, 1, 8), randomBytes(100, 3)));
  std::vector<OLECLIPFORMAT> walked;
  px::ole::ClientData text;
  px::ole::ClientData picture;
  px::ole::ClientData bitmap;
  px::ole::ClientData link;
  OLESTATUS verb2 = OLE_OK;
  OLESTATUS badData = OLE_OK;
  OLESTATUS textData = OLE_OK;
  {
    px::testing::ModalScript script;
    script.answerBox("Cannot update to client.", IDOK);
    script.answerBox("Embedded data is not supported!", IDOK);
    asClient([&] {
      walked = client.allFormats(doc);
      text = client.getData(doc, CF_TEXT);
      picture = client.getData(doc, CF_METAFILEPICT);
      bitmap = client.getData(doc, CF_BITMAP);
      link = client.getData(doc, static_cast<OLECLIPFORMAT>(formats.ownerLink));
      verb2 = client.doVerb(doc, 2, TRUE, TRUE);
      textData = client.setDataBytes(doc, CF_TEXT, Bytes{'x', 0});
      Bytes newer = nativeOf(PcmFormat(8000, 1, 8), randomBytes(10, 4));
      newer[0] = 2;
      badData = client.setDataBytes(doc, static_cast<OLECLIPFORMAT>(formats.native), newer);
      EXPECT_EQ(client.queryProtocol(doc, "StdFileEditing"), nullptr);
    });
  }
  EXPECT_EQ(walked, (std::vector<OLECLIPFORMAT>{static_cast<OLECLIPFORMAT>(formats.native),
                                                static_cast<OLECLIPFORMAT>(formats.ownerLink), CF_METAFILEPICT, CF_BITMAP}));
  EXPECT_EQ(text.status, OLE_ERROR_MEMORY);
  const auto box = log().ofKind("common.box");
  ASSERT_GE(box.size(), 2u);
  EXPECT_EQ(boxesWithText(2053), 1);
  EXPECT_EQ(picture.status, OLE_OK);
  EXPECT_EQ(picture.mapMode, 8);
  EXPECT_EQ(bitmap.width, 32);
  EXPECT_EQ(bitmap.height, 32);
  EXPECT_EQ(link.strings(), std::vector<std::string>{kClass});
  EXPECT_EQ(verb2, OLE_ERROR_DOVERB);
  EXPECT_EQ(textData, OLE_ERROR_FORMAT);
  EXPECT_EQ(badData, OLE_ERROR_FORMAT);
  EXPECT_EQ(boxesWithText(2042), 1);
}

TEST_F(OleServerTest, HostNamesTitleTheDocumentAndTheClientsReleaseClosesIt) {
  const LHSERVERDOC doc = editWith(nativeOf(PcmFormat(8000, 1, 8), randomBytes(100, 5)));
  asClient([&] { EXPECT_EQ(client.setHostNames(doc, "Writer", "Letter.doc"), OLE_OK); });
  inRecorder([] {
    EXPECT_STREQ(currentDocument()->path, "Letter.doc in Writer");
    char name[64];
    EXPECT_TRUE(GetEmbeddingClientDocument(currentDocumentIndex(), name, sizeof name));
    EXPECT_STREQ(name, "Letter.doc");
  });
  asClient([&] { EXPECT_LE(client.close(doc), OLE_WAIT_FOR_RELEASE); });
  runUntilIdle();
  EXPECT_EQ(openCount(), 0);
  inRecorder([] { EXPECT_EQ(oleServer()->document, nullptr); });
}

TEST_F(OleServerTest, CreateAndEditWhileADialogIsUpAreRefused) {
  inRecorder([] { program().dialogOpen = TRUE; });
  OLESTATUS create = OLE_OK;
  OLESTATUS edit = OLE_OK;
  {
    px::testing::ModalScript script;
    script.answerBox("Before performing this operation", IDOK, 2);
    asClient([&] {
      LHSERVERDOC doc = 0;
      create = client.create("x", &doc);
      edit = client.edit("y", &doc);
    });
  }
  inRecorder([] { program().dialogOpen = FALSE; });
  EXPECT_EQ(create, OLE_ERROR_NEW);
  EXPECT_EQ(edit, OLE_ERROR_NEW);
  EXPECT_EQ(openCount(), 0);
  OLESTATUS open = OLE_OK;
  OLESTATUS fromTemplate = OLE_OK;
  asClient([&] {
    LHSERVERDOC doc = 0;
    open = client.open("z", &doc);
    fromTemplate = client.createFromTemplate("z", "t", &doc);
    EXPECT_EQ(client.execute("[x]"), OLE_ERROR_COMMAND);
  });
  EXPECT_EQ(open, OLE_ERROR_OPEN);
  EXPECT_EQ(fromTemplate, OLE_ERROR_TEMPLATE);
}

TEST_F(OleServerTest, PlayVerbWithSilentPlayStaysHiddenAndRevokesAtTheEnd) {
  inRecorder([] {
    program().settings.silentPlay = TRUE;
    ShowWindow(program().mainWindow, SW_HIDE);
  });
  const LHSERVERDOC doc = editWith(nativeOf(PcmFormat(8000, 1, 8), randomBytes(800, 6)));
  asClient([&] { EXPECT_EQ(client.doVerb(doc, 0, TRUE, TRUE), OLE_OK); });
  inRecorder([&] { EXPECT_FALSE(IsWindowVisible(program().mainWindow)); });
  ASSERT_TRUE(runUntil([&] {
    int count = 1;
    inRecorder([&] { count = openDocumentCount(); });
    return count == 0;
  }));
  bool opened = false;
  for (const auto& e : log().ofKind("wave"))
    if (e["call"] == "open") opened = true;
  EXPECT_TRUE(opened);
  bool closed = false;
  for (const auto& n : client.notifications())
    if (n.doc == doc && n.what == OLE_CLOSED) closed = true;
  EXPECT_TRUE(closed);
  inRecorder([] { EXPECT_FALSE(IsWindowVisible(program().mainWindow)); });
}

TEST_F(OleServerTest, ExitWaitsForTheReleaseOfALiveDocument) {
  editWith(nativeOf(PcmFormat(8000, 1, 8), randomBytes(100, 7)));
  {
    px::testing::ModalScript script;
    script.answerBox("Save current editing", IDNO, -1);
    command(CMD_EXIT);
  }
  runUntilIdle();
  const auto revoke = log().matching("ole", [](const px::LogEntry& e) { return e["call"] == "OleRevokeServer"; });
  ASSERT_EQ(revoke.size(), 1u);
  EXPECT_EQ(revoke[0].number("status"), static_cast<long>(OLE_WAIT_FOR_RELEASE));
  const auto release = log().matching("ole", [](const px::LogEntry& e) { return e["call"] == "Server.Release"; });
  ASSERT_EQ(release.size(), 1u);
  EXPECT_GT(release[0].sequence, revoke[0].sequence);
  EXPECT_EQ(recorderTask_->state, px::Task::State::Ended);
}

// The client releases the document while a take is being recorded into it: the recording
// stops and its take is merged before the document closes, so nothing writes into a freed
// document and the take's file goes with the document.
TEST_F(OleServerTest, ReleaseWhileRecordingStopsAndMergesTheTakeBeforeTheDocumentCloses) {
  px::mm::setWaveInSource(std::make_unique<px::hw::RampSource>());
  const LHSERVERDOC doc = editWith(nativeOf(PcmFormat(8000, 1, 8), randomBytes(100, 8)));
  command(106);
  advance(500);
  bool recordingBefore = false;
  inRecorder([&] { recordingBefore = program().recording; });
  ASSERT_TRUE(recordingBefore);
  asClient([&] { EXPECT_LE(client.close(doc), OLE_WAIT_FOR_RELEASE); });
  runUntilIdle();
  bool recordingAfter = true;
  UINT device = 1;
  inRecorder([&] {
    recordingAfter = program().recording;
    device = recording().device;
  });
  EXPECT_FALSE(recordingAfter);
  EXPECT_EQ(device, 0u);
  EXPECT_EQ(openCount(), 0);
  EXPECT_TRUE(log().ofKind("common.box").empty());
  std::size_t leftInTemp = 0;
  for (const auto& entry : std::filesystem::directory_iterator(hostPath("C/TEMP"))) {
    (void)entry;
    ++leftInTemp;
  }
  EXPECT_EQ(leftInTemp, 0u);
  // The wave-in device was stopped and closed.
  bool closedIn = false;
  for (const auto& e : log().ofKind("wave"))
    if (e["call"] == "close" && e["direction"] == "in" && e.number("result") == 0) closedIn = true;
  EXPECT_TRUE(closedIn);
}

using OleClassTest = RecorderEditTest;

TEST_F(OleClassTest, TheFirstStartWritesTheEntriesAndASecondNothing) {
  startRecorder();
  std::vector<std::pair<std::string, std::string>> entries;
  runInTask([&] {
    for (const char* key : {"PX-4100DigitalRecorder", ".WAV", "PX-4100DigitalRecorder\\shell\\open\\command",
                            "PX-4100DigitalRecorder\\protocol\\StdFileEditing\\server",
                            "PX-4100DigitalRecorder\\protocol\\StdFileEditing\\verb\\0",
                            "PX-4100DigitalRecorder\\protocol\\StdFileEditing\\verb\\1",
                            "PX-4100DigitalRecorder\\protocol\\StdFileEditing\\SetDataFormats",
                            "PX-4100DigitalRecorder\\protocol\\StdFileEditing\\RequestDataFormats"})
      entries.emplace_back(key, registryValue(key));
  });
  const std::string server = entries[3].second;
  ASSERT_NE(server, "<none>");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"PX-4100DigitalRecorder", "PX-4100 Wave"},
      {".WAV", "PX-4100DigitalRecorder"},
      {"PX-4100DigitalRecorder\\shell\\open\\command", server + " %1"},
      {"PX-4100DigitalRecorder\\protocol\\StdFileEditing\\server", server},
      {"PX-4100DigitalRecorder\\protocol\\StdFileEditing\\verb\\0", "&Play"},
      {"PX-4100DigitalRecorder\\protocol\\StdFileEditing\\verb\\1", "&Edit"},
      {"PX-4100DigitalRecorder\\protocol\\StdFileEditing\\SetDataFormats", "Native"},
      {"PX-4100DigitalRecorder\\protocol\\StdFileEditing\\RequestDataFormats", "Native, CF_BITMAP"},
  };
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(log().matching("registry", [](const px::LogEntry& e) { return e["call"] == "RegSetValue"; }).size(), 8u);
  // A second start with the class key there (other entries gone) writes nothing.
  runInTask([] { RegDeleteKey(HKEY_CLASSES_ROOT, ".WAV"); });
  command(CMD_EXIT);
  runUntilIdle();
  const std::size_t writes = log().matching("registry", [](const px::LogEntry& e) { return e["call"] == "RegSetValue"; }).size();
  startRecorder();
  EXPECT_EQ(log().matching("registry", [](const px::LogEntry& e) { return e["call"] == "RegSetValue"; }).size(), writes);
}

TEST_F(OleClassTest, AFailedWriteKeepsAKeyThatWasThereBefore) {
  runInTask([] {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, ".WAV", &key), ERROR_SUCCESS);
    RegSetValue(key, nullptr, REG_SZ, "SoundRec", 9);
    RegCloseKey(key);
  });
  // The second value written is the one of ".WAV"; the fourth that of the server entry.
  px::failures().arm("shell.reg.RegSetValue", px::FailureRule::nth(2));
  startRecorder();
  px::failures().disarm("shell.reg.RegSetValue");
  std::string wav;
  std::string className;
  runInTask([&] {
    wav = registryValue(".WAV");
    className = registryValue("PX-4100DigitalRecorder");
  });
  EXPECT_EQ(wav, "SoundRec");
  EXPECT_EQ(className, "PX-4100 Wave");
}

}  // namespace
}  // namespace wavedeck::testing
