// The sample medium's languages: every key the installer looks up in a language section is in
// both [English] and [Deutsch], so no dialog, help line or box ever shows a bare key such as
// "Queryendsession". The keys are the ones the installer itself asks for, over an install in
// German with each dialog's help line swept, the About box and the end-session question, and
// over installs that fail: a directory that cannot be made and a drive that fills up.
#include "install/shell/tests/medium_fixture.h"

#include <set>

namespace install::shell::testing {
namespace {

class MediumLanguageTest : public MediumTest {
 protected:
  // The cursor over the dialog's caption and then over each of its controls, a help tick at
  // each place.
  static void sweepHelp(HWND dialog, UINT timer) {
    RECT r{};
    GetWindowRect(dialog, &r);
    std::vector<POINT> places{POINT{r.left + 8, r.top + 8}};
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      places.push_back(centreOf(child));
    }
    for (const POINT& p : places) {
      SetCursorPos(p.x, p.y);
      SendMessage(dialog, WM_TIMER, timer, 0);
    }
  }
  // Each package as the caret item of the list: the help line shows its description.
  static void visitPackages(HWND dialog) {
    const HWND list = GetDlgItem(dialog, kPackageList);
    const auto count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      SendMessage(list, LB_SETCARETINDEX, static_cast<WPARAM>(i), 0);
      SendMessage(dialog, WM_COMMAND, kPackageList, MAKELPARAM(list, LBN_SELCHANGE));
    }
  }
  static void selectAllPackages(HWND dialog) {
    const HWND list = GetDlgItem(dialog, kPackageList);
    SendMessage(list, LB_SETSEL, TRUE, -1);
    SendMessage(dialog, WM_COMMAND, kPackageList, MAKELPARAM(list, LBN_SELCHANGE));
  }

  // Starts INSTALL in German; `installing` arms the dialogs and boxes of the install.
  void installInGerman(const std::function<void()>& installing) {
    start();
    const HWND dialog = startDialog();
    ASSERT_NE(dialog, 0);
    SendDlgItemMessage(dialog, kLanguageCombo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>("Deutsch"));
    SendMessage(dialog, WM_COMMAND, kLanguageCombo, MAKELPARAM(GetDlgItem(dialog, kLanguageCombo), CBN_SELCHANGE));
    ASSERT_EQ(Installer().language_name, "Deutsch");
    installing();
    clickControl(dialog, kInstallButton);
    runUntilIdle();
  }
  void collectAskedKeys() {
    const auto& keys = Installer().translator.askedKeys();
    asked_.insert(keys.begin(), keys.end());
  }
  // Disk 2 put in when asked.
  void onDiskTwo(const std::function<void(HWND)>& before_ok = {}) {
    onDialog(kDiskPath, [this, before_ok](HWND dialog) {
      px::mapDrive('A', medium_ / "DISK2", DRIVE_REMOVABLE);
      if (before_ok) before_ok(dialog);
      scripting::dialogClick(kDiskOk);
    });
  }

  std::set<std::string> asked_;
};

TEST_F(MediumLanguageTest, EnglishAndDeutschHoldEveryKeyTheInstallerAsks) {
  // A whole install: help swept in every dialog, the About box and the end-session question
  // (answered Cancel, so the install goes on).
  installInGerman([this] {
    sweepHelp(startDialog(), kStartTimer);
    onDialog(kAboutOk, [](HWND) { scripting::dialogClick(kAboutOk); });
    SendMessage(mainWindow(), WM_SYSCOMMAND, kAboutCommand, 0);
    answerBox("tarvo", IDCANCEL);
    EXPECT_EQ(SendMessage(mainWindow(), WM_QUERYENDSESSION, 0, 0), 0);
    onDialog(kPackageList, [](HWND dialog) {
      sweepHelp(dialog, kSelectTimer);
      visitPackages(dialog);
      selectAllPackages(dialog);
      scripting::dialogClick(kSelectOk);
    });
    onDialog(kOptionPath, [](HWND dialog) {
      sweepHelp(dialog, kOptionsTimer);
      scripting::dialogClick(kOptionsOk);
    });
    onDiskTwo([](HWND dialog) { sweepHelp(dialog, kDiskTimer); });
    answerBox("tarvo", IDOK);   // the end of the install
  });
  ASSERT_EQ(exit_codes_.size(), 1u);
  scripting::clearModalHandlers();
  collectAskedKeys();

  // The failures, each from disk 1 again: a directory that cannot be made and a drive that
  // fills up; each stopped at its question.
  struct Failure {
    const char* what;
    std::function<void()> arm;         // before the start
    std::function<void()> at_disk_two;  // in the prompt for disk 2
    std::function<void()> disarm;
  } failures[] = {
      {"a directory that cannot be made", [this] { writeHostFile(hostPath("C/BLOCKED"), "a file"); }, [] {},
       [this] { fs::remove(hostPath("C/BLOCKED")); }},
      {"a full drive", [] {}, [] { px::setDriveWriteFailAfter('C', 0); },
       [] { px::setDriveWriteFailAfter('C', std::nullopt); }},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    px::mapDrive('A', hostPath("A"), DRIVE_REMOVABLE);
    fs::copy(medium_ / "DISK1", hostPath("A"), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    f.arm();
    installInGerman([this, &f] {
      onDialog(kPackageList, [](HWND dialog) {
        selectAllPackages(dialog);
        scripting::dialogClick(kSelectOk);
      });
      onDialog(kOptionPath, [](HWND) {
        scripting::dialogSet(kOptionPath, "C:\\BLOCKED\\SAMPLES");
        scripting::dialogClick(kOptionsOk);
      });
      onDiskTwo([&f](HWND) {
        f.at_disk_two();
        // A key that is not the cancel key, Alt held, waits for the progress dialog.
        PostMessage(Installer().progress_dialog, WM_SYSKEYDOWN, 'Q', 0);
      });
      answerEveryBox();
    });
    f.disarm();
    scripting::clearModalHandlers();
    collectAskedKeys();
  }

  // The runs reached the failure questions, the end-session question and the cancel key.
  for (const char* key : {"Install path error with:", "Install Error:", "Install Abort:",
                          "Installation Error", "Installation Ok", "Queryendsession", "CancelKey"}) {
    EXPECT_EQ(asked_.count(key), 1u) << key << " was never asked";
  }
  px::mapDrive('A', hostPath("A"), DRIVE_REMOVABLE);
  for (const std::string& key : asked_) {
    if (!key.empty() && key.front() == '\xFF') continue;  // an icon's ordinal, no text
    if (key.find_first_not_of(' ') == std::string::npos) continue;  // a blank text, which no key can be
    for (const char* language : {"English", "Deutsch"}) {
      char value[16] = {};
      GetPrivateProfileString(language, key.c_str(), "\x01", value, sizeof value, "A:\\INSTALL.INI");
      EXPECT_STRNE(value, "\x01") << "[" << language << "] lacks " << key;
    }
  }
}

}  // namespace
}  // namespace install::shell::testing
