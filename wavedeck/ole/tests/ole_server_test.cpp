// The recorder as an OLE 1 server, driven by the platform's OLE client from another task:
// the class entries in the registration database, Edit with Native data in and out, the
// formats and verbs, Create through the Open dialog (and refused while a dialog is up),
// revoking with the wait for the release, and the document the client's release leaves.
#include "wavedeck/ole/ole_server.h"

#include "platform/core/failures.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/dospath.h"
#include "platform/ole/client.h"
#include "platform/testing/filedialog.h"
#include "platform/shell/shellapi.h"
#include "platform/user/clipboard/clipboard.h"
#include "platform/user/menus/menus.h"
#include "platform/user/winuser.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/commands/command_table.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/ole/ole_start.h"
#include "wavedeck/ole/presentation.h"
#include "wavedeck/program.h"
#include "wavedeck/settings.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/testsupport/mido_song.h"
#include "wavedeck/testsupport/recorder_fixture.h"
#include "wavedeck/testsupport/test_bytes.h"
#include "wavedeck/transport/playback.h"
#include "wavedeck/transport/recording.h"
#include "platform/hw/endpoint.h"
#include "platform/mmsystem/wave.h"

#include <cstdlib>
#include <filesystem>
#include <map>

namespace wavedeck::testing {
namespace {

using px::testing::FileDialog;

// The class name the client connects to; the link data returned by the server must also start with
// it.
constexpr char kClass[] = "PX-4100DigitalRecorder";

// Native data as a client keeps it: version 1 and a wave file's bytes.
Bytes nativeOf(const PCMWAVEFORMAT& format, const Bytes& frames) {
  // One byte holding 1, the version that ParseNativeData accepts; the wave file follows, so the
  // RIFF image begins at offset 1.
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
    // The registered clipboard format numbers are read inside the recorder's task and kept, so
    // client code can name Native and OwnerLink.
    inRecorder([&] { formats = oleFormats(); });
  }
  // Runs `body` with a connected client in another task.
  void asClient(const std::function<void()>& body) {
    // Each call connects anew in a fresh task; an ASSERT inside `body` only leaves the lambda, not
    // the test.
    runInTask([&] {
      ASSERT_EQ(client.connect(kClass), OLE_OK);
      body();
    });
  }
  // An Edit request with Native data set: the document's handle.
  LHSERVERDOC editWith(const Bytes& native) {
    // Stays 0 when Edit fails, which callers check with ASSERT_NE.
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

// 4 * 5000 bytes are 5000 frames of 16-bit stereo, each frame 4 bytes.
TEST_F(OleServerTest, EditSetDataAndGetDataGiveTheSameNativeBytes) {
  const PCMWAVEFORMAT format = PcmFormat(22050, 2, 16);
  const Bytes frames = RandomBytes(4 * 5000, 1);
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
  // GetData returns the image plus the 129 extra bytes, 20000 + 129 = 20129, and its leading bytes
  // must match what the client set.
  ASSERT_EQ(back.bytes.size(), frames.size() + 129);
  EXPECT_TRUE(Bytes(back.bytes.begin(), back.bytes.begin() + static_cast<long>(native.size())) == native);

  // A second SetData replaces the sound of the same document.
  const Bytes other = RandomBytes(4 * 300, 2);
  asClient([&] { EXPECT_EQ(client.setDataBytes(doc, static_cast<OLECLIPFORMAT>(formats.native), nativeOf(format, other)), OLE_OK); });
  EXPECT_EQ(openCount(), 1);
  EXPECT_EQ(currentBytes(), other);
}

TEST_F(OleServerTest, FormatsVerbsAndRefusals) {
  // Both boxes the requests below raise are answered by the script; boxesWithText then counts
  // which ones appeared.
  const LHSERVERDOC doc = editWith(nativeOf(PcmFormat(8000, 1, 8), RandomBytes(100, 3)));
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
      Bytes newer = nativeOf(PcmFormat(8000, 1, 8), RandomBytes(10, 4));
      // Version 2 takes ParseNativeData's newer-release branch, so the SetData is refused with
      // OLE_ERROR_FORMAT after box 2042.
      newer[0] = 2;
      badData = client.setDataBytes(doc, static_cast<OLECLIPFORMAT>(formats.native), newer);
      EXPECT_EQ(client.queryProtocol(doc, "StdFileEditing"), nullptr);
    });
  }
  // The server enumerates formats in this order: Native, OwnerLink, metafile picture, bitmap.
  EXPECT_EQ(walked, (std::vector<OLECLIPFORMAT>{static_cast<OLECLIPFORMAT>(formats.native),
                                                static_cast<OLECLIPFORMAT>(formats.ownerLink), CF_METAFILEPICT, CF_BITMAP}));
  // CF_TEXT is not offered; the request fails with OLE_ERROR_MEMORY and raises box 2053, the same
  // text the Save test checks.
  EXPECT_EQ(text.status, OLE_ERROR_MEMORY);
  const auto box = log().ofKind("common.box");
  ASSERT_GE(box.size(), 2u);
  EXPECT_EQ(boxesWithText(2053), 1);
  EXPECT_EQ(picture.status, OLE_OK);
  // 8 is MM_ANISOTROPIC, the mode BuildMetafilePict writes into the picture.
  EXPECT_EQ(picture.mapMode, 8);
  EXPECT_EQ(bitmap.width, 32);
  EXPECT_EQ(bitmap.height, 32);
  EXPECT_EQ(link.strings(), std::vector<std::string>{kClass});
  // The registration lists only verbs 0 (Play) and 1 (Edit), so verb 2 is refused.
  EXPECT_EQ(verb2, OLE_ERROR_DOVERB);
  EXPECT_EQ(textData, OLE_ERROR_FORMAT);
  EXPECT_EQ(badData, OLE_ERROR_FORMAT);
  EXPECT_EQ(boxesWithText(2042), 1);
}

TEST_F(OleServerTest, HostNamesTitleTheDocumentAndTheClientsReleaseClosesIt) {
  const LHSERVERDOC doc = editWith(nativeOf(PcmFormat(8000, 1, 8), RandomBytes(100, 5)));
  asClient([&] { EXPECT_EQ(client.setHostNames(doc, "Writer", "Letter.doc"), OLE_OK); });
  inRecorder([] {
    // Host names retitle the document as "object in container", and the client's document name can
    // be read back separately.
    EXPECT_STREQ(currentDocument()->path, "Letter.doc in Writer");
    char name[64];
    EXPECT_TRUE(GetEmbeddingClientDocument(currentDocumentIndex(), name, sizeof name));
    EXPECT_STREQ(name, "Letter.doc");
  });
  // Accepts either OLE_OK or OLE_WAIT_FOR_RELEASE; runUntilIdle then lets the release arrive
  // before the open count is checked.
  asClient([&] { EXPECT_LE(client.close(doc), OLE_WAIT_FOR_RELEASE); });
  runUntilIdle();
  EXPECT_EQ(openCount(), 0);
  inRecorder([] { EXPECT_EQ(oleServer()->document, nullptr); });
}

TEST_F(OleServerTest, CreateAndEditWhileADialogIsUpAreRefused) {
  // Any open server dialog makes Create and Edit fail with OLE_ERROR_NEW; the script answers the
  // warning box for both requests.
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
    // Open, CreateFromTemplate and Execute are refused even with no dialog up.
    open = client.open("z", &doc);
    fromTemplate = client.createFromTemplate("z", "t", &doc);
    EXPECT_EQ(client.execute("[x]"), OLE_ERROR_COMMAND);
  });
  EXPECT_EQ(open, OLE_ERROR_OPEN);
  EXPECT_EQ(fromTemplate, OLE_ERROR_TEMPLATE);
}

TEST_F(OleServerTest, PlayVerbWithSilentPlayStaysHiddenAndRevokesAtTheEnd) {
  inRecorder([] {
    // With silentPlay set and the window hidden, the Play verb must play without showing the
    // window.
    program().settings.silentPlay = TRUE;
    ShowWindow(program().mainWindow, SW_HIDE);
  });
  const LHSERVERDOC doc = editWith(nativeOf(PcmFormat(8000, 1, 8), RandomBytes(800, 6)));
  asClient([&] { EXPECT_EQ(client.doVerb(doc, 0, TRUE, TRUE), OLE_OK); });
  inRecorder([&] { EXPECT_FALSE(IsWindowVisible(program().mainWindow)); });
  // Polls until the document closes by itself when the play ends; the client must have received
  // OLE_CLOSED for it.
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

// The Play verb's playback is a play like the panel's: the recorder counts it as playing, so
// a second Play verb of the same object stops it, and the edits and commands that wait for the
// end of a play wait for it.
TEST_F(OleServerTest, ThePlayVerbsPlaybackCountsAsPlayingAndASecondPlayStopsIt) {
  inRecorder([] { program().settings.silentPlay = TRUE; });
  // 8000 * 3 bytes of 8-bit mono at 8000 Hz last three seconds, so the sound is still playing 300
  // ms in.
  const LHSERVERDOC doc = editWith(nativeOf(PcmFormat(8000, 1, 8), RandomBytes(8000 * 3, 9)));
  asClient([&] { EXPECT_EQ(client.doVerb(doc, 0, TRUE, TRUE), OLE_OK); });
  advance(300);
  bool playing = false;
  inRecorder([&] { playing = program().playing && playback().device != 0; });
  EXPECT_TRUE(playing);
  bool amplifies = true;
  // While the verb's play runs, editing commands are not accepted, just as during a play started
  // from the panel.
  inRecorder([&] { amplifies = IsCommandAccepted(CMD_AMPLIFY); });
  EXPECT_FALSE(amplifies) << "no edit while the verb plays";
  // The second Play verb of the same object stops the running play instead of starting another.
  asClient([&] { EXPECT_EQ(client.doVerb(doc, 0, TRUE, TRUE), OLE_OK); });
  runUntilIdle();
  inRecorder([&] { playing = program().playing || playback().device != 0; });
  EXPECT_FALSE(playing);
  int opens = 0;
  int resets = 0;
  for (const auto& e : log().ofKind("wave")) {
    if (e["direction"] != "out") continue;
    // Only wave-out opens that succeeded (result 0) are counted, so a single open and a single
    // reset prove one play and one stop.
    if (e["call"] == "open" && e.number("result", -1) == 0) ++opens;
    if (e["call"] == "reset") ++resets;
  }
  EXPECT_EQ(opens, 1) << "the second verb starts no second play";
  EXPECT_EQ(resets, 1) << "the second verb stops the first play";
}

// Save of an embedded document tells the client through the library; when the library refuses,
// the user is told and the edits stay unsaved (the next Save or the close asks again).
TEST_F(OleServerTest, ASaveTheLibraryRefusesLeavesTheDocumentModified) {
  editWith(nativeOf(PcmFormat(8000, 1, 8), RandomBytes(400, 10)));
  inRecorder([] { document(currentDocumentIndex()).modified = 1; });
  struct Case {
    const char* name;
    bool refused;
    WORD modifiedAfter;
  };
  // The refused case runs first and leaves modified at 1, which the taken case then needs to see
  // cleared to 0.
  for (const Case& c : {Case{"refused", true, 1}, Case{"taken", false, 0}}) {
    SCOPED_TRACE(c.name);
    log().clear();
    // Makes only the first "ole.saved" call fail, so the Save raises box 2053 in area 6106 and the
    // edits stay marked unsaved.
    if (c.refused) px::failures().arm("ole.saved", px::FailureRule::nth(1));
    {
      px::testing::ModalScript script;
      script.answerBox("Cannot update to client.", IDOK);
      command(CMD_SAVE);
    }
    px::failures().disarm("ole.saved");
    WORD modified = 0;
    inRecorder([&] { modified = document(currentDocumentIndex()).modified; });
    EXPECT_EQ(modified, c.modifiedAfter);
    const auto boxes = log().ofKind("common.box");
    ASSERT_EQ(boxes.size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(boxes[0].number("text"), 2053);
      EXPECT_EQ(boxes[0].number("area"), 6106);
    }
  }
}

TEST_F(OleServerTest, ExitWaitsForTheReleaseOfALiveDocument) {
  editWith(nativeOf(PcmFormat(8000, 1, 8), RandomBytes(100, 7)));
  {
    px::testing::ModalScript script;
    // The save question is answered No; the exit must revoke the server, wait for the client's
    // release and only then end the task.
    script.answerBox("Save current editing", IDNO, -1);
    command(CMD_EXIT);
  }
  runUntilIdle();
  const auto revoke = log().matching("ole", [](const px::LogEntry& e) { return e["call"] == "OleRevokeServer"; });
  ASSERT_EQ(revoke.size(), 1u);
  EXPECT_EQ(revoke[0].number("status"), static_cast<long>(OLE_WAIT_FOR_RELEASE));
  const auto release = log().matching("ole", [](const px::LogEntry& e) { return e["call"] == "Server.Release"; });
  ASSERT_EQ(release.size(), 1u);
  // Log sequence numbers order the entries, so the release must be logged after the revoke that
  // returned OLE_WAIT_FOR_RELEASE.
  EXPECT_GT(release[0].sequence, revoke[0].sequence);
  EXPECT_EQ(recorderTask_->state, px::Task::State::Ended);
}

// The client releases the document while a take is being recorded into it: the recording
// stops and its take is merged before the document closes, so nothing writes into a freed
// document and the take's file goes with the document.
TEST_F(OleServerTest, ReleaseWhileRecordingStopsAndMergesTheTakeBeforeTheDocumentCloses) {
  // The ramp source supplies wave-in samples, so a recording can actually run.
  px::mm::setWaveInSource(std::make_unique<px::hw::RampSource>());
  const LHSERVERDOC doc = editWith(nativeOf(PcmFormat(8000, 1, 8), RandomBytes(100, 8)));
  command(106);
  advance(500);
  bool recordingBefore = false;
  inRecorder([&] { recordingBefore = program().recording; });
  // The release below is only meaningful while a take is being recorded.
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
  // An empty C:\TEMP shows that the take's file was removed together with the document.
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

// Create runs the recorder's Open dialog for embedding: the file the user picks there becomes
// the embedded document. Files are made by sox (and a song by python3's mido) in C:\SOUNDS.
class OleCreateTest : public OleServerTest {
 public:
  void SetUp() override {
    OleServerTest::SetUp();
    std::filesystem::create_directories(hostPath("C/SOUNDS"));
    // The recorder's current directory is set to C:\SOUNDS, so its Open dialog lists the files
    // made there.
    inRecorder([] { px::changeDirectory("C:\\SOUNDS"); });
  }
  // A 16-bit mono sox-made WAV file in C:\SOUNDS and the frames sox reads from it.
  Bytes soxWave(const std::string& name, const std::string& synth) {
    const std::string wav = hostFile("C:\\SOUNDS\\" + name);
    const std::string raw = hostPath("frames.raw").string();
    // Makes an 11025 Hz mono 16-bit file; the second command decodes the same file to headerless
    // raw samples, the frames the recorder must show.
    EXPECT_TRUE(run("sox -D -R -n -r 11025 -c 1 -b 16 " + wav + " synth " + synth));
    EXPECT_TRUE(run("sox -D " + wav + " -t raw " + raw));
    return HostFileBytes(raw);
  }
  // A Create whose Open dialog is answered by `pick`; the types the dialog offered.
  OLESTATUS createPicking(const std::function<void(FileDialog&)>& pick, LHSERVERDOC* doc,
                          std::vector<std::string>* types = nullptr) {
    OLESTATUS status = OLE_ERROR_GENERIC;
    px::testing::ModalScript script;
    // The hook runs when the recorder's Open dialog appears; it records the offered file types and
    // lets `pick` answer the dialog.
    script.onDialog("WDFILEOPEN", [&](HWND dialog) {
      FileDialog files(dialog);
      if (types) *types = files.types();
      pick(files);
    });
    asClient([&] { status = client.create("Letter.doc", doc); });
    // A modal window that no script entry handled would mean the Create showed something
    // unexpected.
    EXPECT_EQ(script.unscripted(), 0);
    return status;
  }
  static std::function<void(FileDialog&)> choosing(const std::string& name) {
    return [name](FileDialog& files) {
      // The name is picked in lower case, while the document path shows the file's upper-case
      // name.
      EXPECT_TRUE(files.select({name}));
      files.ok();
    };
  }
  // The texts of the items of the File popup of the edit view.
  std::map<UINT, std::string> filePopup() {
    std::map<UINT, std::string> texts;
    px::testing::ModalScript script;
    // Reads every item of the first popup the menu tracking opens, keyed by command id.
    script.chooseMenuItem(0, [&](HMENU menu) {
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[128] = {};
        GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        texts[GetMenuItemID(menu, i)] = text;
      }
    });
    inRecorder([] { TrackProMenu(program().mainWindow, POINT{100, 300}, 0); });
    runUntilIdle();
    return texts;
  }
  struct Shown {
    std::string path;
    // -1 marks "no current document", distinct from the flag values 0 and 1.
    int embedded = -1;
    int modified = -1;
    bool hasRecord = false;
  };
  Shown current() {
    Shown shown;
    inRecorder([&] {
      const Document* d = currentDocument();
      if (!d) return;
      shown = {d->path, d->isEmbedded, d->modified, d->oleDoc != nullptr};
    });
    return shown;
  }
  static bool run(const std::string& commandLine) { return std::system(commandLine.c_str()) == 0; }
};

TEST_F(OleCreateTest, CreatePickingASoxMadeWaveEmbedsItModifiedWithItsFrames) {
  if (!px::testing::requireTool("sox")) return;
  const Bytes frames = soxWave("TONE.WAV", "0.25 sine 440 gain -3");
  ASSERT_FALSE(frames.empty());
  LHSERVERDOC doc = 0;
  std::vector<std::string> types;
  // The Open dialog of an embedding offers Wave Files and All Files, and the document it opens is
  // marked embedded and modified.
  EXPECT_EQ(createPicking(choosing("tone.wav"), &doc, &types), OLE_OK);
  EXPECT_EQ(types, (std::vector<std::string>{"Wave Files (*.wav)", "All Files (*.*)"}));
  ASSERT_EQ(openCount(), 1);
  const Shown shown = current();
  EXPECT_EQ(shown.path, "C:\\SOUNDS\\TONE.WAV");
  EXPECT_EQ(shown.embedded, 1);
  EXPECT_EQ(shown.modified, 1);
  EXPECT_TRUE(shown.hasRecord);
  EXPECT_EQ(currentBytes(), frames);
  inRecorder([] {
    EXPECT_NE(oleServer()->document, nullptr);
    EXPECT_FALSE(program().dialogOpen);
  });
  // The client gets the file's frames as Native data.
  px::ole::ClientData native;
  asClient([&] {
    ASSERT_EQ(client.getObject(doc), OLE_OK);
    native = client.getData(doc, static_cast<OLECLIPFORMAT>(formats.native));
  });
  ASSERT_EQ(native.status, OLE_OK);
  ASSERT_EQ(native.bytes.size(), frames.size() + 129);
  // 45 is the version byte plus the 44-byte RIFF header; 129 extra bytes less those 45 leave the
  // 84-byte tail.
  const auto data = native.bytes.begin() + 45;
  EXPECT_TRUE(Bytes(data, data + static_cast<long>(frames.size())) == frames);
}

TEST_F(OleCreateTest, CreatePickingAMidiFileIsRefused) {
  if (!WriteMidoSong(hostFile("C:\\SOUNDS\\SONG.MID"),
                     {"mido.Message('note_on', note=64, velocity=90, time=0)",
                      "mido.Message('note_off', note=64, velocity=0, time=480)"}))
    return;
  LHSERVERDOC doc = 0;
  OLESTATUS status = OLE_OK;
  {
    px::testing::ModalScript boxes;
    boxes.answerBox("(C:\\SOUNDS\\SONG.MID) is not a wave files. Only wave file can be embedded.", IDOK);
    status = createPicking(
        [](FileDialog& files) {
          // The Wave filter hides .mid files, so All Files must be chosen first.
          EXPECT_TRUE(files.chooseType("All Files (*.*)"));
          EXPECT_TRUE(files.select({"song.mid"}));
          files.ok();
        },
        &doc);
  }
  // A non-wave pick is refused with box 2062, and no embedded document or OLE document record
  // remains.
  EXPECT_EQ(status, OLE_ERROR_NEW);
  EXPECT_EQ(boxesWithText(2062), 1);
  inRecorder([] { EXPECT_EQ(oleServer()->document, nullptr); });
  const Shown shown = current();
  EXPECT_EQ(shown.embedded, 0);
  EXPECT_FALSE(shown.hasRecord);
}

// The user has the File menu's Open dialog up when the client asks for a new object.
TEST_F(OleCreateTest, CreateWhileTheOpenDialogIsUpIsRefused) {
  HWND dialog = 0;
  px::testing::ModalScript script;
  // The hook keeps the dialog handle without closing it, so the File menu's Open dialog is still
  // up when the Create request arrives.
  script.onDialog("WDFILEOPEN", [&](HWND shown) { dialog = shown; });
  script.answerBox("Before performing this operation, please close server's dialog box.", IDOK);
  command(CMD_OPEN);
  ASSERT_NE(dialog, static_cast<HWND>(0));
  OLESTATUS status = OLE_OK;
  asClient([&] {
    LHSERVERDOC doc = 0;
    status = client.create("Letter.doc", &doc);
  });
  EXPECT_EQ(status, OLE_ERROR_NEW);
  const auto boxes = log().ofKind("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["text"], "Before performing this operation, please close server's dialog box.");
  // The refusal is a plain message box with the recorder's caption, not one of the numbered boxes.
  EXPECT_EQ(boxes[0]["caption"], "PX-4100 Recorder");
  inRecorder([&] {
    EXPECT_TRUE(IsWindow(dialog));
    // Cancelling afterwards shows that the dialog stayed usable and that closing it clears the
    // dialog flag.
    FileDialog(dialog).cancel();
  });
  runUntilIdle();
  EXPECT_EQ(openCount(), 0);
  inRecorder([] {
    EXPECT_EQ(oleServer()->document, nullptr);
    EXPECT_FALSE(program().dialogOpen);
  });
}

// A document the user had open and edited is embedded; the client's release leaves it open
// with its edits under its own name, while a document opened for an embedding closes.
TEST_F(OleCreateTest, ReleaseLeavesADocumentThatWasOpenWithItsEditsAndClosesOneOpenedForIt) {
  if (!px::testing::requireTool("sox")) return;
  const Bytes original = soxWave("A.WAV", "0.2 sine 300 gain -6");
  soxWave("B.WAV", "0.1 square 500 gain -9");
  const Bytes fileBefore = fileBytes("C:\\SOUNDS\\A.WAV");
  ASSERT_GE(openDocument("C:\\SOUNDS\\A.WAV"), 0);
  setMarks({0, 100, 1099});
  command(CMD_CUT);
  const Bytes edited = currentBytes();
  // The cut removes 2000 bytes, 1000 16-bit mono frames, between the marks.
  ASSERT_EQ(edited.size(), original.size() - 2000);

  LHSERVERDOC embeddedA = 0;
  LHSERVERDOC embeddedB = 0;
  // Embedding A, which is already open, reuses that document with its unsaved edits instead of
  // opening a second copy.
  ASSERT_EQ(createPicking(choosing("a.wav"), &embeddedA), OLE_OK);
  EXPECT_EQ(openCount(), 1);
  asClient([&] { EXPECT_EQ(client.setHostNames(embeddedA, "Writer", "Letter.doc"), OLE_OK); });
  EXPECT_EQ(current().path, "Letter.doc in Writer");
  EXPECT_EQ(currentBytes(), edited);
  ASSERT_EQ(createPicking(choosing("b.wav"), &embeddedB), OLE_OK);
  EXPECT_EQ(openCount(), 2);
  EXPECT_EQ(current().path, "C:\\SOUNDS\\B.WAV");

  asClient([&] { EXPECT_LE(client.close(embeddedB), OLE_WAIT_FOR_RELEASE); });
  runUntilIdle();
  // Releasing B closes the document opened for that embedding.
  EXPECT_EQ(openCount(), 1);
  asClient([&] { EXPECT_LE(client.close(embeddedA), OLE_WAIT_FOR_RELEASE); });
  runUntilIdle();
  // Releasing A keeps it open as a plain document with its edits still unsaved, and the file on
  // disk stays untouched.
  ASSERT_EQ(openCount(), 1);
  const Shown shown = current();
  EXPECT_EQ(shown.path, "C:\\SOUNDS\\A.WAV");
  EXPECT_EQ(shown.embedded, 0);
  EXPECT_EQ(shown.modified, 1);
  EXPECT_FALSE(shown.hasRecord);
  EXPECT_EQ(currentBytes(), edited);
  EXPECT_EQ(fileBytes("C:\\SOUNDS\\A.WAV"), fileBefore);
  // Its File popup is a plain document's again.
  EXPECT_EQ(filePopup()[CMD_SAVE].rfind("&Update", 0), std::string::npos);
}

// An embedding takes one file: two names chosen in its Open dialog are refused there, and the
// one chosen next is the only document opened.
TEST_F(OleCreateTest, TheOpenDialogOfAnEmbeddingTakesOneFile) {
  if (!px::testing::requireTool("sox")) return;
  soxWave("A.WAV", "0.1 sine 300");
  const Bytes b = soxWave("B.WAV", "0.1 sine 600");
  LHSERVERDOC doc = 0;
  OLESTATUS status = OLE_OK;
  {
    px::testing::ModalScript boxes;
    boxes.answerBox("The file name is not valid.", IDOK);
    status = createPicking(
        [](FileDialog& files) {
          // Picking two names in an embedding's Open dialog raises "The file name is not valid."
          // inside the dialog, which stays open for the next pick.
          files.select({"a.wav", "b.wav"});
          files.ok();
          const auto refusals = px::eventLog().ofKind("msgbox");
          ASSERT_EQ(refusals.size(), 1u);
          EXPECT_NE(refusals[0]["text"].find("The file name is not valid."), std::string::npos);
          EXPECT_TRUE(files.select({"b.wav"}));
          files.ok();
        },
        &doc);
  }
  EXPECT_EQ(status, OLE_OK);
  EXPECT_EQ(openCount(), 1);
  EXPECT_EQ(current().path, "C:\\SOUNDS\\B.WAV");
  EXPECT_EQ(currentBytes(), b);
}

TEST_F(OleCreateTest, TheEmbeddedDocumentsFilePopupOffersUpdateAndSaveCopyAs) {
  if (!px::testing::requireTool("sox")) return;
  soxWave("TONE.WAV", "0.1 sine 880");
  ASSERT_GE(openDocument("C:\\SOUNDS\\TONE.WAV"), 0);
  const auto plain = filePopup();
  LHSERVERDOC doc = 0;
  ASSERT_EQ(createPicking(choosing("tone.wav"), &doc), OLE_OK);
  asClient([&] { EXPECT_EQ(client.setHostNames(doc, "Writer", "Letter.doc"), OLE_OK); });
  const auto embedded = filePopup();
  // Once host names are set, Save reads "&Update" plus the client's document name and Save As
  // becomes "S&ave Copy As".
  EXPECT_EQ(embedded.at(CMD_SAVE), "&Update Letter.doc");
  EXPECT_EQ(embedded.at(CMD_SAVE_AS), "S&ave Copy As");
  EXPECT_NE(plain.at(CMD_SAVE), embedded.at(CMD_SAVE));
  EXPECT_NE(plain.at(CMD_SAVE_AS), embedded.at(CMD_SAVE_AS));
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
  // The server path is not known in advance, so it is read back and used to build the expected
  // command and server entries.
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
  // The first start writes all eight values.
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
    // 9 is the length of "SoundRec" with its NUL.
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
