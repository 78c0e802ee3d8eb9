// Modal UI in tests: handlers for the dialogs, message boxes and popup menus a test expects,
// and a failure (with the event log) for any modal UI it did not expect. The unexpected UI is
// cancelled so the test cannot hang.
//
//   ModalScript script;
//   script.onDialog("DOCMANAGER", [](HWND dlg) { px::user::scripting::dialogClick(IDOK); });
//   script.answerBox("Save changes", IDNO);
//   script.chooseMenuItem(203);
#pragma once

#include "platform/user/scripting.h"
#include "platform/user/winuser.h"

#include <functional>
#include <string>

namespace px::testing {

class ModalScript {
 public:
  ModalScript();
  ~ModalScript();
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  // The dialog with this template name or "#id": `onIdle` runs when its loop first idles,
  // `onInit` (optional) before it shows. `uses` dialogs are served (-1: any number).
  ModalScript& onDialog(const std::string& templateName, std::function<void(HWND dialog)> onIdle,
                        std::function<void(HWND dialog)> onInit = {}, int uses = 1);
  // A message box whose caption or text contains `captionOrText`: pressed button `answer`.
  ModalScript& answerBox(const std::string& captionOrText, int answer, int uses = 1);
  // The next popup menu: choose the item with this id (0: cancel), after `inspect` looked at it.
  ModalScript& chooseMenuItem(int id, std::function<void(HMENU menu)> inspect = {}, int uses = 1);

  // How many unexpected modal UIs were reported (each is also a test failure unless allowed).
  int unscripted() const { return unscripted_; }
  // Lets unexpected UI be cancelled without failing the test (for tests of that very path).
  void allowUnscripted() { allowUnscripted_ = true; }

 private:
  int unscripted_ = 0;
  bool allowUnscripted_ = false;
};

}  // namespace px::testing
