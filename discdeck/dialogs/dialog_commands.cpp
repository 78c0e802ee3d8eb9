// Commands 300-302: the dialogs run with timer 1000 polling the drive and the host told of
// the modal state; what they edited is taken back afterwards, unless the window is gone.
#include "discdeck/app/messages.h"
#include "discdeck/app/window.h"
#include "discdeck/dialogs/dialogs.h"
#include "discdeck/dialogs/edit_copy.h"
#include "discdeck/displays/displays.h"
#include "discdeck/panel/panel_elements.h"
#include "discdeck/player_state.h"
#include "discdeck/transport/transport.h"

#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"

namespace discdeck {

namespace {

constexpr UINT IDS_FINISH_ENTRY = 1045;

// The dialogs of 300 and 301 edit the disc in the drive.
bool discToEdit() {
  const PlayerState& p = player();
  return p.DeviceId && p.DiscPresent && !p.NoDisc && p.TrackCount > 0 && p.TrackTable;
}

void repaintTitleLine(HWND window) {
  const PlayerState& p = player();
  if (!p.Hidden && p.TrackTable) DrawTitleLine(window, p.Playing ? p.CurrentTrack : 0);
}

int runDialog(HWND window, const char* name, DLGPROC procedure) {
  SetTimer(window, TIMER_POLL, 1000, nullptr);
  EnterModalState(window);
  return DialogBox(player().Instance, name, window, procedure);
}

void endDialogRun(HWND window) {
  LeaveModalState(window);
  if (IsWindow(window)) KillTimer(window, TIMER_POLL);
}

}  // namespace

void EditTitles(HWND window) {
  PlayerState& p = player();
  if (!discToEdit()) return;
  TakeEditCopyOfDisc();
  runDialog(window, kInfoDialogName, INFODLGPROC);
  const EditCopy& e = editCopy();
  if (IsWindow(window) && e.TrackTable == p.TrackTable) {
    p.Title = e.Title;
    p.DiscId = e.DiscId;
    repaintTitleLine(window);
  }
  editCopy() = EditCopy{};
  endDialogRun(window);
}

// Only the program comes back from the dialog: a disc removed or a track changed meanwhile
// stays as it is.
void EditProgram(HWND window) {
  PlayerState& p = player();
  if (p.ProgramEntry) {
    ShowPlayerMessage(window, AREA_PLAYER, 2, 3, IDS_FINISH_ENTRY);
    ShowSign(window, ELEM_ENTRY_SIGN);
    return;
  }
  if (!discToEdit()) return;
  if (p.PlayMode == MODE_PROGRAM) {
    ClearModeSigns(window, TRUE);
    SendMessage(window, WM_COMMAND, CMD_STOP, 0);
  }
  TakeEditCopyOfDisc();
  runDialog(window, kProgramDialogName, PGMDLGPROC);
  const EditCopy& e = editCopy();
  if (IsWindow(window)) {
    const bool changed = e.Program != p.Program || e.ProgramLength != p.ProgramLength;
    p.Program = e.Program;
    p.ProgramLength = e.ProgramLength;
    if (changed) p.OrderIndex = 0;
  }
  editCopy() = EditCopy{};
  endDialogRun(window);
}

void EditDatabase(HWND window) {
  if (KeypadEntryActive()) FinishKeypadEntry(window, 304);
  runDialog(window, kMaintainDialogName, MTDLGPROC);
  if (IsWindow(window)) repaintTitleLine(window);
  endDialogRun(window);
}

}  // namespace discdeck
