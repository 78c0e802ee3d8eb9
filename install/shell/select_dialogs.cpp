// Package selection (SOFTSELECT) and the directory dialog (SOFTOPTIONS).
#include "install/shell/dialogs.h"
#include "install/shell/shell.h"

#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace install::shell {

namespace {

using script::OptionType;

// Runs package selection and the directory dialog, both working on the shared installer state and
// the engine's option table. The selection list's selected rows become pending_mask, whose needed
// size is shown after each change; OK copies it into filter.package_mask and opens the directory
// dialog for each applying query option in turn, turning each confirmed one into a default. The
// directory dialog lists the applying options that are not static, keeps option_map from combo row
// to option index with a touched flag, writes edits into edit_path as they happen, and on OK makes
// each touched option's full folder path its path; Cancel puts edit_path back to path. A timer in
// each dialog refreshes its help line.
engine::InstallEngine& Engine() { return *Installer().engine; }

// Never more options than the script's option table holds, even if the engine has more.
std::size_t VisibleOptionCount() { return std::min(Engine().options.size(), script::kOptionTableRecords); }

// --- SOFTSELECT ---

std::uint32_t SelectedMask(HWND dialog) {
  const InstallerState& state = Installer();
  // LB_GETSELITEMS writes at most this many rows and returns their count; a negative result leaves
  // the loop empty.
  std::array<int, script::kPackageTableRecords> selected{};
  const int count = static_cast<int>(SendDlgItemMessage(dialog, kPackageList, LB_GETSELITEMS,
                                                        static_cast<WPARAM>(selected.size()),
                                                        reinterpret_cast<LPARAM>(selected.data())));
  std::uint32_t mask = 0;
  // Rows 0 and 2 with masks 0x1 and 0x4 give 0x5; a row past the package table adds nothing.
  for (int i = 0; i < count; ++i) {
    const auto index = static_cast<std::size_t>(selected[static_cast<std::size_t>(i)]);
    if (index < state.packages.size()) mask |= state.packages[index].mask;
  }
  return mask;
}

// The size text, after the selection dialog opens and after every change of its list: one
// spelling, so one translation serves both.
void ShowRequiredSize(HWND dialog, std::uint32_t package_mask) {
  static constexpr char kUnitKey[] = "MB diskspace required";
  InstallerState& state = Installer();
  // A copy with only the package mask replaced, so the shared filter stays as it is while the user
  // is still choosing.
  script::LineFilter filter = state.filter;
  filter.package_mask = package_mask;
  const DWORD bytes = Engine().SumInstallSize(filter, true);
  SetDlgItemText(dialog, kSizeText, SizeText(bytes, state.translate(kUnitKey)).c_str());
}

std::string CaretDescription(HWND dialog) {
  const InstallerState& state = Installer();
  const LRESULT caret = SendDlgItemMessage(dialog, kPackageList, LB_GETCARETINDEX, 0, 0);
  // No caret, or a row past the package table, gives a single space that blanks the help line.
  if (caret < 0 || static_cast<std::size_t>(caret) >= state.packages.size()) return " ";
  return state.translate(state.packages[static_cast<std::size_t>(caret)].description);
}

bool HasQueryOrDefaultOption() {
  for (std::size_t i = 0; i < Engine().options.size(); ++i) {
    const OptionType type = Engine().options[i].type;
    if (type == OptionType::Query || type == OptionType::Default) return true;
  }
  return false;
}

void InitSelectDialog(HWND dialog) {
  InstallerState& state = Installer();
  std::uint32_t chosen = 0;
  // Rows stop at the first package with an empty name.
  for (std::size_t i = 0; i < state.packages.size() && !state.packages[i].name.empty(); ++i) {
    const script::PackageRecord& package = state.packages[i];
    SendDlgItemMessage(dialog, kPackageList, LB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(state.translate(package.name).c_str()));
    // A package is preselected when it shares any bit with the filter, and chosen keeps only
    // preselected packages: filter 0x6 with packages 0x2 and 0x8 gives 0x2.
    if ((package.mask & state.filter.package_mask) != 0) {
      SendDlgItemMessage(dialog, kPackageList, LB_SETSEL, TRUE, static_cast<LPARAM>(i));
      chosen |= package.mask;
    }
  }
  state.filter.package_mask = chosen;
  state.pending_mask = chosen;
  ShowRequiredSize(dialog, chosen);
  SendDlgItemMessage(dialog, kPackageList, LB_SETCARETINDEX, 0, 0);
  SetWindowText(dialog, DialogCaption().c_str());
  // With no query or default option the Options button is disabled and hidden.
  if (!HasQueryOrDefaultOption()) {
    EnableWindow(GetDlgItem(dialog, kSelectOptions), FALSE);
    ShowWindow(GetDlgItem(dialog, kSelectOptions), SW_HIDE);
  }
  state.select_help = true;
  PlaceWindow(state.main_window, dialog, 0);
  SetFocus(GetDlgItem(dialog, kSelectOk));
  // The start dialog's help timer stops while selection runs; CancelSelection restarts it.
  if (state.start_dialog) KillTimer(state.start_dialog, kStartTimer);
  SetTimer(dialog, kSelectTimer, kHelpTickMs, nullptr);
}

int RunOptionsDialog(HWND select_dialog) {
  InstallerState& state = Installer();
  // The selection help timer pauses while the modal directory dialog runs.
  KillTimer(select_dialog, kSelectTimer);
  const int result =
      state.translator.TranslatedDialogBox(state.instance, kOptionsDialog, state.main_window, SoftOptionsDlgProc);
  SetTimer(select_dialog, kSelectTimer, kHelpTickMs, nullptr);
  return result;
}

// OK: every applying query option is asked for in turn; a Cancel there keeps the selection open.
void ConfirmSelection(HWND dialog) {
  InstallerState& state = Installer();
  // The pending mask is committed first, so applies() below judges options by the chosen packages.
  state.filter.package_mask = state.pending_mask;
  state.select_help = false;
  for (std::size_t i = 0; i < VisibleOptionCount(); ++i) {
    script::InstallOption& option = Engine().options[i];
    if (!state.filter.applies(option.mask) || option.type != OptionType::Query) continue;
    // Any result but 1, the directory dialog's OK, stops here; options already turned into
    // defaults in this loop stay defaults.
    if (RunOptionsDialog(dialog) != 1) {
      SetFocus(dialog);
      state.select_help = true;
      return;
    }
    // A confirmed query option becomes a default, so the next OK does not ask for it again while
    // the directory dialog still lists it.
    option.type = OptionType::Default;
  }
  EndDialog(dialog, 1);
}

void CancelSelection(HWND dialog) {
  const InstallerState& state = Installer();
  if (state.start_dialog) {
    ShowWindow(state.start_dialog, SW_SHOW);
    SetTimer(state.start_dialog, kStartTimer, kHelpTickMs, nullptr);
  }
  EndDialog(dialog, 0);
}

void OpenOptions(HWND dialog) {
  InstallerState& state = Installer();
  state.select_help = false;
  // The directory dialog lists options by the filter, so the pending selection is committed before
  // it opens.
  state.filter.package_mask = state.pending_mask;
  RunOptionsDialog(dialog);
  SetFocus(dialog);
  state.select_help = true;
}

void ShowSelectHelp(HWND dialog) {
  const InstallerState& state = Installer();
  // select_help is off while OK or Options runs a modal dialog, and the line changes only while
  // this dialog is the active window.
  if (!state.select_help || GetActiveWindow() != dialog) return;
  static constexpr HelpArea kAreas[] = {
      {0, "Help: Selection"}, {kSelectOk, "Help: Selection: Install"}, {kSelectCancel, "Help: Selection: Cancel"},
      {kSelectOptions, "Help: Selection: Options"}, {kSizeText, "Help: Selection: MB"},
  };
  POINT cursor{};
  GetCursorPos(&cursor);
  std::string text = HelpKeyAt(dialog, cursor, kAreas);
  text = text.empty() ? " " : state.translate(text);
  const HWND list = GetDlgItem(dialog, kPackageList);
  const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  // A row under the cursor overrides the area's help with that package's description; the
  // client-rectangle check skips rows scrolled out of view.
  for (int i = 0; i < count; ++i) {
    RECT item{};
    if (SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)) == LB_ERR) continue;
    POINT at = cursor;
    ScreenToClient(list, &at);
    RECT visible{};
    GetClientRect(list, &visible);
    if (PtInRect(&item, at) && PtInRect(&visible, at) && static_cast<std::size_t>(i) < state.packages.size()) {
      text = state.translate(state.packages[static_cast<std::size_t>(i)].description);
    }
  }
  SetDlgItemText(dialog, kSelectHelpLine, text.c_str());
}

// --- SOFTOPTIONS ---

script::InstallOption* CurrentOption() {
  InstallerState& state = Installer();
  // An empty map, or an entry past its end, gives no option.
  if (state.current_entry >= state.option_map.size()) return nullptr;
  return &Engine().options[state.option_map[state.current_entry].first];
}

void InitOptionsDialog(HWND dialog) {
  InstallerState& state = Installer();
  state.option_map.clear();
  std::optional<std::size_t> first_query;
  for (std::size_t i = 0; i < VisibleOptionCount(); ++i) {
    const script::InstallOption& option = Engine().options[i];
    if (!state.filter.applies(option.mask) || option.type == OptionType::Static) continue;
    SendDlgItemMessage(dialog, kOptionList, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(state.translate(option.label).c_str()));
    // The first query option's row is shown first; with no query option, row 0.
    if (!first_query && option.type == OptionType::Query) first_query = state.option_map.size();
    // Combo row i is option_map[i] because the combo is unsorted; the flag records whether the
    // user has shown that row.
    state.option_map.emplace_back(i, false);
  }
  state.current_entry = first_query.value_or(0);
  if (script::InstallOption* option = CurrentOption()) {
    SetDlgItemText(dialog, kOptionPath, option->path.c_str());
    SendDlgItemMessage(dialog, kOptionList, CB_SETCURSEL, static_cast<WPARAM>(state.current_entry), 0);
    // The first shown row counts as touched even if it is never edited.
    state.option_map[state.current_entry].second = true;
  }
  PlaceWindow(state.main_window, dialog, 0);
  SetFocus(GetDlgItem(dialog, kOptionsOk));
  SetTimer(dialog, kOptionsTimer, kHelpTickMs, nullptr);
}

void ChooseOption(HWND dialog) {
  InstallerState& state = Installer();
  const LRESULT selected = SendDlgItemMessage(dialog, kOptionList, CB_GETCURSEL, 0, 0);
  if (selected < 0 || static_cast<std::size_t>(selected) >= state.option_map.size()) return;
  state.current_entry = static_cast<std::size_t>(selected);
  state.option_map[state.current_entry].second = true;
  // Switching rows shows the option's edit_path, so edits made earlier in this dialog reappear.
  SetDlgItemText(dialog, kOptionPath, CurrentOption()->edit_path.c_str());
}

void StoreEditedPath(HWND dialog) {
  // Every change writes the field's text straight into the current option's edit_path.
  if (script::InstallOption* option = CurrentOption()) option->edit_path = PathText(dialog, kOptionPath);
}

void EndOptions(HWND dialog, bool keep) {
  const InstallerState& state = Installer();
  // On OK a touched option becomes a default with a full path and an untouched one keeps both
  // paths; on Cancel every listed option's edit_path goes back to path.
  for (const auto& [index, touched] : state.option_map) {
    script::InstallOption& option = Engine().options[index];
    if (keep && touched) {
      // A folder typed without its drive must not land relative to the current directory,
      // which is the installation disk.
      option.type = OptionType::Default;
      option.edit_path = FullFolderPath(option.edit_path, option.path);
      option.path = option.edit_path;
    } else if (!keep) {
      option.edit_path = option.path;
    }
  }
  EndDialog(dialog, keep ? 1 : 0);
}

void ShowOptionsHelp(HWND dialog) {
  static constexpr HelpArea kAreas[] = {
      {kOptionsCancel, "Help: Options: Cancel"}, {kOptionList, "Help: Options: List"},
      {kOptionPath, "Help: Options: Path"},     {kOptionsOk, "Help: Options: OK"},
  };
  ShowHelpLine(dialog, kOptionsHelpLine, kAreas);
}

}  // namespace

// The drive comes from the typed text, else from the shown path, else C:. "APPS" with shown
// "D:\OLD" gives "D:\APPS"; "E:TOOLS" gives "E:\TOOLS"; "\X" with shown "OLD" gives "C:\X"; empty
// text gives an empty string.
std::string FullFolderPath(std::string_view typed, std::string_view shown) {
  const auto hasDrive = [](std::string_view path) {
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
  };
  if (typed.empty()) return std::string();
  std::string drive = hasDrive(shown) ? std::string(shown.substr(0, 2)) : std::string("C:");
  std::string_view rest = typed;
  if (hasDrive(typed)) {
    drive = typed.substr(0, 2);
    rest = typed.substr(2);
  }
  if (rest.starts_with('\\') || rest.starts_with('/')) return drive + std::string(rest);
  return drive + "\\" + std::string(rest);
}

std::string SizeText(DWORD bytes, const std::string& unit) {
  std::array<char, 64> number{};
  // Whole megabytes of 1,000,000 bytes and truncated hundredths padded to two digits, then two
  // spaces: 12,345,678 bytes give "12.34  " and 5,040,000 give "5.04  ", each followed by the
  // unit.
  std::snprintf(number.data(), number.size(), "%d.%.2d  ", static_cast<int>(bytes / 1000000),
                static_cast<int>((bytes % 1000000) / 10000));
  return number.data() + unit;
}

BOOL SoftSelectDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  InstallerState& state = Installer();
  switch (message) {
    case WM_INITDIALOG:
      InitSelectDialog(dialog);
      return FALSE;
    case WM_PAINT:
      PaintDialogDecor(dialog, kSelectHelpFrame);
      return TRUE;
    case WM_CTLCOLOR:
      return static_cast<BOOL>(ControlColor(static_cast<HDC>(wParam), lParam));
    case WM_TIMER:
      ShowSelectHelp(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case kPackageList:
          // Every notification from the list, not only a selection change, recomputes the mask,
          // the size and the help line.
          state.pending_mask = SelectedMask(dialog);
          ShowRequiredSize(dialog, state.pending_mask);
          SetDlgItemText(dialog, kSelectHelpLine, CaretDescription(dialog).c_str());
          return TRUE;
        case kSelectOk: ConfirmSelection(dialog); return TRUE;
        case kSelectCancel:
        case IDCANCEL: CancelSelection(dialog); return TRUE;
        case kSelectOptions: OpenOptions(dialog); return TRUE;
        default: return FALSE;
      }
    case WM_DESTROY:
      KillTimer(dialog, kSelectTimer);
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL SoftOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitOptionsDialog(dialog);
      return FALSE;
    case WM_PAINT:
      PaintDialogDecor(dialog, kOptionsHelpFrame);
      return TRUE;
    case WM_CTLCOLOR:
      return static_cast<BOOL>(ControlColor(static_cast<HDC>(wParam), lParam));
    case WM_TIMER:
      ShowOptionsHelp(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case kOptionList:
          // Only a selection change picks another option; other combo notifications are ignored.
          if (HIWORD(lParam) == CBN_SELCHANGE) ChooseOption(dialog);
          return TRUE;
        case kOptionPath:
          if (HIWORD(lParam) == EN_CHANGE) StoreEditedPath(dialog);
          return TRUE;
        case kOptionsOk: EndOptions(dialog, true); return TRUE;
        case kOptionsCancel:
        case IDCANCEL: EndOptions(dialog, false); return TRUE;
        default: return FALSE;
      }
    case WM_DESTROY:
      KillTimer(dialog, kOptionsTimer);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace install::shell
