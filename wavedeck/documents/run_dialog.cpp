// Every modal dialog of the program runs through RunDialog, so that a hosting program knows
// about it and a close it asks for meanwhile waits until the dialog has returned.
#include "wavedeck/documents/documents.h"
#include "wavedeck/documents/file_dialogs.h"
#include "wavedeck/documents/state.h"

#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/app/iac.h"
#include "wavedeck/program.h"

namespace wavedeck {

namespace {

void tellHost(WPARAM subCommand) {
  if (program().hosted) PostToHost(subCommand, IAC_PROGRAM_RECORDER);
}

// Runs a modal dialog with dialog-open set and the host told.
int runTellingHost(const std::function<int()>& run) {
  const BOOL outerDialogOpen = program().dialogOpen;
  program().dialogOpen = TRUE;
  tellHost(IAC_DIALOGOPEN);
  const int result = run();
  tellHost(IAC_DIALOGCLOSED);
  program().dialogOpen = outerDialogOpen;
  // The program ends here when the host asked for it meanwhile: the caller sees a cancelled
  // dialog and touches no document.
  if (!outerDialogOpen && CarryOutPendingHostClose()) return 0;
  return result;
}

}  // namespace

int RunDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure) {
  return runTellingHost([&] { return DialogBox(instance, templateName, owner, procedure); });
}

namespace documents_detail {

BOOL RunFileDialog(const std::function<BOOL()>& run) {
  return runTellingHost([&] {
    program().fileDialogBusy = TRUE;
    const BOOL result = run();
    program().fileDialogBusy = FALSE;
    return result;
  });
}

}  // namespace documents_detail

BOOL CarryOutPendingHostClose() {
  ProgramState& p = program();
  if (!p.closeRequested || p.dialogOpen) return FALSE;
  // Under another box or dialog it waits longer, until the message below has been handled.
  CloseForHost(p.mainWindow);
  return !p.closeRequested;
}

void SetEmbeddingCalls(const EmbeddingCalls& calls) { documents_detail::state().embedding = calls; }

}  // namespace wavedeck
