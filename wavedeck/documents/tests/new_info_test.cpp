// File New with the "Create Wave File" dialog, and the file information dialog of the current
// document.
#include "wavedeck/documents/tests/documents_fixture.h"

#include "platform/user/winuser.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/timeformat/time_format.h"

#include <string>

namespace wavedeck::testing {
namespace {

using px::user::scripting::dialogClick;
using px::user::scripting::dialogSet;

// Any nonzero button state counts as checked, so this returns true for a checked button and false
// for an unchecked one.
bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) != 0; }

using NewFileTest = DocumentsTest;

// The two NEW handlers are used in the order the dialogs appear. The first handler picks a format
// and accepts it. The second only reads which buttons the next dialog preselects, then cancels.
TEST_F(NewFileTest, TheChosenFormatMakesAnEmptyDocumentAndIsOfferedNextTime) {
  std::string rateShown;
  bool rate11Checked = false, rateUserChecked = true, monoChecked = false, eightChecked = false;
  bool stereoOffered = false, sixteenOffered = false, rate22Offered = false;
  px::testing::ModalScript script;
  script.onDialog("NEW", [&](HWND dialog) {
    // The first New offers 8-bit mono 11.025 kHz; setting the rate text does not pick the user rate.
    rateShown = controlText(dialog, 107);
    rate11Checked = checked(dialog, 101);
    rateUserChecked = checked(dialog, 104);
    monoChecked = checked(dialog, 105);
    eightChecked = checked(dialog, 108);
    // Buttons 102, 106 and 109 are the ones the second handler reads back as the 22.05 kHz, stereo
    // and 16-bit choices, so these clicks are what the next New must offer.
    dialogClick(102);
    dialogClick(106);
    dialogClick(109);
    dialogClick(IDOK);
  });
  script.onDialog("NEW", [&](HWND dialog) {
    rate22Offered = checked(dialog, 102);
    stereoOffered = checked(dialog, 106);
    sixteenOffered = checked(dialog, 109);
    dialogClick(IDCANCEL);
  });
  asRecorder([&] {
    ASSERT_TRUE(FileNew(program().mainWindow));
    const Document* doc = currentDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->isNew);
    EXPECT_EQ(doc->selStart, -1);
    // The derived fields follow from the choice: 2 channels of 16 bits make a block of 4 bytes,
    // and 22050 frames a second × 4 gives 88200 bytes per second.
    const PCMWAVEFORMAT format = WaveBufferFormat(doc->buffer);
    EXPECT_EQ(format.wf.wFormatTag, 1);
    EXPECT_EQ(format.wf.nChannels, 2);
    EXPECT_EQ(format.wf.nSamplesPerSec, 22050u);
    EXPECT_EQ(format.wf.nAvgBytesPerSec, 88200u);
    EXPECT_EQ(format.wf.nBlockAlign, 4);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(WaveBufferFrames(doc->buffer), 0);
    // NewFileFormat holds the remembered choice, so it already shows the 22.05 kHz stereo 16-bit
    // rate after the first New.
    EXPECT_EQ(NewFileFormat().wf.nAvgBytesPerSec, 88200u);
    EXPECT_EQ(mainCaption(), "PX-4100 Recorder - Untitled - 1");
    EXPECT_FALSE(program().dialogOpen);

    // Cancel makes nothing and keeps the remembered format.
    EXPECT_FALSE(FileNew(program().mainWindow));
    EXPECT_EQ(openDocumentCount(), 1);
    // After the Cancel the remembered rate is still the 22050 picked before, not the dialog's
    // first default of 11025.
    EXPECT_EQ(NewFileFormat().wf.nSamplesPerSec, 22050u);
  });
  EXPECT_EQ(rateShown, "11.025");
  EXPECT_TRUE(rate11Checked);
  EXPECT_FALSE(rateUserChecked);
  EXPECT_TRUE(monoChecked);
  EXPECT_TRUE(eightChecked);
  EXPECT_TRUE(rate22Offered);
  EXPECT_TRUE(stereoOffered);
  EXPECT_TRUE(sixteenOffered);
  // Zero unscripted means every dialog and box that appeared was one the script expected.
  EXPECT_EQ(script.unscripted(), 0);
}

// Each case runs a whole recorder. A rejected rate must show its box and leave the dialog open
// with the focus on the rate field.
TEST_F(NewFileTest, AUserRateIsCheckedBeforeTheDialogEnds) {
  struct Case {
    const char* text;
    int box;        // 2025, 2026 or 0 (accepted)
    DWORD rate;     // when accepted
  };
  // The accepted edges are "5.125" and "48" (5125 and 48000 Hz), while "5.124" and "48.001" fall
  // just outside and give the range box 2026. Empty text, letters and an overlong digit string
  // give box 2025.
  const Case cases[] = {{"5.124", 2026, 0}, {"48.001", 2026, 0}, {"192", 2026, 0}, {"", 2025, 0},
                        {"abc", 2025, 0},   {"99999999999", 2025, 0}, {"22.05", 0, 22050}, {"48", 0, 48000},
                        {"5.125", 0, 5125}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool focusOnRate = false, stillOpen = false, userPicked = false;
    px::testing::ModalScript script;
    if (c.box == 2026) script.answerBox("out of range", IDOK);
    if (c.box == 2025) script.answerBox("is illegal", IDOK);
    script.onDialog("NEW", [&](HWND dialog) {
      dialogSet(107, c.text);
      userPicked = checked(dialog, 104);
      dialogClick(IDOK);
      // An accepted rate has ended the dialog with OK, so its window is not examined.
      if (c.box == 0) return;
      stillOpen = IsWindow(dialog) != FALSE;
      focusOnRate = GetFocus() == GetDlgItem(dialog, 107);
      dialogClick(IDCANCEL);
    });
    DWORD made = 0;
    // The fixture counts boxes shown so far, so the count is taken before the run and only the
    // difference is checked.
    const int boxesBefore = boxesWithText(c.box);
    asRecorder([&] {
      // `made` stays 0 when FileNew fails, which is the rate the rejected cases expect.
      if (FileNew(program().mainWindow)) made = WaveBufferFormat(currentDocument()->buffer).wf.nSamplesPerSec;
    });
    EXPECT_TRUE(userPicked);
    EXPECT_EQ(made, c.rate);
    if (c.box != 0) {
      EXPECT_EQ(boxesWithText(c.box) - boxesBefore, 1);
      EXPECT_TRUE(stillOpen);
      EXPECT_TRUE(focusOnRate);
    }
    EXPECT_EQ(script.unscripted(), 0);
  }
}

using FileInformationTest = DocumentsTest;

TEST_F(FileInformationTest, AWaveDocumentShowsItsNameFormatAndLength) {
  WaveContent content;
  content.channels = 2;
  content.rate = 22050;
  content.bits = 16;
  // 22050 frames of 4 bytes plus 100 more make 22150 frames: one second and 100 frames at 22050
  // Hz, which is the length expected below.
  content.data.assign(22050 * 4 + 4 * 100, 0);
  writeWave("C:\\SOUNDS\\LONG.WAV", content);
  struct Shown {
    std::string name, rate, bits, channels, length;
    bool nameGroupEnabled = false;
  };
  // The fields of Shown are filled in order: name from 105, rate 101, bits 102, channels 103,
  // length 104, and whether control 109 is enabled.
  auto read = [](HWND dialog, Shown& shown) {
    shown = {controlText(dialog, 105), controlText(dialog, 101), controlText(dialog, 102), controlText(dialog, 103),
             controlText(dialog, 104), IsWindowEnabled(GetDlgItem(dialog, 109)) != FALSE};
    dialogClick(IDOK);
  };
  Shown opened, created;
  px::testing::ModalScript script;
  script.onDialog("FILEWAVEINFO", [&](HWND dialog) { read(dialog, opened); });
  script.onDialog("FILEWAVEINFO", [&](HWND dialog) { read(dialog, created); });
  std::string expectedLength, expectedEmpty;
  asRecorder([&] {
    ASSERT_TRUE(OpenDocuments(program().mainWindow, "C:\\SOUNDS\\LONG.WAV", FALSE));
    // The expected length comes from the same formatter the dialog uses, so the test does not fix
    // the text of a time.
    expectedLength = FormatSamplePosition(22150, 22050);
    OnFileCommand(program().mainWindow, CMD_FILE_INFORMATION);
    newDocuments(1);
    expectedEmpty = FormatSamplePosition(0, 11025);
    OnFileCommand(program().mainWindow, CMD_FILE_INFORMATION);
  });
  // The name is shown in lower case even though the file was opened by an upper-case path.
  EXPECT_EQ(opened.name, "c:\\sounds\\long.wav");
  // Each value text shown in the dialog ends in a tab.
  EXPECT_EQ(opened.rate, "22.050 kHz\t");
  EXPECT_EQ(opened.bits, "16-bit\t");
  EXPECT_EQ(opened.channels, "Stereo\t");
  EXPECT_EQ(opened.length, expectedLength);
  EXPECT_TRUE(opened.nameGroupEnabled);
  // A new document has no file: the name group is off and empty.
  EXPECT_EQ(created.name, "");
  EXPECT_FALSE(created.nameGroupEnabled);
  EXPECT_EQ(created.rate, "11.025 kHz\t");
  EXPECT_EQ(created.bits, "8-bit\t");
  EXPECT_EQ(created.channels, "Mono\t");
  EXPECT_EQ(created.length, expectedEmpty);
  EXPECT_EQ(script.unscripted(), 0);
}

}  // namespace
}  // namespace wavedeck::testing
