// SetupShell: the installer program INSTALL. It starts from the directory that holds
// install.ini, shows the grey maximised backdrop with the start dialog (language, Install,
// Cancel, Uninstall) and, on Install, runs the installation: working copy of the script,
// prerequisite and Premiere checks, package selection, outside installers, the copy step under
// the progress dialog, the post-copy steps, the final message and the programs to run.
#pragma once

#include "install/engine/backup_log.h"
#include "install/engine/install_engine.h"
#include "install/engine/post_copy.h"
#include "install/profile/profile_reader.h"
#include "install/script/script_tables.h"
#include "install/translator/dialog_translator.h"

#include "platform/kernel/resources.h"
#include "platform/user/winuser.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace install::shell {

inline constexpr char kModuleName[] = "INSTALL";
inline constexpr char kFileName[] = "INSTALL.EXE";
inline constexpr char kWindowClass[] = "INSTALL";
inline constexpr char kScriptName[] = "install.ini";
inline constexpr char kWorkingCopyName[] = "tarvoinst.ini";
inline constexpr char kBackupDirectory[] = "C:\\TARVO";

// Resources.
inline constexpr WORD kIconId = 118;
inline constexpr char kLogoBitmap[] = "TARVO_LOGO";
inline constexpr char kLanguageDialog[] = "LANGUAGE3";
inline constexpr char kSelectDialog[] = "SOFTSELECT";
inline constexpr char kOptionsDialog[] = "SOFTOPTIONS";
inline constexpr char kDiskDialog[] = "DISKCHANGE";
inline constexpr char kProgressDialog[] = "INSTPROGRESS";
inline constexpr char kAboutDialog[] = "AboutBox";
inline constexpr UINT kAboutCommand = 501;

// Control ids, by dialog.
enum ControlId : int {
  kLanguageCombo = 1001, kInstallButton = 1003, kStartCancel = 1004, kLanguageLabel = 1080, kStartHelpLine = 1083,
  kStartHelpFrame = 1084, kPictureArea = 1074, kTitleLine = 1097, kUninstallButton = 1098, kLogoButton = 2000,
  kSelectOk = 1011, kSelectCancel = 1012, kPackageList = 1025, kSelectOptions = 1028, kSizeText = 1017,
  kSelectText = 1062, kSelectHelpLine = 1085, kSelectHelpFrame = 1086,
  kOptionsOk = 1026, kOptionsCancel = 1027, kOptionList = 1029, kOptionPath = 1030, kOptionsCopy = 1031,
  kOptionsTo = 1032, kOptionsHelpLine = 1087, kOptionsHelpFrame = 1088,
  kDiskOk = 1056, kDiskCancel = 1055, kDiskIcon = 1057, kDiskPath = 1053, kDiskPathLabel = 1054, kDiskLabel = 1059,
  kDiskHelpLine = 1089, kDiskHelpFrame = 1090,
  kProgressCancel = 1037, kProgressBar = 1042, kProgressText = 1039, kProgressZero = 1040, kProgressFull = 1041,
  kProgressHelpLine = 1092, kProgressHelpFrame = 1091,
  kColorStrip = 1127, kLogo = 104,
  kAboutOk = 201, kAboutTitle = 507, kAboutVersion = 508, kAboutMaker = 510, kAboutIcon = 105,
};

// Help-line timers.
inline constexpr UINT kStartTimer = 1;
inline constexpr UINT kSelectTimer = 2;
inline constexpr UINT kOptionsTimer = 3;
inline constexpr UINT kDiskTimer = 4;
inline constexpr UINT kHelpTickMs = 500;

// The installer's state for one run of the program.
struct InstallerState {
  HINSTANCE instance = 0;
  std::string script_path;        // ScriptPath: install.ini, later its working copy
  std::string start_directory;    // StartDirectory
  std::string language_name = "English";
  script::LineFilter filter;      // LanguageMask, PackageMask, BoardMask
  bool is_win31 = false;
  bool is_win95 = false;
  bool backup_enabled = false;
  bool working_copy_made = false;
  // install.ini's bytes as the installation found them, kept when no working copy could be
  // made: the post-copy steps read the script only once that same file is at hand again.
  std::optional<std::string> held_script;
  std::vector<script::PackageRecord> packages;

  profile::ProfileReader reader;
  // The copy step's state: the option and disk tables, SourcePath and MainDiskName.
  std::unique_ptr<engine::InstallEngine> engine;
  std::unique_ptr<engine::BackupLog> backup_log;
  translator::DialogTranslator translator;

  HWND main_window = 0;
  HWND start_dialog = 0;
  HWND progress_dialog = 0;
  HINSTANCE bitmap_library = 0;
  int bitmap_id = 1;

  // Dialog state.
  std::string requested_disk_label;   // the disk prompt's label
  std::string* prompt_path = nullptr;  // SourcePath while the disk prompt edits it
  int progress_percent = 0;
  bool cancel_requested = false;      // Cancel pressed in the progress dialog during the copy
  bool select_help = true;
  std::uint32_t pending_mask = 0;
  std::vector<std::pair<std::size_t, bool>> option_map;   // {option index, touched}
  std::size_t current_entry = 0;

  script::ScriptFile script() { return {reader, script_path}; }
  std::string translate(std::string_view english) const { return translator.TranslateText(english); }
  int messageBox(HWND owner, std::string_view text, std::string_view caption, UINT style) const {
    return translator.TranslatedMessageBox(owner, text, caption, style);
  }
};

// The running installer (made by WinMain, kept until the next run).
InstallerState& Installer();
// A fresh state, as each start of the program makes.
InstallerState& ResetInstaller();

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);
ATOM RegisterInstallClass(HINSTANCE instance);
void LoadInstallConfig();
HWND CreateMainWindow(HINSTANCE instance, int show);
LRESULT MAINDLGPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL LANGUAGEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The install sequence behind the start dialog's Install button.
void RunInstallSequence(HWND start_dialog);

// Windows reader helpers over the script in use.
std::string ProductInfo(std::string_view key, std::string_view fallback = "", std::size_t size_chars = 256);
int ProductInfoInt(std::string_view key, int fallback);
// The post-copy steps' view of the installer: the script in use, the masks, the options.
engine::PostCopyContext PostCopy(InstallerState& state);
// "Installation - <Package>" in the chosen language.
std::string DialogCaption();

std::shared_ptr<const px::ResourceTable> installResources();
void registerInstallModule();

}  // namespace install::shell
