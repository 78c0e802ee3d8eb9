// The install sequence behind the start dialog's Install button: working copy, prerequisite
// and Premiere checks, package selection, outside installers, the copy step under the progress
// dialog, the post-copy steps, the final message and the programs to run.
#include "install/shell/dialogs.h"
#include "install/shell/shell.h"

#include "install/engine/program_groups.h"
#include "install/profile/file_slots.h"
#include "install/profile/text_helpers.h"

#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/profile.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/dialogs/dialogs.h"

#include <array>
#include <functional>
#include <optional>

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

// The whole of a file, read through a file slot; nothing when it can't be read.
std::optional<std::string> FileBytes(const std::string& path) {
  profile::FileSlots& slots = Installer().reader.slots();
  const profile::ScopedSlot input(slots, path, profile::SlotMode::Read);
  if (!input.isOpen()) return std::nullopt;
  std::string bytes;
  std::array<char, 4096> chunk{};
  for (;;) {
    const std::size_t got = slots.ReadFileSlot(chunk.data(), 1, chunk.size(), input.slot());
    bytes.append(chunk.data(), got);
    if (got < chunk.size()) break;
  }
  if (slots.HasFileSlotError(input.slot())) return std::nullopt;
  return bytes;
}

// Step 1: the script is copied to the Windows directory and used from there. When that fails
// the script in the start directory stays in use, and its bytes are kept to know it again.
void MakeWorkingCopy() {
  InstallerState& state = Installer();
  if (state.working_copy_made) return;
  const auto copy = JoinPath(px::windowsDirectory(), "", kWorkingCopyName);
  if (!copy || state.engine->CopyFileWithProgress(state.script_path, *copy) != 0) {
    state.held_script = FileBytes(state.script_path);
    return;
  }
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

// Without a working copy the script is install.ini in the start directory, where another disk
// may be now: until the file there is the one the installation started from, the disk prompt
// asks for the main disk. False when it is cancelled.
bool ScriptAtHand() {
  InstallerState& state = Installer();
  if (state.working_copy_made) return true;
  while (state.held_script ? FileBytes(state.script_path) != state.held_script : !PathExists(state.script_path)) {
    if (!AskForDisk(state.engine->main_disk_name)) return false;
  }
  return true;
}

// True when every step went through; false when a failure ended them.
bool RunPostCopySteps() {
  InstallerState& state = Installer();
  const engine::PostCopyContext context = PostCopy(state);
  const std::function<void()> steps[] = {
      [&context] { engine::WriteIniFiles(context); },
      [&context] { engine::ApplyAutoStart(context, "load entries"); },
      [&context] { engine::WriteStrings(context); },
      [&context] { engine::DeleteFiles(context); },
      [&context] { engine::DeleteWindowsFiles(context); },
      [&context, &state] { engine::CreateProgramGroups(context, state.main_window, state.is_win31); },
  };
  for (const auto& step : steps) {
    if (context.stopped) break;
    step();
  }
  return !context.stopped;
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
  // The post-copy steps run only on the script the installation started from, and a change
  // they could not make fails the installation as a failed copy does.
  if (result != 0 || !ScriptAtHand() || !RunPostCopySteps()) {
    EndWithMessage("Installation Error", MB_ICONEXCLAMATION);
    DestroyWindow(state.main_window);
    return;
  }
  ShowWindow(state.main_window, SW_SHOW);
  EndWithMessage("Installation Ok", MB_ICONINFORMATION);
  if (state.progress_dialog) ShowWindow(state.progress_dialog, SW_HIDE);
  // After the final message nothing is left to stop: a start the log could not record is only
  // told.
  engine::PostCopyContext run = PostCopy(state);
  run.failure_question = TellFailure;
  engine::RunPrograms(run);
  DestroyWindow(state.main_window);
}

}  // namespace install::shell
