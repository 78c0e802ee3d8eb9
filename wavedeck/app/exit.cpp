// The exit questions and the Exit command.
#include "wavedeck/app/app.h"
#include "wavedeck/app/iac.h"
#include "wavedeck/commands/command_table.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/program.h"
#include "wavedeck/transport/midi.h"
#include "wavedeck/transport/playback.h"
#include "wavedeck/transport/recording.h"

#include "platform/common/common.h"
#include "platform/user/winuser.h"

namespace wavedeck {

namespace {

constexpr UINT IDS_QUIT_WHILE_BUSY = 1045;
constexpr int kAnswerYes = 6;

// A refused exit: the Exit button is drawn released and no exit waits any more.
void refuseExit(HWND window, ExitAsker asker) {
  if (asker == ExitAsker::EndSession) return;
  DrawPanelButton(window, BTN_EXIT, BUTTON_RELEASED);
  program().exitPending = FALSE;
}

// Playing or recording: asks whether to quit anyway. Answers whether the user agreed.
bool agreesToStopDevice(HWND window) {
  const ProgramState& state = program();
  return ShowMessageById(state.instance, window, IDS_APP_NAME, AREA_NONE, 0, 0, IDS_QUIT_WHILE_BUSY, 0, 0,
                         BOX_YES_NO) == kAnswerYes;
}

// The device is told to stop with an exit pending; the exit goes on when it has closed.
void stopDeviceForExit(HWND window) {
  ProgramState& state = program();
  state.exitPending = TRUE;
  SendMessage(window, WM_COMMAND, state.playing ? CMD_STOP : CMD_STOP_RECORDING, 0);
}

// The session ends before any device message could come back: a recording is stopped and its
// take merged into its document now, so that the save questions that follow can keep it; a
// playback is stopped as Stop does and its device's end handled now. No exit waits for the
// device, so its end, wherever its message would have come, asks no question again.
void stopDeviceForSessionEnd(HWND window) {
  if (program().recording) {
    StopRecordingSynchronously();
    return;
  }
  SendMessage(window, WM_COMMAND, CMD_STOP, 0);
  FinishWaveStopNow();
  FinishMidiStopNow();
}

}  // namespace

int AskExitQuestions(HWND window, ExitAsker asker) {
  ProgramState& state = program();
  if (state.playing || state.recording) {
    if (!agreesToStopDevice(window)) {
      refuseExit(window, asker);
      return 0;
    }
    // Exit and the host's query finish once the device has closed; the session goes on now.
    if (asker != ExitAsker::EndSession) {
      stopDeviceForExit(window);
      return 0;
    }
    stopDeviceForSessionEnd(window);
  }
  if (!QuerySaveAll()) {
    refuseExit(window, asker);
    return 0;
  }
  if (asker == ExitAsker::ExitCommand) {
    state.closeConfirmed = TRUE;
    PostMessage(window, WM_CLOSE, 0, 0);
  }
  return 1;
}

// While hosted the host is asked to close the program; an exit that waited for the device
// asks the save questions first. Every Exit clears the pending exit.
void OnExitCommand(HWND window) {
  ProgramState& state = program();
  const BOOL wasPending = state.exitPending;
  state.exitPending = FALSE;
  if (!StillHosted(window)) {
    AskExitQuestions(window, ExitAsker::ExitCommand);
    return;
  }
  if (wasPending && !QuerySaveAll()) {
    DrawPanelButton(window, BTN_EXIT, BUTTON_RELEASED);
    return;
  }
  PostToHost(IAC_CLOSE, 0);
}

}  // namespace wavedeck
