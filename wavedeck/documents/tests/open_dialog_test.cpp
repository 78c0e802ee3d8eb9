// Open through the common Open dialog with the recorder's hook: several names, the type
// remembered, the result parsed from the buffer, Info and Browse.
#include "wavedeck/documents/tests/documents_fixture.h"

#include "filescan/filescan.h"
#include "platform/commdlg/commdlg.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/modules.h"
#include "platform/testing/filedialog.h"
#include "platform/user/controls/itemtext.h"
#include "platform/user/winuser.h"
#include "wavedeck/app/iac.h"
#include "wavedeck/documents/file_dialogs.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/testsupport/riff_builder.h"
#include "wavedeck/transport/midi.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace wavedeck::testing {
namespace {

using px::testing::FileDialog;

// Adds the test sounds and an Open that goes through the dialog instead of a named file.
class OpenDialogTest : public DocumentsTest {
 protected:
  // A.WAV and B.WAV each hold six 8-bit mono samples, from WaveContent's defaults. BAD.WAV holds
  // plain text, so opening it must fail.
  void writeSounds() {
    WaveContent content;
    content.data = {128, 130, 140, 150, 160, 170};
    writeWave("C:\\SOUNDS\\A.WAV", content);
    writeWave("C:\\SOUNDS\\B.WAV", content);
    std::FILE* f = std::fopen(hostFile("C:\\SOUNDS\\BAD.WAV").c_str(), "wb");
    std::fputs("this is no RIFF file at all", f);
    std::fclose(f);
  }
  static BOOL openFromDialog() {
    // With no name, OpenDocuments shows the Open dialog. Changing directory first makes the dialog
    // list C:\SOUNDS, so the names can be given bare.
    px::changeDirectory("C:\\SOUNDS");
    return OpenDocuments(program().mainWindow, nullptr, FALSE);
  }
};

TEST_F(OpenDialogTest, TwoNamesWithTheSecondCorruptOpenTheFirst) {
  writeSounds();
  // playEnabled starts as TRUE, so only a real read inside the dialog can make the expectation of
  // FALSE pass.
  BOOL busyDuring = FALSE, openDuring = FALSE, okEnabled = FALSE, playEnabled = TRUE;
  px::testing::ModalScript script;
  script.onDialog("WDFILEOPEN", [&](HWND dialog) {
    // These flags are read while the dialog is up. They must be set then and cleared once the Open
    // has returned.
    busyDuring = program().fileDialogBusy;
    openDuring = program().dialogOpen;
    okEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    playEnabled = IsWindowEnabled(GetDlgItem(dialog, 101));
    FileDialog files(dialog);
    EXPECT_TRUE(files.select({"a.wav", "bad.wav"}));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 101)));
    files.ok();
  });
  // The corrupt second name gives exactly one box, and the first name still opens as the only
  // document.
  script.answerBox("This is not a wave file.", IDOK);
  BOOL result = FALSE;
  asRecorder([&] {
    result = openFromDialog();
    EXPECT_EQ(openDocumentCount(), 1);
    EXPECT_EQ(pathOf(currentDocumentIndex()), "C:\\SOUNDS\\A.WAV");
    EXPECT_FALSE(program().fileDialogBusy);
    EXPECT_FALSE(program().dialogOpen);
  });
  EXPECT_TRUE(result);
  EXPECT_TRUE(busyDuring);
  EXPECT_TRUE(openDuring);
  EXPECT_TRUE(okEnabled) << "the pattern in the name field can be taken with Enter at once";
  EXPECT_FALSE(playEnabled);
  EXPECT_EQ(boxesWithText(2002), 1);
  EXPECT_EQ(script.unscripted(), 0);
}

// A MIDI file among several names that the sequencer cannot read is given back at once, as it
// is when it is the only name: the list keeps only what opened, and a readable MIDI document
// that is current has its length read.
TEST_F(OpenDialogTest, AnUnreadableMidiFileAmongSeveralIsGivenBack) {
  writeSounds();
  // SmfFile(500000, 4 * 480, 480) is four quarter notes of 480 ticks at 500000 µs each, which
  // lasts 2 s. That is why a current GOOD.MID has a length of 2000.
  writeBytes(hostFile("C:\\SOUNDS\\GOOD.MID"), SmfFile(500000, 4 * 480, 480));
  std::FILE* f = std::fopen(hostFile("C:\\SOUNDS\\BAD.MID").c_str(), "wb");
  std::fputs("this is no MIDI file at all", f);
  std::fclose(f);
  struct Case {
    std::vector<std::string> names;
    const char* current;
    bool midiCurrent;
  };
  const Case cases[] = {
      {{"a.wav", "bad.mid"}, "C:\\SOUNDS\\A.WAV", false},
      {{"bad.mid", "a.wav"}, "C:\\SOUNDS\\A.WAV", false},
      {{"good.mid", "bad.mid"}, "C:\\SOUNDS\\GOOD.MID", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front() + " " + c.names.back());
    // The log keeps growing across cases, so each case counts from the number of entries already
    // there.
    const int boxes = static_cast<int>(log().ofKind("common.mci").size());
    px::testing::ModalScript script;
    script.onDialog("WDFILEOPEN", [&](HWND dialog) {
      FileDialog files(dialog);
      // All Files lets .wav and .mid names be selected together.
      EXPECT_TRUE(files.chooseType("All Files (*.*)"));
      EXPECT_TRUE(files.select(c.names));
      files.ok();
    });
    script.answerBox("Recorder", IDOK);
    asRecorder([&] {
      EXPECT_TRUE(openFromDialog());
      EXPECT_EQ(openDocumentCount(), 1);
      EXPECT_EQ(pathOf(currentDocumentIndex()), c.current);
      if (c.midiCurrent) {
        EXPECT_EQ(midi().length, 2000u);
      }
      // Closing everything lets the next case start with no documents, as its count of one
      // requires.
      CloseAllDocuments();
    });
    EXPECT_EQ(static_cast<int>(log().ofKind("common.mci").size()), boxes + 1);  // the sequencer's message
    EXPECT_EQ(script.unscripted(), 0);
  }
}

TEST_F(OpenDialogTest, WhileHostedTheHostIsToldAndFindsTheRecorderBusy) {
  writeSounds();
  hostReceived().clear();
  px::testing::ModalScript script;
  script.onDialog("WDFILEOPEN", [&](HWND dialog) {
    // The host asks to connect while the file dialog is up: the recorder answers busy.
    OnIacMessage(program().mainWindow, IAC_CONNECT, MAKELONG(0, program().hostWindow));
    FileDialog(dialog).cancel();
  });
  asRecorder([&] {
    // The host window is made and marked hosted before the Open, so the host is told when the
    // dialog starts and when it ends.
    program().hostWindow = makeHost();
    program().hosted = TRUE;
    EXPECT_FALSE(openFromDialog());
    // The notices to the host are posted, so they are delivered before the received list is
    // compared.
    pumpMessages();
    program().hosted = FALSE;
  });
  // The host must have received exactly these three sub-command pairs, in this order.
  const std::vector<std::pair<WPARAM, LPARAM>> expected = {{15, 3}, {21, 0}, {16, 3}};
  EXPECT_EQ(hostReceived(), expected);
  EXPECT_EQ(script.unscripted(), 0);
}

TEST_F(OpenDialogTest, AResultTooLongForTheBufferActsAsCancel) {
  writeSounds();
  px::testing::ModalScript script;
  script.onDialog("WDFILEOPEN", [&](HWND dialog) {
    FileDialog files(dialog);
    // Two names of 150 characters plus ".wav", with a blank between them, make 309 characters
    // before the directory is added. The test expects this to overflow the result buffer.
    files.type(std::string(150, 'a') + ".wav " + std::string(150, 'b') + ".wav");
    files.ok();
  });
  BOOL result = TRUE;
  DWORD error = 0;
  asRecorder([&] {
    result = openFromDialog();
    // The extended error is read in the task right after the Open returns.
    error = CommDlgExtendedError();
  });
  EXPECT_FALSE(result);
  EXPECT_EQ(error, FNERR_BUFFERTOOSMALL);
  EXPECT_EQ(script.unscripted(), 0);
}

TEST(OpenedPathsTest, TheResultIsReadUpToItsEndAndNoFurther) {
  using documents_detail::OpenedPaths;
  const std::string one = "c:\\sounds\\a.wav";
  // A single name comes back as one path, unchanged.
  EXPECT_EQ(OpenedPaths(one.c_str(), one.size() + 1), std::vector<std::string>{one});
  const std::string several = "c:\\sounds a.wav  b.wav";
  // For several names, the first word is the directory. Each later word is added after a backslash
  // and upper-cased, and the doubled blank gives no empty name.
  EXPECT_EQ(OpenedPaths(several.c_str(), several.size() + 1),
            (std::vector<std::string>{"c:\\sounds\\A.WAV", "c:\\sounds\\B.WAV"}));
  const std::string root = "c:\\ a.wav b.mid";
  // The root "c:\\" already ends in a backslash, so none is added: the paths are "c:\\A.WAV" and
  // "c:\\B.MID".
  EXPECT_EQ(OpenedPaths(root.c_str(), root.size() + 1), (std::vector<std::string>{"c:\\A.WAV", "c:\\B.MID"}));
  // A buffer without its NUL is read to its end only (the sanitizer sees any byte beyond).
  const std::string unterminated = "c:\\s a.wav b.wav";
  std::vector<char> exact(unterminated.begin(), unterminated.end());
  // Here the length excludes any NUL, so only the 16 given bytes may be read.
  EXPECT_EQ(OpenedPaths(exact.data(), exact.size()), (std::vector<std::string>{"c:\\s\\A.WAV", "c:\\s\\B.WAV"}));
  // A buffer holding only the NUL yields no paths.
  EXPECT_TRUE(OpenedPaths("", 1).empty());
}

TEST(BlankSeparatedWordsTest, LeadingTrailingAndRepeatedBlanksMakeNoWords) {
  using documents_detail::BlankSeparatedWords;
  EXPECT_EQ(BlankSeparatedWords("  a.wav   b.mid "), (std::vector<std::string>{"a.wav", "b.mid"}));
  EXPECT_EQ(BlankSeparatedWords("one"), std::vector<std::string>{"one"});
  EXPECT_TRUE(BlankSeparatedWords("   ").empty());
  EXPECT_TRUE(BlankSeparatedWords("").empty());
}

// The type the combo shows.
std::string chosenType(HWND dialog) {
  const HWND types = GetDlgItem(dialog, 1136);
  // The text of the combo's current selection, as read through CB_GETCURSEL.
  return px::user::comboBoxItemText(types, static_cast<int>(SendMessage(types, CB_GETCURSEL, 0, 0)));
}

TEST_F(OpenDialogTest, TheTypeIsRememberedButAllFilesRestartsOnWaveFiles) {
  writeSounds();
  std::vector<std::string> typesOffered, embeddingTypes;
  std::string afterAllFiles, embeddingType;
  px::testing::ModalScript script;
  // OK with All Files (3).
  script.onDialog("WDFILEOPEN", [&](HWND dialog) {
    FileDialog files(dialog);
    typesOffered = files.types();
    EXPECT_TRUE(files.chooseType("All Files (*.*)"));
    files.type("a.wav");
    files.ok();
  });
  // The next Open starts on Wave Files; OK with the MIDI type (2).
  script.onDialog("WDFILEOPEN", [&](HWND dialog) {
    // The first Open ended on All Files, but the next one starts on Wave Files again.
    afterAllFiles = chosenType(dialog);
    FileDialog files(dialog);
    EXPECT_TRUE(files.chooseType("MIDI Sequencer (*.mid;*.rmi)"));
    files.type("b.wav");
    files.ok();
  });
  // The Open for embedding offers its own two types and takes index 2 as it is.
  script.onDialog("WDFILEOPEN", [&](HWND dialog) {
    embeddingTypes = FileDialog(dialog).types();
    embeddingType = chosenType(dialog);
    FileDialog(dialog).cancel();
  });
  asRecorder([&] {
    EXPECT_TRUE(openFromDialog());
    EXPECT_TRUE(openFromDialog());
    // TRUE opens the embedding variant of the dialog, which the script cancels, so no third
    // document is made.
    EXPECT_FALSE(OpenDocuments(program().mainWindow, nullptr, TRUE));
    EXPECT_EQ(openDocumentCount(), 2);
  });
  EXPECT_EQ(typesOffered,
            (std::vector<std::string>{"Wave Files (*.wav)", "MIDI Sequencer (*.mid;*.rmi)", "All Files (*.*)"}));
  EXPECT_EQ(afterAllFiles, "Wave Files (*.wav)");
  EXPECT_EQ(embeddingTypes, (std::vector<std::string>{"Wave Files (*.wav)", "All Files (*.*)"}));
  // The remembered MIDI choice is index 2, which is All Files in the two-entry list of the
  // embedding Open.
  EXPECT_EQ(embeddingType, "All Files (*.*)");
  EXPECT_EQ(script.unscripted(), 0);
}

TEST_F(OpenDialogTest, AMidiFileInADottedDirectoryOpensAsMidi) {
  // hostPath maps the DOS drive C to a host folder, so the directory "x.dir" really exists for the
  // recorder.
  std::filesystem::create_directories(hostPath("C/X.DIR"));
  writeBytes(hostPath("C/X.DIR/SONG.MID"), SmfFile(500000, 4 * 480, 480));
  asRecorder([&] {
    ASSERT_TRUE(OpenDocuments(program().mainWindow, "c:\\x.dir\\song.mid", FALSE));
    // The document kind follows the file's own extension ".mid", not the dot in the directory
    // name.
    EXPECT_EQ(document(currentDocumentIndex()).kind, DOC_MIDI);
  });
}

TEST_F(OpenDialogTest, InfoDescribesTheTypedFileNotTheCurrentDocument) {
  writeSounds();
  WaveContent stereo;
  stereo.channels = 2;
  stereo.rate = 22050;
  stereo.bits = 16;
  stereo.data.assign(400, 0);
  writeWave("C:\\SOUNDS\\S.WAV", stereo);
  writeBytes(hostFile("C:\\SOUNDS\\T.MID"), SmfFile(500000, 4 * 480, 480));
  std::string name, rate, channels, midiName, midiLength, midiTempo;
  px::testing::ModalScript script;
  script.onDialog("WDFILEOPEN", [&](HWND dialog) {
    FileDialog files(dialog);
    // Two names are typed, and pressing 102 shows a wave information dialog for s.wav, then a MIDI
    // one for t.mid. Cancel then makes the Open return FALSE.
    files.type("s.wav t.mid");
    files.press(102);
    files.cancel();
  });
  script.onDialog("FILEWAVEINFO", [&](HWND dialog) {
    name = controlText(dialog, 105);
    rate = controlText(dialog, 101);
    channels = controlText(dialog, 103);
    px::user::scripting::dialogClick(IDOK);
  });
  script.onDialog("FILEMIDIINFO", [&](HWND dialog) {
    midiName = controlText(dialog, 105);
    midiLength = controlText(dialog, 104);
    midiTempo = controlText(dialog, 108);
    px::user::scripting::dialogClick(IDOK);
  });
  asRecorder([&] {
    ASSERT_TRUE(OpenDocuments(program().mainWindow, "C:\\SOUNDS\\A.WAV", FALSE));
    EXPECT_FALSE(openFromDialog());
    // Only A.WAV's buffer is still in use, so reading s.wav for its information left no buffer
    // behind.
    EXPECT_EQ(WaveBuffersInUse(), 1u);
  });
  EXPECT_EQ(name, "c:\\sounds\\s.wav");
  EXPECT_EQ(rate, "22.050 kHz\t");
  EXPECT_EQ(channels, "Stereo\t");
  EXPECT_EQ(midiName, "c:\\sounds\\t.mid");
  EXPECT_EQ(midiLength, "00:02.000");
  // 500000 µs per quarter note is 60000000 / 500000 = 120 quarter notes a minute.
  EXPECT_EQ(midiTempo, "120");
  EXPECT_EQ(script.unscripted(), 0);
}

TEST_F(OpenDialogTest, BrowseWithoutTheLibraryDoesNothing) {
  writeSounds();
  // With FILESCAN.DLL gone, pressing 103 must leave the name field as it was.
  std::filesystem::remove(hostPath("C/PX4100/FILESCAN.DLL"));
  std::string nameAfter;
  px::testing::ModalScript script;
  script.onDialog("WDFILEOPEN", [&](HWND dialog) {
    FileDialog files(dialog);
    files.type("*.wav");
    files.press(103);
    nameAfter = files.name();
    files.cancel();
  });
  asRecorder([&] { EXPECT_FALSE(openFromDialog()); });
  EXPECT_EQ(nameAfter, "*.wav");
  EXPECT_EQ(script.unscripted(), 0);
}

TEST_F(OpenDialogTest, BrowsePutsTheChosenFileIntoTheNameField) {
  writeSounds();
  // Registering the module and installing its files lets the recorder load the browse library.
  filescan::registerModule();
  px::installModuleFiles();
  std::string listed, nameAfter;
  px::testing::ModalScript script;
  script.onDialog("WDFILEOPEN", [&](HWND dialog) {
    FileDialog files(dialog);
    files.type("*.wav;*.mid");
    files.press(103);
    nameAfter = files.name();
    files.ok();
  });
  // The browse dialog is matched by its resource id. Its control 125 holds the pattern it was
  // given, and "b" is typed over that pattern.
  script.onDialog("#102", [&](HWND dialog) {
    listed = controlText(dialog, 125);
    SetDlgItemText(dialog, 125, "b");
    px::user::scripting::dialogClick(IDOK);
  });
  asRecorder([&] {
    EXPECT_TRUE(openFromDialog());
    EXPECT_EQ(pathOf(currentDocumentIndex()), "C:\\SOUNDS\\B.WAV");
  });
  // Only the first pattern of "*.wav;*.mid" reaches the browse dialog.
  EXPECT_EQ(listed, "*.wav");
  // The chosen "b" comes back into the name field as a full lower-case path with ".wav", and OK
  // then opens B.WAV.
  EXPECT_EQ(nameAfter, "c:\\sounds\\b.wav");
  EXPECT_EQ(script.unscripted(), 0);
}

}  // namespace
}  // namespace wavedeck::testing
