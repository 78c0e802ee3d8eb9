// The Fade (FADE) and Pan (PAN) dialogs: percentages 0..100 on scroll bars, set from the
// remembered values and remembered on OK; and the Remove Noise dialog (REMOVENOISE), whose gate
// percentage opens at 1 every time.
#include "wavedeck/effects/effect_dialogs.h"
#include "wavedeck/effects/effects.h"

#include "platform/common/common.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/dialog_colors.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/per_copy.h"
#include "wavedeck/store/wave_store.h"

#include <array>

namespace wavedeck {

using namespace effects_detail;

namespace {

// Page size handed to ScrolledValue for every percent bar in these dialogs.
constexpr int kPercentPage = 5;

// The bars of both dialogs with the remembered setting each one shows.
struct PercentBar {
  ValueBar bar;
  // Pointer to member naming the EffectSettings field a bar edits, so one dialog procedure reads
  // and writes any of them through `.*`.
  std::int16_t EffectSettings::*setting;
};

// Fade has two bars, start and end, on control ids 101 to 104, each ranging 0 to 100.
constexpr std::array<PercentBar, 2> kFadeBars = {{
    {{101, 102, 0, 100, kPercentPage}, &EffectSettings::fadeStart},
    {{103, 104, 0, 100, kPercentPage}, &EffectSettings::fadeEnd},
}};

// Pan has four bars, left start and end, then right start and end, on control ids 101 to 108.
constexpr std::array<PercentBar, 4> kPanBars = {{
    {{101, 102, 0, 100, kPercentPage}, &EffectSettings::panLeftStart},
    {{103, 104, 0, 100, kPercentPage}, &EffectSettings::panLeftEnd},
    {{105, 106, 0, 100, kPercentPage}, &EffectSettings::panRightStart},
    {{107, 108, 0, 100, kPercentPage}, &EffectSettings::panRightEnd},
}};

// The values the dialog shows until OK.
struct PercentDialogState {
  // A copy of the remembered settings that the bars edit; it is copied back only on OK, so Cancel
  // leaves the remembered values untouched.
  EffectSettings working;
};

EffectSettings& working() { return perCopy<PercentDialogState>().working; }

// One dialog procedure shared by Fade and Pan; the bar table alone decides which controls exist
// and which settings they edit.
template <std::size_t N>
BOOL percentDialog(const std::array<PercentBar, N>& bars, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      PrepareDialog(dialog, 1);
      // The working copy is loaded before any bar is set up, so each bar opens at the value last
      // accepted with OK.
      working() = RememberedEffects();
      for (const PercentBar& b : bars) SetUpBar(dialog, b.bar, working().*b.setting);
      return TRUE;
    case WM_CTLCOLOR:
      return static_cast<BOOL>(LightGreyDialogColor(wParam, lParam));
    case WM_HSCROLL: {
      // ScrolledBarIndex takes a plain array of ValueBar, so the bar parts of the table are copied
      // into one.
      std::array<ValueBar, N> plain{};
      for (std::size_t i = 0; i < N; ++i) plain[i] = bars[i].bar;
      const int index = ScrolledBarIndex(dialog, plain.data(), static_cast<int>(N), lParam);
      // A scroll message from a control the table doesn't name is left unhandled.
      if (index < 0) return FALSE;
      const PercentBar& b = bars[static_cast<std::size_t>(index)];
      std::int16_t& value = working().*b.setting;
      // The new position is computed from the scroll code within the bar's own limits and page,
      // then narrowed to the 16-bit setting.
      value = static_cast<std::int16_t>(
          ScrolledValue(value, wParam, lParam, b.bar.minimum, b.bar.maximum, b.bar.page));
      ShowBarValue(dialog, b.bar, value);
      return TRUE;
    }
    case WM_COMMAND:
      if (wParam == IDOK) {
        // Only the fields named by the table are written back, so OK in Fade never alters the pan
        // settings, nor the reverse.
        for (const PercentBar& b : bars) RememberedEffects().*b.setting = working().*b.setting;
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// The gate bar starts at 1, not 0, so the gate is never zero percent.
constexpr ValueBar kGateBar = {101, 102, 1, 100, kPercentPage};

struct GateDialogState {
  // Starts at 1 to match the bar's minimum.
  int percent = 1;
};

int& gatePercent() { return perCopy<GateDialogState>().percent; }

// The gate as a sample amplitude for the current document's bit depth.
std::int16_t gateFor(int percent) {
  const Document* doc = currentDocument();
  const bool eightBit = doc && WaveBufferFormat(doc->buffer).wBitsPerSample == 8;
  // 8-bit data scales to 127 and anything else, including no document, to 32767; at 50 percent
  // that gives 127*50/100 = 63 or 32767*50/100 = 16383.
  return static_cast<std::int16_t>((eightBit ? 127 : 32767) * percent / 100);
}

}  // namespace

BOOL REMOVENOISEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      PrepareDialog(dialog, 1);
      // Reset on each opening, so an earlier gate choice is not shown again.
      gatePercent() = 1;
      SetUpBar(dialog, kGateBar, gatePercent());
      return TRUE;
    case WM_CTLCOLOR:
      return static_cast<BOOL>(LightGreyDialogColor(wParam, lParam));
    case WM_HSCROLL:
      // Only one bar exists, so every scroll message is taken as coming from it.
      gatePercent() = ScrolledValue(gatePercent(), wParam, lParam, kGateBar.minimum, kGateBar.maximum, kGateBar.page);
      ShowBarValue(dialog, kGateBar, gatePercent());
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK) {
        // The percentage becomes an amplitude only at OK, using the bit depth of the document
        // current at that moment.
        RememberedEffects().noiseGate = gateFor(gatePercent());
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

BOOL FADEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return percentDialog(kFadeBars, dialog, message, wParam, lParam);
}

BOOL PANDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return percentDialog(kPanBars, dialog, message, wParam, lParam);
}

}  // namespace wavedeck
