// INSTALL's entry, configuration load and main window.
#include "install/shell/shell.h"

#include "install/engine/directories.h"
#include "install/engine/post_copy.h"
#include "install/engine/program_groups.h"
#include "install/profile/text_helpers.h"
#include "install/shell/dialogs.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/dosfiles.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/resources.h"
#include "platform/user/boxes/messagebox.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/menus/menus.h"
#include "platform/user/paint.h"

#include <array>

namespace install::shell {

namespace {

std::unique_ptr<InstallerState> g_installer;

constexpr std::size_t kLanguageNameChars = 19;
constexpr std::size_t kCaptionChars = 255;
constexpr std::size_t kLoadEntriesChars = 79;

engine::WindowsVersion VersionOf(const InstallerState& state) {
  if (state.is_win95) return engine::WindowsVersion::Windows95;
  if (state.is_win31) return engine::WindowsVersion::Windows31;
  return engine::WindowsVersion::Unknown;
}

void ReadWindowsVersion(InstallerState& state) {
  const WORD version = LOWORD(GetVersion());
  const int major = version & 0xFF;
  const int minor = version >> 8;
  if (major != 3) return;
  if (minor >= 1 && minor <= 90) state.is_win31 = true;
  if (minor >= 91) state.is_win95 = true;
}

std::string WindowsReaderText(const std::string& file, std::string_view section, std::string_view key,
                              std::string_view fallback, std::size_t size_chars) {
  std::string buffer(size_chars + 1, '\0');
  const std::string section_text(section), key_text(key), fallback_text(fallback);
  const int length = GetPrivateProfileString(section_text.c_str(), key_text.c_str(), fallback_text.c_str(),
                                             buffer.data(), static_cast<int>(buffer.size()), file.c_str());
  buffer.resize(static_cast<std::size_t>(std::max(length, 0)));
  return buffer;
}

// The refusal box of a Windows version the script does not install on (always English: the
// translation is not loaded yet).
bool RefusesThisWindows(const InstallerState& state) {
  const char* text = nullptr;
  if (state.is_win31 && ProductInfoInt("OnlyWin95", 0) == 1) text = "Installation is not available for Windows 3.1x";
  if (state.is_win95 && ProductInfoInt("OnlyWin31", 0) == 1) text = "Installation is not available for Windows 95";
  if (!text) return false;
  state.messageBox(0, text, "tarvo AG", MB_ICONEXCLAMATION);
  return true;
}

void AddAboutItem(HWND window) {
  const HMENU menu = GetSystemMenu(window, FALSE);
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, kAboutCommand, Installer().translate("&About ...").c_str());
}

// The work of every exit: the named load entries applied, the working copy gone, the tables
// freed.
void EndOfProgram() {
  InstallerState& state = Installer();
  const std::string section = ProductInfo("delete load entries", "", kLoadEntriesChars);
  if (section.size() > 3) {
    engine::PostCopyContext context = PostCopy(state);
    // Nothing is left to stop: a list that could not be written is only told.
    context.failure_question = TellFailure;
    engine::ApplyAutoStart(context, section);
  }
  if (state.working_copy_made) {
    px::dos::remove(state.script_path.c_str());
    state.working_copy_made = false;
  }
  state.packages.clear();
  if (state.engine) {
    state.engine->options.clear();
    state.engine->disks.clear();
  }
  state.main_window = 0;
  state.start_dialog = 0;
  state.progress_dialog = 0;
  PostQuitMessage(0);
}

}  // namespace

InstallerState& Installer() {
  if (!g_installer) g_installer = std::make_unique<InstallerState>();
  return *g_installer;
}

InstallerState& ResetInstaller() {
  g_installer = std::make_unique<InstallerState>();
  return *g_installer;
}

std::string ProductInfo(std::string_view key, std::string_view fallback, std::size_t size_chars) {
  return WindowsReaderText(Installer().script_path, "Product Info", key, fallback, size_chars);
}

int ProductInfoInt(std::string_view key, int fallback) {
  const std::string key_text(key);
  return static_cast<short>(
      GetPrivateProfileInt("Product Info", key_text.c_str(), fallback, Installer().script_path.c_str()));
}

std::string DialogCaption() {
  const std::string text =
      Installer().translate("Installation") + " - " + ProductInfo("Package", "tarvo");
  return text;
}

ATOM RegisterInstallClass(HINSTANCE instance) {
  WNDCLASS wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = MAINDLGPROC;
  wc.hInstance = instance;
  wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(kIconId));
  wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  wc.lpszClassName = kWindowClass;
  return RegisterClass(&wc);
}

void LoadInstallConfig() {
  InstallerState& state = Installer();
  state.main_window = state.start_dialog = state.progress_dialog = 0;
  state.bitmap_library = 0;
  state.is_win31 = state.is_win95 = state.backup_enabled = state.working_copy_made = false;
  ReadWindowsVersion(state);
  state.start_directory = px::currentDirectory();
  if (state.start_directory.empty()) OutputDebugString("installpath error\n");
  state.script_path = profile::JoinPath(state.start_directory, "", kScriptName).value_or("");
  state.language_name = WindowsReaderText(state.script_path, "default", "language", "English", kLanguageNameChars);
  state.filter = script::LoadDefaultFilter(state.script(), state.language_name);
  state.engine = std::make_unique<engine::InstallEngine>(state.reader, state.script_path, state.start_directory);
  script::LoadInstallOptions(state.script(), state.engine->options);
  engine::ResolveDirectoryKeywords(state.engine->options, VersionOf(state), state.script_path);
  state.engine->disks = script::LoadDiskTable(state.script(), state.start_directory).value_or(std::vector<script::DiskRecord>{});
  state.engine->main_disk_name = ProductInfo("Maindisk", "", script::kDiskNameChars);
  state.packages = script::LoadPackageTable(state.script(), state.is_win95);
  state.backup_enabled = ProductInfoInt("backup", 0) == 1;
}

HWND CreateMainWindow(HINSTANCE instance, int) {
  InstallerState& state = Installer();
  state.translator.LoadTranslation(state.script_path, state.language_name);
  const std::string caption = ProductInfo("Company", "tarvo AG", kCaptionChars);
  state.main_window = CreateWindow(kWindowClass, caption.c_str(), WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, instance, nullptr);
  if (!state.main_window) {
    state.translator.FreeTranslation();
    return 0;
  }
  ShowWindow(state.main_window, SW_SHOWMAXIMIZED);
  state.start_dialog = state.translator.TranslatedCreateDialog(instance, kLanguageDialog, state.main_window, LANGUAGEDLGPROC);
  UpdateWindow(state.main_window);
  if (state.start_dialog) SetFocus(state.start_dialog);
  return state.main_window;
}

namespace {

// The modeless dialog shown over the main window (the start dialog, later the progress
// dialog), or 0.
HWND DialogInUse() {
  const InstallerState& state = Installer();
  for (const HWND dialog : {state.start_dialog, state.progress_dialog}) {
    if (dialog && IsWindow(dialog) && IsWindowVisible(dialog) && IsWindowEnabled(dialog)) return dialog;
  }
  return 0;
}

}  // namespace

LRESULT MAINDLGPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      AddAboutItem(window);
      return 0;
    case WM_SYSCOMMAND:
      if (wParam == kAboutCommand) {
        AboutBox(window);
        return 0;
      }
      break;
    case WM_QUERYENDSESSION:
      return Installer().messageBox(window, "Queryendsession", "Installation - tarvo AG", MB_ICONQUESTION | MB_OKCANCEL) !=
             IDCANCEL;
    case WM_DESTROY:
      EndOfProgram();
      return 0;
    case WM_DDE_ACK:
      engine::NoteDdeAck(static_cast<HWND>(wParam), lParam);
      return 0;
    case WM_DDE_TERMINATE:
      return 0;
    case WM_SETFOCUS:
      // A box or prompt owned by the main window gives the activation back to it when it
      // ends; the keys belong to the installer's dialog that is in use.
      if (const HWND dialog = DialogInUse()) {
        SetFocus(dialog);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int show) {
  if (previous) {
    const HWND running = FindWindow(kWindowClass, nullptr);
    if (running) {
      ShowWindow(running, SW_RESTORE);
      BringWindowToTop(running);
    }
    return 1;
  }
  InstallerState& state = ResetInstaller();
  state.instance = instance;
  if (!RegisterInstallClass(instance)) return 0;
  LoadInstallConfig();
  const auto end = [&](int code) {
    UnregisterClass(kWindowClass, instance);
    return code;
  };
  if (!state.is_win31 && !state.is_win95) return end(0);
  if (RefusesThisWindows(state)) return end(0);
  if (!CreateMainWindow(instance, show)) return end(0);
  MSG msg{};
  while (GetMessage(&msg, 0, 0, 0)) {
    if (state.start_dialog && IsDialogMessage(state.start_dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  state.translator.FreeTranslation();
  return end(static_cast<int>(msg.wParam));
}

}  // namespace install::shell
