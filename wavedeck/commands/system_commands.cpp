// Commands of the panel's system popup: Alt+Space, the outside programs and the system
// commands, and the volume buttons' channel.
#include "wavedeck/app/iac.h"
#include "wavedeck/commands/command_table.h"
#include "wavedeck/commands/commands_state.h"
#include "wavedeck/commands/help.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/settings.h"

#include "platform/common/common.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/resources.h"
#include "platform/user/winuser.h"

#include <string>

namespace wavedeck {

namespace {

// The panel's system button, where a click opens menu 501.
constexpr int kSystemButtonX = 38;
constexpr int kSystemButtonY = 23;
// SC_KEYMENU with a space opens the system menu of the icon.
constexpr LPARAM kKeyMenuSpace = 32;

// The box of a program that did not start: its place, and a detail per program.
constexpr UINT kPlaceLaunch = 7;
constexpr UINT kLaunchDetailTaskList = 1;
constexpr UINT kLaunchDetailCdPlayer = 2;
constexpr UINT kLaunchDetailMixer = 3;

constexpr WORD MIXER_CHANNEL_MIDI = 0;
constexpr WORD MIXER_CHANNEL_WAVE = 5;

}  // namespace

void OnSystemPopupCommand(HWND window, UINT, LPARAM) {
  const ProgramState& p = program();
  if (p.hosted) {
    // Hosted but not yet told the host's window: there is nobody to ask.
    if (p.hostWindow) PostMessage(p.hostWindow, p.iacMessage, IAC_SYSMENU, 0);
  } else if (IsIconic(window)) {
    PostMessage(window, WM_SYSCOMMAND, SC_KEYMENU, kKeyMenuSpace);
  } else {
    const LPARAM point = MAKELONG(kSystemButtonX, kSystemButtonY);
    PostMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessage(window, WM_LBUTTONUP, 0, point);
  }
}

void OnLaunchCommand(HWND window, UINT id, LPARAM) {
  std::string commandLine;
  UINT detail = 0;
  switch (id) {
    case CMD_TASK_LIST:
      commandLine = RecorderString(IDS_TASK_LIST);
      detail = kLaunchDetailTaskList;
      break;
    case CMD_CD_PLAYER:
      commandLine = ProgramDirectory() + RecorderString(IDS_CD_PLAYER);
      detail = kLaunchDetailCdPlayer;
      break;
    case CMD_MIXER:
      commandLine = ProgramDirectory() + RecorderString(IDS_MIXER);
      detail = kLaunchDetailMixer;
      break;
    default:
      return;
  }
  // WinExec answers an error code below 32 when the program did not start.
  if (WinExec(commandLine.c_str(), SW_SHOWNORMAL) >= 32) return;
  ShowMessageById(program().instance, window, IDS_APP_NAME, AREA_NONE, kPlaceLaunch, detail, IDS_CANNOT_EXECUTE_FILE,
                  0, 0, BOX_ERROR);
}

void OnSystemCommand(HWND window, UINT id, LPARAM lParam) { PostMessage(window, WM_SYSCOMMAND, id, lParam); }

WORD VolumeChannel() {
  const Document* doc = currentDocument();
  return doc && doc->kind == DOC_MIDI ? MIXER_CHANNEL_MIDI : MIXER_CHANNEL_WAVE;
}

void StepVolume(HWND window, int direction) {
  if (direction > 0) {
    VolumeUp(window, VolumeChannel());
  } else if (direction < 0) {
    VolumeDown(window, VolumeChannel());
  }
}

}  // namespace wavedeck
