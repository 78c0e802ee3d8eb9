// Switching documents (window list, "Switch Document"), the save questions, Save, and the
// dialogs' report to a hosting program.
#include "wavedeck/documents/tests/documents_fixture.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/atoms.h"
#include "platform/kernel/dospath.h"
#include "platform/user/controls/itemtext.h"
#include "platform/user/paint.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/app/iac.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/testsupport/riff_builder.h"
#include "wavedeck/transport/midi.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace wavedeck::testing {
namespace {

// The same value serves as the Save command sent to OnFileCommand and as the string id used to
// count save-question boxes.
constexpr UINT kSave = 1040;
constexpr int kSaveQuestion = 1040;

using SwitchingTest = DocumentsTest;

// With 12 untitled documents the twelfth is current. Ids count from 5101 for position 0, so 5113
// and 5132 fall past the 12 open documents.
TEST_F(SwitchingTest, WindowListEntriesActOnTheDocumentsTheListShows) {
  asRecorder([&] {
    newDocuments(12);
    const OpenOrder& order = openOrder();
    const int twelfth = order.order[11];
    ASSERT_EQ(currentDocumentIndex(), twelfth);
    const HWND window = program().mainWindow;

    // The current document is beyond the ninth: entry 9 shows it, so 5109 changes nothing.
    OnWindowListCommand(window, 5109);
    EXPECT_EQ(currentDocumentIndex(), twelfth);
    // Past the twelfth entry there is nothing to act on.
    OnWindowListCommand(window, 5113);
    EXPECT_EQ(currentDocumentIndex(), twelfth);
    OnWindowListCommand(window, 5132);
    EXPECT_EQ(currentDocumentIndex(), twelfth);

    // 5103 is position 2, the third document created, so the untitled counter gave it the number 3
    // in its caption.
    OnWindowListCommand(window, 5103);
    EXPECT_EQ(currentDocumentIndex(), order.order[2]);
    EXPECT_EQ(mainCaption(), "PX-4100 Recorder - Untitled - 3");
    // With the current document among the first nine, entry 9 is the ninth document.
    OnWindowListCommand(window, 5109);
    // The current document is now at position 2, inside the list, so 5109 means its own position
    // 8.
    EXPECT_EQ(currentDocumentIndex(), order.order[8]);
    // 5112 is position 11, which reaches the twelfth document directly.
    OnWindowListCommand(window, 5112);
    EXPECT_EQ(currentDocumentIndex(), twelfth);

    // Nothing switches while a device runs.
    program().playing = TRUE;
    // Playing or recording makes OnWindowListCommand return before it looks at the id.
    OnWindowListCommand(window, 5101);
    program().playing = FALSE;
    program().recording = TRUE;
    OnWindowListCommand(window, 5101);
    program().recording = FALSE;
    EXPECT_EQ(currentDocumentIndex(), twelfth);
  });
}

// With 3 documents open, positions 3 and up hold nothing, so each of these ids leaves the third
// document current.
TEST_F(SwitchingTest, WindowListIdsPastTheOpenDocumentsAreIgnored) {
  asRecorder([&] {
    newDocuments(3);
    const int third = currentDocumentIndex();
    for (UINT id : {5104, 5105, 5110, 5132}) {
      OnWindowListCommand(program().mainWindow, id);
      EXPECT_EQ(currentDocumentIndex(), third) << id;
    }
    // 5101 is position 0, the first document.
    OnWindowListCommand(program().mainWindow, 5101);
    EXPECT_EQ(currentDocumentIndex(), openOrder().order[0]);
  });
}

// Selects the list entry with this text and presses OK.
void pickDocument(HWND dialog, const std::string& title) {
  // Control 102 is the dialog's document list. When no row matches, OK is pressed with the
  // selection the dialog started with.
  const LRESULT count = SendDlgItemMessage(dialog, 102, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    if (title == px::user::listBoxItemText(GetDlgItem(dialog, 102), static_cast<int>(i))) {
      SendDlgItemMessage(dialog, 102, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      break;
    }
  }
  px::user::scripting::dialogClick(IDOK);
}

// Reads the list rows in order; they follow the open order.
std::vector<std::string> listEntries(HWND dialog) {
  std::vector<std::string> entries;
  const LRESULT count = SendDlgItemMessage(dialog, 102, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    entries.push_back(px::user::listBoxItemText(GetDlgItem(dialog, 102), static_cast<int>(i)));
  }
  return entries;
}

// Files are written under C:\SOUNDS through the host mapping before the program starts, then
// opened inside it.
class FilesTest : public DocumentsTest {
 protected:
  void writeThreeFiles() {
    WaveContent content;
    // Six 8-bit samples, the same in all three files.
    content.data = {128, 130, 140, 150, 160, 170};
    for (const char* name : {"A", "B", "C"}) writeWave(std::string("C:\\SOUNDS\\") + name + ".WAV", content);
  }
  // Each open makes its file current, so C.WAV is current after the loop.
  static void openThree() {
    for (const char* name : {"A", "B", "C"}) {
      ASSERT_TRUE(OpenDocuments(program().mainWindow, (std::string("C:\\SOUNDS\\") + name + ".WAV").c_str(), FALSE));
    }
  }
};

TEST_F(FilesTest, SwitchDocumentListsTheDocumentsAndMakesTheChosenOneCurrent) {
  writeThreeFiles();
  std::vector<std::string> shown;
  LRESULT selectedAtStart = -1;
  px::testing::ModalScript script;
  script.onDialog("DOCMANAGER", [&](HWND dialog) {
    shown = listEntries(dialog);
    selectedAtStart = SendDlgItemMessage(dialog, 102, LB_GETCURSEL, 0, 0);
    pickDocument(dialog, "B.WAV");
  });
  asRecorder([&] {
    openThree();
    ASSERT_EQ(mainCaption(), "PX-4100 Recorder - C.WAV");
    OnSwitchDocument(program().mainWindow);
    EXPECT_EQ(currentDocumentIndex(), FindOpenDocument("C:\\SOUNDS\\B.WAV"));
    EXPECT_EQ(mainCaption(), "PX-4100 Recorder - B.WAV");
  });
  // The rows follow the open order, and row 2, C.WAV, is selected at the start because it is
  // current.
  EXPECT_EQ(shown, (std::vector<std::string>{"A.WAV", "B.WAV", "C.WAV"}));
  EXPECT_EQ(selectedAtStart, 2);
  EXPECT_EQ(script.unscripted(), 0);
}

// Switching to a MIDI document reads that file's length again, as the window list does: the
// panel's length and progress bar belong to the new current document.
TEST_F(FilesTest, SwitchDocumentToAMidiDocumentReadsItsLength) {
  // 500000 µs per quarter note × 4 quarters of 480 ticks gives 2 s; the second file has one
  // quarter, 0.5 s.
  writeBytes(hostFile("C:\\SOUNDS\\LONG.MID"), SmfFile(500000, 4 * 480, 480));  // 2 s
  writeBytes(hostFile("C:\\SOUNDS\\SHORT.MID"), SmfFile(500000, 480, 480));     // 0.5 s
  px::testing::ModalScript script;
  script.onDialog("DOCMANAGER", [](HWND dialog) { pickDocument(dialog, "LONG.MID"); });
  DWORD lengthBefore = 0;
  DWORD lengthAfter = 0;
  asRecorder([&] {
    ASSERT_TRUE(OpenDocuments(program().mainWindow, "C:\\SOUNDS\\LONG.MID", FALSE));
    ASSERT_TRUE(OpenDocuments(program().mainWindow, "C:\\SOUNDS\\SHORT.MID", FALSE));
    lengthBefore = midi().length;
    // The scripted dialog picks LONG.MID, and activation reads its length again, in milliseconds.
    OnSwitchDocument(program().mainWindow);
    EXPECT_EQ(mainCaption(), "PX-4100 Recorder - LONG.MID");
    lengthAfter = midi().length;
  });
  EXPECT_EQ(lengthBefore, 500u);
  EXPECT_EQ(lengthAfter, 2000u);
  EXPECT_EQ(script.unscripted(), 0);
}

// The three scripts are used in order: Cancel, then OK on the current C.WAV (result 0), then a
// double click on row 0, A.WAV.
TEST_F(FilesTest, SwitchDocumentCancelledOrOnTheCurrentOneChangesNothing) {
  writeThreeFiles();
  px::testing::ModalScript script;
  script.onDialog("DOCMANAGER", [](HWND) { px::user::scripting::dialogClick(IDCANCEL); });
  script.onDialog("DOCMANAGER", [](HWND dialog) { pickDocument(dialog, "C.WAV"); });
  script.onDialog("DOCMANAGER", [](HWND dialog) {
    // A double click in the list chooses as OK does.
    SendDlgItemMessage(dialog, 102, LB_SETCURSEL, 0, 0);
    SendMessage(dialog, WM_COMMAND, 102, MAKELONG(GetDlgItem(dialog, 102), LBN_DBLCLK));
  });
  asRecorder([&] {
    openThree();
    const int c = currentDocumentIndex();
    OnSwitchDocument(program().mainWindow);
    EXPECT_EQ(currentDocumentIndex(), c);
    OnSwitchDocument(program().mainWindow);
    EXPECT_EQ(currentDocumentIndex(), c);
    OnSwitchDocument(program().mainWindow);
    EXPECT_EQ(currentDocumentIndex(), FindOpenDocument("C:\\SOUNDS\\A.WAV"));
    EXPECT_EQ(mainCaption(), "PX-4100 Recorder - A.WAV");
  });
  EXPECT_EQ(script.unscripted(), 0);
}

TEST_F(FilesTest, OpeningAFileThatIsOpenOnlyMakesItCurrent) {
  writeThreeFiles();
  asRecorder([&] {
    openThree();
    const UINT buffers = WaveBuffersInUse();
    // The lowercase path finds the open A.WAV, so no document and no wave buffer is added.
    ASSERT_TRUE(OpenDocuments(program().mainWindow, "c:\\sounds\\a.wav", FALSE));
    EXPECT_EQ(openDocumentCount(), 3);
    EXPECT_EQ(WaveBuffersInUse(), buffers);
    EXPECT_EQ(currentDocumentIndex(), FindOpenDocument("C:\\SOUNDS\\A.WAV"));
    EXPECT_EQ(mainCaption(), "PX-4100 Recorder - A.WAV");
  });
}

// JUNK.WAV has no RIFF header. After the error box is answered, the failed document leaves its
// slot and A.WAV is current again.
TEST_F(FilesTest, AFileThatDoesNotLoadLeavesNoDocument) {
  WaveContent content;
  content.data = {1, 2, 3};
  writeWave("C:\\SOUNDS\\A.WAV", content);
  {
    std::FILE* f = std::fopen(hostFile("C:\\SOUNDS\\JUNK.WAV").c_str(), "wb");
    std::fputs("this is no RIFF file at all", f);
    std::fclose(f);
  }
  px::testing::ModalScript script;
  script.answerBox("This is not a wave file.", IDOK);
  asRecorder([&] {
    ASSERT_TRUE(OpenDocuments(program().mainWindow, "C:\\SOUNDS\\A.WAV", FALSE));
    const int a = currentDocumentIndex();
    EXPECT_FALSE(OpenDocuments(program().mainWindow, "C:\\SOUNDS\\JUNK.WAV", FALSE));
    EXPECT_EQ(openDocumentCount(), 1);
    EXPECT_EQ(currentDocumentIndex(), a);
    EXPECT_EQ(mainCaption(), "PX-4100 Recorder - A.WAV");
  });
  EXPECT_EQ(script.unscripted(), 0);
}

// Makes the current document's sound `samples` (8-bit mono) in a buffer of its own, modified.
void editCurrent(const std::vector<std::uint8_t>& samples) {
  // Replaces the document's buffer with a duplicate holding the new samples from frame 0 and marks
  // it modified. Writing is bracketed by open and close of the copy.
  Document& doc = document(currentDocumentIndex());
  const UINT copy = DuplicateWaveBuffer(doc.buffer);
  ASSERT_NE(copy, 0u);
  FreeWaveBuffer(doc.buffer);
  doc.buffer = static_cast<WORD>(copy);
  ASSERT_TRUE(OpenWaveBuffer(copy));
  ASSERT_TRUE(WriteFramesAt(copy, 0, static_cast<DWORD>(samples.size()), samples.data()));
  ASSERT_TRUE(CloseWaveBuffer(copy));
  doc.modified = 1;
}

// One answer to the save question and its expected outcome: whether the document closed and
// whether the file was rewritten.
struct QuestionCase {
  const char* name;
  int answer;
  bool closed;
  bool written;
};

TEST_F(FilesTest, CloseAsksToSaveAModifiedDocument) {
  const std::vector<QuestionCase> cases = {
      {"Yes saves, then closes", IDYES, true, true},
      {"No closes without saving", IDNO, true, false},
      {"Cancel keeps the document", IDCANCEL, false, false},
  };
  const std::vector<std::uint8_t> original = {128, 130, 140, 150, 160, 170};
  const std::vector<std::uint8_t> edited = {10, 20, 30, 40, 50, 60};
  // Each case rewrites the file and runs a fresh program, so the cases do not see each other's
  // edits.
  for (const QuestionCase& c : cases) {
    SCOPED_TRACE(c.name);
    WaveContent content;
    content.data = original;
    writeWave("C:\\SOUNDS\\A.WAV", content);
    const auto before = fileBytes("C:\\SOUNDS\\A.WAV");
    px::testing::ModalScript script;
    // The box is matched by its text, which names the full path of the document.
    script.answerBox("Save current editing (C:\\SOUNDS\\A.WAV)?", c.answer);
    asRecorder([&] {
      ASSERT_TRUE(OpenDocuments(program().mainWindow, "C:\\SOUNDS\\A.WAV", FALSE));
      editCurrent(edited);
      OnFileCommand(program().mainWindow, CMD_CLOSE);
      EXPECT_EQ(openDocumentCount(), c.closed ? 0 : 1);
      if (!c.closed) {
        EXPECT_EQ(document(currentDocumentIndex()).modified, 1);
      }
    });
    EXPECT_EQ(script.unscripted(), 0);
    const auto after = fileBytes("C:\\SOUNDS\\A.WAV");
    if (c.written) {
      ASSERT_EQ(after.size(), before.size());
      // The file keeps its size and ends with the edited samples, since the data chunk is written
      // last.
      EXPECT_TRUE(std::equal(edited.begin(), edited.end(), after.end() - static_cast<long>(edited.size())));
    } else {
      EXPECT_EQ(after, before);
    }
  }
}

// B.WAV is unmodified and gets no question. A answered No moves on, C answered Cancel makes
// QuerySaveAll fail, and no document is closed.
TEST_F(FilesTest, QuerySaveAllAsksForEachModifiedDocumentAndStopsAtCancel) {
  writeThreeFiles();
  px::testing::ModalScript script;
  script.answerBox("(C:\\SOUNDS\\A.WAV)", IDNO);
  script.answerBox("(C:\\SOUNDS\\C.WAV)", IDCANCEL);
  asRecorder([&] {
    openThree();
    document(FindOpenDocument("C:\\SOUNDS\\A.WAV")).modified = 1;
    document(FindOpenDocument("C:\\SOUNDS\\C.WAV")).modified = 1;
    EXPECT_FALSE(QuerySaveAll());
    EXPECT_EQ(openDocumentCount(), 3);
  });
  // Exactly two boxes carried the save-question text, for A and for C.
  EXPECT_EQ(boxesWithText(kSaveQuestion), 2);
  EXPECT_EQ(script.unscripted(), 0);
}

// A name relative to the working directory opens the file by its full path: opening it again
// by that path finds the same document, and Restore and Save act on that file after the
// working directory has moved to the root, which holds another A.WAV.
TEST_F(FilesTest, ARelativeNameKeepsTheFullPathWhereverTheWorkingDirectoryMoves) {
  WaveContent sounds;
  sounds.data = {100, 110, 120, 130};
  writeWave("C:\\SOUNDS\\A.WAV", sounds);
  WaveContent other;
  other.data = {1, 2, 3, 4, 5, 6, 7, 8};
  writeWave("C:\\A.WAV", other);
  const std::vector<std::uint8_t> otherBytes = fileBytes("C:\\A.WAV");
  const std::vector<std::uint8_t> edited = {0, 64, 192, 255};
  asRecorder([&] {
    // The relative name "a.wav" is resolved against C:\SOUNDS when opened.
    ASSERT_EQ(px::changeDirectory("C:\\SOUNDS"), 0);
    ASSERT_TRUE(OpenDocuments(program().mainWindow, "a.wav", FALSE));
    EXPECT_EQ(pathOf(currentDocumentIndex()), "C:\\SOUNDS\\A.WAV");
    ASSERT_TRUE(OpenDocuments(program().mainWindow, "C:\\SOUNDS\\A.WAV", FALSE));
    EXPECT_EQ(openDocumentCount(), 1);

    // The root holds a different A.WAV with 8 samples, so Restore or Save by a relative name would
    // reach the wrong file.
    ASSERT_EQ(px::changeDirectory("C:\\"), 0);
    editCurrent(edited);
    RestoreDocument();
    const Document& doc = document(currentDocumentIndex());
    // Restore read the 4-sample file under C:\SOUNDS, not the 8-sample one in the root.
    EXPECT_EQ(WaveBufferFrames(doc.buffer), sounds.data.size());
    EXPECT_EQ(doc.modified, 0);

    editCurrent(edited);
    OnFileCommand(program().mainWindow, kSave);
    EXPECT_EQ(document(currentDocumentIndex()).modified, 0);
  });
  const std::vector<std::uint8_t> saved = fileBytes("C:\\SOUNDS\\A.WAV");
  // The edited samples are found in C:\SOUNDS\A.WAV, and the root's A.WAV is byte for byte
  // unchanged.
  EXPECT_NE(std::search(saved.begin(), saved.end(), edited.begin(), edited.end()), saved.end());
  EXPECT_EQ(fileBytes("C:\\A.WAV"), otherBytes);
}

TEST_F(FilesTest, SaveWritesTheEditedSoundAsAWaveFileOthersCanRead) {
  // The check reads the saved file with Python's wave module, so the test does nothing where
  // python3 is missing.
  if (!px::testing::requireTool("python3")) return;
  WaveContent content;
  content.data = {128, 128, 128, 128, 128};
  writeWave("C:\\SOUNDS\\A.WAV", content);
  const std::vector<std::uint8_t> edited = {0, 64, 128, 192, 255};
  asRecorder([&] {
    ASSERT_TRUE(OpenDocuments(program().mainWindow, "C:\\SOUNDS\\A.WAV", FALSE));
    editCurrent(edited);
    OnFileCommand(program().mainWindow, kSave);
    EXPECT_EQ(document(currentDocumentIndex()).modified, 0);
  });
  // Prints channels, sample width in bytes, frame rate, frame count and the frames as hex on one
  // line.
  const std::string command = "python3 -c \"import wave,sys; w=wave.open(sys.argv[1]); "
                              "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(), "
                              "w.readframes(w.getnframes()).hex())\" '" +
                              hostFile("C:\\SOUNDS\\A.WAV") + "'";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  char line[256] = {};
  ASSERT_NE(std::fgets(line, sizeof line, pipe.get()), nullptr);
  // One channel, one byte per sample, 11025 Hz and 5 frames, whose hex 00 40 80 c0 ff is the
  // edited samples 0, 64, 128, 192, 255.
  EXPECT_EQ(std::string(line), "1 1 11025 5 004080c0ff\n");
}

using HostTest = DocumentsTest;

TEST_F(HostTest, TheDialogsAreLightGrey) {
  struct Seen {
    HBRUSH dialog = 0, button = 0, statics = 0;
    COLORREF background = 0;
  };
  // Asks the dialog for its brushes for the dialog, buttons and statics, reads the background
  // colour the handler set on the DC, then closes the dialog with `button`.
  auto look = [](HWND dialog, Seen& seen, int button) {
    const HDC dc = GetDC(dialog);
    seen.dialog = static_cast<HBRUSH>(SendMessage(dialog, WM_CTLCOLOR, dc, MAKELONG(dialog, CTLCOLOR_DLG)));
    seen.button = static_cast<HBRUSH>(SendMessage(dialog, WM_CTLCOLOR, dc, MAKELONG(dialog, CTLCOLOR_BTN)));
    seen.statics = static_cast<HBRUSH>(SendMessage(dialog, WM_CTLCOLOR, dc, MAKELONG(dialog, CTLCOLOR_STATIC)));
    seen.background = GetBkColor(dc);
    ReleaseDC(dialog, dc);
    EXPECT_TRUE(px::user::scripting::dialogClick(button));
  };
  Seen about, switcher;
  px::testing::ModalScript script;
  script.onDialog("ABOUTBOX", [&](HWND dialog) { look(dialog, about, IDOK); });
  script.onDialog("DOCMANAGER", [&](HWND dialog) { look(dialog, switcher, IDCANCEL); });
  HBRUSH grey = 0;
  asRecorder([&] {
    grey = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    newDocuments(1);
    OnAbout(program().mainWindow);
    OnSwitchDocument(program().mainWindow);
    EXPECT_FALSE(program().dialogOpen);
  });
  for (const Seen* seen : {&about, &switcher}) {
    SCOPED_TRACE(seen == &about ? "ABOUTBOX" : "DOCMANAGER");
    EXPECT_EQ(seen->dialog, grey);
    EXPECT_EQ(seen->button, grey);
    EXPECT_EQ(seen->statics, grey);
    // RGB(192, 192, 192) is the colour of the stock light-grey brush.
    EXPECT_EQ(seen->background, RGB(192, 192, 192));
  }
  EXPECT_EQ(script.unscripted(), 0);
}

// The first About box runs while hosted and the second does not. Only the hosted run may send
// anything to the host, and dialogOpen is set only while the dialog is up.
TEST_F(HostTest, EveryDialogIsReportedToTheHostWhileHosted) {
  hostReceived().clear();
  BOOL openDuring = FALSE;
  px::testing::ModalScript script;
  script.onDialog("ABOUTBOX", [&](HWND) {
    openDuring = program().dialogOpen;
    px::user::scripting::dialogClick(IDOK);
  });
  script.onDialog("ABOUTBOX", [&](HWND) { px::user::scripting::dialogClick(IDOK); });
  asRecorder([&] {
    program().hostWindow = makeHost();
    program().hosted = TRUE;
    OnAbout(program().mainWindow);
    pumpMessages();
    EXPECT_FALSE(program().dialogOpen);
    program().hosted = FALSE;
    EXPECT_EQ(RunDialog(program().instance, "ABOUTBOX", program().mainWindow, ABOUTDLGPROC), 1);
    pumpMessages();
  });
  EXPECT_TRUE(openDuring);
  // Two messages reached the host, both from the hosted About box; the unhosted run sent none.
  const std::vector<std::pair<WPARAM, LPARAM>> expected = {{15, 3}, {16, 3}};
  EXPECT_EQ(hostReceived(), expected);
  EXPECT_EQ(script.unscripted(), 0);
}

TEST_F(HostTest, AHostCloseDuringADialogIsCarriedOutWhenTheDialogReturns) {
  WaveContent content;
  content.data = {1, 2, 3, 4};
  writeWave("C:\\SOUNDS\\A.WAV", content);
  writeWave("C:\\SOUNDS\\B.WAV", content);
  px::testing::ModalScript script;
  script.onDialog("DOCMANAGER", [](HWND dialog) {
    // The host's close arrives while the dialog runs: only the request is kept.
    OnIacMessage(program().mainWindow, IAC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(program().mainWindow));
    pickDocument(dialog, "A.WAV");
  });
  asRecorder([&] {
    ASSERT_TRUE(OpenDocuments(program().mainWindow, "C:\\SOUNDS\\A.WAV", FALSE));
    ASSERT_TRUE(OpenDocuments(program().mainWindow, "C:\\SOUNDS\\B.WAV", FALSE));
    const HWND window = program().mainWindow;
    OnSwitchDocument(window);
    // Once the dialog returned, the close was carried out: the window is gone, every document is
    // closed, every wave buffer is freed and the request is cleared.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(openDocumentCount(), 0);
    EXPECT_EQ(WaveBuffersInUse(), 0u);
    EXPECT_FALSE(program().closeRequested);
  });
  EXPECT_EQ(script.unscripted(), 0);
}

}  // namespace
}  // namespace wavedeck::testing
