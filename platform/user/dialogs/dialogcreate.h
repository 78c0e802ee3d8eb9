// Making a dialog window and its controls from template bytes (modal and modeless alike).
#pragma once

#include "platform/user/dialogs/dialogs.h"
#include "platform/user/scripting.h"

#include <span>
#include <string>
#include <vector>

namespace px::user {

struct DialogRequest {
  HINSTANCE instance = 0;
  std::span<const BYTE> bytes;
  std::string name;          // for scripting and the log
  HWND owner = 0;
  DLGPROC proc = nullptr;
  LPARAM param = 0;
  bool modal = false;
};

// Template bytes held for the life of one call.
struct TemplateBytes {
  std::vector<BYTE> bytes;
  bool found = false;
};

// A copy of the module's RT_DIALOG resource of that name (the loaded copy, so a program's
// rewrite is seen); not found when the module has none or it will not load.
TemplateBytes resourceTemplate(HINSTANCE instance, LPCSTR name);

// Runs a modal dialog: the owner disabled, the loop with WM_ENTERIDLE and scripting (`ui`
// names the dialog or box for the handlers). Returns the EndDialog value, or the cancel result
// when the dialog went away without one, or -1 when creation failed.
int runModalDialog(DialogRequest request, scripting::ModalUi ui, int cancelResult = IDCANCEL);

// The dialog after WM_INITDIALOG, hidden unless a modeless template asks WS_VISIBLE; 0 when
// the template is malformed, a class is missing or creation fails.
HWND createDialogFromTemplate(const DialogRequest& request);
SIZE systemDialogBaseUnits();
std::string templateLabel(LPCSTR name);

}  // namespace px::user
