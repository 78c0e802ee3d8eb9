// DialogBox and CreateDialog in their forms: templates from the module's resources (the loaded
// copy, so a program's rewrite is seen) or from memory; the modal loop that disables the
// owner, sends WM_ENTERIDLE and gives scripting its turn.
#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/resources.h"
#include "platform/user/dialogs/dialogcreate.h"
#include "platform/user/dialogs/dialogstate.h"
#include "platform/user/modalloop.h"
#include "platform/user/window.h"

#include <vector>

namespace px::user {

namespace {

// The largest template a bare pointer may describe (the parser stops at the template's end).
constexpr std::size_t kMaxTemplateBytes = 0xFFFF;

// Copies the whole global block, as long as GlobalSize reports it, into an owned vector while the
// block is locked. The parsed bytes therefore no longer depend on the block, and a block that
// fails to lock leaves found false.
TemplateBytes blockTemplate(HGLOBAL block) {
  TemplateBytes out;
  const auto* data = static_cast<const BYTE*>(GlobalLock(block));
  if (!data) return out;
  out.bytes.assign(data, data + GlobalSize(block));
  out.found = true;
  GlobalUnlock(block);
  return out;
}

// Maps any window to its top-level ancestor, so a child control passed as the owner yields its
// frame window. An unknown handle gives 0, which means no owner.
HWND topLevelOwner(HWND owner) {
  Window* w = window(owner);
  return w ? topLevelOf(w)->handle : 0;
}

void logDialog(const std::string& name, HWND owner, int result) {
  px::eventLog().add("dialog", {{"template", name}, {"owner", static_cast<int>(owner)}, {"result", result}});
}

// Runs the dialog under a scripting ModalUi of kind Dialog, named after the template. It takes the
// declared default for the cancel result, then logs the result against the top-level owner.
int runDialogBox(DialogRequest request) {
  scripting::ModalUi ui;
  ui.kind = scripting::ModalKind::Dialog;
  ui.name = request.name;
  const int result = runModalDialog(request, ui);
  logDialog(request.name, topLevelOwner(request.owner), result);
  return result;
}

// The request's span points into bytes.bytes without copying. The TemplateBytes must stay alive
// until the request is used up, and each caller keeps it as a local for the whole call.
DialogRequest requestFor(HINSTANCE instance, const TemplateBytes& bytes, std::string name, HWND owner, DLGPROC proc,
                         LPARAM param) {
  DialogRequest request;
  request.instance = instance;
  request.bytes = std::span<const BYTE>(bytes.bytes);
  request.name = std::move(name);
  request.owner = owner;
  request.proc = proc;
  request.param = param;
  return request;
}

}  // namespace

// Copies the resource while it is locked, then unlocks and frees the loaded handle, so the
// returned vector stands on its own. A missing resource, failed load or failed lock leaves found
// false.
TemplateBytes resourceTemplate(HINSTANCE instance, LPCSTR name) {
  TemplateBytes out;
  const HRSRC found = FindResource(instance, name, RT_DIALOG);
  if (!found) return out;
  const HGLOBAL loaded = LoadResource(instance, found);
  if (!loaded) return out;
  const auto* data = static_cast<const BYTE*>(LockResource(loaded));
  if (data) {
    out.bytes.assign(data, data + SizeofResource(instance, found));
    out.found = true;
  }
  UnlockResource(loaded);
  FreeResource(loaded);
  return out;
}

int runModalDialog(DialogRequest request, scripting::ModalUi ui, int cancelResult) {
  request.modal = true;
  // The owner is raised to its top-level window before creation, so the dialog is owned by the
  // frame rather than by a child control, and the frame is what gets disabled.
  const HWND owner = topLevelOwner(request.owner);
  request.owner = owner;
  const HWND dialog = createDialogFromTemplate(request);
  // Creation failure returns -1 before the owner has been touched, so there is nothing to undo.
  if (!dialog) return -1;
  // Only an owner that was enabled is disabled and later re-enabled. An owner already disabled,
  // for example by an outer modal dialog, stays disabled afterwards.
  const bool disableOwner = owner && IsWindowEnabled(owner);
  if (disableOwner) EnableWindow(owner, FALSE);
  int result = 0;
  {
    ui.window = dialog;
    ui.owner = owner;
    // Scripting ends the dialog through this callback with cancelResult, by the same EndDialog a
    // dialog procedure would call.
    ui.cancel = [dialog, cancelResult] { EndDialog(dialog, cancelResult); };
    scripting::ModalScope scope(ui);
    DialogData* data = dialogData(dialog);
    // The dialog procedure may call EndDialog during creation. In that case the window is never
    // shown, and the loop below stops on its first check.
    if (data && !data->ended) ShowWindow(dialog, SW_SHOWNORMAL);
    ModalLoop loop;
    loop.idleCode = MSGF_DIALOGBOX;
    loop.idleTarget = owner;
    loop.ui = dialog;
    // WM_ENTERIDLE goes to the owner with MSGF_DIALOGBOX unless the dialog's style has
    // DS_NOIDLEMSG.
    loop.sendIdle = (GetWindowLong(dialog, GWL_STYLE) & DS_NOIDLEMSG) == 0;
    // The loop stops once EndDialog has set ended, or once the dialog's data is gone because the
    // window was destroyed.
    loop.done = [dialog] {
      const DialogData* d = dialogData(dialog);
      return d == nullptr || d->ended;
    };
    // Every message is offered to IsDialogMessage first. A true return means the dialog keyboard
    // interface consumed it.
    loop.preprocess = [dialog](MSG& msg) { return IsDialogMessage(dialog, &msg) != FALSE; };
    runModalLoop(loop, scope);
    const DialogData* d = dialogData(dialog);
    // A dialog destroyed without EndDialog yields cancelResult.
    result = d && d->ended ? d->result : cancelResult;
  }
  if (disableOwner) EnableWindow(owner, TRUE);
  // Activation goes back to the owner only while the dialog still holds it and the owner still
  // exists, before the dialog is destroyed.
  if (owner && IsWindow(owner) && GetActiveWindow() == dialog) SetActiveWindow(owner);
  // The dialog procedure may already have destroyed the window, and IsWindow keeps it from being
  // destroyed twice.
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return result;
}

}  // namespace px::user

using namespace px::user;

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
  return DialogBoxParam(instance, templateName, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  const TemplateBytes bytes = resourceTemplate(instance, templateName);
  const std::string name = templateLabel(templateName);
  // A missing resource is logged with result -1, the same value returned to the caller, so failed
  // lookups show in the log too.
  if (!bytes.found) {
    px::eventLog().add("dialog", {{"template", name}, {"owner", static_cast<int>(owner)}, {"result", -1}});
    return -1;
  }
  return runDialogBox(requestFor(instance, bytes, name, owner, proc, param));
}

int DialogBoxIndirect(HINSTANCE instance, HGLOBAL templateBlock, HWND owner, DLGPROC proc) {
  return DialogBoxIndirectParam(instance, templateBlock, owner, proc, 0);
}

int DialogBoxIndirectParam(HINSTANCE instance, HGLOBAL templateBlock, HWND owner, DLGPROC proc, LPARAM param) {
  const TemplateBytes bytes = blockTemplate(templateBlock);
  if (!bytes.found) return -1;
  // A memory block carries no template name, so the log and scripting get an empty label.
  return runDialogBox(requestFor(instance, bytes, "", owner, proc, param));
}

HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
  return CreateDialogParam(instance, templateName, owner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  const TemplateBytes bytes = resourceTemplate(instance, templateName);
  // CreateDialog runs no modal loop and leaves the owner enabled. It returns the new window, or 0.
  if (!bytes.found) return 0;
  return createDialogFromTemplate(requestFor(instance, bytes, templateLabel(templateName), owner, proc, param));
}

HWND CreateDialogIndirect(HINSTANCE instance, const void* templateBytes, HWND owner, DLGPROC proc) {
  return CreateDialogIndirectParam(instance, templateBytes, owner, proc, 0);
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const void* templateBytes, HWND owner, DLGPROC proc,
                               LPARAM param) {
  if (!templateBytes) return 0;
  DialogRequest request;
  request.instance = instance;
  // The span reaches kMaxTemplateBytes past the pointer without copying, so the template memory
  // must stay readable during creation. No name is set.
  request.bytes = std::span<const BYTE>(static_cast<const BYTE*>(templateBytes), kMaxTemplateBytes);
  request.owner = owner;
  request.proc = proc;
  request.param = param;
  return createDialogFromTemplate(request);
}
