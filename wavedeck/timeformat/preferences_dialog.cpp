// The Preferences dialog (TIMEFORMAT): the time format, the SMPTE frame rate and the three
// behaviour flags of the recorder's settings.
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/timeformat/time_format.h"

#include "wavedeck/dialog_colors.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/per_copy.h"
#include "wavedeck/program.h"

#include "platform/common/common.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"

namespace wavedeck {

namespace {

// The user's frame rate takes at most two typed characters.
constexpr WPARAM kFrameRateChars = 2;

// Kept per running copy through perCopy.
struct PreferencesState {
  // The edit tells a change while WM_INITDIALOG fills it; that change is not the user's.
  bool initialising = false;
};

PreferencesState& preferences() { return perCopy<PreferencesState>(); }

// The SMPTE radios with the frame rate each stands for (204: the user's value).
struct SmpteChoice {
  int radio;
  std::int16_t frameRate;
};
// 30 is not listed here; it is the fallback when neither of these radios is checked.
constexpr SmpteChoice kSmpteChoices[] = {
    {IDC_SMPTE_24, 24},
    {IDC_SMPTE_25, 25},
};
constexpr SmpteChoice kSmpteDefaultChoice = {IDC_SMPTE_30, 30};

// The check boxes and the flags they set.
struct FlagBox {
  int box;
  // A pointer to a member lets one loop both show and store each flag.
  std::int16_t RecorderSettings::*flag;
};
constexpr FlagBox kFlagBoxes[] = {
    {IDC_SILENT_PLAY, &RecorderSettings::silentPlay},
    {IDC_DISABLE_ANIMATION, &RecorderSettings::disableAnimation},
    {IDC_PLAY_LIST, &RecorderSettings::playList},
};

bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) != 0; }

void selectFrameRateText(HWND dialog) {
  // The edit gets focus and all its text is selected (0 to -1), so typing replaces the rejected
  // rate.
  SetFocus(GetDlgItem(dialog, IDC_USER_FRAME_RATE));
  SendDlgItemMessage(dialog, IDC_USER_FRAME_RATE, EM_SETSEL, 0, MAKELPARAM(0, -1));
}

void onInitDialog(HWND dialog) {
  PrepareDialog(dialog, 1);
  const RecorderSettings& settings = program().settings;
  // SetDlgItemInt below raises EN_CHANGE; the flag keeps onCommand from checking the user radio
  // for it.
  preferences().initialising = true;
  // The settings hold the radio ids themselves: timeFormat is 301-303, smpteType is 201-204.
  CheckRadioButton(dialog, IDC_TIME_MSM, IDC_TIME_SAMPLES, settings.timeFormat);
  CheckRadioButton(dialog, IDC_SMPTE_24, IDC_SMPTE_USER, settings.smpteType);
  SetDlgItemInt(dialog, IDC_USER_FRAME_RATE, static_cast<UINT>(settings.smpteFrame), TRUE);
  SendDlgItemMessage(dialog, IDC_USER_FRAME_RATE, EM_LIMITTEXT, kFrameRateChars, 0);
  for (const FlagBox& entry : kFlagBoxes) CheckDlgButton(dialog, entry.box, settings.*entry.flag ? 1 : 0);
  preferences().initialising = false;
}

// The SMPTE choice of the dialog into the settings; false (after the box) when the user's
// frame rate is not a number of at least 1.
bool takeSmpteChoice(HWND dialog, RecorderSettings& settings) {
  if (checked(dialog, IDC_SMPTE_USER)) {
    BOOL translated = FALSE;
    const auto value = static_cast<std::int16_t>(GetDlgItemInt(dialog, IDC_USER_FRAME_RATE, &translated, TRUE));
    // This rejects text that is not a number, as well as 0 and negatives such as "-5", which fits
    // in two characters.
    if (!translated || value < 1) {
      ShowMessageById(program().instance, dialog, IDS_APP_NAME, AREA_NONE, 0, 0, IDS_INVALID_FRAME_RATE, 0, 0,
                      BOX_ERROR);
      selectFrameRateText(dialog);
      return false;
    }
    settings.smpteType = SMPTE_USER;
    settings.smpteFrame = value;
    return true;
  }
  // With 25 checked, choice is {202, 25}; with neither 24 nor 25 checked, it stays {203, 30}.
  SmpteChoice choice = kSmpteDefaultChoice;
  for (const SmpteChoice& entry : kSmpteChoices) {
    if (checked(dialog, entry.radio)) choice = entry;
  }
  settings.smpteType = static_cast<std::int16_t>(choice.radio);
  settings.smpteFrame = choice.frameRate;
  return true;
}

void onOk(HWND dialog) {
  // Changes are made to a copy. An invalid rate returns before the copy is stored, so the settings
  // are unchanged and the dialog stays open.
  RecorderSettings settings = program().settings;
  if (checked(dialog, IDC_TIME_MSM)) {
    settings.timeFormat = TIME_FORMAT_MSM;
  } else if (checked(dialog, IDC_TIME_SMPTE)) {
    if (!takeSmpteChoice(dialog, settings)) return;
    settings.timeFormat = TIME_FORMAT_SMPTE;
  } else {
    settings.timeFormat = TIME_FORMAT_SAMPLES;
  }
  // Each flag is stored as 1 or 0.
  for (const FlagBox& entry : kFlagBoxes) settings.*entry.flag = checked(dialog, entry.box) ? 1 : 0;
  program().settings = settings;
  EndDialog(dialog, 1);
}

void onCommand(HWND dialog, WPARAM id, LPARAM lParam) {
  switch (id) {
    case IDC_USER_FRAME_RATE:
      // Typing a rate checks the user radio, but only outside WM_INITDIALOG.
      if (HIWORD(lParam) == EN_CHANGE && !preferences().initialising) {
        CheckRadioButton(dialog, IDC_SMPTE_24, IDC_SMPTE_USER, IDC_SMPTE_USER);
      }
      break;
    case IDC_SMPTE_USER:
      if (HIWORD(lParam) == BN_CLICKED) selectFrameRateText(dialog);
      break;
    case IDOK:
      onOk(dialog);
      break;
    case IDCANCEL:
      EndDialog(dialog, 0);
      break;
    default:
      break;
  }
}

}  // namespace

BOOL TIMEFORMATDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      onInitDialog(dialog);
      return TRUE;
    case WM_CTLCOLOR:
      // The dialog takes its colors from LightGreyDialogColor.
      return static_cast<BOOL>(LightGreyDialogColor(wParam, lParam));
    case WM_COMMAND:
      onCommand(dialog, wParam, lParam);
      return TRUE;
    default:
      return FALSE;
  }
}

int RunPreferencesDialog() {
  const ProgramState& p = program();
  // Only OK ends the dialog with 1, so only OK triggers the redraw; Cancel ends with 0. The
  // command answers 1 either way.
  const int result = RunDialog(p.instance, kTimeFormatDialogName, p.mainWindow, TIMEFORMATDLGPROC);
  if (result == 1 && currentDocument()) RedrawEditViewSelection();
  return 1;
}


}  // namespace wavedeck
