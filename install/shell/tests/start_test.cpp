// INSTALL's start: the Windows versions it refuses, the second start, the start dialog's
// buttons and language switch, and the work done on every exit.
#include "install/shell/tests/script_fixture.h"
#include "install/shell/tests/shell_test_support.h"

#include "platform/kernel/drives.h"
#include "platform/kernel/profile.h"
#include "platform/user/menus/menus.h"

namespace install::shell::testing {
namespace {

// Tests INSTALL's start-up through the ShellTest fixture. Each test writes a script with
// scriptWith, starts the program from A:, and then inspects the windows, message boxes, exit codes
// and files left behind. A VersionCase row pairs the Windows version the machine reports with
// product-info lines and the refusal box text expected, or none. VersionTest applies the version
// in configure so that the machine is built with it. Other tests cover the start dialog's
// contents, a second start, language switching (including over-long [Language] keys), the help
// line over the Uninstall button, and the unload entries applied when the program ends.
struct VersionCase {
  WORD version;
  const char* product_info;
  const char* refusal;   // nullptr: no box
};

class VersionTest : public ShellTest, public ::testing::WithParamInterface<VersionCase> {
 protected:
  void configure(px::MachineConfig& config) override {
    // configure runs before the machine exists, so the parameter must be applied here rather than
    // in the test body.
    windows_version_ = GetParam().version;
    ShellTest::configure(config);
  }
};

TEST_P(VersionTest, RefusedVersionsEndWithZeroAndNoWindow) {
  const VersionCase& c = GetParam();
  writeScript(scriptWith(c.product_info));
  // The refusal box must be answered before start(), or the Fail policy reports it as unexpected.
  if (c.refusal) answerBox(c.refusal, IDOK);
  start();
  ASSERT_EQ(exit_codes_, std::vector<int>{0});
  EXPECT_EQ(FindWindow(kWindowClass, nullptr), 0);
  const std::vector<std::string> boxes = boxTexts();
  // Rows without a refusal expect no box at all, even though the program has still ended with 0.
  if (!c.refusal) {
    EXPECT_TRUE(boxes.empty());
    return;
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], c.refusal);
  // The caption is read from the last logged box, which the size check above proves is the
  // refusal.
  EXPECT_EQ(px::eventLog().last("msgbox")->get("caption"), "tarvo AG");
}

INSTANTIATE_TEST_SUITE_P(
    Versions, VersionTest,
    ::testing::Values(VersionCase{0x0003, "OnlyWin95=0\r\n", nullptr}, VersionCase{0x0004, "", nullptr},
                      VersionCase{0x0A03, "OnlyWin95=1\r\n", "Installation is not available for Windows 3.1x"},
                      VersionCase{0x5F03, "OnlyWin31=1\r\n", "Installation is not available for Windows 95"}));

TEST_F(ShellTest, StartShowsTheBackdropAndTheStartDialogWithLanguagesAndTitle) {
  writeScript(scriptWith(""));
  start();
  ASSERT_NE(mainWindow(), 0);
  EXPECT_TRUE(IsZoomed(mainWindow()));
  EXPECT_EQ(windowText(mainWindow()), "tarvo AG");
  const HWND dialog = startDialog();
  ASSERT_NE(dialog, 0);
  EXPECT_EQ(windowText(dialog), "Installation - PX-4100");
  EXPECT_EQ(controlText(dialog, kTitleLine), "PX-4100 - Version 1.20 from Dec 1995");
  const HWND combo = GetDlgItem(dialog, kLanguageCombo);
  // Exactly two entries; the long-name test below adds one key and expects three.
  ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(controlText(dialog, kLanguageCombo), "English");
  // No Uninstall entry in the script: the button is gone.
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kUninstallButton)));
  // No picture library: a beep instead of the picture.
  EXPECT_EQ(px::eventLog().count("beep"), 1u);
  // The program is still waiting at the start dialog, so no run has ended yet.
  EXPECT_TRUE(exit_codes_.empty());
}

TEST_F(ShellTest, ASecondStartRestoresTheFirstAndReturnsOne) {
  writeScript(scriptWith(""));
  start();
  const HWND first = mainWindow();
  // Minimising first lets the test see the second start restore the first window, not merely leave
  // it alone.
  ShowWindow(first, SW_MINIMIZE);
  ASSERT_NE(px::startProgram(kModuleName), 0);
  runUntilIdle();
  // Only the second run has ended, with 1; the first is still running, so the vector holds only
  // that code.
  ASSERT_EQ(exit_codes_, std::vector<int>{1});
  EXPECT_EQ(mainWindow(), first);
  EXPECT_TRUE(IsWindow(first));
  EXPECT_FALSE(IsIconic(first));
}

TEST_F(ShellTest, LanguageSwitchRetranslatesCaptionTitleButtonsAndAboutButNotUninstall) {
  writeScript(scriptWith("Uninstall=C:\\PX4100\\UNINST.EXE\r\n"));
  start();
  const HWND dialog = startDialog();
  ASSERT_NE(dialog, 0);
  const std::string uninstall_text = controlText(dialog, kUninstallButton);
  const HWND combo = GetDlgItem(dialog, kLanguageCombo);
  SendMessage(combo, CB_SETCURSEL, 0, 0);   // sorted: Deutsch first
  // Setting the selection by message raises no notification, so CBN_SELCHANGE is sent by hand in
  // the 16-bit layout: the id in wParam, and the combo window and notification code in lParam.
  SendMessage(dialog, WM_COMMAND, kLanguageCombo, MAKELPARAM(combo, CBN_SELCHANGE));
  runUntilIdle();
  EXPECT_EQ(Installer().language_name, "Deutsch");
  // The mask is the value given to the language's key in the script, as the long-name test shows
  // with its inserted 0x4000.
  EXPECT_EQ(Installer().filter.language_mask, 0x8000u);
  EXPECT_EQ(windowText(dialog), "Installation (de) - PX-4100");
  EXPECT_EQ(controlText(dialog, kTitleLine), "PX-4100 - Fassung 1.20 vom Dez. 1995");
  EXPECT_EQ(controlText(dialog, kInstallButton), "&Installieren...");
  EXPECT_EQ(controlText(dialog, kLanguageLabel), "Sprachwahl");
  EXPECT_EQ(controlText(dialog, kStartCancel), "&Abbrechen");
  // The button text was captured before the switch, so any change to the Uninstall button shows
  // here.
  EXPECT_EQ(controlText(dialog, kUninstallButton), uninstall_text);
  char item[64] = {};
  // The About item lives in the main window's system menu and is looked up by its command id.
  GetMenuString(GetSystemMenu(mainWindow(), FALSE), kAboutCommand, item, sizeof item, MF_BYCOMMAND);
  EXPECT_STREQ(item, "\xDC&ber ...");
}

// [Language] keys of any length are listed and can be chosen: the choice keeps the name's
// first 19 characters, finds no translation under them and shows the English texts.
class LongLanguageTest : public ShellTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(LongLanguageTest, ALongLanguageNameCanBeChosen) {
  const std::size_t length = GetParam();
  // e.g. length 100 gives "Z" followed by 99 'y'; the leading Z sorts the name after Deutsch and
  // English, at index 2.
  const std::string name = "Z" + std::string(length - 1, 'y');
  std::string script = scriptWith("");
  const std::string deutsch = "Deutsch=0x8000\r\n";
  // The key goes right after the Deutsch line so that it sits in the same section; this relies on
  // scriptWith's output holding that line.
  script.insert(script.find(deutsch) + deutsch.size(), name + "=0x4000\r\n");
  writeScript(script);
  start();
  const HWND dialog = startDialog();
  ASSERT_NE(dialog, 0);
  const HWND combo = GetDlgItem(dialog, kLanguageCombo);
  ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 3);
  // The combo lists the whole name, with all `length` characters, even though a choice keeps only
  // 19.
  ASSERT_EQ(SendMessage(combo, CB_GETLBTEXTLEN, 2, 0), static_cast<LRESULT>(length));
  SendMessage(combo, CB_SETCURSEL, 0, 0);   // Deutsch first, the long name last
  // Choosing Deutsch first means the English texts checked later prove that the long choice
  // replaced a translation.
  SendMessage(dialog, WM_COMMAND, kLanguageCombo, MAKELPARAM(combo, CBN_SELCHANGE));
  SendMessage(combo, CB_SETCURSEL, 2, 0);
  SendMessage(dialog, WM_COMMAND, kLanguageCombo, MAKELPARAM(combo, CBN_SELCHANGE));
  runUntilIdle();
  // For a 100-character name, substr(0, 19) is "Z" followed by 18 'y'.
  EXPECT_EQ(Installer().language_name, name.substr(0, 19));
  EXPECT_EQ(Installer().filter.language_mask, 0x4000u);
  EXPECT_EQ(controlText(dialog, kInstallButton), "&Install...");
  EXPECT_EQ(controlText(dialog, kTitleLine), "PX-4100 - Version 1.20 from Dec 1995");
  EXPECT_EQ(windowText(dialog), "Installation - PX-4100");
}

INSTANTIATE_TEST_SUITE_P(KeyLengths, LongLanguageTest, ::testing::Values(std::size_t{100}, std::size_t{255}));

// The help line under the cursor on the Uninstall button's place: its text while the button
// is shown, nothing once a short Uninstall entry has hidden it.
TEST_F(ShellTest, StartHelpLineNamesUninstallOnlyWhileTheButtonIsShown) {
  struct Case {
    const char* product_info;
    const char* help;
  };
  const Case cases[] = {{"Uninstall=C:\\PX4100\\UNINST.EXE\r\n", "Help: start: uninstall"}, {"Uninstall=NO\r\n", " "}};
  for (const Case& c : cases) {
    writeScript(scriptWith(c.product_info));
    start();
    const HWND dialog = startDialog();
    ASSERT_NE(dialog, 0);
    ASSERT_EQ(GetActiveWindow(), dialog);
    const POINT button = centreOf(GetDlgItem(dialog, kUninstallButton));
    SetCursorPos(button.x, button.y);
    // The timer message is sent directly so the help line is updated now rather than on the start
    // dialog's own timer.
    SendMessage(dialog, WM_TIMER, kStartTimer, 0);
    EXPECT_EQ(controlText(dialog, kStartHelpLine), c.help) << c.product_info;
    // Cancel ends this run so the next round starts a fresh program; the two runs give the two
    // exit codes checked below.
    clickControl(dialog, kStartCancel);
    runUntilIdle();
  }
  EXPECT_EQ(exit_codes_, (std::vector<int>{0, 0}));
}

TEST_F(ShellTest, CancelAppliesTheUnloadEntriesAndLeavesNoWorkingCopy) {
  writeScript(scriptWith("delete load entries=unload entries\r\n",
                         "[unload entries]\r\n0xC101=windows,load,main,OLDMIX.EXE,DELETE\r\n"));
  // WIN.INI's load line holds the entry to be removed and one that must survive.
  WritePrivateProfileString("windows", "load", "C:\\PX4100\\OLDMIX.EXE NOTEPAD.EXE", "win.ini");
  start();
  // Install, then Cancel in the package selection: the start dialog comes back.
  onDialog(kPackageList, [](HWND) { scripting::dialogClick(kSelectCancel); });
  clickControl(startDialog(), kInstallButton);
  ASSERT_NE(startDialog(), 0);
  EXPECT_TRUE(IsWindowVisible(startDialog()));
  // The working copy in C:\WINDOWS exists while the start dialog is back; it is expected to be
  // gone only after the program ends.
  EXPECT_TRUE(fs::exists(hostPath("C/WINDOWS/TARVOINS.INI")));
  clickControl(startDialog(), kStartCancel);
  runUntilIdle();
  ASSERT_EQ(exit_codes_, std::vector<int>{0});
  char load[256] = {};
  GetProfileString("windows", "load", "", load, sizeof load);
  // Only the path whose file name is OLDMIX.EXE is removed from the load line; NOTEPAD.EXE stays.
  EXPECT_STREQ(load, "NOTEPAD.EXE");
  EXPECT_FALSE(fs::exists(hostPath("C/WINDOWS/TARVOINS.INI")));
  EXPECT_FALSE(fs::exists(hostPath("C/PX4100/README.TXT")));
}

// At the end nothing is left to stop: an unload entry that cannot be written is told in one box
// (no question whether to stop), and the program ends as before.
TEST_F(ShellTest, AnUnloadEntryThatCannotBeWrittenIsToldAtTheEnd) {
  writeScript(scriptWith("delete load entries=unload entries\r\n",
                         "[unload entries]\r\n0xC101=windows,load,main,OLDMIX.EXE,DELETE\r\n"));
  WritePrivateProfileString("windows", "load", "C:\\PX4100\\OLDMIX.EXE NOTEPAD.EXE", "win.ini");
  // A read-only WIN.INI makes writing the unload entry fail.
  ASSERT_TRUE(px::setFileReadOnly("C:\\WINDOWS\\WIN.INI", true));
  // Only this one box is answered; any second box, such as a question whether to stop, would fail
  // through the Fail policy.
  answerBox("Install Error: C:\\WINDOWS\\WIN.INI", IDOK);
  start();
  clickControl(startDialog(), kStartCancel);
  runUntilIdle();
  ASSERT_EQ(exit_codes_, std::vector<int>{0});
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Install Error: C:\\WINDOWS\\WIN.INI"});
  char load[256] = {};
  GetProfileString("windows", "load", "", load, sizeof load);
  // The load line is unchanged because the write failed.
  EXPECT_STREQ(load, "C:\\PX4100\\OLDMIX.EXE NOTEPAD.EXE");
  px::setFileReadOnly("C:\\WINDOWS\\WIN.INI", false);
}

}  // namespace
}  // namespace install::shell::testing
