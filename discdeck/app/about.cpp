// The About box (command 305) and the modal state the host hears about.
#include "discdeck/app/messages.h"
#include "discdeck/app/resources.h"
#include "discdeck/app/window.h"
#include "discdeck/dialogs/edit_copy.h"
#include "discdeck/player_state.h"

#include "platform/common/common.h"
#include "platform/gdi/gdi.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"

namespace discdeck {

namespace {

// Centred over the mixer's window when hosted and the mixer runs; else COMMON places it.
void placeAbout(HWND dialog) {
  // The mixer is looked for only when the player is hosted. Otherwise mixer is 0 and PrepareDialog
  // places the box.
  const HWND mixer = player().Hosted ? FindWindow(kMixerClass, nullptr) : 0;
  if (!mixer) {
    PrepareDialog(dialog, 1);
    return;
  }
  RECT over{};
  RECT box{};
  GetWindowRect(mixer, &over);
  GetWindowRect(dialog, &box);
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  // A mixer at 0,0 to 600,400 and a box 200 wide and 100 high give left (600 - 200) / 2 = 200 and
  // top (400 - 100) / 2 = 150.
  MoveWindow(dialog, over.left + (over.right - over.left - width) / 2, over.top + (over.bottom - over.top - height) / 2,
             width, height, FALSE);
}

}  // namespace

BOOL ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // WM_DESTROY clears OpenDialog only while it still names this dialog.
      player().OpenDialog = dialog;
      placeAbout(dialog);
      return TRUE;
    case WM_CTLCOLOR:
      return LightGreyDialogColour(wParam, lParam);
    case WM_COMMAND:
      // The whole wParam is compared; OK and Cancel both end the dialog with result 1.
      if (wParam == IDOK || wParam == IDCANCEL) {
        EndDialog(dialog, 1);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      if (player().OpenDialog == dialog) player().OpenDialog = 0;
      return FALSE;
    default:
      return FALSE;
  }
}

void EnterModalState(HWND) {
  PlayerState& p = player();
  // Only the step from depth 0 to 1 posts IAC_DIALOGOPEN, and only when hosted; nested calls just
  // count.
  if (p.ModalDepth++ == 0 && p.Hosted) PostToHost(IAC_DIALOGOPEN, IAC_PROGRAM_CDPLAYER);
  p.ModalOpen = 1;
}

void LeaveModalState(HWND) {
  PlayerState& p = player();
  // A leave at depth 0 is ignored, so the count cannot wrap below zero.
  if (p.ModalDepth == 0) return;
  if (--p.ModalDepth == 0) {
    p.ModalOpen = 0;
    if (p.Hosted) PostToHost(IAC_DIALOGCLOSED, IAC_PROGRAM_CDPLAYER);
  }
}

void ShowAboutBox(HWND window) {
  PlayerState& p = player();
  // TIMER_POLL ticks every second while the box is open, and is killed afterwards only if the
  // window still exists.
  SetTimer(window, TIMER_POLL, 1000, nullptr);
  EnterModalState(window);
  // A hosted player uses a different dialog template.
  DialogBox(p.Instance, p.Hosted ? kAboutHostedDialogName : kAboutDialogName, window, ABOUTDLGPROC);
  LeaveModalState(window);
  if (IsWindow(window)) KillTimer(window, TIMER_POLL);
}

}  // namespace discdeck
