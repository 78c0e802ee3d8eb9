// The installer's tests: a machine with INSTALL on the disk in A:, the outside modules a
// medium may name, dialogs answered by the control they hold, and helpers to read what the
// installation left on the machine's drives.
#pragma once

#include "install/shell/dialogs.h"
#include "install/shell/shell.h"
#include "install/testmodules/test_modules.h"

#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/modules.h"
#include "platform/outside/outside.h"
#include "platform/testing/fixture.h"
#include "platform/testing/modal.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/scripting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace install::shell::testing {

namespace fs = std::filesystem;
namespace scripting = px::user::scripting;

inline void writeHostFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A missing or unreadable file gives nothing, so hostText can tell an absent file from an empty
// one.
inline std::optional<std::string> readHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads at most 511 characters of the control's text; the zeroed buffer makes a failed read return
// an empty string.
inline std::string controlText(HWND dialog, int id) {
  char text[512] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

inline std::string windowText(HWND window) {
  char text[512] = {};
  GetWindowText(window, text, sizeof text);
  return text;
}

// Takes the centre of the window's screen rectangle, e.g. left 100, right 200, top 40, bottom 60
// gives (150, 50); clickControl clicks there.
inline POINT centreOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The installer's dialogs are built from translated copies of their templates, so they are
// known by a control only they hold.
inline std::function<bool(const scripting::ModalUi&)> dialogHolding(int control) {
  // The predicate matches only dialogs, never message boxes, and only when the control id exists
  // in that dialog.
  return [control](const scripting::ModalUi& ui) {
    return ui.kind == scripting::ModalKind::Dialog && GetDlgItem(ui.window, control) != 0;
  };
}

class ShellTest : public px::testing::MachineTest {
 protected:
  // windows_version_ is read here, so a derived fixture must set it before calling this, as
  // VersionTest does.
  void configure(px::MachineConfig& config) override { config.windowsVersion = windows_version_; }

  void SetUp() override {
    MachineTest::SetUp();
    px::ModuleDescription program;
    program.name = kModuleName;
    program.fileName = kFileName;
    // Wraps WinMain so that each run's return code is appended; programEnded and the tests read
    // exit_codes_ to learn how many runs ended and with which codes.
    program.winMain = [this](HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
      const int code = WinMain(instance, previous, command_line, show);
      exit_codes_.push_back(code);
      return code;
    };
    program.resources = installResources();
    px::registerModule(std::move(program));
    testmodules::registerInstallTestModules();
    px::outside::registerOutsidePrograms();
    // Any modal UI with no matching handler is reported as a failure that names its kind, name and
    // text.
    scripting::setUnscriptedPolicy(scripting::UnscriptedPolicy::Fail, [](const scripting::ModalUi& ui) {
      ADD_FAILURE() << "unexpected " << scripting::kindName(ui.kind) << " '" << ui.name << "': " << ui.text;
    });
  }
  // Handlers are cleared before the machine is torn down so that none carries into the next test.
  void TearDown() override {
    scripting::clearModalHandlers();
    MachineTest::TearDown();
  }

  // install.ini and the files beside it on the disk in A:.
  void writeScript(const std::string& text) { writeHostFile(hostPath("A/INSTALL.INI"), text); }
  // writeHostFile creates missing parent folders, so a name that includes a subfolder also works.
  void writeMediumFile(const std::string& name, const std::string& bytes) { writeHostFile(hostPath("A/" + name), bytes); }

  // Starts INSTALL from A:\ and runs until it waits for the user.
  void start() {
    // An ASSERT in a void helper returns only from start(); the calling test carries on after such
    // a failure.
    ASSERT_TRUE(px::setCurrentDrive('A'));
    px::changeDirectory("A:\\");
    ASSERT_NE(px::startProgram(kModuleName), 0);
    runUntilIdle();
  }
  HWND startDialog() const { return Installer().start_dialog; }
  HWND mainWindow() const { return Installer().main_window; }
  // True once any run of WinMain has returned, including a second start that returns at once.
  bool programEnded() const { return !exit_codes_.empty(); }

  // A handler for the installer dialog holding `control`.
  void onDialog(int control, std::function<void(HWND)> on_idle, int uses = 1,
                std::function<void(HWND)> on_init = {}) {
    // on_idle gets the dialog window when the dialog waits for input; on_init, when given, runs as
    // the dialog starts; uses is the number of showings this handler may answer.
    scripting::ModalHandler handler;
    handler.kind = scripting::ModalKind::Dialog;
    handler.matches = dialogHolding(control);
    handler.onIdle = [on_idle](const scripting::ModalUi& ui) { on_idle(ui.window); };
    // An empty on_init leaves onInit unset rather than wrapping an empty std::function, which
    // would throw if called.
    if (on_init) handler.onInit = [on_init](const scripting::ModalUi& ui) { on_init(ui.window); };
    handler.uses = uses;
    scripting::addModalHandler(std::move(handler));
  }
  void answerBox(const std::string& text, int answer, int uses = 1) {
    scripting::ModalHandler handler;
    handler.kind = scripting::ModalKind::MessageBox;
    // Matches a box by its text and gives `answer`, e.g. IDOK, as the box's result.
    handler.matches = scripting::boxShowing(text);
    handler.onIdle = [answer](const scripting::ModalUi&) { scripting::answer(answer); };
    handler.uses = uses;
    scripting::addModalHandler(std::move(handler));
  }
  void clickControl(HWND dialog, int id) {
    const POINT p = centreOf(GetDlgItem(dialog, id));
    click(p.x, p.y);
  }

  // Collects the text of every logged message box in order, so a test can check both how many
  // boxes appeared and what they said.
  std::vector<std::string> boxTexts() const {
    std::vector<std::string> texts;
    for (const px::LogEntry& entry : px::eventLog().ofKind("msgbox")) texts.push_back(entry["text"]);
    return texts;
  }
  // A missing file reads as "<missing>", so a failed comparison shows a readable value.
  std::string hostText(const std::string& relative) const { return readHostFile(hostPath(relative)).value_or("<missing>"); }

  WORD windows_version_ = 0x0A03;   // 3.10
  std::vector<int> exit_codes_;
};

}  // namespace install::shell::testing
