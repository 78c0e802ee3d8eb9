// The install sequence behind the start dialog's Install button: working copy, prerequisite
// and Premiere checks, package selection, outside installers, the copy step under the progress
// dialog, the post-copy steps, the final message and the programs to run.
#include "install/shell/dialogs.h"
#include "install/shell/shell.h"

#include "install/engine/program_groups.h"
#include "install/profile/text_helpers.h"

#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/profile.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/dialogs/dialogs.h"

#include <array>

namespace install::shell {

namespace {

using engine::PathExists;
using profile::JoinPath;

constexpr std::size_t kPremiereDirectoryChars = 255;
using CheckItProc = WORD (*)(LPCSTR);

// A loaded library for the length of a check.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const std::string& name) : handle_(LoadLibrary(name.c_str())) {}
  ~LoadedLibrary() {
    if (loaded()) FreeLibrary(handle_);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  bool loaded() const { return handle_ > 32; }
  HINSTANCE handle() const { return handle_; }

 private:
  HINSTANCE handle_;
};

// Step 1: the script is copied to the Windows directory and used from there.
void MakeWorkingCopy() {
  InstallerState& state = Installer();
  if (state.working_copy_made) return;
  const auto copy = JoinPath(px::windowsDirectory(), "", kWorkingCopyName);
  if (!copy || state.engine->CopyFileWithProgress(state.script_path, *copy) != 0) return;
  state.script_path = *copy;
  state.engine->setScriptPath(*copy);
  state.working_copy_made = true;
  state.translator.FreeTranslation();
  state.translator.LoadTranslation(state.script_path, state.language_name);
}

// The disk prompt for a disk of the script's [Disks], with the start dialog's help paused.
bool AskForDisk(const std::string& disk_name) {
  InstallerState& state = Installer();
  if (state.start_dialog) KillTimer(state.start_dialog, kStartTimer);
  const int result = state.engine->PromptForDisk(disk_name, InstallRoutines());
  if (state.start_dialog) SetTimer(state.start_dialog, kStartTimer, kHelpTickMs, nullptr);
  return result == 0;
}

// The prerequisite's own installer, asked for by its disk, started by the full path that was
// found. False when the user cancelled a disk prompt (the start dialog stays).
bool RunPrerequisiteInstaller(const std::string& command) {
  InstallerState& state = Installer();
  engine::InstallEngine& engine = *state.engine;
  const std::string disk = ProductInfo("firstexterndisk", "", script::kDiskNameChars);
  auto program = JoinPath(engine.source_path, "", command);
  while (!program || !PathExists(*program)) {
    if (program) px::setCurrentDrive(program->front());
    if (!AskForDisk(disk)) return false;
    program = JoinPath(engine.source_path, "", command);
  }
  WinExec(program->c_str(), SW_SHOW);
  engine.source_path = state.start_directory;
  while (!PathExists(state.script_path)) {
    if (!AskForDisk(engine.main_disk_name) && !PathExists(state.script_path)) return false;
  }
  return true;
}

enum class CheckOutcome { GoOn, StayInStartDialog, EndProgram };

// Step 2: the prerequisite library's CheckIT (Windows 3.1 only).
CheckOutcome CheckPrerequisite() {
  InstallerState& state = Installer();
  const std::string library_name = ProductInfo("firstcheckdll");
  if (!state.is_win31 || library_name.size() <= 3) return CheckOutcome::GoOn;
  const LoadedLibrary library(library_name);
  if (!library.loaded()) return CheckOutcome::GoOn;
  const auto check = reinterpret_cast<CheckItProc>(GetProcAddress(library.handle(), "CheckIT"));
  if (!check) return CheckOutcome::GoOn;
  const std::string argument = ProductInfo("firstcheckstring");
  if (check(argument.c_str()) != 0) return CheckOutcome::GoOn;
  const int answer =
      state.messageBox(state.main_window, ProductInfo("firstchecktext"), "tarvo AG", MB_ICONEXCLAMATION | MB_OKCANCEL);
  if (answer == IDOK) {
    const std::string installer = ProductInfo("firstexterninstall");
    if (installer.size() < 3) return CheckOutcome::EndProgram;
    return RunPrerequisiteInstaller(installer) ? CheckOutcome::GoOn : CheckOutcome::StayInStartDialog;
  }
  const std::string warning = ProductInfo("firstcheckwarning");
  if (warning.size() > 3) state.messageBox(state.main_window, warning, "tarvo AG", MB_ICONEXCLAMATION);
  return CheckOutcome::GoOn;
}

// Step 3: true when the installation goes on.
bool CheckPremiere() {
  InstallerState& state = Installer();
  if (ProductInfoInt("premierecheck", 0) == 0) return true;
  std::array<char, kPremiereDirectoryChars + 1> directory{};
  GetPrivateProfileString("Premiere", "PREMIEREDIRECTORY", "", directory.data(), static_cast<int>(directory.size()),
                          "premiere.ini");
  const std::string found = directory.data();
  if (found.size() >= 3 && PathExists(found)) return true;
  const int answer = state.messageBox(state.main_window, ProductInfo("premierewarning", "Premiere is not installed"),
                                      "tarvo AG", MB_ICONEXCLAMATION | MB_OKCANCEL);
  if (answer == IDOK) return false;
  const std::string second = ProductInfo("premierwarning2");
  if (second.size() > 3) state.messageBox(state.main_window, second, "tarvo AG", MB_ICONEXCLAMATION);
  return true;
}

void RunPostCopySteps() {
  InstallerState& state = Installer();
  const engine::PostCopyContext context = PostCopy(state);
  engine::WriteIniFiles(context);
  engine::ApplyAutoStart(context, "load entries");
  engine::WriteStrings(context);
  engine::DeleteFiles(context);
  engine::DeleteWindowsFiles(context);
  engine::CreateProgramGroups(context, state.main_window, state.is_win31);
}

void OpenProgressDialog() {
  InstallerState& state = Installer();
  state.start_dialog = 0;
  state.progress_percent = 0;
  state.progress_dialog =
      state.translator.TranslatedCreateDialog(state.instance, kProgressDialog, state.main_window, INSTALLPROGRESSDLGPROC);
  if (state.progress_dialog) {
    ShowWindow(state.progress_dialog, SW_SHOW);
    UpdateWindow(state.progress_dialog);
  }
  if (state.backup_enabled) {
    state.backup_log = std::make_unique<engine::BackupLog>(
        state.packages, [](std::string_view english) { return Installer().translate(english); });
    state.backup_log->SetBackupLogPaths(kBackupDirectory);
    state.engine->setBackupLog(state.backup_log.get());
  }
}

int CopyStep() {
  InstallerState& state = Installer();
  state.cancel_requested = false;
  return state.engine->InstallArchiveSection(state.filter, InstallRoutines());
}

void EndWithMessage(const char* text, UINT icon) {
  InstallerState& state = Installer();
  state.messageBox(0, text, "tarvo AG", icon);
}

}  // namespace

engine::PostCopyContext PostCopy(InstallerState& state) {
  return engine::PostCopyContext{state.script(), state.filter, state.engine->options, state.language_name,
                                 state.backup_log.get(), FailureQuestion};
}

void RunInstallSequence(HWND start_dialog) {
  InstallerState& state = Installer();
  MakeWorkingCopy();
  switch (CheckPrerequisite()) {
    case CheckOutcome::GoOn: break;
    case CheckOutcome::StayInStartDialog: return;
    case CheckOutcome::EndProgram:
      state.start_dialog = 0;
      DestroyWindow(state.main_window);
      return;
  }
  if (!CheckPremiere()) return;
  ShowWindow(start_dialog, SW_HIDE);
  const int selected = state.translator.TranslatedDialogBox(state.instance, kSelectDialog, state.main_window, SoftSelectDlgProc);
  if (selected != 1) return;
  state.start_dialog = 0;
  DestroyWindow(start_dialog);
  const int externs = state.engine->RunExternInstallers(state.filter, InstallRoutines());
  int result = externs == 0 || externs == script::kResultUserCancelled ? 0 : externs;
  if (result == 0) {
    OpenProgressDialog();
    result = CopyStep();
  }
  if (result != 0) {
    EndWithMessage("Installation Error", MB_ICONEXCLAMATION);
    DestroyWindow(state.main_window);
    return;
  }
  RunPostCopySteps();
  ShowWindow(state.main_window, SW_SHOW);
  EndWithMessage("Installation Ok", MB_ICONINFORMATION);
  if (state.progress_dialog) ShowWindow(state.progress_dialog, SW_HIDE);
  engine::RunPrograms(PostCopy(state));
  DestroyWindow(state.main_window);
}

}  // namespace install::shell
