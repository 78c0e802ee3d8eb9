/*
 * Holds helpers shared by playback and recording. They show error boxes in their two message
 * areas, and send the IAC broadcasts that quiet other programs while the DisableAnimation setting
 * is on. They also invalidate front panel fields and buttons, and move on to the next document of
 * the play list.
 */
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/transport/transport_support.h"

#include "wavedeck/app/iac.h"
#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/program.h"
#include "wavedeck/transport/transport_ids.h"

#include "platform/common/common.h"
#include "platform/user/winuser.h"

namespace wavedeck::transport_detail {

// Falls back to the given window while the program has no main window.
HWND MainOr(HWND window) { return program().mainWindow ? program().mainWindow : window; }

int ShowPlaybackBox(HWND owner, UINT place, UINT detail, UINT text, UINT text2) {
  return ShowMessageById(program().instance, owner, IDS_APP_NAME, AREA_PLAYBACK, place, detail, text, text2, 0,
                         BOX_ERROR);
}

int ShowRecordingBox(HWND owner, UINT place, UINT detail, UINT text, UINT text2, UINT style) {
  return ShowMessageById(program().instance, owner, IDS_APP_NAME, AREA_RECORDING, place, detail, text, text2, 0,
                         style);
}

bool SuspendOtherPrograms() {
  // Answers whether the suspend was broadcast, so the caller knows a resume is owed.
  if (!program().settings.disableAnimation) return false;
  BroadcastIac(IAC_SUSPENDACTIVITY, 0);
  return true;
}

void ResumeOtherPrograms() {
  // The resume is posted rather than sent.
  if (program().settings.disableAnimation) PostBroadcastIac(IAC_RESUMEACTIVITY, 0);
}

void RedrawPanelField(HWND window, int field) {
  // A zero window, or a field number outside 0 to kPanelFieldCount-1, is ignored.
  if (!window || field < 0 || field >= kPanelFieldCount) return;
  const RECT area = PanelArea(kPanelFieldRects[static_cast<std::size_t>(field)]);
  InvalidateRect(window, &area, FALSE);
}

void RedrawPanelTime(HWND window) {
  for (int field : {FIELD_MINUTES_TENS, FIELD_MINUTES_UNITS, FIELD_SECONDS_TENS, FIELD_SECONDS_UNITS})
    RedrawPanelField(window, field);
}

void RedrawLevelMeters(HWND window) {
  DrawLevelMeter(window, 0, 0, TRUE);
  RedrawPanelField(window, FIELD_LEFT_METER);
  RedrawPanelField(window, FIELD_RIGHT_METER);
}

void RedrawPanelButton(HWND window, int button) {
  const RECT area = PanelArea(kPanelButtonRects[static_cast<std::size_t>(button)]);
  InvalidateRect(window, &area, FALSE);
}

void PlayNextInList(HWND window) {
  const OpenOrder& order = openOrder();
  if (order.count == 0) return;
  // Moves to the next place in the open order and wraps around: with three documents open and the
  // current one third, the first is activated.
  ActivateDocument((FindOrderIndex(currentDocumentIndex()) + 1) % order.count);
  const RECT area = PanelArea(kPanelButtonRects[BTN_PLAY]);
  // Validating the Play button's area drops its pending repaint before the posted Play runs.
  ValidateRect(window, &area);
  PostMessage(window, WM_COMMAND, CMD_PLAY, 0);
}

void ResetPanelTime() {
  panel().shownMinutes = 0;
  panel().shownSeconds = 0;
}

}  // namespace wavedeck::transport_detail
