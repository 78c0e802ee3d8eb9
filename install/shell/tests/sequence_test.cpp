// The install sequence from the start dialog's Install button: a whole installation in the
// chosen language, the Premiere and prerequisite checks, and a copy step that fails.
#include "install/shell/tests/script_fixture.h"
#include "install/shell/tests/shell_test_support.h"

#include "platform/kernel/profile.h"

namespace install::shell::testing {
namespace {

// The read-me payload is 917 bytes: a 17-byte first line and 900 more, so a copy can be checked
// byte for byte against it.
const std::string kReadme = "PX-4100 read me\r\n" + std::string(900, 'r');
// TOOLS.TXT belongs to the Tools package (0x0002). The script's default Packages=0x0001 leaves it
// unchosen, so an accepted default selection must not copy it.
const std::string kTools = std::string(2000, 't');

class SequenceTest : public ShellTest {
 protected:
  // `product_info_extra` lands inside [Product Info], after Maindisk, because scriptWith puts it
  // between kProductInfo and the body. `extra_sections` goes after [Write inifiles].
  void writeMedium(const std::string& product_info_extra, const std::string& extra_sections = "") {
    writeScript(scriptWith(product_info_extra, extra_sections));
    writeMediumFile("README.TXT", kReadme);
    writeMediumFile("TOOLS.TXT", kTools);
  }
  // CB_SETCURSEL sends no notification to the parent, so CBN_SELCHANGE is sent by hand. Waiting
  // for idle lets the dialog take on the new language before the next step.
  void chooseLanguage(int index) {
    const HWND combo = GetDlgItem(startDialog(), kLanguageCombo);
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessage(startDialog(), WM_COMMAND, kLanguageCombo, MAKELPARAM(combo, CBN_SELCHANGE));
    runUntilIdle();
  }
  // Every dialog and box of the install runs inside this call, so onDialog and answerBox handlers
  // must be armed before it.
  void install() { clickControl(startDialog(), kInstallButton); runUntilIdle(); }
  // Stays false when the package dialog never opens; the Premiere test relies on this after its
  // first answer.
  bool selectionShown = false;
  void okInSelection() {
    onDialog(kPackageList, [this](HWND) {
      selectionShown = true;
      scripting::dialogClick(kSelectOk);
    });
  }
};

// The [Run] line starts EXTINST.EXE from the main directory with /quiet after the end box. The box
// shows the Deutsch text for "Installation Ok" under the Company value as its caption.
TEST_F(SequenceTest, AWholeInstallationInGermanCopiesWritesRunsAndEnds) {
  writeMedium("", "[Run]\r\n0xC101=main,EXTINST.EXE,/quiet\r\n");
  start();
  chooseLanguage(0);   // Deutsch
  okInSelection();
  answerBox("Installation fertig", IDOK);
  install();
  ASSERT_TRUE(selectionShown);
  ASSERT_EQ(exit_codes_, std::vector<int>{0});
  EXPECT_EQ(hostText("C/PX4100/README.TXT"), kReadme);
  EXPECT_FALSE(fs::exists(hostPath("C/PX4100/TOOLS.TXT")));   // package not chosen
  char home[128] = {};
  GetPrivateProfileString("Paths", "Home", "", home, sizeof home, "C:\\PX4100\\PX4100.INI");
  EXPECT_STREQ(home, "C:\\PX4100");
  const auto box = px::eventLog().last("msgbox");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->get("text"), "Installation fertig");
  EXPECT_EQ(box->get("caption"), "tarvo AG");
  const auto started = px::eventLog().last("winexec");
  ASSERT_TRUE(started);
  EXPECT_EQ(started->get("cmdline"), "C:\\PX4100\\EXTINST.EXE /quiet");
  // The working copy is gone and no installer window is left, so the installer has cleaned up and
  // exited.
  EXPECT_FALSE(fs::exists(hostPath("C/WINDOWS/TARVOINS.INI")));
  EXPECT_EQ(FindWindow(kWindowClass, nullptr), 0);
}

// Removing README.TXT from A: makes the first copy find no source.
TEST_F(SequenceTest, ACopyFailureAnsweredYesEndsWithInstallationErrorAndNoPostCopySteps) {
  writeMedium("Uninstall=\r\n");
  std::filesystem::remove(hostPath("A/README.TXT"));
  okInSelection();
  // The missing source asks for its disk; Cancel there ends the copy step.
  onDialog(kDiskPath, [](HWND) { scripting::dialogClick(kDiskCancel); });
  answerBox("Installation Error", IDOK);
  start();
  install();
  ASSERT_EQ(exit_codes_, std::vector<int>{0});
  EXPECT_EQ(px::eventLog().last("msgbox")->get("text"), "Installation Error");
  // No PX4100.INI and no working copy: the [Write inifiles] step and the rest of the post-copy
  // steps never ran.
  EXPECT_FALSE(fs::exists(hostPath("C/PX4100/PX4100.INI")));
  EXPECT_FALSE(fs::exists(hostPath("C/WINDOWS/TARVOINS.INI")));
}

// The same installer is started twice. OK to the Premiere question keeps the start dialog without
// opening the selection. Cancel instead shows premierwarning2 and then installs.
TEST_F(SequenceTest, PremiereQuestionOkStaysInTheStartDialogAndCancelInstalls) {
  writeMedium("premierecheck=1\r\npremierwarning2=Some plug-ins will be missing\r\n");
  start();
  answerBox("Premiere is not installed", IDOK);
  install();
  EXPECT_FALSE(selectionShown);
  ASSERT_NE(startDialog(), 0);
  EXPECT_TRUE(IsWindowVisible(startDialog()));
  answerBox("Premiere is not installed", IDCANCEL);
  answerBox("Some plug-ins will be missing", IDOK);
  okInSelection();
  answerBox("Installation Ok", IDOK);
  install();
  EXPECT_TRUE(selectionShown);
  EXPECT_EQ(hostText("C/PX4100/README.TXT"), kReadme);
}

// The check library from the test modules logs a "checkit" event carrying the firstcheckstring
// value it was given.
TEST_F(SequenceTest, MissingPrerequisiteCancelledWarnsAndInstalls) {
  writeMedium("firstcheckdll=A:\\TARVOCHK.DLL\r\nfirstcheckstring=C:\\PREMIERE\\PREMIERE.EXE\r\n"
              "firstchecktext=Premiere is needed\r\nfirstcheckwarning=Installing without Premiere\r\n");
  writeMediumFile("TARVOCHK.DLL", px::moduleFileContent(testmodules::kCheckLibrary));
  answerBox("Premiere is needed", IDCANCEL);
  answerBox("Installing without Premiere", IDOK);
  okInSelection();
  answerBox("Installation Ok", IDOK);
  start();
  install();
  const auto check = px::eventLog().last("checkit");
  ASSERT_TRUE(check);
  EXPECT_EQ(check->get("argument"), "C:\\PREMIERE\\PREMIERE.EXE");
  EXPECT_TRUE(selectionShown);
  EXPECT_EQ(hostText("C/PX4100/README.TXT"), kReadme);
}

TEST_F(SequenceTest, MissingPrerequisiteInstallerIsAskedForAndStartedByItsFullPath) {
  std::string text = scriptWith("firstcheckdll=A:\\TARVOCHK.DLL\r\nfirstcheckstring=C:\\PREMIERE\\PREMIERE.EXE\r\n"
                                "firstchecktext=Premiere is needed\r\nfirstexterninstall=PREREQ\\EXTINST.EXE\r\n"
                                "firstexterndisk=Disk 2\r\nDisks=2\r\n");
  // 23 is the length of "Disk 1=Disk 1,INSTALL\r\n" (21 characters and CR LF). The replacement
  // keeps that line and adds Disk 2 with A:\DISK2 as its path.
  text.replace(text.find("Disk 1=Disk 1,INSTALL\r\n"), 23, "Disk 1=Disk 1,INSTALL\r\nDisk 2=Premiere disk,A:\\DISK2\r\n");
  writeScript(text);
  writeMediumFile("TARVOCHK.DLL", px::moduleFileContent(testmodules::kCheckLibrary));
  writeMediumFile("NEWDISK/PREREQ/EXTINST.EXE", px::moduleFileContent(testmodules::kOutsideInstaller));
  answerBox("Premiere is needed", IDOK);
  std::string shown_path;
  // The prompt first offers Disk 2's path A:\DISK2. The test types A:\NEWDISK, where the outside
  // installer was written, so the start must use the typed path plus PREREQ\EXTINST.EXE.
  onDialog(kDiskPath, [&shown_path](HWND dialog) {
    shown_path = controlText(dialog, kDiskPath);
    scripting::dialogSet(kDiskPath, "A:\\NEWDISK");
    scripting::dialogClick(kDiskOk);
  });
  onDialog(kPackageList, [](HWND) { scripting::dialogClick(kSelectCancel); });
  start();
  install();
  EXPECT_EQ(shown_path, "A:\\DISK2");
  const auto started = px::eventLog().last("winexec");
  ASSERT_TRUE(started);
  EXPECT_EQ(started->get("cmdline"), "A:\\NEWDISK\\PREREQ\\EXTINST.EXE");
  EXPECT_TRUE(px::eventLog().last("extinst"));
  // The source path is back at the start directory and the start dialog is there again.
  EXPECT_EQ(Installer().engine->source_path, "A:\\");
  ASSERT_NE(startDialog(), 0);
}

// After a box or a prompt the dialog that was in use before takes the keys again: Enter in the
// start dialog presses Install.
class KeysAfterBoxTest : public SequenceTest {
 protected:
  // Both possible questions are answered Cancel so the install goes on whichever one the script
  // raises. The selection is then cancelled, so Enter only has to reach the package dialog.
  void expectEnterStartsTheInstall() {
    ASSERT_NE(startDialog(), 0);
    ASSERT_TRUE(IsWindowVisible(startDialog()));
    EXPECT_FALSE(selectionShown);
    // This time the question is answered so that the installation goes on.
    answerBox("Premiere is needed", IDCANCEL);
    answerBox("Premiere is not installed", IDCANCEL);
    onDialog(kPackageList, [this](HWND) {
      selectionShown = true;
      scripting::dialogClick(kSelectCancel);
    });
    press("enter");
    EXPECT_TRUE(selectionShown);
  }
};

// OK to the question asks for Disk 1 to start the outside installer; cancelling that prompt
// returns to the start dialog.
TEST_F(KeysAfterBoxTest, EnterAfterThePrerequisiteQuestionAndACancelledDiskPrompt) {
  writeMedium("firstcheckdll=A:\\TARVOCHK.DLL\r\nfirstcheckstring=C:\\PREMIERE\\PREMIERE.EXE\r\n"
              "firstchecktext=Premiere is needed\r\nfirstexterninstall=PREREQ\\EXTINST.EXE\r\nfirstexterndisk=Disk 1\r\n");
  writeMediumFile("TARVOCHK.DLL", px::moduleFileContent(testmodules::kCheckLibrary));
  start();
  answerBox("Premiere is needed", IDOK);
  onDialog(kDiskPath, [](HWND) { scripting::dialogClick(kDiskCancel); });
  press("enter");
  expectEnterStartsTheInstall();
}

TEST_F(KeysAfterBoxTest, EnterAfterThePremiereQuestion) {
  writeMedium("premierecheck=1\r\n");
  start();
  answerBox("Premiere is not installed", IDOK);
  press("enter");
  expectEnterStartsTheInstall();
}

// The first Enter opens the selection, which is cancelled; the second Enter must open it again.
TEST_F(KeysAfterBoxTest, EnterAfterTheSelectionIsCancelled) {
  writeMedium("");
  start();
  onDialog(kPackageList, [](HWND) { scripting::dialogClick(kSelectCancel); });
  press("enter");
  expectEnterStartsTheInstall();
}

}  // namespace
}  // namespace install::shell::testing
