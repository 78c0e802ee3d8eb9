// Positions in the three time formats, and the Preferences dialog that chooses the format,
// the SMPTE frame rate and the behaviour flags.
#include "wavedeck/timeformat/time_format.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/profile.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/program.h"
#include "wavedeck/testsupport/recorder_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace wavedeck::testing {
namespace {

// Starts the recorder before each test. settings(), setSettings() and the formatting calls run
// inside the recorder's task through inRecorder, because they read and change program()'s state
// there.
class TimeFormatTest : public RecorderEditTest {
 protected:
  void SetUp() override {
    RecorderEditTest::SetUp();
    startRecorder();
  }

  // Whether the dialog's ZV_Radio and ZV_Check controls keep a check mark: the tests of the
  // dialog read its choices through them, so they fail when the marks are lost.
  bool checkMarksKept() {
    bool kept = false;
    px::testing::ModalScript script;
    script.onDialog(kTimeFormatDialogName, [&](HWND dialog) {
      CheckRadioButton(dialog, IDC_TIME_MSM, IDC_TIME_SAMPLES, IDC_TIME_SAMPLES);
      CheckDlgButton(dialog, IDC_PLAY_LIST, 1);
      kept = IsDlgButtonChecked(dialog, IDC_TIME_SAMPLES) && IsDlgButtonChecked(dialog, IDC_PLAY_LIST);
      EndDialog(dialog, 0);
    });
    command(CMD_PREFERENCES);
    return kept;
  }

  // Returns a copy taken inside the task, so later changes in the recorder do not show in it.
  RecorderSettings settings() {
    RecorderSettings s;
    inRecorder([&] { s = program().settings; });
    return s;
  }
  void setSettings(const RecorderSettings& s) {
    inRecorder([&] { program().settings = s; });
  }

  // Runs Preferences with `onIdle` acting on the open dialog.
  void runPreferences(std::function<void(HWND)> onIdle) {
    // The script lives through the whole modal run and acts when the dialog named
    // kTimeFormatDialogName opens.
    px::testing::ModalScript script;
    script.onDialog(kTimeFormatDialogName, std::move(onIdle));
    command(CMD_PREFERENCES);
  }
};

// Sends the click as WM_COMMAND with BN_CLICKED, so it goes through the dialog's own OK handling
// and checks rather than closing the dialog directly.
void pressOk(HWND dialog) { SendMessage(dialog, WM_COMMAND, IDOK, MAKELPARAM(GetDlgItem(dialog, IDOK), BN_CLICKED)); }

TEST_F(TimeFormatTest, PositionsReadInEachFormat) {
  struct Case {
    std::int16_t format;
    std::int16_t frameRate;
    LONG position;
    DWORD rate;
    const char* text;
  };
  // 3*60*44100+22050 samples at 44100 Hz are 180.5 s, shown as 03:00.500; at 25 frames the half
  // second is 12.5 frames, cut to 12. One sample at 3 Hz is 333.3 ms, cut to 333. 2000000000
  // samples at 1000 Hz are 2000000 s, which is 33333 minutes and 20 seconds, and minutes keep
  // growing past 99.
  const Case cases[] = {
      {TIME_FORMAT_MSM, 30, 44100, 44100, "00:01.000"},
      {TIME_FORMAT_MSM, 30, 3 * 60 * 44100 + 22050, 44100, "03:00.500"},
      {TIME_FORMAT_SMPTE, 25, 3 * 60 * 44100 + 22050, 44100, "03:00:12"},
      {TIME_FORMAT_MSM, 30, 100 * 60 * 22050, 22050, "100:00.000"},
      {TIME_FORMAT_SAMPLES, 30, 123456789, 22050, "123456789"},
      {TIME_FORMAT_MSM, 30, 1, 3, "00:00.333"},
      // No rate: zero time, and the samples format still shows the number.
      {TIME_FORMAT_MSM, 30, 5000, 0, "00:00.000"},
      {TIME_FORMAT_SMPTE, 30, 5000, 0, "00:00:00"},
      {TIME_FORMAT_SAMPLES, 30, 5000, 0, "5000"},
      // A stored format the recorder does not know reads as minutes and seconds.
      {299, 30, 11025, 11025, "00:01.000"},
      // Minutes beyond 16 bits are not folded.
      {TIME_FORMAT_MSM, 30, 2000000000, 1000, "33333:20.000"},
  };
  for (const Case& c : cases) {
    std::string text;
    inRecorder([&] {
      // The format and frame rate are read from program().settings, so they are set in the task
      // just before the call.
      program().settings.timeFormat = c.format;
      program().settings.smpteFrame = c.frameRate;
      text = FormatSamplePosition(c.position, c.rate);
    });
    EXPECT_EQ(text, c.text) << c.format << " " << c.position << " at " << c.rate;
  }
}

TEST_F(TimeFormatTest, DigitCountsSizeSampleFields) {
  // Counts the digits of the magnitude: 0 has none, -12 counts 2 without its sign, and 2147483647,
  // the largest LONG, has 10.
  const std::pair<LONG, int> cases[] = {{9, 1}, {10, 2}, {44100, 5}, {0, 0}, {2147483647, 10}, {-12, 2}};
  for (const auto& [value, digits] : cases) EXPECT_EQ(CountDigits(value), digits) << value;
}

TEST_F(TimeFormatTest, SampleFieldsAreAsWideAsTheLengthsDigits) {
  inRecorder([&] {
    const HDC dc = GetDC(program().mainWindow);
    program().settings.timeFormat = TIME_FORMAT_SAMPLES;
    // In the samples format the width is the extent of as many zeros as the value has digits, plus
    // 4 pixels: five zeros for 44100, nine for 123456789. The minutes format uses the fixed
    // 00:00.000 template whatever the value.
    const int five = ReadoutFieldWidth(dc, 44100);
    const int nine = ReadoutFieldWidth(dc, 123456789);
    EXPECT_EQ(LOWORD(GetTextExtent(dc, "00000", 5)) + 4, five);
    EXPECT_EQ(LOWORD(GetTextExtent(dc, "000000000", 9)) + 4, nine);
    program().settings.timeFormat = TIME_FORMAT_MSM;
    EXPECT_EQ(LOWORD(GetTextExtent(dc, "00:00.000", 9)) + 4, ReadoutFieldWidth(dc, 5));
    ReleaseDC(program().mainWindow, dc);
  });
}

TEST_F(TimeFormatTest, UserFrameRateMustBeANumberOfAtLeastOne) {
  ASSERT_TRUE(checkMarksKept()) << "ZV_Radio and ZV_Check must keep their check marks";
  for (const char* bad : {"0", "", "x"}) {
    SCOPED_TRACE(bad);
    // Counting boxes before the run lets the test require exactly one new box per bad text,
    // whatever earlier iterations showed.
    const int before = boxesWithText(IDS_INVALID_FRAME_RATE);
    px::testing::ModalScript script;
    // Answers the box with OK so the modal loop returns to the dialog, which is still open.
    script.answerBox("Invalid frame rate.", IDOK);
    bool stayedOpen = false;
    bool focusOnEdit = false;
    runPreferences([&](HWND dialog) {
      CheckRadioButton(dialog, IDC_TIME_MSM, IDC_TIME_SAMPLES, IDC_TIME_SMPTE);
      // Checks the 24 radio first, so the expectations below show that typing moved the check to
      // the user radio.
      CheckRadioButton(dialog, IDC_SMPTE_24, IDC_SMPTE_USER, IDC_SMPTE_24);
      // Typing in the edit chooses the user-defined rate.
      SetDlgItemText(dialog, IDC_USER_FRAME_RATE, bad);
      EXPECT_TRUE(IsDlgButtonChecked(dialog, IDC_SMPTE_USER));
      EXPECT_FALSE(IsDlgButtonChecked(dialog, IDC_SMPTE_24));
      // The first OK, with 0, an empty text or a non-number, must keep the dialog open and put
      // focus on the edit. The second OK, with 12, closes it and stores SMPTE, the user type and
      // 12 frames.
      pressOk(dialog);
      stayedOpen = IsWindow(dialog);
      focusOnEdit = GetFocus() == GetDlgItem(dialog, IDC_USER_FRAME_RATE);
      SetDlgItemText(dialog, IDC_USER_FRAME_RATE, "12");
      pressOk(dialog);
    });
    EXPECT_EQ(boxesWithText(IDS_INVALID_FRAME_RATE), before + 1);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(focusOnEdit);
    const RecorderSettings s = settings();
    EXPECT_EQ(s.timeFormat, TIME_FORMAT_SMPTE);
    EXPECT_EQ(s.smpteType, SMPTE_USER);
    EXPECT_EQ(s.smpteFrame, 12);
  }
}

TEST_F(TimeFormatTest, OkStoresTheChoicesAndKeepsSmpteValuesForOtherFormats) {
  ASSERT_TRUE(checkMarksKept()) << "ZV_Radio and ZV_Check must keep their check marks";
  struct Case {
    int formatRadio;
    int smpteRadio;
    std::int16_t timeFormat;
    std::int16_t smpteType;
    std::int16_t smpteFrame;
  };
  // Starting from SMPTE type 204 at 12 frames.
  const Case cases[] = {
      {IDC_TIME_SMPTE, IDC_SMPTE_24, TIME_FORMAT_SMPTE, SMPTE_24, 24},
      {IDC_TIME_SMPTE, IDC_SMPTE_25, TIME_FORMAT_SMPTE, SMPTE_25, 25},
      {IDC_TIME_SMPTE, IDC_SMPTE_30, TIME_FORMAT_SMPTE, SMPTE_30, 30},
      {IDC_TIME_MSM, IDC_SMPTE_25, TIME_FORMAT_MSM, SMPTE_USER, 12},
      {IDC_TIME_SAMPLES, IDC_SMPTE_24, TIME_FORMAT_SAMPLES, SMPTE_USER, 12},
  };
  // With SMPTE, the chosen radio sets both the type and its 24, 25 or 30 frames. With the minutes
  // or samples format, the SMPTE radio is ignored and the stored user type at 12 frames stays.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formatRadio * 1000 + c.smpteRadio);
    // Each case resets the start to the user type at 12 frames, with defaults elsewhere, so no
    // case depends on the one before.
    RecorderSettings start;
    start.smpteType = SMPTE_USER;
    start.smpteFrame = 12;
    setSettings(start);
    runPreferences([&](HWND dialog) {
      CheckRadioButton(dialog, IDC_TIME_MSM, IDC_TIME_SAMPLES, c.formatRadio);
      CheckRadioButton(dialog, IDC_SMPTE_24, IDC_SMPTE_USER, c.smpteRadio);
      pressOk(dialog);
    });
    const RecorderSettings s = settings();
    EXPECT_EQ(s.timeFormat, c.timeFormat);
    EXPECT_EQ(s.smpteType, c.smpteType);
    EXPECT_EQ(s.smpteFrame, c.smpteFrame);
  }
}

TEST_F(TimeFormatTest, DialogOpensWithTheStoredChoicesAndCancelChangesNothing) {
  ASSERT_TRUE(checkMarksKept()) << "ZV_Radio and ZV_Check must keep their check marks";
  RecorderSettings stored{0, 1, TIME_FORMAT_SAMPLES, SMPTE_25, 25, 1};
  setSettings(stored);
  std::vector<int> checkedIds;
  // The eight NUL bytes give GetDlgItemText a buffer, and the resize then cuts it to the length it
  // returned.
  std::string frameText(8, '\0');
  runPreferences([&](HWND dialog) {
    // Records which of the ten listed buttons are checked as the dialog opens, before anything is
    // changed.
    for (int id : {301, 302, 303, 201, 202, 203, 204, 220, 221, 222})
      if (IsDlgButtonChecked(dialog, id)) checkedIds.push_back(id);
    frameText.resize(GetDlgItemText(dialog, IDC_USER_FRAME_RATE, frameText.data(), 8));
    // Everything changed, then Cancel.
    CheckRadioButton(dialog, IDC_TIME_MSM, IDC_TIME_SAMPLES, IDC_TIME_SMPTE);
    SetDlgItemText(dialog, IDC_USER_FRAME_RATE, "7");
    CheckDlgButton(dialog, IDC_SILENT_PLAY, 1);
    // Cancel must leave every stored value, silentPlay included, as it was set before the run.
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  // The rate written into the edit at the start does not choose the user-defined radio.
  EXPECT_EQ(checkedIds, (std::vector<int>{303, 202, 220, 222}));
  EXPECT_EQ(frameText, "25");
  const RecorderSettings s = settings();
  EXPECT_EQ(s.timeFormat, stored.timeFormat);
  EXPECT_EQ(s.smpteType, stored.smpteType);
  EXPECT_EQ(s.smpteFrame, stored.smpteFrame);
  EXPECT_EQ(s.silentPlay, stored.silentPlay);
}

TEST_F(TimeFormatTest, ChoicesReachTheSettingsFileAtExit) {
  ASSERT_TRUE(checkMarksKept()) << "ZV_Radio and ZV_Check must keep their check marks";
  if (!px::testing::requireTool("python3")) return;
  // Choosing SMPTE and typing 12 also picks the user radio, so the file should hold TimeFormat=302
  // and SMPTEType=204 beside the three flags.
  runPreferences([&](HWND dialog) {
    CheckRadioButton(dialog, IDC_TIME_MSM, IDC_TIME_SAMPLES, IDC_TIME_SMPTE);
    SetDlgItemText(dialog, IDC_USER_FRAME_RATE, "12");
    CheckDlgButton(dialog, IDC_SILENT_PLAY, 0);
    CheckDlgButton(dialog, IDC_DISABLE_ANIMATION, 1);
    CheckDlgButton(dialog, IDC_PLAY_LIST, 1);
    pressOk(dialog);
  });
  const HWND window = mainWindow();
  // Closing the main window ends the recorder, which writes the settings file; runUntilIdle lets
  // that exit finish before the file is read.
  inRecorder([&] { PostMessage(window, WM_CLOSE, 0, 0); });
  runUntilIdle();
  const std::string ini = hostPath("C/WINDOWS/PX-4100.INI").string();
  // delimiters=('=',) keeps ':' from splitting a line, and optionxform=str keeps the key case, so
  // the printed line can match exactly.
  const std::string script =
      "import configparser,sys\n"
      "c=configparser.ConfigParser(interpolation=None,strict=False,delimiters=('=',))\n"
      "c.optionxform=str\n"
      "c.read(sys.argv[1],encoding='cp1252')\n"
      "r=c['Recorder']\n"
      "print(' '.join(k+'='+r[k] for k in ['SilentPlay','DisableAnimation','TimeFormat','SMPTEType','SMPTEFrame','PlayList']))\n";
  const std::string scriptPath = hostPath("read_ini.py").string();
  std::ofstream(scriptPath) << script;
  // The one line read from the pipe carries the six values in a fixed key order.
  FILE* pipe = popen(("python3 " + scriptPath + " " + ini).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[256] = {};
  const bool read = fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  ASSERT_TRUE(read);
  EXPECT_STREQ(line, "SilentPlay=0 DisableAnimation=1 TimeFormat=302 SMPTEType=204 SMPTEFrame=12 PlayList=1\n");
}

// A drive with no room left and a write-protected settings file: a changed choice cannot be
// kept, the exit says so once, naming the file; an exit that changed nothing (Preferences not
// opened, or left with OK as they were) has nothing to lose and says nothing. The file is as it
// was either way, though it lacks four of the six keys.
TEST_F(TimeFormatTest, ChoicesThatCannotBeSavedAreToldOnceAndTheFileIsKept) {
  ASSERT_TRUE(checkMarksKept()) << "ZV_Radio and ZV_Check must keep their check marks";
  const std::string before = "[CD Player]\r\nStopFrame=5\r\n[Recorder]\r\nTimeFormat=301\r\nPlayList=0\r\n";
  struct Protection {
    const char* name;
    std::function<void()> protect;
  };
  const Protection protections[] = {
      {"no room on C:", [] { px::setDriveFreeSpace('C', 0); }},
      {"read-only PX-4100.INI", [] { ASSERT_TRUE(px::setFileReadOnly("C:\\WINDOWS\\PX-4100.INI", true)); }},
  };
  enum class Session { NothingOpened, SameChoicesOk, ChoicesChanged };
  bool first = true;
  // Runs each protection against each kind of session, six runs in all. The file is rewritten and
  // the cache flushed before the protection goes on, so every run starts from the same text.
  for (const Protection& p : protections) {
    for (const Session session : {Session::NothingOpened, Session::SameChoicesOk, Session::ChoicesChanged}) {
      SCOPED_TRACE(std::string(p.name) + ", session " + std::to_string(static_cast<int>(session)));
      const std::filesystem::path ini = hostPath("C/WINDOWS/PX-4100.INI");
      std::ofstream(ini, std::ios::binary | std::ios::trunc) << before;
      px::flushProfileCache();
      if (!first) startRecorder();  // the one before ended with its exit
      first = false;
      p.protect();
      // OK with the opened values unchanged must count as no change and show no box.
      if (session == Session::SameChoicesOk) runPreferences(pressOk);
      if (session == Session::ChoicesChanged) {
        runPreferences([&](HWND dialog) {
          CheckRadioButton(dialog, IDC_TIME_MSM, IDC_TIME_SAMPLES, IDC_TIME_SAMPLES);
          CheckDlgButton(dialog, IDC_PLAY_LIST, 1);
          pressOk(dialog);
        });
      }
      px::testing::ModalScript script;
      // Only the changed session scripts an answer, to a box whose text holds the file's name; a
      // box in any other session shows up in unscripted().
      if (session == Session::ChoicesChanged) script.answerBox("PX-4100.INI", IDOK);
      const HWND window = mainWindow();
      const int boxesBefore = boxesWithText(IDS_SETTINGS_NOT_SAVED);
      inRecorder([&] { PostMessage(window, WM_CLOSE, 0, 0); });
      runUntilIdle();
      EXPECT_FALSE(IsWindow(window));
      EXPECT_EQ(boxesWithText(IDS_SETTINGS_NOT_SAVED) - boxesBefore, session == Session::ChoicesChanged ? 1 : 0);
      EXPECT_EQ(script.unscripted(), 0);
      std::ifstream in(ini, std::ios::binary);
      std::stringstream after;
      after << in.rdbuf();
      EXPECT_EQ(after.str(), before);
      // Lifts both protections so the next run can rewrite the file and its exit can write to the
      // drive.
      px::setDriveFreeSpace('C', std::nullopt);
      px::setFileReadOnly("C:\\WINDOWS\\PX-4100.INI", false);
    }
  }
}

}  // namespace
}  // namespace wavedeck::testing
