// What the dialog manager keeps for each live dialog window.
#pragma once

#include "platform/user/dialogs/dialogs.h"

#include <map>
#include <string>
#include <vector>

namespace px::user {

struct DialogData {
  HFONT font = 0;            // the DS_SETFONT font (owned), 0 for the system font
  SIZE baseUnits{8, 16};
  bool modal = false;
  bool ended = false;
  int result = 0;
  HWND savedFocus = 0;       // the control that had the focus when the dialog was deactivated
  WORD defaultId = 0;
  bool hasDefaultId = false;
  std::string templateName;  // "NAME" or "#123" for scripting and the log
  HWND owner = 0;
};

struct DialogRegistry {
  std::map<HWND, DialogData> dialogs;
  std::vector<DLGPROC> procTokens;
  bool classRegistered = false;
};

DialogRegistry& dialogRegistry();
// The data of a live dialog, nullptr for any other window.
DialogData* dialogData(HWND dialog);
// Registers the dialog class on first use.
void ensureDialogClass();
// Focus to a control as the dialog manager moves it: edits get their text selected.
void focusDialogControl(HWND dialog, HWND control);
LRESULT dialogCode(HWND control, MSG* msg = nullptr);
// WM_COMMAND(id, MAKELONG(control, BN_CLICKED)) to the dialog.
void sendCommandClick(HWND dialog, int id);

}  // namespace px::user
