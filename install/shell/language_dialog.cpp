// The start dialog LANGUAGE3: language choice, title line, pictures, and the buttons that
// install, uninstall or end the program.
#include "install/shell/dialogs.h"
#include "install/shell/shell.h"

#include "install/profile/text_helpers.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/resources.h"
#include "platform/user/controls/controls.h"
#include "platform/user/controls/itemtext.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/menus/menus.h"
#include "platform/user/paint.h"

#include <array>
#include <vector>

namespace install::shell {

namespace {

// Runs the start dialog: on opening it loads the picture library, fills the language combo from
// the script's [Language] keys and sets caption and title; painting draws the picture and frames;
// a timer refreshes the help line under the cursor. A combo change reloads mask, translation and
// every translated text. The buttons open the About box, start the uninstaller, end the installer
// or run the install sequence. The picture library handle lives in the shared installer state from
// init until WM_DESTROY frees it.
constexpr WORD kTopFrame = 0xFFFF;   // the unnumbered static across the top
constexpr std::size_t kLanguageMaskChars = 127;
// Room for the whole key-name list of [Language]; names past this size are cut off by the profile
// read.
constexpr std::size_t kLanguageListChars = 2048;

// With a null key the read fills the buffer with every key name, each ended by a NUL and the list
// by a second NUL, so the loop steps over each name plus its terminator: "English\0Deutsch\0\0"
// gives names at offsets 0 and 8.
std::vector<std::string> LanguageNames(const std::string& script_path) {
  std::array<char, kLanguageListChars> list{};
  const int length =
      GetPrivateProfileString("Language", nullptr, "English", list.data(), static_cast<int>(list.size()), script_path.c_str());
  std::vector<std::string> names;
  std::size_t at = 0;
  // A negative length counts as zero; the empty string that ends the list also stops the loop.
  while (at < static_cast<std::size_t>(std::max(length, 0)) && list[at] != '\0') {
    const std::string name(list.data() + at);
    names.push_back(name);
    at += name.size() + 1;
  }
  return names;
}

// Called again after a language switch, so "Version" and "from" and the translated date follow the
// new translation.
void SetCaptionAndTitle(HWND dialog) {
  InstallerState& state = Installer();
  const std::string title = ProductInfo("Package") + " - " + state.translate("Version") + " " + ProductInfo("Version") +
                            " " + state.translate("from") + " " + state.translate(ProductInfo("Date"));
  SetDlgItemText(dialog, kTitleLine, title.c_str());
  SetWindowText(dialog, DialogCaption().c_str());
}

void FillLanguageList(HWND dialog) {
  InstallerState& state = Installer();
  for (const std::string& name : LanguageNames(state.script_path)) {
    SendDlgItemMessage(dialog, kLanguageCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  SendDlgItemMessage(dialog, kLanguageCombo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(state.language_name.c_str()));
  // The mask starts from the language already chosen; SwitchLanguage replaces it when another is
  // picked.
  state.filter.language_mask = script::LanguageMask(state.script(), state.language_name);
}

void LoadPictureLibrary() {
  InstallerState& state = Installer();
  state.bitmap_id = ProductInfoInt("bitmap", 1);
  const auto path = profile::JoinPath(state.start_directory, "", ProductInfo("bitmapdll"));
  // No path means no library; a handle below 32 is taken as a failed load, beeps and leaves
  // bitmap_library zero, so DrawPicture draws nothing.
  const HINSTANCE library = path ? LoadLibrary(path->c_str()) : 0;
  if (library < 32) {
    MessageBeep(0);
    state.bitmap_library = 0;
    return;
  }
  state.bitmap_library = library;
}

void InitStartDialog(HWND dialog) {
  InstallerState& state = Installer();
  LoadPictureLibrary();
  FillLanguageList(dialog);
  SetCaptionAndTitle(dialog);
  // An Uninstall entry shorter than five characters counts as none: the button is disabled and
  // hidden.
  if (ProductInfo("Uninstall").size() < 5) {
    EnableWindow(GetDlgItem(dialog, kUninstallButton), FALSE);
    ShowWindow(GetDlgItem(dialog, kUninstallButton), SW_HIDE);
  }
  PlaceWindow(state.main_window, dialog, 0);
  SetFocus(GetDlgItem(dialog, kInstallButton));
  // The timer drives ShowStartHelp; it is stopped around the About box, by the selection dialog
  // and on destroy.
  SetTimer(dialog, kStartTimer, kHelpTickMs, nullptr);
}

// The picture of the script's bitmap library, centred in the picture area.
void DrawPicture(HWND dialog, HDC dc) {
  const InstallerState& state = Installer();
  if (!state.bitmap_library) return;
  // The bitmap is loaded for each paint and deleted right after drawing, so no bitmap handle is
  // kept between paints.
  const HBITMAP picture = LoadBitmap(state.bitmap_library, MAKEINTRESOURCE(state.bitmap_id));
  if (!picture) return;
  DrawBitmapCentred(dc, ControlRect(dialog, kPictureArea), picture);
  DeleteObject(picture);
}

void PaintStartDialog(HWND dialog) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(dialog, &paint);
  DrawPicture(dialog, dc);
  DrawEtchedFrame(dialog, kStartHelpFrame, dc);
  DrawEtchedFrameNoTop(dialog, kTopFrame, dc);
  DrawColorBar(dialog, kColorStrip, dc);
  EndPaint(dialog, &paint);
}

void ShowStartHelp(HWND dialog) {
  static constexpr HelpArea kAreas[] = {
      {kInstallButton, "Help: start: OK"},     {kStartCancel, "Help: start: cancel"},
      {kUninstallButton, "Help: start: uninstall"}, {kLanguageCombo, "Help: start: language"},
      {kLogoButton, "Help: start: logo"},
  };
  ShowHelpLine(dialog, kStartHelpLine, kAreas);
}

// A new language: its mask, its translation, and the texts that show it.
void SwitchLanguage(HWND dialog) {
  InstallerState& state = Installer();
  const int selected = static_cast<int>(SendDlgItemMessage(dialog, kLanguageCombo, CB_GETCURSEL, 0, 0));
  if (selected < 0) return;
  // The item's text is sized by the combo's own count: a [Language] key may be of any length.
  const std::string name = px::user::comboBoxItemText(GetDlgItem(dialog, kLanguageCombo), selected);
  // At most 19 characters are kept; that name is both the key for the mask and the language of the
  // translation.
  state.language_name = name.substr(0, 19);
  // A missing key yields the text "0x4000", and the same value is ParseNumber's fallback.
  const std::string mask = state.reader.ReadProfileSection("Language", state.language_name, "0x4000",
                                                           kLanguageMaskChars + 1, state.script_path);
  state.filter.language_mask = static_cast<std::uint32_t>(profile::FieldCursor(mask).ParseNumber(0x4000));
  // The old translation is freed first; every translate call after this uses the new language.
  state.translator.FreeTranslation();
  state.translator.LoadTranslation(state.script_path, state.language_name);
  const HMENU menu = GetSystemMenu(state.main_window, FALSE);
  // Removing and appending the About entry rewrites its text in the new language; it ends up last
  // in the system menu.
  DeleteMenu(menu, kAboutCommand, MF_BYCOMMAND);
  AppendMenu(menu, MF_STRING, kAboutCommand, state.translate("&About ...").c_str());
  UpdateWindow(state.main_window);
  SetCaptionAndTitle(dialog);
  SetDlgItemText(dialog, kInstallButton, state.translate("&Install...").c_str());
  SetDlgItemText(dialog, kLanguageLabel, state.translate("Language selection").c_str());
  SetDlgItemText(dialog, kStartCancel, state.translate("&Cancel").c_str());
}

void EndFromStartDialog() {
  InstallerState& state = Installer();
  const HWND main = state.main_window;
  // start_dialog is cleared before the main window goes, so later checks of it, such as in the
  // selection dialog, see no start dialog.
  state.start_dialog = 0;
  DestroyWindow(main);
}

void OnStartCommand(HWND dialog, WPARAM id, LPARAM lParam) {
  InstallerState& state = Installer();
  switch (id) {
    case kLanguageCombo:
      if (HIWORD(lParam) == CBN_SELCHANGE) SwitchLanguage(dialog);
      return;
    case kLogoButton:
      KillTimer(dialog, kStartTimer);
      AboutBox(state.main_window);
      SetFocus(dialog);
      SetTimer(dialog, kStartTimer, kHelpTickMs, nullptr);
      return;
    case kUninstallButton:
      // WinExec returns above 32 on success; only then does the installer end, otherwise the start
      // dialog stays.
      if (WinExec(ProductInfo("Uninstall").c_str(), SW_SHOWNORMAL) > 32) EndFromStartDialog();
      return;
    case kStartCancel:
      EndFromStartDialog();
      return;
    case kInstallButton:
      RunInstallSequence(dialog);
      return;
    default:
      return;
  }
}

}  // namespace

BOOL LANGUAGEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitStartDialog(dialog);
      return FALSE;
    case WM_PAINT:
      PaintStartDialog(dialog);
      return TRUE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item && item->CtlID == kLogoButton) DrawLogoIn(item->hDC, item->rcItem);
      return TRUE;
    }
    case WM_CTLCOLOR:
      return static_cast<BOOL>(ControlColor(static_cast<HDC>(wParam), lParam));
    case WM_TIMER:
      ShowStartHelp(dialog);
      return TRUE;
    case WM_COMMAND:
      OnStartCommand(dialog, wParam, lParam);
      return TRUE;
    case WM_DESTROY: {
      InstallerState& state = Installer();
      // Only a handle above 31 came from LoadLibrary; zeroing it keeps a second destroy from
      // freeing it again.
      if (state.bitmap_library > 31) FreeLibrary(state.bitmap_library);
      state.bitmap_library = 0;
      KillTimer(dialog, kStartTimer);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace install::shell
