// Restore (the file read again) and the commands on a document that serves an embedded object.
#include "wavedeck/documents/tests/documents_fixture.h"

#include "platform/kernel/strings.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/undo/undo.h"

#include <filesystem>
#include <vector>

namespace wavedeck::testing {
namespace {

// The command id given to OnFileCommand for Save As.
constexpr UINT kSaveAs = 1050;

using RestoreTest = DocumentsTest;

TEST_F(RestoreTest, RestoreReadsTheFileAgainAndKeepsTheEditForUndo) {
  WaveContent content;
  content.data = {100, 110, 120, 130};
  writeWave("C:\\SOUNDS\\A.WAV", content);
  asRecorder([&] {
    ASSERT_TRUE(OpenDocuments(program().mainWindow, "C:\\SOUNDS\\A.WAV", FALSE));
    Document& doc = document(currentDocumentIndex());
    // A two-frame buffer in the same format stands in for an edit. It replaces the document's
    // buffer, and the original is freed.
    const UINT edited = CreateWaveBuffer(WaveBufferFormat(doc.buffer), 2, FALSE);
    ASSERT_NE(edited, 0u);
    FreeWaveBuffer(doc.buffer);
    // The document holds its buffer as a WORD, so the handle is narrowed.
    doc.buffer = static_cast<WORD>(edited);
    doc.modified = 1;
    doc.position = 1;
    doc.selStart = 0;
    doc.selEnd = 1;

    // RestoreDocument acts on the current document and reads its path again.
    RestoreDocument();
    const Document& restored = document(currentDocumentIndex());
    EXPECT_NE(restored.buffer, edited);
    // The edited sound, its selection and position are what Undo brings back.
    EXPECT_EQ(CurrentUndoState().undoBuffer, edited);
    EXPECT_EQ(CurrentUndoState().lastCommand, 1077);
    EXPECT_EQ(CurrentUndoState().savedPosition, 1);
    EXPECT_EQ(CurrentUndoState().savedSelEnd, 1);
    // Four 8-bit mono frames are the four bytes written, and they are compared byte for byte
    // below.
    EXPECT_EQ(WaveBufferFrames(restored.buffer), 4u);
    EXPECT_EQ(restored.modified, 0);
    EXPECT_EQ(restored.position, 0);
    EXPECT_EQ(restored.selStart, -1);
    std::vector<std::uint8_t> frames(4);
    // The buffer is opened for the read and closed after it.
    ASSERT_TRUE(OpenWaveBuffer(restored.buffer));
    ASSERT_TRUE(ReadFramesAt(restored.buffer, 0, 4, frames.data()));
    CloseWaveBuffer(restored.buffer);
    EXPECT_EQ(frames, content.data);
  });
}

TEST_F(RestoreTest, ARestoreThatCannotReadTheFileKeepsTheEdit) {
  WaveContent content;
  content.data = {100, 110, 120, 130};
  writeWave("C:\\SOUNDS\\A.WAV", content);
  px::testing::ModalScript script;
  script.answerBox("Failed to open file.", IDOK);
  asRecorder([&] {
    ASSERT_TRUE(OpenDocuments(program().mainWindow, "C:\\SOUNDS\\A.WAV", FALSE));
    Document& doc = document(currentDocumentIndex());
    // The copy is a separate buffer, so freeing the original leaves the document on the copy.
    const UINT edited = DuplicateWaveBuffer(doc.buffer);
    FreeWaveBuffer(doc.buffer);
    doc.buffer = static_cast<WORD>(edited);
    doc.modified = 1;
    // The file is removed after it was opened, so the Restore cannot read it and shows the box
    // answered above.
    std::filesystem::remove(hostFile("C:\\SOUNDS\\A.WAV"));
    RestoreDocument();
    EXPECT_EQ(document(currentDocumentIndex()).buffer, edited);
    EXPECT_EQ(document(currentDocumentIndex()).modified, 1);
  });
  EXPECT_EQ(script.unscripted(), 0);
}

// What the OLE server was asked to do, by document index.
std::vector<int> g_revoked;
std::vector<int> g_saved;
// Reset in SetUp, since these globals outlive each test.
BOOL g_savedAnswer = TRUE;  // what the server answers when told of a save

class EmbeddedTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    g_revoked.clear();
    g_saved.clear();
    g_savedAnswer = TRUE;
  }
  // The current document becomes one that serves an embedded object.
  static void embedCurrent(BOOL modified) {
    // The calls only note each index in the globals, so tests can check which documents the server
    // was told about.
    EmbeddingCalls calls;
    calls.revokeServerDocument = [](int index) { g_revoked.push_back(index); };
    calls.savedServerDocument = [](int index) {
      g_saved.push_back(index);
      return g_savedAnswer;
    };
    SetEmbeddingCalls(calls);
    Document& doc = document(currentDocumentIndex());
    doc.isEmbedded = 1;
    doc.modified = modified ? 1 : 0;
    // For an embedded object the path holds the caption text, copied with at most
    // DOCUMENT_PATH_CHARS characters.
    lstrcpyn(doc.path, "Sound in REPORT.WRI", DOCUMENT_PATH_CHARS);
    // Refreshing the view makes the caption show the new name.
    RefreshDocumentView();
  }
};

struct SaveAsCase {
  const char* name;
  int answer;
  std::vector<int> saved;
  WORD modifiedAfter;
  // The server accepts the save unless a case says otherwise.
  BOOL serverTakesIt = TRUE;
};

TEST_F(EmbeddedTest, SaveAsOfAModifiedEmbeddedObjectAsksFirst) {
  const std::vector<SaveAsCase> cases = {
      {"Cancel leaves everything as it was", IDCANCEL, {}, 1},
      {"Yes updates the object first", IDYES, {0}, 0},
      {"No goes on without updating", IDNO, {}, 1},
      {"Yes with an update the server refuses keeps the edits unsaved", IDYES, {0}, 1, FALSE},
  };
  for (const SaveAsCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_saved.clear();
    g_revoked.clear();
    // The server's answer is set before the run, because the save calls it while Save As runs.
    g_savedAnswer = c.serverTakesIt;
    px::testing::ModalScript script;
    script.answerBox("This command ends the connection", c.answer);
    // The Save As dialog that follows Yes or No is cancelled.
    if (c.answer != IDCANCEL)
      script.onDialog("WDFILESAVE", [](HWND) { px::user::scripting::dialogClick(IDCANCEL); });
    int index = -1;
    asRecorder([&] {
      newDocuments(1);
      index = currentDocumentIndex();
      embedCurrent(TRUE);
      OnFileCommand(program().mainWindow, kSaveAs);
      const Document& doc = document(index);
      EXPECT_EQ(doc.modified, c.modifiedAfter);
      // No file was named, so the link to the client stays.
      EXPECT_EQ(doc.isEmbedded, 1);
      EXPECT_EQ(doc.detached, 0);
      EXPECT_TRUE(g_revoked.empty());
    });
    std::vector<int> expected;
    // The cases list offsets from the document's index, so {0} means this document was reported
    // saved.
    for (int i : c.saved) expected.push_back(index + i);
    EXPECT_EQ(g_saved, expected);
    EXPECT_EQ(script.unscripted(), 0);
  }
}

TEST_F(EmbeddedTest, ClosingAnEmbeddedObjectOnlyRevokesIt) {
  asRecorder([&] {
    newDocuments(2);
    const int index = currentDocumentIndex();
    embedCurrent(FALSE);
    // Close on an embedded object only revokes it, and the document stays open.
    OnFileCommand(program().mainWindow, CMD_CLOSE);
    EXPECT_EQ(g_revoked, std::vector<int>{index});
    EXPECT_EQ(openDocumentCount(), 2);  // the client's release closes it
    EXPECT_EQ(mainCaption(), "PX-4100 Recorder - Sound in REPORT.WRI");
    // Close All revokes the embedded document again and then closes both documents.
    OnFileCommand(program().mainWindow, CMD_CLOSE_ALL);
    EXPECT_EQ(g_revoked, (std::vector<int>{index, index}));
    EXPECT_EQ(openDocumentCount(), 0);
    // Closing all documents frees every wave buffer.
    EXPECT_EQ(WaveBuffersInUse(), 0u);
    EXPECT_EQ(mainCaption(), "PX-4100 Recorder");
  });
}

TEST_F(EmbeddedTest, SavingAnEmbeddedObjectTellsTheClient) {
  asRecorder([&] {
    newDocuments(1);
    const int index = currentDocumentIndex();
    embedCurrent(TRUE);
    // Saving an embedded object reports the save to the server under the document's index.
    EXPECT_TRUE(SaveDocument(program().mainWindow, index));
    EXPECT_EQ(g_saved, std::vector<int>{index});
    EXPECT_EQ(document(index).modified, 0);

    // A save the server could not pass on is no save: the edits stay unsaved.
    document(index).modified = 1;
    g_savedAnswer = FALSE;
    // With the server refusing, SaveDocument fails and the modified flag stays set.
    EXPECT_FALSE(SaveDocument(program().mainWindow, index));
    EXPECT_EQ(document(index).modified, 1);
  });
}

TEST_F(EmbeddedTest, NoCaptionWhileHosted) {
  asRecorder([&] {
    // The caption is emptied first, so any caption written by the refresh would show.
    SetWindowText(program().mainWindow, "");
    program().hosted = TRUE;
    newDocuments(1);
    RefreshDocumentView();
    EXPECT_EQ(mainCaption(), "");
  });
}

}  // namespace
}  // namespace wavedeck::testing
