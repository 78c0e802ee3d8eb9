// Save As through the common Save As dialog with the recorder's hook: the extension added to
// the file name, the hook's own overwrite question, an open document's file refused, and the
// save options.
#include "wavedeck/documents/tests/documents_fixture.h"

#include "platform/kernel/dospath.h"
#include "platform/kernel/files.h"
#include "platform/testing/filedialog.h"
#include "platform/user/winuser.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace wavedeck::testing {
namespace {

using px::testing::FileDialog;

// OpenFile with OF_EXIST only checks for the file and closes it again; HFILE_ERROR means it could
// not be found.
bool fileExists(const char* path) {
  OFSTRUCT info;
  return OpenFile(path, &info, OF_EXIST) != HFILE_ERROR;
}

class SaveAsTest : public DocumentsTest {
 protected:
  // The working directory is set to C:\SOUNDS first, so a plain name typed in the dialog resolves
  // there, as the hook's questions and the W.WAV case rely on.
  static BOOL saveCurrentAs() {
    px::changeDirectory("C:\\SOUNDS");
    return SaveDocumentAs(program().mainWindow, currentDocumentIndex());
  }
};

TEST_F(SaveAsTest, ANameWithoutExtensionInADottedDirectoryGetsDotWav) {
  std::filesystem::create_directories(hostPath("C/MY.DIR"));
  BOOL okAtStart = FALSE;
  px::testing::ModalScript script;
  // IDOK's state is read before anything is typed, so okAtStart reflects the dialog as it first
  // appears.
  script.onDialog("WDFILESAVE", [&](HWND dialog) {
    okAtStart = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    FileDialog files(dialog);
    files.type("c:\\my.dir\\song");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 101)));
    files.ok();
  });
  asRecorder([&] {
    newDocuments(1);
    const int index = currentDocumentIndex();
    // Marked modified here so that the later check of modified == 0 shows the save cleared it.
    document(index).modified = 1;
    ASSERT_TRUE(saveCurrentAs());
    EXPECT_TRUE(fileExists("C:\\MY.DIR\\SONG.WAV"));
    // No extensionless file may exist: the typed "song" only gains ".WAV", even though its
    // directory name already holds a dot.
    EXPECT_FALSE(fileExists("C:\\MY.DIR\\SONG"));
    const Document& doc = document(index);
    EXPECT_EQ(FindOpenDocument("C:\\MY.DIR\\SONG.WAV"), index);
    EXPECT_EQ(doc.isNew, 0);
    EXPECT_EQ(doc.modified, 0);
    EXPECT_FALSE(program().fileDialogBusy);
  });
  EXPECT_TRUE(okAtStart) << "the pattern in the name field can be taken with Enter at once";
  EXPECT_EQ(script.unscripted(), 0);
}

TEST_F(SaveAsTest, TheHookAsksOnlyAboutFilesInTheWorkingDirectoryOrTypedWithADirectory) {
  WaveContent content;
  content.data = {1, 2, 3, 4};
  writeWave("C:\\SOUNDS\\A.WAV", content);
  writeWave("C:\\SOUNDS\\OPEN.WAV", content);
  writeWave("C:\\WINDOWS\\W.WAV", content);
  const auto windowsFile = fileBytes("C:\\WINDOWS\\W.WAV");
  px::testing::ModalScript script;
  // A plain name found only in the Windows directory is written in the working directory.
  script.onDialog("WDFILESAVE", [](HWND dialog) {
    FileDialog files(dialog);
    files.type("w.wav");
    files.ok();
  });
  // A name completed to one in the working directory: No keeps the dialog, Yes overwrites.
  script.answerBox("already exists!", IDNO);
  script.answerBox("already exists!", IDYES);
  int noAnswered = 0;
  script.onDialog("WDFILESAVE", [&](HWND dialog) {
    FileDialog files(dialog);
    // "a" is completed to A.WAV, which already exists in the working directory, so the overwrite
    // question comes up.
    files.type("a");
    files.ok();
    // Checked between the two OKs: after No the dialog must still exist.
    noAnswered = IsWindow(dialog) ? 1 : 0;
    files.ok();
  });
  // A file open as a document is refused.
  script.answerBox("is already open.", IDOK);
  bool stayed = false;
  script.onDialog("WDFILESAVE", [&](HWND dialog) {
    FileDialog files(dialog);
    // OPEN.WAV is opened as a document at the start of asRecorder, so this name is refused and the
    // dialog stays until it is cancelled.
    files.type("c:\\sounds\\open.wav");
    files.ok();
    stayed = IsWindow(dialog) != FALSE;
    files.cancel();
  });
  asRecorder([&] {
    ASSERT_TRUE(OpenDocuments(program().mainWindow, "C:\\SOUNDS\\OPEN.WAV", FALSE));
    newDocuments(1);
    EXPECT_TRUE(saveCurrentAs());
    EXPECT_EQ(FindOpenDocument("C:\\SOUNDS\\W.WAV"), currentDocumentIndex());
    newDocuments(1);
    EXPECT_TRUE(saveCurrentAs());
    EXPECT_EQ(FindOpenDocument("C:\\SOUNDS\\A.WAV"), currentDocumentIndex());
    newDocuments(1);
    // The third save ends with Cancel, so it reports failure.
    EXPECT_FALSE(saveCurrentAs());
  });
  EXPECT_EQ(noAnswered, 1);
  EXPECT_TRUE(stayed);
  // The counts match the two overwrite answers and the one refusal scripted above.
  EXPECT_EQ(boxesWithText(2022), 2);
  EXPECT_EQ(boxesWithText(2063), 1);
  EXPECT_EQ(fileBytes("C:\\WINDOWS\\W.WAV"), windowsFile);
  EXPECT_EQ(script.unscripted(), 0);
}

TEST_F(SaveAsTest, TheAdpcmOptionWritesAdpcmWhileTheDocumentStaysPcm) {
  // The test does nothing when sox is not available.
  if (!px::testing::requireTool("sox")) return;
  WaveContent content;
  content.bits = 16;
  for (int i = 0; i < 1000; ++i) {
    // A sawtooth repeating every 50 samples, from -15000 up to 14400 (49 * 600 - 15000), which
    // fits in int16; it is stored low byte first.
    const auto sample = static_cast<std::int16_t>((i % 50) * 600 - 15000);
    content.data.push_back(static_cast<std::uint8_t>(sample & 0xFF));
    content.data.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
  }
  writeWave("C:\\SOUNDS\\A.WAV", content);
  px::testing::ModalScript script;
  script.onDialog("SAVEAS_OPTIONS", [](HWND) {
    px::user::scripting::dialogClick(102);
    px::user::scripting::dialogClick(IDOK);
  });
  script.onDialog("WDFILESAVE", [](HWND dialog) {
    FileDialog files(dialog);
    files.type("packed");
    // Pressing 101 brings up the SAVEAS_OPTIONS handler above, which clicks 102 and then OK before
    // the name is accepted.
    files.press(101);
    files.ok();
  });
  asRecorder([&] {
    ASSERT_TRUE(OpenDocuments(program().mainWindow, "C:\\SOUNDS\\A.WAV", FALSE));
    ASSERT_TRUE(saveCurrentAs());
    // The saved file is ADPCM, but the open document's buffer must still be 16-bit PCM with all
    // 1000 frames.
    const PCMWAVEFORMAT format = WaveBufferFormat(currentDocument()->buffer);
    EXPECT_EQ(format.wf.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(WaveBufferFrames(currentDocument()->buffer), 1000);
  });
  const std::vector<std::uint8_t> saved = fileBytes("C:\\SOUNDS\\PACKED.WAV");
  ASSERT_GT(saved.size(), 22u);
  // In a canonical WAV header, bytes 20 and 21 hold the fmt chunk's format tag, little-endian.
  EXPECT_EQ(saved[20] | (saved[21] << 8), 2);  // WAVE_FORMAT_ADPCM
  const std::string command = "sox -D '" + hostFile("C:\\SOUNDS\\PACKED.WAV") + "' -t raw -e signed -b 16 - | wc -c";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  char line[64] = {};
  ASSERT_NE(std::fgets(line, sizeof line, pipe.get()), nullptr);
  // sox decodes the ADPCM back to raw signed 16-bit and wc counts the bytes; 2000 is 1000 samples
  // of 2 bytes each.
  EXPECT_EQ(std::stoi(line), 2000);
  EXPECT_EQ(script.unscripted(), 0);
}

TEST_F(SaveAsTest, TheOptionsDialogKeepsTheCompressionChoice) {
  bool pcmChecked = false, adpcmCheckedLater = false;
  px::testing::ModalScript script;
  script.onDialog("SAVEAS_OPTIONS", [&](HWND dialog) {
    // The first opening must show 101 checked; 102 is then chosen and kept with OK.
    pcmChecked = IsDlgButtonChecked(dialog, 101) != 0;
    px::user::scripting::dialogClick(102);
    px::user::scripting::dialogClick(IDOK);
  });
  script.onDialog("SAVEAS_OPTIONS", [&](HWND dialog) {
    // The second opening must still show 102, the choice made the first time; Cancel leaves it as
    // it is.
    adpcmCheckedLater = IsDlgButtonChecked(dialog, 102) != 0;
    px::user::scripting::dialogClick(IDCANCEL);
  });
  script.onDialog("WDFILESAVE", [](HWND dialog) {
    FileDialog files(dialog);
    files.type("x.wav");
    files.press(101);
    files.press(101);
    // The save itself is cancelled, so saveCurrentAs returns FALSE.
    files.cancel();
  });
  asRecorder([&] {
    newDocuments(1);
    EXPECT_FALSE(saveCurrentAs());
  });
  EXPECT_TRUE(pcmChecked);
  EXPECT_TRUE(adpcmCheckedLater);
  EXPECT_EQ(script.unscripted(), 0);
}

}  // namespace
}  // namespace wavedeck::testing
