// The Echo dialog (ECHO): a preset from the combo box, or delay, decay and bound on scroll bars.
// The dialog works on copies of the preset index and the User Defined preset; OK keeps them.
#include "wavedeck/effects/echo.h"
#include "wavedeck/effects/effect_dialogs.h"

#include "platform/common/common.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/dialog_colors.h"
#include "wavedeck/per_copy.h"
#include "wavedeck/program.h"

#include <array>

namespace wavedeck {

using namespace effects_detail;

namespace {

// Id of the preset combo box; its selection changes arrive as WM_COMMAND with this id in wParam.
constexpr int IDC_PRESETS = 107;
// Preset names are the strings from this id on, one per preset, added in table order so a combo
// index is also a preset index.
constexpr UINT IDS_FIRST_PRESET = 1300;

// delay, decay and bound: bar, static, range and page.
constexpr std::array<ValueBar, 3> kEchoBars = {{
    {101, 102, 0, 2000, 500},
    {103, 104, 1, 99, 5},
    {105, 106, 1, 99, 5},
}};

// The dialog's own copies: index is the chosen preset, userDefined the edited User Defined preset,
// and working the values on the bars. Nothing reaches RememberedEcho before acceptEcho, so Cancel
// leaves the remembered presets as they were.
struct EchoDialogState {
  int index = 0;
  EchoParams userDefined{};
  EchoParams working{};
};

EchoDialogState& echoDialog() { return perCopy<EchoDialogState>(); }

// Bar 0 is delay and bar 1 decay, in the order of kEchoBars; any other index gives bound.
WORD& workingValue(std::size_t bar) {
  EchoParams& w = echoDialog().working;
  return bar == 0 ? w.delay : bar == 1 ? w.decay : w.bound;
}

// User Defined is read from the dialog's copy, so bar edits not yet accepted show again when it is
// chosen back.
EchoParams presetValues(int index) {
  return index == kUserDefinedEcho ? echoDialog().userDefined : RememberedEcho().presets[static_cast<std::size_t>(index)];
}

void showWorking(HWND dialog) {
  for (std::size_t i = 0; i < kEchoBars.size(); ++i) SetUpBar(dialog, kEchoBars[i], workingValue(i));
}

// The combo box is filled before CB_SETCURSEL, since selecting an index needs its entry to exist.
void initEchoDialog(HWND dialog) {
  PrepareDialog(dialog, 1);
  EchoDialogState& s = echoDialog();
  s.index = RememberedEcho().presetIndex;
  s.userDefined = RememberedEcho().presets[kUserDefinedEcho];
  for (int i = 0; i < kEchoPresets; ++i) {
    const std::string name = RecorderString(IDS_FIRST_PRESET + static_cast<UINT>(i));
    SendDlgItemMessage(dialog, IDC_PRESETS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  SendDlgItemMessage(dialog, IDC_PRESETS, CB_SETCURSEL, static_cast<WPARAM>(s.index), 0);
  s.working = presetValues(s.index);
  showWorking(dialog);
}

void onPresetChosen(HWND dialog) {
  EchoDialogState& s = echoDialog();
  const auto chosen = static_cast<int>(SendDlgItemMessage(dialog, IDC_PRESETS, CB_GETCURSEL, 0, 0));
  // CB_GETCURSEL answers -1 when nothing is selected; that and any index outside the table are
  // ignored.
  if (chosen < 0 || chosen >= kEchoPresets) return;
  // Choosing the preset already shown with unchanged values does not redraw the bars.
  if (chosen == s.index && s.working == presetValues(chosen)) return;
  s.working = presetValues(chosen);
  s.index = chosen;
  showWorking(dialog);
}

// Any bar movement switches the combo to User Defined and copies the working values into it, so
// moving a bar always edits that preset.
void scrollEchoBar(HWND dialog, WPARAM code, LPARAM lParam) {
  const int bar = ScrolledBarIndex(dialog, kEchoBars.data(), static_cast<int>(kEchoBars.size()), lParam);
  if (bar < 0) return;
  const ValueBar& b = kEchoBars[static_cast<std::size_t>(bar)];
  WORD& value = workingValue(static_cast<std::size_t>(bar));
  // ScrolledValue clamps to the bar's range (delay 0..2000, decay and bound 1..99), so the cast to
  // WORD never sees a negative value.
  value = static_cast<WORD>(ScrolledValue(value, code, lParam, b.minimum, b.maximum, b.page));
  ShowBarValue(dialog, b, value);
  EchoDialogState& s = echoDialog();
  if (SendDlgItemMessage(dialog, IDC_PRESETS, CB_GETCURSEL, 0, 0) != kUserDefinedEcho) {
    SendDlgItemMessage(dialog, IDC_PRESETS, CB_SETCURSEL, kUserDefinedEcho, 0);
    s.index = kUserDefinedEcho;
  }
  s.userDefined = s.working;
}

void acceptEcho(HWND dialog) {
  EchoDialogState& s = echoDialog();
  if (SendDlgItemMessage(dialog, IDC_PRESETS, CB_GETCURSEL, 0, 0) == kUserDefinedEcho) s.userDefined = s.working;
  EchoMemory& memory = RememberedEcho();
  memory.presets[kUserDefinedEcho] = s.userDefined;
  memory.presetIndex = s.index;
  // dialogParams are the parameters command 3100 runs with afterwards.
  memory.dialogParams = s.working;
  EndDialog(dialog, 1);
}

}  // namespace

BOOL ECHODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      initEchoDialog(dialog);
      return TRUE;
    case WM_CTLCOLOR:
      return static_cast<BOOL>(LightGreyDialogColor(wParam, lParam));
    case WM_HSCROLL:
      scrollEchoBar(dialog, wParam, lParam);
      return TRUE;
    case WM_COMMAND:
      // The combo's notification code is read from the high word of lParam.
      if (wParam == IDC_PRESETS && HIWORD(lParam) == CBN_SELCHANGE) {
        onPresetChosen(dialog);
        return TRUE;
      }
      if (wParam == IDOK) {
        acceptEcho(dialog);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        // Cancel ends with 0 and writes nothing back.
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace wavedeck
